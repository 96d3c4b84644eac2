/*
 * Finds a business entity from typed text through the host's "BusinessEntity.clsmain" object,
 * which is created anew on each call. The search exists only when BusinessEntityMain.h is present
 * at build time; otherwise every call ends in error 438.
 */
#include "EntitySearch.h"

#include "ObjectRegistry.h"
#if __has_include("BusinessEntityMain.h")
#include "BusinessEntityMain.h"
#define ESTRAVA_ENTITY_MODULE 1
#endif

namespace estrava {

int32_t FindBusinessEntity(transport::ModuleContext& context, QWidget* nucleus, const QString& text) {
    corvane::CorvaneLib* engine = context.Engine();
    corvane::ObjectPtr module = corvane::ObjectRegistry::Create("BusinessEntity.clsmain");
    if (!module) throw corvane::RuntimeError(corvane::kCannotCreateObject, "ActiveX component can't create object");
#ifdef ESTRAVA_ENTITY_MODULE
    auto entities = std::dynamic_pointer_cast<corvane::BusinessEntityMain>(module);
    if (entities) {
        entities->SetCorvaneLib(engine);
        entities->frmNucleus = nucleus;
        // The module's ID is the engModule row whose DLL is "BusinessEntity" and that has no
        // DeletedOn.
        entities->ModuleID = engine->DlookupValue("ModuleID", "engModule", "DLL=? AND DeletedOn is Null",
                                                  {corvane::Variant(QString("BusinessEntity"))})
                                 .toLong();
        return entities->FindBusinessEntity(text);
    }
#else
    (void)engine;
    (void)nucleus;
    (void)text;
#endif
    // Also reached when the created object is not a BusinessEntityMain.
    throw corvane::RuntimeError(438, "Object doesn't support this property or method");
}

}  // namespace estrava
