#include "Panel.h"

#include <QLabel>

#include "ModuleEngine.h"
#include "PanelHelpers.h"

namespace transport {

Panel::Panel(const QString& name, int tag, QWidget* parent) : QWidget(parent) {
    setObjectName(name);
    setProperty("Tag", tag);
}

corvane::Controls Panel::UserControls() {
    corvane::Controls out;
    // Widgets made by Qt inside a control (viewports, inner edits) carry no name of ours.
    for (QWidget* w : findChildren<QWidget*>())
        if (!w->objectName().isEmpty() && !w->objectName().startsWith("qt_")) out << w;
    return out;
}

QString Panel::cadena() { return GetPanelValues(UserControls()); }

void Panel::UnlockFields() { UnlockPanelFields(UserControls()); }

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
    Engine()->ClearData(UserControls());
    snapshot_ = cadena();
}

}  // namespace transport
