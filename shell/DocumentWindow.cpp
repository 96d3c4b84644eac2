#include "DocumentWindow.h"

namespace transport {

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

LoadedForms& TransportForms() {
    static LoadedForms forms;
    return forms;
}

}  // namespace transport
