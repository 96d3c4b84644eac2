#include "clsMain.h"

#include "CorvaneLib.h"
#include "ObjectRegistry.h"

namespace estrava {

namespace {

// The Estrava plug-in's context: its engine, constants, flags and windows.
transport::ModuleContext& EstravaContext() {
    static transport::ModuleContext context("Estrava");
    return context;
}

void InitModuleConstants(transport::ModuleContext& m) {
    m.constants = {"cEstrava",   "UbicacionID",     "vwQELUbicacionList", "vwQELUbicacionPrint",
                   "Ubicación", "Nueva ubicación", "Ubicación - "};
    m.mustRefreshList = 0;
}

corvane::Registrar registrar("Estrava.clsMain", [] { return std::make_shared<clsMain>(); });
// Shared code built without a context finds this plug-in's here; the pointer does not own it.
corvane::Registrar contextRegistrar("Estrava.ModuleContext", [] {
    return std::shared_ptr<corvane::Object>(std::shared_ptr<corvane::Object>(), &EstravaContext());
});

}  // namespace

clsMain::clsMain() : context_(EstravaContext()) { InitModuleConstants(context_); }

void clsMain::SetCorvaneLib(corvane::CorvaneLib* engine) {
    context_.SetEngine(engine);
    if (context_.connectionStr.isEmpty() && engine)
        context_.connectionStr = engine->GetModuleConnectionString(ModuleID);
}
QString clsMain::PrimaryKey() const { return context_.constants.primaryKey; }
QString clsMain::TableName() const { return context_.constants.tableName; }
QString clsMain::QuerySummary() const { return context_.constants.querySummary; }
void clsMain::SetAllIDs(const QString& ids) { context_.allIDs = ids; }
void clsMain::SetConnectionStr(const QString& text) { context_.connectionStr = text; }
int clsMain::MustRefreshList() const { return context_.mustRefreshList; }
void clsMain::SetMustRefreshList(int value) { context_.mustRefreshList = value; }
int16_t clsMain::NbrFormsOpened() const { return static_cast<int16_t>(context_.forms.Count()); }

// The catalogue's window comes with the location catalogue module; until then a call
// without an engine fails as the module's calls do.
void clsMain::OpenForm(int, const corvane::Variant&, bool, intptr_t) { context_.Engine(); }
void clsMain::ExecuteFunction(const QString&) { context_.Engine(); }
intptr_t clsMain::GetPanelPane() {
    context_.Engine();
    return 0;
}

}  // namespace estrava
