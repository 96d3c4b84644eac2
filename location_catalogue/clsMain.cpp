#include "clsMain.h"

#include "CorvaneLib.h"
#include "ModuleEngine.h"
#include "ObjectRegistry.h"

namespace estrava {

namespace {
// Library-wide state of this module, apart from the Transport module's.
struct ModuleState {
    QString allIDs;
    QString connectionStr;
    int mustRefreshList = 0;
};
ModuleState& Module() {
    static ModuleState s;
    return s;
}
corvane::Registrar registrar("Estrava.clsMain", [] { return std::make_shared<clsMain>(); });
}  // namespace

void clsMain::SetCorvaneLib(corvane::CorvaneLib* engine) {
    transport::SetEngine(engine);
    if (Module().connectionStr.isEmpty() && engine) Module().connectionStr = engine->GetModuleConnectionString(ModuleID);
}
void clsMain::SetAllIDs(const QString& ids) { Module().allIDs = ids; }
void clsMain::SetConnectionStr(const QString& text) { Module().connectionStr = text; }
int clsMain::MustRefreshList() const { return Module().mustRefreshList; }
void clsMain::SetMustRefreshList(int value) { Module().mustRefreshList = value; }

// The catalogue's window comes with the location catalogue module.
void clsMain::OpenForm(int, const corvane::Variant&, bool, intptr_t) {}

}  // namespace estrava
