#pragma once
// The host's business-entity module as the plug-ins call it: the host contract plus
// its search.
#include "ModuleMain.h"

namespace corvane {

class BusinessEntityMain : public ModuleMain {
public:
    // Finds entities by text and lets the user choose one: the chosen BusinessEntityID,
    // 0 when nothing matches the text, below 0 when the user chose nothing.
    virtual int32_t FindBusinessEntity(const QString& text) = 0;
};

}  // namespace corvane
