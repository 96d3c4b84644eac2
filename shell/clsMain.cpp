#include "clsMain.h"

#include "CorvaneLib.h"
#include "ModuleEngine.h"
#include "ObjectRegistry.h"

namespace transport {

ModuleState& Module() {
    static ModuleState s;
    return s;
}

namespace {
corvane::Registrar registrar("Transport.clsMain", [] { return std::make_shared<clsMain>(); });
}

clsMain::clsMain() { Module().mustRefreshList = 0; }

void clsMain::SetCorvaneLib(corvane::CorvaneLib* engine) {
    SetEngine(engine);
    if (Module().connectionStr.isEmpty() && engine) Module().connectionStr = engine->GetModuleConnectionString(ModuleID);
}

void clsMain::SetAllIDs(const QString& ids) { Module().allIDs = ids; }
void clsMain::SetConnectionStr(const QString& text) { Module().connectionStr = text; }
int clsMain::MustRefreshList() const { return Module().mustRefreshList; }
void clsMain::SetMustRefreshList(int value) { Module().mustRefreshList = value; }

// The document window and the command dispatcher come with the module shell.
void clsMain::OpenForm(int, const corvane::Variant&, bool, intptr_t) {}
void clsMain::ExecuteFunction(const QString&) {}
void clsMain::OpenNewFormBasedOn(int) {}

}  // namespace transport
