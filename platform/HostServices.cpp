/*
 * Out-of-line virtual destructors for the three host service interfaces.
 */
#include "HostServices.h"

namespace corvane {

FolioService::~FolioService() = default;
DocumentRecalculation::~DocumentRecalculation() = default;
StampingModule::~StampingModule() = default;

}  // namespace corvane
