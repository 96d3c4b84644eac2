#include "Migration.h"

namespace transport {

void MigracionDatosCCPv1() {}
// Nothing is kept as addenda values in this database yet.
void MigracionDatosCCPv2() {}

}  // namespace transport
