#pragma once
// The host's product module as the plug-ins call it: the host contract plus its search.
#include "ModuleMain.h"

namespace corvane {

class ProductMain : public ModuleMain {
public:
    // The text FindProducts searches for (a product's key or part of its name).
    QString ProductName;
    // Lets the user choose a product among those that match ProductName: the chosen
    // ProductID as text, "0" when nothing was chosen.
    virtual QString FindProducts() = 0;
};

}  // namespace corvane
