#include "Panel.h"

#include <QLabel>

#include "PanelHelpers.h"

namespace transport {

Panel::Panel(const QString& name, int tag, QWidget* parent) : QWidget(parent) {
    setObjectName(name);
    setProperty("Tag", tag);
}

ModuleContext& Panel::Context() const {
    if (!Frm) ThrowObjectNotSet();
    return Frm->Context();
}

void Panel::paintEvent(QPaintEvent* e) {
    if (Frm) Frm->LastTabDisplayed = objectName();
    QWidget::paintEvent(e);
}

corvane::Controls Panel::UserControls() {
    corvane::Controls out;
    // Widgets made by Qt inside a control (viewports, inner edits) carry no name of ours.
    for (QWidget* w : findChildren<QWidget*>())
        if (!w->objectName().isEmpty() && !w->objectName().startsWith("qt_")) out << w;
    return out;
}

QString Panel::cadena() { return GetPanelValues(Context(), UserControls()); }

void Panel::UnlockFields() { UnlockPanelFields(Context(), UserControls()); }

void Panel::LoadData() {
    if (auto* label = findChild<QLabel*>("lblDocStatus")) SetDocStatusLabel(label, Frm);
    snapshot_ = cadena();
    dataLoaded_ = true;
}

bool Panel::SaveData() {
    snapshot_ = cadena();
    return true;
}

void Panel::ClearData() {
    Context().Engine()->ClearData(UserControls());
    snapshot_ = cadena();
}

}  // namespace transport
