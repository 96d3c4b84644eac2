/*
 * Exposes the Transport module to the host through clsMain, whose calls read and write one shared
 * context. That context holds the engine, the connection string, the refresh flag and the open
 * windows. OpenForm runs each of its stages through step, so a failing stage is logged and the
 * next one still runs. It either brings an already open window of the same record or handle
 * forward, or creates a new frmMain, fills it through prepare and shows it. The side pane, the
 * document lookup and the migrations are handed on to frmPanel, the data layer and the migration
 * code.
 */
#include "clsMain.h"

#include <QEventLoop>
#include <cmath>

#include "CorvaneLib.h"
#include "Dispatcher.h"
#include "Migration.h"
#include "ModuleEngine.h"
#include "ObjectRegistry.h"
#include "PanelHelpers.h"
#include "SetupRows.h"
#include "Twips.h"
#include "frmMain.h"
#include "frmPanel.h"
#include "ucGeneral.h"

namespace transport {

using corvane::Variant;

// Sets the module's fixed names and resets the list-refresh flag to 0. The constructor calls it,
// so each new clsMain resets the flag.
void InitModuleConstants() {
    ModuleContext& m = Module();
    m.constants = {"docTransport",           "TransportID", "vwQELDocTransportList", "vwQELDocTransportPrint",
                   "Transporte", "Nuevo Transporte", "Transporte - "};
    m.mustRefreshList = 0;
}

// A window's handle is its address. OpenForm compares it with the frmhWnd the host passes.
intptr_t WindowHandle(const QWidget* w) { return reinterpret_cast<intptr_t>(w); }

namespace {
// Registers a factory under the name "Transport.clsMain", so that each request for that name
// yields a new clsMain.
corvane::Registrar registrar("Transport.clsMain", [] { return std::make_shared<clsMain>(); });

// Runs one step of OpenForm; its failure does not stop the next.
template <class F>
void step(F&& fn) {
    try {
        fn();
    } catch (const std::exception& e) {
        qWarning("OpenForm: %s", e.what());
    }
}
}  // namespace

clsMain::clsMain() : context_(TransportContext()) { InitModuleConstants(); }

// The connection string is fetched from the engine only while none is set, so a string given
// earlier through SetConnectionStr is kept.
void clsMain::SetCorvaneLib(corvane::CorvaneLib* engine) {
    context_.SetEngine(engine);
    if (context_.connectionStr.isEmpty() && engine)
        context_.connectionStr = engine->GetModuleConnectionString(ModuleID);
}

QString clsMain::PrimaryKey() const { return context_.constants.primaryKey; }
QString clsMain::TableName() const { return context_.constants.tableName; }
QString clsMain::QuerySummary() const { return context_.constants.querySummary; }
void clsMain::SetAllIDs(const QString& ids) { context_.allIDs = ids; }
void clsMain::SetConnectionStr(const QString& text) { context_.connectionStr = text; }
int clsMain::MustRefreshList() const { return context_.mustRefreshList; }
void clsMain::SetMustRefreshList(int value) { context_.mustRefreshList = value; }
int16_t clsMain::NbrFormsOpened() const { return static_cast<int16_t>(context_.forms.Count()); }
QString clsMain::DLLVersion() const { return VersionText(); }
Variant clsMain::AllowDeleteRecords() { return Variant(DeleteAllowed()); }
QString clsMain::AffectDB(int16_t i) { return transport::AffectDB(i); }

// Copies the host-provided settings into a window. Both OpenForm and OpenNewFormBasedOn need these
// before the window is shown.
void clsMain::prepare(frmMain* w, int ID) const {
    w->frmNucleus = frmNucleus;
    w->OpenFromExternalModule = openFromExternal_;
    w->ID = ID;
    w->ModuleID = ModuleID;
    w->Bookmark = Bookmark;
}

void clsMain::OpenForm(int ID, const Variant& DefaultTab, bool Modal, intptr_t frmhWnd) {
    // Without an engine a window could not load, save or even ask to close: the call
    // fails (error 91) before any window is made.
    corvane::CorvaneLib* engine = context_.Engine();
    step([&] { engine->ArrangeDBNewDLLVersion(engine->ProductID(), "Transport", DLLVersion()); });
    step([&] {
        // With no window of the module loaded, no mark of this session can be in use.
        if (NbrFormsOpened() == 0) context_.ReleaseSessionMarks();
    });

    frmMain* found = nullptr;
    // A record match needs ID ≥ 1, so a new document (ID 0) never reuses a window. With ID 0 and
    // frmhWnd 0, a new window is always made.
    step([&] {
        for (QWidget* form : context_.forms.All()) {
            auto* w = qobject_cast<frmMain*>(form);
            if (!w) continue;
            const bool sameRecord = w->ID == ID && ID >= 1 && w->ModuleID == ModuleID;
            const bool sameWindow = frmhWnd != 0 && WindowHandle(w) == frmhWnd;
            if (sameRecord || sameWindow) {
                found = w;
                break;
            }
        }
    });
    if (found) {
        current_ = found;
        step([&] {
            // A minimized window is only restored, not raised or activated.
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
    // current_ points at the new window before any step runs, so it stays current even if a later
    // step fails.
    current_ = w;
    step([&] {
        prepare(w, ID);
        // Only a positive tab number is taken: "3" selects tab 3, while 0, empty or null keeps the
        // window's own default.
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
        if (guard && guard->isVisible()) loop.exec();
    });
}

// Opens a copy of record ID. Unlike OpenForm, nothing here runs through step, so any failure
// reaches the caller. The general panel must be shown before its data is cleared for the copy.
void clsMain::OpenNewFormBasedOn(int ID) {
    auto* w = new frmMain;
    current_ = w;
    w->CopyOfID = ID;
    prepare(w, ID);
    w->show();
    w->SetCaption();
    context_.Engine()->ShowPanel(w, "ucGeneral");
    w->ucGeneral->ClearDataForDocumentCopy();
}

frmMain* clsMain::CurrentWindow() const { return current_; }

void clsMain::ExecuteFunction(const QString& FunctionName) { ExecuteCommand(nullptr, FunctionName); }

bool clsMain::BCLClosed() {
    if (!current_) ThrowObjectNotSet();
    // The flag tells about this close only: a cancelled one reports False.
    context_.closed = false;
    ExecuteCommand(current_, "Exit");
    return context_.closed;
}

intptr_t clsMain::GetPanelPane() {
    corvane::CorvaneLib* engine = context_.Engine();
    const Variant v = engine->getValue(engine->getModuleParameter(ModuleID, "ShowPanel"));
    // The "ShowPanel" parameter is read as either a number or a text. Only 1 or "1" makes the pane
    // and returns its handle; anything else returns 0.
    if (v.isNumeric() ? v.toDouble() == 1 : v.text() == "1") return WindowHandle(frmPanel::Instance(context_));
    return 0;
}

void clsMain::LoadPaneData(int ID, const QString& sID) {
    frmPanel* pane = frmPanel::Instance(context_);
    pane->frmNucleus = frmNucleus;
    pane->ModuleID = ModuleID;
    pane->ID = ID;
    pane->sID = sID;
    // An earlier call's parameter is dropped before the pane loads.
    pane->Param = Variant();
    pane->LoadData();
}

int clsMain::GetPanelHeight() {
    // The pane's pixel height is turned into twips for the host: 200 px gives 3000.
    return static_cast<int>(std::lround(Twips(frmPanel::Instance(context_)->height())));
}

Variant clsMain::GetFunction(const QString& FunctionName, int32_t DocumentID) {
    // Only "XMLComplemento" is answered; every other function name gives an empty Variant. The
    // document ID is bound as a parameter.
    if (FunctionName != "XMLComplemento") return Variant();
    return Variant(context_.Data().Dlookup("XMLComplemento", "docTransport", "DocumentID=?", {Variant(DocumentID)}).text());
}

void clsMain::MigracionDatosv1() { MigracionDatosCCPv1(); }
void clsMain::MigracionDatosv2() { MigracionDatosCCPv2(); }

}  // namespace transport
