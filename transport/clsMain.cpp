/*
 * Implements the module entry the host creates by its registered name. It sets the module's table,
 * view and caption texts, opens a document window for an ID or brings forward one already open,
 * and passes commands to the dispatcher and setup rows to AffectDB. It also answers the one named
 * function it knows. OpenForm runs each stage through step, so a stage that throws is logged and
 * the later stages still run.
 */
#include "clsMain.h"

#include <QEventLoop>

#include "CfdiTransportes.h"
#include "CorvaneLib.h"
#include "Dispatcher.h"
#include "Migration.h"
#include "ModuleEngine.h"
#include "ObjectRegistry.h"
#include "PanelHelpers.h"
#include "SetupRows.h"
#include "frmMain.h"
#include "ucGeneral.h"

namespace transport {

using corvane::Variant;

// This runs both from the constructor and from ClearForm, so each clear also resets the
// list-refresh flag to 0.
void InitModuleConstants() {
    ModuleContext& m = Module();
    m.constants = {"docTransport",           "TransportID", "vwQELDocTransportList", "vwQELDocTransportPrint",
                   "Transporte", "Nuevo Transporte", "Transporte - "};
    m.mustRefreshList = 0;
}

namespace {
corvane::Registrar registrar("Transport.clsMain", [] { return std::make_shared<clsMain>(); });

// Runs one step of OpenForm; its failure does not stop the next.
template <class F>
void step(F&& fn) {
    // Only exceptions derived from std::exception are caught and logged; any other kind leaves
    // OpenForm.
    try {
        fn();
    } catch (const std::exception& e) {
        qWarning("OpenForm: %s", e.what());
    }
}
}  // namespace

clsMain::clsMain() : ModuleEntry(TransportContext()) { InitModuleConstants(); }

QString clsMain::DLLVersion() const { return VersionText(); }
Variant clsMain::AllowDeleteRecords() { return Variant(DeleteAllowed()); }
QString clsMain::AffectDB(int16_t i) { return transport::AffectDB(i); }

void clsMain::OpenForm(int ID, const Variant& DefaultTab, bool Modal, intptr_t frmhWnd) {
    // Without an engine a window could not load, save or even ask to close: the call
    // fails (error 91) before any window is made.
    corvane::CorvaneLib* engine = Context().Engine();
    step([&] { engine->ArrangeDBNewDLLVersion(engine->ProductID(), "Transport", DLLVersion()); });
    step([&] {
        // With no window of the module loaded, no mark of this session can be in use.
        if (NbrFormsOpened() == 0) Context().ReleaseSessionMarks();
    });

    ModuleWindow* found = nullptr;
    // If the search throws, found stays null and a new window is opened.
    step([&] { found = FindOpen(ID, frmhWnd); });
    if (found) {
        current_ = found;
        step([&] {
            // A minimized window is only restored; it is not raised or activated.
            if (found->isMinimized()) {
                found->showNormal();
                return;
            }
            found->show();
            found->raise();
            found->activateWindow();
        });
        return;
    }

    auto* w = new frmMain;
    current_ = w;
    step([&] {
        Prepare(w, ID);
        // The tab is used only when it is present and greater than 0, and it is narrowed to
        // int16_t. A 3 selects tab 3, while 0 or an empty value leaves the window's own default.
        if (!DefaultTab.isEmpty() && !DefaultTab.isNull() && DefaultTab.toLong() > 0)
            w->DefaultTab = static_cast<int16_t>(DefaultTab.toLong());
    });
    step([&] { engine->SetSkinFramework(w); });
    step([&] {
        if (!Modal) {
            w->show();
            return;
        }
        // The call returns only once the window has closed.
        QPointer<frmMain> guard(w);
        w->setWindowModality(Qt::ApplicationModal);
        QEventLoop loop;
        QObject::connect(w, &QObject::destroyed, &loop, &QEventLoop::quit);
        w->show();
        // The loop runs only while the window still exists and is visible; if showing it already
        // closed or destroyed it, waiting would never end.
        if (guard && guard->isVisible()) loop.exec();
    });
}

void clsMain::OpenNewFormBasedOn(int ID) {
    auto* w = new frmMain;
    ShowCopy(w, ID);
    w->ucGeneral->ClearDataForDocumentCopy();
}

frmMain* clsMain::CurrentWindow() const { return static_cast<frmMain*>(current_.data()); }

void clsMain::RunCommand(ModuleWindow* window, const QString& name) {
    ExecuteCommand(static_cast<frmMain*>(window), name);
}

Variant clsMain::GetFunction(const QString& FunctionName, int32_t DocumentID) {
    // The name is compared case-sensitively, and any other name returns an empty Variant.
    if (FunctionName != "XMLComplemento") return Variant();
    return Variant(Context().Data().Dlookup("XMLComplemento", "docTransport", "DocumentID=?", {Variant(DocumentID)}).text());
}

void clsMain::MigracionDatosv1() { MigracionDatosCCPv1(); }
void clsMain::MigracionDatosv2() { MigracionDatosCCPv2(); }

QList<corvane::IssuedNote> clsMain::BringStampedToFiles(corvane::StampedRun& run) {
    return LlevarTimbradosASusArchivos(&run);
}

}  // namespace transport
