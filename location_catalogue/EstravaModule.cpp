#include "EstravaModule.h"

#include <memory>

#include "ObjectRegistry.h"

namespace estrava {

transport::ModuleContext& EstravaContext() {
    static transport::ModuleContext context(AppTitle());
    return context;
}

void InitModuleConstants() {
    transport::ModuleContext& m = EstravaContext();
    m.constants = {"cEstrava",  "UbicacionID",     "vwQELUbicacionList", "vwQELUbicacionPrint",
                   "Ubicación", "Nueva ubicación", "Ubicación - "};
    m.mustRefreshList = 0;
}

namespace {
// Shared code built without a context finds this plug-in's here; the pointer does not own it.
corvane::Registrar contextRegistrar("Estrava.ModuleContext", [] {
    return std::shared_ptr<corvane::Object>(std::shared_ptr<corvane::Object>(), &EstravaContext());
});
}  // namespace

}  // namespace estrava
