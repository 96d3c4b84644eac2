/*
 * Maps each command name to a handler that acts on a catalogue window through the plug-in's
 * engine. ExecuteCommand and CommandNames both read one table, which is built on first use and
 * kept. The handlers reach the engine through EstravaContext(), so they use whichever engine that
 * context holds when they run. Most handlers pass the window through NeedWindow before they touch
 * it. ClearForm resets the module constants before it clears the panels.
 */
#include "Dispatcher.h"

#include "BoxService.h"
#include "CommandTable.h"
#include "EstravaModule.h"
#include "ModuleMain.h"
#include "ObjectRegistry.h"
#include "Panel.h"
#include "PanelHelpers.h"
#include "frmMain.h"
#include "ucGeneral.h"

namespace estrava {

namespace {

using transport::LoadedPanels;
using transport::NeedWindow;

// Read anew on every call rather than cached, so a handler uses whatever engine the context holds
// at the moment it runs.
corvane::CorvaneLib* engine() { return EstravaContext().Engine(); }

void saveAndNew(frmMain* window) {
    // When any changed panel fails its check, nothing is saved and the window keeps its location.
    if (!transport::ValidChangedPanels(NeedWindow(window))) return;
    // The engine clears the window for the next location only after a save that went
    // through; a failed save leaves the location on screen.
    if (!engine()->SaveAndNew(window)) return;
    // After the save, the editor reloads itself as a blank location. Every other loaded panel,
    // except the one named "ucDomicilio", is unlocked, so a suppressed or read-only location does
    // not leave the new one locked.
    window->ucGeneral->ClearData();
    for (transport::Panel* p : LoadedPanels(window))
        if (p->objectName() != "ucDomicilio") p->UnlockFields();
    // The new location, untouched, closes without asking.
    transport::KeepAsUnchanged(window);
}

void deleteCommand(frmMain* window) {
    // A suppressed location only gets the message; the engine's Delete is not reached.
    if (NeedWindow(window)->DocSuprimido) {
        corvane::Boxes::MsgBox("Este documento ya está suprimido", corvane::vb::Information, "Suprimir");
        return;
    }
    // DeleteAllowed returns true unconditionally here, so every location that is not suppressed
    // goes to the engine's Delete.
    if (DeleteAllowed()) engine()->Delete(window);
}

// The engine's copy of the record: a new window on an unsaved copy of the location
// the window shows, or of the one the host's list has selected.
void copyToNewItem(frmMain* window) {
    int32_t id = 0;
    // A window that is itself an unsaved copy copies its source: CopyOfID 12 with ID 0 gives 12.
    if (window) id = window->CopyOfID > 0 ? window->CopyOfID : window->ID;
    else id = EstravaContext().allIDs.section(',', 0, 0).trimmed().toInt();
    if (id <= 0) return;
    // A separate clsMain is created through the registry, so the copy's window is tracked by its
    // own entry object rather than by the caller's.
    auto module = corvane::ObjectRegistry::CreateAs<corvane::ModuleMain>("Estrava.clsMain");
    if (!module) throw corvane::RuntimeError(corvane::kCannotCreateObject, "ActiveX component can't create object");
    // The copy takes its ModuleID and nucleus from the source window. Without a window it takes
    // the engine's active module and no nucleus.
    module->ModuleID = window ? window->ModuleID : engine()->ActiveModuleID();
    module->frmNucleus = window ? window->frmNucleus : nullptr;
    module->SetCorvaneLib(engine());
    module->OpenNewFormBasedOn(id);
}

// mode is 1 for print, 2 for preview and 3 for the print popup, as the table passes it. An empty
// answer from PrintDoc closes the window only when closeOnEmpty is set, which the preview never
// sets.
void print(frmMain* window, int mode, bool closeOnEmpty) {
    const QString answer = engine()->PrintDoc(NeedWindow(window), mode);
    if (closeOnEmpty && answer.isEmpty()) window->CloseWindow();
}

// The function-local static is initialised once, on the first call. The order of the entries is
// the order CommandNames returns.
const transport::CommandTable<frmMain>& commands() {
    static const transport::CommandTable<frmMain> table = {
        {"OpenSummary", [](frmMain* w) { engine()->ShowPanel(NeedWindow(w), "ucSummary"); }},
        {"OpenGeneral", [](frmMain* w) { engine()->ShowPanel(NeedWindow(w), "ucGeneral"); }},
        {"NewItem", [](frmMain* w) { engine()->NewInstanceOfThisModule(w); }},
        {"CopyToNewItem", copyToNewItem},
        {"SaveAndClose", [](frmMain* w) { transport::SaveThroughEngine(w, &corvane::CorvaneLib::SaveAndClose); }},
        {"SaveAndNew", saveAndNew},
        {"Save", [](frmMain* w) { transport::SaveThroughEngine(w, &corvane::CorvaneLib::Save); }},
        {"Delete", deleteCommand},
        {"PrintDoc", [](frmMain* w) { print(w, 1, true); }},
        {"PrintPreview", [](frmMain* w) { print(w, 2, false); }},
        {"PrintDocPopup", [](frmMain* w) { print(w, 3, true); }},
        {"About", [](frmMain*) { corvane::Boxes::MsgBox("Version " + VersionText(), corvane::vb::OKOnly, AppTitle()); }},
        {"Exit", [](frmMain* w) { NeedWindow(w)->CloseWindow(); }},
        {"MultilingualShowLabels", [](frmMain* w) { transport::ToggleLabels(EstravaContext(), w, AppTitle()); }},
        {"MultilingualSaveLabels", [](frmMain* w) { transport::SaveLabels(EstravaContext(), w, AppTitle()); }},
        {"MultilingualShowTranslationList",
         [](frmMain* w) { engine()->ShowMultilingualForm(NeedWindow(w), AppTitle(), QString()); }},
    };
    return table;
}

}  // namespace

QStringList CommandNames() { return transport::NamesOf(commands()); }

void ExecuteCommand(frmMain* window, const QString& commandName) {
    transport::RunCommand(commands(), window, commandName, AppTitle());
}

// The constants come back first, and mustRefreshList returns to 0, before any panel is cleared.
void ClearForm(frmMain* window) {
    InitModuleConstants();
    transport::ClearPanels(window);
}

bool DeleteAllowed() { return true; }

}  // namespace estrava
