#pragma once
// The host's contact module as the plug-ins call it: the host contract plus its search.
#include "ModuleMain.h"

namespace corvane {

class ContactMain : public ModuleMain {
public:
    // Finds contacts by text and lets the user choose one: the chosen ContactID, 0 when
    // nothing matches the text, below 0 when the user chose nothing.
    virtual int32_t FindContact(const QString& text) = 0;
};

}  // namespace corvane
