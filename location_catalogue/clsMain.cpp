#include "clsMain.h"

#include <QEventLoop>
#include <cmath>

#include "CorvaneLib.h"
#include "Dispatcher.h"
#include "ObjectRegistry.h"
#include "SetupRows.h"
#include "Twips.h"
#include "frmMain.h"
#include "frmPanel.h"
#include "ucGeneral.h"

namespace estrava {

using corvane::Variant;

namespace {
corvane::Registrar registrar("Estrava.clsMain", [] { return std::make_shared<clsMain>(); });
}  // namespace

clsMain::clsMain() : context_(EstravaContext()) { InitModuleConstants(); }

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
Variant clsMain::AllowDeleteRecords() { return Variant(DeleteAllowed()); }
QString clsMain::AffectDB(int16_t i) { return estrava::AffectDB(i); }

Variant clsMain::Property(const QString& name) const {
    if (name.compare("UbicacionID", Qt::CaseInsensitive) == 0) return Variant(UbicacionID);
    if (name.compare("UbicacionNombre", Qt::CaseInsensitive) == 0) return Variant(UbicacionNombre);
    return Variant();
}

void clsMain::SetProperty(const QString& name, const Variant& value) {
    if (name.compare("UbicacionNombre", Qt::CaseInsensitive) == 0) UbicacionNombre = value.text();
}

void clsMain::prepare(frmMain* w, int ID) const {
    w->frmNucleus = frmNucleus;
    w->OpenFromExternalModule = openFromExternal_;
    w->ID = ID;
    w->ModuleID = ModuleID;
    w->Bookmark = Bookmark;
}

void clsMain::OpenForm(int ID, const Variant& DefaultTab, bool Modal, intptr_t frmhWnd) {
    corvane::CorvaneLib* engine = context_.Engine();
    engine->ArrangeDBNewDLLVersion(engine->ProductID(), LibraryName(), DLLVersion());
    // With no window of the module loaded, no mark of this session can be in use.
    if (NbrFormsOpened() == 0) context_.ReleaseSessionMarks();

    for (QWidget* form : context_.forms.All()) {
        auto* w = qobject_cast<frmMain*>(form);
        if (!w) continue;
        const bool sameWindow = frmhWnd != 0 && WindowHandle(w) == frmhWnd;
        const bool sameRecord = ID > 0 && w->ID == ID && w->ModuleID == ModuleID;
        if (!sameWindow && !sameRecord) continue;
        current_ = w;
        if (w->isMinimized()) {
            w->showNormal();
        } else {
            w->raise();
            w->activateWindow();
        }
        return;
    }

    auto* w = new frmMain;
    current_ = w;
    prepare(w, ID);
    if (!DefaultTab.isEmpty() && !DefaultTab.isNull() && DefaultTab.toLong() > 0)
        w->DefaultTab = static_cast<int16_t>(DefaultTab.toLong());
    engine->SetSkinFramework(w);
    QPointer<frmMain> guard(w);
    // The window loads when it is first shown; the proposed name goes in after that
    // load, so that the editor's own loading does not overwrite it. A modal window is
    // made modal before it shows.
    if (Modal) w->setWindowModality(Qt::ApplicationModal);
    w->show();
    if (guard && !UbicacionNombre.isEmpty()) guard->ucGeneral->SetUbicacionNombre(UbicacionNombre);
    if (Modal && guard && guard->isVisible()) {
        // The call returns only once the window has closed; the window's ID is taken
        // as it closes, before the window goes.
        int32_t lastId = guard->ID;
        QEventLoop loop;
        QObject::connect(w, &QObject::destroyed, &loop, &QEventLoop::quit);
        QObject::connect(w, &frmMain::Closing, &loop, [&lastId, w] { lastId = w->ID; });
        loop.exec();
        UbicacionID = guard ? guard->ID : lastId;
        return;
    }
    UbicacionID = guard ? guard->ID : ID;
}

void clsMain::OpenNewFormBasedOn(int ID) {
    auto* w = new frmMain;
    current_ = w;
    w->CopyOfID = ID;
    prepare(w, ID);
    w->show();
    w->SetCaption();
    context_.Engine()->ShowPanel(w, "ucGeneral");
}

void clsMain::ExecuteFunction(const QString& FunctionName) { ExecuteCommand(nullptr, FunctionName); }

bool clsMain::BCLClosed() {
    if (!current_) transport::ThrowObjectNotSet();
    context_.closed = false;
    ExecuteCommand(current_, "Exit");
    return context_.closed;
}

intptr_t clsMain::GetPanelPane() {
    corvane::CorvaneLib* engine = context_.Engine();
    const Variant v = engine->getValue(engine->getModuleParameter(ModuleID, "ShowPanel"));
    if (v.isNumeric() ? v.toDouble() == 1 : v.text() == "1") return WindowHandle(transport::frmPanel::Instance(context_));
    return 0;
}

void clsMain::LoadPaneData(int ID, const QString& sID) {
    transport::frmPanel* pane = transport::frmPanel::Instance(context_);
    pane->frmNucleus = frmNucleus;
    pane->ModuleID = ModuleID;
    pane->ID = ID;
    pane->sID = sID;
    pane->Param = Variant();
    pane->LoadData();
}

int clsMain::GetPanelHeight() {
    return static_cast<int>(std::lround(transport::Twips(transport::frmPanel::Instance(context_)->height())));
}

}  // namespace estrava
