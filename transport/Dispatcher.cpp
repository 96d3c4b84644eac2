#include "Dispatcher.h"

#include <QApplication>
#include <QLineEdit>
#include <QPointer>

#include "BoxService.h"
#include "CommandTable.h"
#include "CrearFactura.h"
#include "CrearTraslado.h"
#include "HostedWindow.h"
#include "Imports.h"
#include "ModuleEngine.h"
#include "Panel.h"
#include "PanelHelpers.h"
#include "Printing.h"
#include "TextFileViewer.h"
#include "clsMain.h"
#include "frmMain.h"
#include "ucGeneral.h"

namespace transport {

namespace {

using corvane::Variant;

frmMain* need(frmMain* window) { return NeedWindow(window); }

transport::ucGeneral* general(frmMain* window) {
    frmMain* w = need(window);
    if (!w->ucGeneral) throw corvane::RuntimeError(91, "Object variable or With block variable not set");
    return w->ucGeneral;
}

void showPanel(frmMain* window, const char* name) { Engine()->ShowPanel(need(window), name); }

void copyToNewItem(frmMain* window) {
    need(window);
    corvane::CorvaneLib* engine = Engine();
    Variant allowed(true);
    if (engine->GroupID() != 1)
        allowed = engine->Dlookup("AllowAdd", "engSecurityModule", "ModuleID=? AND GroupID=? AND BusinessEntityID=?",
                                  {Variant(int32_t(engine->ActiveModuleID())), Variant(int32_t(engine->GroupID())),
                                   Variant(int32_t(engine->OwnedBusinessEntityID()))});
    // No rights row at all lets the copy go on.
    if (!allowed.isNull() && !allowed.toBool()) {
        corvane::Boxes::MsgBox("No tiene permiso para añadir un nuevo registro", corvane::vb::Information, "Validación");
        return;
    }
    window->hide();
    QApplication::processEvents();
    // A save that fails leaves the user's edits with the document they were made on, not
    // in a copy; the save has said why. A window that may only read its record has nothing
    // of its own to save.
    if (!window->ReadOnlyRecord() && !engine->Save(window)) {
        window->show();
        return;
    }
    const int32_t original = window->ID;
    window->CopyOfID = original;
    window->ID = 0;
    // The copy is this session's own new record: the original's mark goes with the window
    // that held it, and the user's rights decide what the copy allows, not the original's state.
    if (original > 0) Module().ReleaseRecordMark(original);
    window->VersionOfID = 0;
    window->LoadedVersion = 0;
    engine->SetModulePermissions(window);
    window->DocTimbrado = false;
    window->DocSuprimido = false;
    window->DocCancelado = false;
    for (Panel* p : LoadedPanels(window)) p->UnlockFields();
    window->SetCaption();
    general(window)->ClearDataForDocumentCopy();
    window->show();
    general(window)->UserControl_Resize();
    window->raise();
    window->activateWindow();
}

// The window object the engine prints from: never shown, it carries the related
// commercial document's ID (0 when the waybill has none) and the module; the waybill
// window it belongs to tells the engine which waybill that is.
class PrintWindow : public QWidget, public corvane::HostedWindow, public corvane::Printing::BuiltByModule {
public:
    explicit PrintWindow(frmMain* waybill) : QWidget(waybill) { hide(); }
    // The waybill's complement as its rows say it now: a window that may only read the waybill
    // saves nothing before it prints, and another session may have changed an address it shares.
    QString PrintedText() override { return clsCartaPorte::XMLOfRows(TransportID); }
    int32_t TransportID = 0;
    QWidget* widget() override { return this; }
    QList<corvane::HostedPanel*> Panels() override { return {}; }
    void ClearForNew() override {}
};

// The waybill printed or previewed by the engine with its related document. A new
// waybill nobody has touched is not stored for it, nor one the window may only read;
// any other is saved first, as its panels write the waybill, and a save that failed
// has said why.
void print(frmMain* window, int mode) {
    need(window);
    auto doc = general(window)->CartaPorte;
    if (!doc) throw corvane::RuntimeError(91, "Object variable or With block variable not set");
    const bool save = !window->ReadOnlyRecord() && (window->ID > 0 || AnyPanelChanged(window));
    if (save && !Engine()->Save(window)) return;
    auto* printWindow = new PrintWindow(window);
    printWindow->ID = doc->DocumentID;
    printWindow->ModuleID = window->ModuleID;
    const ModuleConstants& k = Module().constants;
    printWindow->TableName = k.tableName;
    printWindow->PrimaryKey = k.primaryKey;
    printWindow->QueryPrint = k.queryPrint;
    printWindow->ModuleName = k.moduleName;
    printWindow->TransportID = doc->TransportID;
    const QString answer = Engine()->PrintDoc(printWindow, mode);
    // The preview may still show it; the others are done with it when nothing came back.
    if (mode != corvane::Printing::Preview && answer.isEmpty()) delete printWindow;
}

void timbrar(frmMain* window) {
    QPointer<frmMain> w(need(window));
    general(window)->TimbrarCFDI();
    // A stamped document (also one refused as stamped already) changes the host's list.
    if (w && w->DocTimbrado) MustRefreshListFlag() = -1;
}

// A command that changes the window's record, refused in a window that may only read it
// (its ribbon button is off there too).
bool mayChange(frmMain* window, const QString& title) {
    if (!window || !window->ReadOnlyRecord()) return true;
    corvane::Boxes::MsgBox("El registro está abierto sólo para consulta: no se puede cambiar.", corvane::vb::Information,
                           title);
    return false;
}

// An import into the window's waybill, refused also on a stamped waybill (its button is
// off there): what it took would show in the window until the save is refused.
bool mayImport(frmMain* window, const QString& title) {
    if (!mayChange(window, title)) return false;
    if (!window || !(window->ID > 0 && window->DocTimbrado)) return true;
    corvane::Boxes::MsgBox("La carta porte es de un documento ya timbrado: no se cambia, para que siga diciendo lo que "
                           "dice su CFDI.",
                           corvane::vb::Information, title);
    return false;
}

void crearFactura(frmMain* window) {
    if (!mayChange(window, "Crear Factura Cliente")) return;
    auto doc = general(window)->CartaPorte;
    if (!doc) throw corvane::RuntimeError(91, "Object variable or With block variable not set");
    // The ribbon keeps the command off here; run by name it is refused the same way.
    if (doc->DocumentID != 0 || window->DocTimbrado) {
        corvane::Boxes::MsgBox(QString::fromUtf8("La carta porte ya tiene su documento relacionado (%1): no se crea "
                                                 "otra factura.")
                                   .arg(general(window)->txtDocumento->text()),
                               corvane::vb::Information, "CrearFactura");
        return;
    }
    const int32_t id = CrearFactura();
    if (id < 1) return;
    doc->DocumentID = id;
    general(window)->RefreshDocumentoRelacionado();
    window->raise();
    window->activateWindow();
}

const CommandTable<frmMain>& commands() {
    static const CommandTable<frmMain> table = {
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
        {"SaveAndClose", [](frmMain* w) { SaveThroughEngine(w, &corvane::CorvaneLib::SaveAndClose); }},
        {"SaveAndNew", [](frmMain* w) { SaveThroughEngine(w, &corvane::CorvaneLib::SaveAndNew); }},
        {"Save", [](frmMain* w) { SaveThroughEngine(w, &corvane::CorvaneLib::Save); }},
        {"Delete",
         [](frmMain* w) {
             Module().allIDs = QString::number(need(w)->ID);
             if (DeleteAllowed()) Engine()->Delete(w);
         }},
        {"PrintDoc", [](frmMain* w) { print(w, 1); }},
        {"PrintPreview", [](frmMain* w) { print(w, 2); }},
        {"PrintDocPopup", [](frmMain* w) { print(w, 3); }},
        {"About",
         [](frmMain*) { corvane::Boxes::MsgBox("Version " + VersionText(), corvane::vb::OKOnly, AppTitle()); }},
        {"Exit", [](frmMain* w) { need(w)->CloseWindow(); }},
        {"MultilingualShowLabels", [](frmMain* w) { ToggleLabels(Module(), w, AppTitle()); }},
        {"MultilingualSaveLabels", [](frmMain* w) { SaveLabels(Module(), w, AppTitle()); }},
        {"MultilingualShowTranslationList",
         [](frmMain* w) { Engine()->ShowMultilingualForm(need(w), AppTitle(), QString()); }},
        {"VisualizarXML", [](frmMain* w) { general(w)->VisualizarXML(); }},
        {"ErroresComplemento", [](frmMain* w) { general(w)->MostrarErrores(); }},
        {"TimbrarCFDI", timbrar},
        {"CrearFactura", crearFactura},
        {"CrearTraslado", [](frmMain*) { CrearTraslado(Module().allIDs); }},
        {"ImportarXML",
         [](frmMain* w) {
             if (mayImport(w, "ImportarXML")) ImportarXML(w);
         }},
        {"ImportarExcel",
         [](frmMain* w) {
             if (mayImport(w, "Importar Excel")) ImportarExcel(w, 1);
         }},
        {"ImportarExcelVariosDocumentos", [](frmMain* w) { ImportarExcel(w, 0); }},
        {"CrearTransporteDesdeXML", [](frmMain* w) { CrearTransporteDesdeXML(w); }},
    };
    return table;
}

}  // namespace

QStringList CommandNames() { return NamesOf(commands()); }

void ExecuteCommand(frmMain* window, const QString& commandName) {
    QPointer<frmMain> w(window);
    RunCommand(commands(), window, commandName, AppTitle());
    // The commands that change what the checks read (goods imported, a copy, a related
    // document, a save) leave the diagnostics describing the waybill as it is now; the
    // others count where they need to (stamping, the list, the preview) or change nothing.
    static const QStringList kChanging = {"ImportarXML", "ImportarExcel", "CopyToNewItem",
                                          "Save",        "SaveAndNew",    "CrearFactura"};
    if (kChanging.contains(commandName, Qt::CaseInsensitive) && w && w->isVisible() && w->ucGeneral &&
        w->ucGeneral->DataLoaded())
        corvane::GuardedRun("RefreshNumErrores", [&] { w->ucGeneral->RefreshNumErrores(); });
}

void ClearForm(frmMain* window) {
    InitModuleConstants();
    ClearPanels(window);
}

bool DeleteAllowed() { return true; }

}  // namespace transport
