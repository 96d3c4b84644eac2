#include "Dispatcher.h"

#include <functional>

#include "BoxService.h"
#include "EstravaModule.h"
#include "ModuleMain.h"
#include "ObjectRegistry.h"
#include "Panel.h"
#include "PanelHelpers.h"
#include "frmMain.h"
#include "ucGeneral.h"

namespace estrava {

namespace {

frmMain* need(frmMain* window) {
    if (!window) transport::ThrowObjectNotSet();
    return window;
}

corvane::CorvaneLib* engine() { return EstravaContext().Engine(); }

QList<transport::Panel*> loadedPanels(frmMain* window) {
    QList<transport::Panel*> out;
    for (corvane::HostedPanel* p : need(window)->Panels())
        if (auto* panel = dynamic_cast<transport::Panel*>(p); panel && panel->DataLoaded()) out << panel;
    return out;
}

void saveCommand(frmMain* window, bool (corvane::CorvaneLib::*command)(QWidget*)) {
    if (transport::ValidChangedPanels(need(window))) (engine()->*command)(window);
}

void saveAndNew(frmMain* window) {
    if (!transport::ValidChangedPanels(need(window))) return;
    // The engine clears the window for the next location only after a save that went
    // through; a failed save leaves the location on screen.
    if (!engine()->SaveAndNew(window)) return;
    window->ucGeneral->ClearData();
    for (transport::Panel* p : loadedPanels(window))
        if (p->objectName() != "ucDomicilio") p->UnlockFields();
}

void deleteCommand(frmMain* window) {
    if (need(window)->DocSuprimido) {
        corvane::Boxes::MsgBox("Este documento ya está suprimido", corvane::vb::Information, "Suprimir");
        return;
    }
    if (DeleteAllowed()) engine()->Delete(window);
}

// The engine's copy of the record: a new window on an unsaved copy of the location
// the window shows, or of the one the host's list has selected.
void copyToNewItem(frmMain* window) {
    int32_t id = 0;
    if (window) id = window->CopyOfID > 0 ? window->CopyOfID : window->ID;
    else id = EstravaContext().allIDs.section(',', 0, 0).trimmed().toInt();
    if (id <= 0) return;
    auto module = corvane::ObjectRegistry::CreateAs<corvane::ModuleMain>("Estrava.clsMain");
    if (!module) throw corvane::RuntimeError(corvane::kCannotCreateObject, "ActiveX component can't create object");
    module->ModuleID = window ? window->ModuleID : engine()->ActiveModuleID();
    module->frmNucleus = window ? window->frmNucleus : nullptr;
    module->SetCorvaneLib(engine());
    module->OpenNewFormBasedOn(id);
}

void print(frmMain* window, int mode, bool closeOnEmpty) {
    const QString answer = engine()->PrintDoc(need(window), mode);
    if (closeOnEmpty && answer.isEmpty()) window->CloseWindow();
}

void showLabels(frmMain* window) {
    transport::ModuleContext& m = EstravaContext();
    for (transport::Panel* p : loadedPanels(window)) {
        try {
            if (m.labelsShown) engine()->MultilingualHideLabelControls(p);
            else engine()->MultilingualLoadLabelControls(AppTitle(), p);
        } catch (const std::exception&) {
            // On error, go on: this panel's captions stay as they are; the others still switch.
        }
    }
    m.labelsShown = !m.labelsShown;
}

void saveLabels(frmMain* window) {
    transport::ModuleContext& m = EstravaContext();
    if (!m.labelsShown) return;
    for (transport::Panel* p : loadedPanels(window)) {
        try {
            engine()->MultilingualSaveLabelControls(AppTitle(), p);
        } catch (const std::exception& e) {
            // The translations of this panel were not stored: say so, and go on with the others.
            corvane::ReportError("MultilingualSaveLabels", e);
        }
    }
    m.labelsShown = false;
}

struct Command {
    const char* name;
    std::function<void(frmMain*)> run;
};

const std::vector<Command>& commands() {
    static const std::vector<Command> table = {
        {"OpenSummary", [](frmMain* w) { engine()->ShowPanel(need(w), "ucSummary"); }},
        {"OpenGeneral", [](frmMain* w) { engine()->ShowPanel(need(w), "ucGeneral"); }},
        {"NewItem", [](frmMain* w) { engine()->NewInstanceOfThisModule(w); }},
        {"CopyToNewItem", copyToNewItem},
        {"SaveAndClose", [](frmMain* w) { saveCommand(w, &corvane::CorvaneLib::SaveAndClose); }},
        {"SaveAndNew", saveAndNew},
        {"Save", [](frmMain* w) { saveCommand(w, &corvane::CorvaneLib::Save); }},
        {"Delete", deleteCommand},
        {"PrintDoc", [](frmMain* w) { print(w, 1, true); }},
        {"PrintPreview", [](frmMain* w) { print(w, 2, false); }},
        {"PrintDocPopup", [](frmMain* w) { print(w, 3, true); }},
        {"About", [](frmMain*) { corvane::Boxes::MsgBox("Version " + VersionText(), corvane::vb::OKOnly, AppTitle()); }},
        {"Exit", [](frmMain* w) { need(w)->CloseWindow(); }},
        {"MultilingualShowLabels", showLabels},
        {"MultilingualSaveLabels", saveLabels},
        {"MultilingualShowTranslationList",
         [](frmMain* w) { engine()->ShowMultilingualForm(need(w), AppTitle(), QString()); }},
    };
    return table;
}

}  // namespace

QStringList CommandNames() {
    QStringList names;
    for (const Command& c : commands()) names << c.name;
    return names;
}

void ExecuteCommand(frmMain* window, const QString& commandName) {
    const QString wanted = commandName.toLower();
    for (const Command& c : commands())
        if (QString::fromLatin1(c.name).toLower() == wanted) return c.run(window);
    corvane::Boxes::MsgBox("EXECUTE " + commandName, corvane::vb::OKOnly, AppTitle());
}

void ClearForm(frmMain* window) {
    InitModuleConstants();
    need(window)->ID = 0;
    for (transport::Panel* p : loadedPanels(window)) p->ClearData();
    engine()->ShowPanel(window, "ucGeneral");
}

bool DeleteAllowed() { return true; }

}  // namespace estrava
