/*
 * Dispatches the main window's commands: a static table maps names to actions on a frmMain, and
 * ExecuteCommand runs the first entry whose name matches regardless of letter case, or shows an
 * "EXECUTE" box. The actions reach the engine and the module state through Engine() and Module();
 * need and general turn a null window or a missing general panel into error 91 before use.
 * Copying, printing, stamping and invoice creation all go through the general panel and its
 * CartaPorte.
 */
#include "Dispatcher.h"

#include <QApplication>
#include <QPointer>
#include <functional>

#include "BoxService.h"
#include "CrearFactura.h"
#include "CrearTraslado.h"
#include "Imports.h"
#include "ModuleEngine.h"
#include "Panel.h"
#include "PanelHelpers.h"
#include "clsMain.h"
#include "frmMain.h"
#include "ucGeneral.h"

namespace transport {

namespace {

using corvane::Variant;

frmMain* need(frmMain* window) {
    if (!window) throw corvane::RuntimeError(91, "Object variable or With block variable not set");
    return window;
}

// Both a null window and a window without its general panel give error 91.
transport::ucGeneral* general(frmMain* window) {
    frmMain* w = need(window);
    if (!w->ucGeneral) throw corvane::RuntimeError(91, "Object variable or With block variable not set");
    return w->ucGeneral;
}

// Same filter as LoadedPanels, typed for frmMain: only Panel objects that have read their data.
QList<Panel*> loadedPanels(frmMain* window) {
    QList<Panel*> out;
    for (corvane::HostedPanel* p : need(window)->Panels())
        if (auto* panel = dynamic_cast<Panel*>(p); panel && panel->DataLoaded()) out << panel;
    return out;
}

void showPanel(frmMain* window, const char* name) { Engine()->ShowPanel(need(window), name); }

void saveCommand(frmMain* window, bool (corvane::CorvaneLib::*command)(QWidget*)) {
    if (ValidChangedPanels(need(window))) (Engine()->*command)(window);
}

void copyToNewItem(frmMain* window) {
    need(window);
    corvane::CorvaneLib* engine = Engine();
    Variant allowed(true);
    // With GroupID 1 no rights row is read and adding stays allowed.
    if (engine->GroupID() != 1)
        allowed = engine->Dlookup("AllowAdd", "engSecurityModule", "ModuleID=? AND GroupID=? AND BusinessEntityID=?",
                                  {Variant(int32_t(engine->ActiveModuleID())), Variant(int32_t(engine->GroupID())),
                                   Variant(int32_t(engine->OwnedBusinessEntityID()))});
    // No rights row at all lets the copy go on.
    if (!allowed.isNull() && !allowed.toBool()) {
        corvane::Boxes::MsgBox("No tiene permiso para añadir un nuevo registro", corvane::vb::Information, "Validación");
        return;
    }
    // The window is hidden and events processed so the hide shows before the save and the reset
    // run.
    window->hide();
    QApplication::processEvents();
    // The current record is saved first; its ID then becomes CopyOfID and ID goes to 0, leaving
    // the window on a record with no ID.
    engine->Save(window);
    window->CopyOfID = window->ID;
    window->ID = 0;
    // The copy starts with no stamped, suppressed or cancelled status.
    window->DocTimbrado = false;
    window->DocSuprimido = false;
    window->DocCancelado = false;
    for (Panel* p : loadedPanels(window)) p->UnlockFields();
    window->SetCaption();
    general(window)->ClearDataForDocumentCopy();
    window->show();
    // Resized only after show, once the window has its visible geometry.
    general(window)->UserControl_Resize();
    window->raise();
    window->activateWindow();
}

// The table passes mode 1 to print, 2 to preview and 3 to the popup; the window's record is saved
// before printing.
void print(frmMain* window, int mode) {
    need(window);
    corvane::CorvaneLib* engine = Engine();
    engine->Save(window);
    auto doc = general(window)->CartaPorte;
    if (!doc) throw corvane::RuntimeError(91, "Object variable or With block variable not set");
    // A window object that only carries the related document to the engine's print.
    auto* printWindow = new frmMain;
    printWindow->ID = doc->DocumentID;
    printWindow->ModuleID = window->ModuleID;
    const QString result = engine->PrintDoc(printWindow, mode);
    // For example, mode 1 with an empty result deletes it at once; a preview or a nonempty result
    // keeps it as a top-level child of the window, deleted along with it.
    if (mode != 2 && result.isEmpty()) delete printWindow;
    else printWindow->setParent(window, Qt::Window);  // goes with the window
}

void showLabels(frmMain* window) {
    const QList<Panel*> panels = loadedPanels(window);
    for (Panel* p : panels) {
        try {
            if (Module().labelsShown) Engine()->MultilingualHideLabelControls(p);
            else Engine()->MultilingualLoadLabelControls(AppTitle(), p);
        } catch (const std::exception&) {
            // On error, go on: this panel's captions stay as they are; the others still switch.
        }
    }
    // Flipped after every panel has been tried, whatever failed.
    Module().labelsShown = !Module().labelsShown;
}

void saveLabels(frmMain* window) {
    if (!Module().labelsShown) return;
    for (Panel* p : loadedPanels(window)) {
        try {
            Engine()->MultilingualSaveLabelControls(AppTitle(), p);
        } catch (const std::exception& e) {
            // The translations of this panel were not stored: say so, and go on with the others.
            corvane::ReportError("MultilingualSaveLabels", e);
        }
    }
    // Cleared even when some panel's save failed.
    Module().labelsShown = false;
}

void timbrar(frmMain* window) {
    // The QPointer becomes null if the window is destroyed while stamping runs, so DocTimbrado is
    // read only from a live window.
    QPointer<frmMain> w(need(window));
    general(window)->TimbrarCFDI();
    // A stamped document (also one refused as stamped already) changes the host's list.
    if (w && w->DocTimbrado) MustRefreshListFlag() = -1;
}

void crearFactura(frmMain* window) {
    const int32_t id = CrearFactura();
    // An identifier below 1 means no invoice was made, and the waybill is left as it is.
    if (id < 1) return;
    auto doc = general(window)->CartaPorte;
    if (!doc) throw corvane::RuntimeError(91, "Object variable or With block variable not set");
    // The new invoice becomes the waybill's related document, and the general panel shows it
    // again.
    doc->DocumentID = id;
    general(window)->RefreshDocumentoRelacionado();
    window->raise();
    window->activateWindow();
}

struct Command {
    const char* name;
    std::function<void(frmMain*)> run;
};

// Built once on first use; its order is the order CommandNames lists and the order names are
// compared, so the first match wins.
const std::vector<Command>& commands() {
    static const std::vector<Command> table = {
        {"OpenSummary", [](frmMain* w) { showPanel(w, "ucSummary"); }},
        {"OpenGeneral", [](frmMain* w) { showPanel(w, "ucGeneral"); }},
        {"OpenUbicaciones", [](frmMain* w) { showPanel(w, "ucUbicaciones"); }},
        {"OpenAutoTransporte", [](frmMain* w) { showPanel(w, "ucAutotransporte"); }},
        {"OpenTransporteMaritimo", [](frmMain* w) { showPanel(w, "ucTransporteMaritimo"); }},
        {"OpenTransporteAereo", [](frmMain* w) { showPanel(w, "ucTransporteAereo"); }},
        {"OpenTransporteFerroviario", [](frmMain* w) { showPanel(w, "ucTransporteFerroviario"); }},
        {"OpenFigurasTransporte", [](frmMain* w) { showPanel(w, "ucFigurasTransporte"); }},
        {"OpenExtraFields", [](frmMain* w) { showPanel(w, "ucExtraFields"); }},
        {"NewItem", [](frmMain* w) { Engine()->NewInstanceOfThisModule(w); }},
        {"CopyToNewItem", copyToNewItem},
        {"SaveAndClose", [](frmMain* w) { saveCommand(w, &corvane::CorvaneLib::SaveAndClose); }},
        {"SaveAndNew", [](frmMain* w) { saveCommand(w, &corvane::CorvaneLib::SaveAndNew); }},
        {"Save", [](frmMain* w) { saveCommand(w, &corvane::CorvaneLib::Save); }},
        {"Delete",
         [](frmMain* w) {
             // allIDs is set to this record's ID before the check; CrearTraslado also reads
             // allIDs.
             Module().allIDs = QString::number(need(w)->ID);
             if (DeleteAllowed()) Engine()->Delete(w);
         }},
        {"PrintDoc", [](frmMain* w) { print(w, 1); }},
        {"PrintPreview", [](frmMain* w) { print(w, 2); }},
        {"PrintDocPopup", [](frmMain* w) { print(w, 3); }},
        {"About",
         [](frmMain*) { corvane::Boxes::MsgBox("Version " + VersionText(), corvane::vb::OKOnly, AppTitle()); }},
        {"Exit", [](frmMain* w) { need(w)->CloseWindow(); }},
        {"MultilingualShowLabels", showLabels},
        {"MultilingualSaveLabels", saveLabels},
        {"MultilingualShowTranslationList",
         [](frmMain* w) { Engine()->ShowMultilingualForm(need(w), AppTitle(), QString()); }},
        {"VisualizarXML", [](frmMain* w) { general(w)->VisualizarXML(); }},
        {"ErroresComplemento", [](frmMain* w) { general(w)->MostrarErrores(); }},
        {"TimbrarCFDI", timbrar},
        {"CrearFactura", crearFactura},
        {"CrearTraslado", [](frmMain*) { CrearTraslado(Module().allIDs); }},
        {"ImportarXML", [](frmMain* w) { ImportarXML(w); }},
        {"ImportarExcel", [](frmMain* w) { ImportarExcel(w, 1); }},
        {"ImportarExcelVariosDocumentos", [](frmMain* w) { ImportarExcel(w, 0); }},
        {"CrearTransporteDesdeXML", [](frmMain* w) { CrearTransporteDesdeXML(w); }},
    };
    return table;
}

}  // namespace

QStringList CommandNames() {
    QStringList names;
    for (const Command& c : commands()) names << c.name;
    return names;
}

// Both sides are lowered, so "save" and "SAVE" both run Save.
void ExecuteCommand(frmMain* window, const QString& commandName) {
    const QString wanted = commandName.toLower();
    for (const Command& c : commands())
        if (QString::fromLatin1(c.name).toLower() == wanted) return c.run(window);
    corvane::Boxes::MsgBox("EXECUTE " + commandName, corvane::vb::OKOnly, AppTitle());
}

void ClearForm(frmMain* window) {
    // Runs before the window is checked, so the constants are set again even when the window turns
    // out null.
    InitModuleConstants();
    need(window)->ID = 0;
    // Unlike ClearPanels, this leaves CopyOfID, the status flags and the caption as they were.
    for (Panel* p : loadedPanels(window)) p->ClearData();
    Engine()->ShowPanel(window, "ucGeneral");
}

// Answers true in every case, so Delete always goes on to the engine.
bool DeleteAllowed() { return true; }

}  // namespace transport
