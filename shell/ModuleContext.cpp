#include "ModuleContext.h"

#include "ObjectRegistry.h"

namespace transport {

void ThrowObjectNotSet() { throw corvane::RuntimeError(91, "Object variable or With block variable not set"); }

corvane::CorvaneLib* ModuleContext::Engine() const {
    if (!engine_) ThrowObjectNotSet();
    return engine_;
}

corvane::DataLayer& ModuleContext::Data() const {
    corvane::DataLayer* dl = Engine()->dataLayer();
    if (!dl) ThrowObjectNotSet();
    return *dl;
}

ModuleContext& ContextOfModule(const QString& module) {
    auto context = corvane::ObjectRegistry::CreateAs<ModuleContext>(module + ".ModuleContext");
    if (!context) throw corvane::RuntimeError(corvane::kCannotCreateObject, "ActiveX component can't create object");
    return *context;  // the plug-in keeps it alive
}

void LoadedForms::Add(QWidget* form) {
    if (form && !All().contains(form)) forms_.append(form);
}

void LoadedForms::Remove(QWidget* form) {
    forms_.removeIf([form](const QPointer<QWidget>& p) { return p.isNull() || p.data() == form; });
}

int LoadedForms::Count() const { return static_cast<int>(All().size()); }

QList<QWidget*> LoadedForms::All() const {
    forms_.removeIf([](const QPointer<QWidget>& p) { return p.isNull(); });
    QList<QWidget*> out;
    for (const auto& p : forms_) out << p.data();
    return out;
}

}  // namespace transport
