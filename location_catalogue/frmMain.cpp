#include "frmMain.h"

#include <QCloseEvent>
#include <QScreen>
#include <QScrollArea>
#include <QShortcut>
#include <QTimer>
#include <QVBoxLayout>

#include "BoxService.h"
#include "Dispatcher.h"
#include "EstravaModule.h"
#include "PanelHelpers.h"
#include "Twips.h"
#include "ucGeneral.h"
#include "ucSummary.h"

namespace estrava {

using transport::Px;

namespace {
// Controls of the command bars themselves.
constexpr int kFrameworkControl = 9607, kEditGroup = 60000, kMinimize = 60050, kExpand = 60051, kClose = 60202;
// The engine writes its own text before the ribbon-control row's identifier.
constexpr int kParameterPrefix = 20;
}  // namespace

frmMain::frmMain(QWidget* parent) : DocumentWindow(EstravaContext(), parent) {
    setObjectName("frmMain");
    setWindowFlag(Qt::Window);
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle("Ubicación");
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    CommandBars = new corvane::CommandBars(this);
    CommandBars->setObjectName("CommandBars");
    layout->addWidget(CommandBars);
    client_ = new QWidget(this);
    client_->installEventFilter(this);
    layout->addWidget(client_, 1);

    // In the window's control order, which the save validation walks.
    ucGeneral = new estrava::ucGeneral(client_);
    ucGeneral->Frm = this;
    ucGeneral->Section = "ucGeneral";
    ucGeneral->hide();
    // The list view names the location's name column "Nombre".
    ucSummary = new transport::ucSummary(client_, {{"ID", "UbicacionID"}, {"Nombre", "Nombre"}});
    ucSummary->Frm = this;
    ucSummary->Section = "ucSummary";
    ucSummary->hide();

    connect(CommandBars, &corvane::CommandBars::ControlExecute, this,
            [this](const corvane::RibbonControl& c) { onControlExecute(c); });
    connect(CommandBars, &corvane::CommandBars::ControlUpdate, this,
            [this](corvane::RibbonControl& c) { onControlUpdate(c); });

    // The window's own keys, wherever the focus is inside it. Ctrl+Enter is character
    // 10, as Ctrl+J is.
    for (const QKeySequence& keys : {QKeySequence(Qt::CTRL | Qt::Key_Return), QKeySequence(Qt::CTRL | Qt::Key_Enter),
                                     QKeySequence(Qt::CTRL | Qt::Key_J)}) {
        auto* shortcut = new QShortcut(keys, this);
        shortcut->setContext(Qt::WindowShortcut);
        connect(shortcut, &QShortcut::activated, this, [this] { saveAndCloseKey(); });
    }
    resize(Px(9525), Px(7440));
}

frmMain::~frmMain() { Context().forms.Remove(this); }

QList<corvane::HostedPanel*> frmMain::Panels() { return {ucGeneral, ucSummary}; }

QString frmMain::AppTitle() const { return estrava::AppTitle(); }
QString frmMain::QuerySummary() const { return Context().constants.querySummary; }

void frmMain::SetCaption() {
    const transport::ModuleConstants& k = Context().constants;
    if (ID != 0 && CopyOfID <= 0) {
        const corvane::Variant name =
            Context().Data().Dlookup("UbicacionNombre", "cEstrava", "UbicacionID = ?", {corvane::Variant(ID)});
        setWindowTitle(k.captionPrefix + name.text());  // Null reads as empty text
    } else {
        setWindowTitle(k.newCaption);
    }
    CommandBars->updateGeometry();
    RefreshRibbon();
}

void frmMain::RefreshRibbon() {
    if (loaded_) CommandBars->RequestUpdate();
}

corvane::Variant frmMain::ClearData() {
    ClearForm(this);
    return corvane::Variant();
}

void frmMain::showEvent(QShowEvent* e) {
    DocumentWindow::showEvent(e);
    if (loaded_) return;
    loaded_ = true;
    try {
        load();
    } catch (const std::exception& ex) {
        // The load ends at the failing step; the opener passes over it.
        qWarning("frmMain load: %s", ex.what());
    }
    // Tall enough for the ribbon and the whole editor, centred on the screen.
    const int wanted = CommandBars->sizeHint().height() + ucGeneral->minimumSize().height();
    if (height() < wanted) resize(width(), wanted);
    if (QScreen* s = screen()) move(s->availableGeometry().center() - rect().center());
}

void frmMain::load() {
    Context().forms.Add(this);
    corvane::CorvaneLib* engine = Context().Engine();
    const transport::ModuleConstants& k = Context().constants;
    TableName = k.tableName;
    PrimaryKey = k.primaryKey;
    QueryPrint = k.queryPrint;
    ModuleName = k.moduleName;
    engine->TranslateCmd(CommandBars, 3);
    engine->setFrm(this);
    engine->SetModulePermissions(this);
    engine->VerifyRecordUsage(this);
    RibbonSystemControls.clear();
    RibbonQuickAccessControls.clear();
    engRibbonTabs.clear();
    engRibbonControls.clear();
    engine->LoadRibbon(CommandBars, ModuleID, RibbonSystemControls, RibbonQuickAccessControls, engRibbonTabs,
                       engRibbonControls);
    engine->RefreshRibbon(RibbonBar(), QString(), ModuleID, QString(), engRibbonTabs);
    engine->LoadLayoutCommandBars(CommandBars, AppTitle());
    SetCaption();
    if (ID == 0) engine->ShowPanel(this, "ucGeneral");
    else engine->ShowPanelTab(this, DefaultTab);
    engine->AddBCLToCollection(ModuleID, ID, engine->GetModuleDLLName(ModuleID), this);
    RefreshRibbon();
}

void frmMain::PanelShown(corvane::HostedPanel* panel) {
    if (panel && panel->widget() != ucSummary) LastTabDisplayed = panel->Name();
    layoutPanels();
    RefreshRibbon();
}

// ---------------------------------------------------------------- closing

bool frmMain::CloseWindow() {
    closeRunning_ = true;
    closeError_ = nullptr;
    const bool closed = close();
    closeRunning_ = false;
    if (closeError_) {
        std::exception_ptr err = closeError_;
        closeError_ = nullptr;
        std::rethrow_exception(err);
    }
    return closed;
}

void frmMain::closeEvent(QCloseEvent* e) {
    if (!loaded_) {
        e->accept();
        return;
    }
    bool goOn = false;
    try {
        goOn = closeRequest();
    } catch (const std::exception& ex) {
        goOn = false;
        if (closeRunning_) closeError_ = std::current_exception();
        else corvane::ReportError(AppTitle(), ex);
    }
    if (!goOn) {
        e->ignore();
        return;
    }
    e->accept();
    unload();
}

bool frmMain::closeRequest() {
    corvane::CorvaneLib* engine = Context().Engine();
    const int answer = engine->exitform(this);
    if (answer == 0) return false;
    if (answer == 1) {
        // Edits that cannot be saved keep the window open, so nothing typed is lost.
        if (!transport::ValidChangedPanels(this)) return false;
        if (!engine->Save(this)) return false;
    }
    if (ID > 0) Context().ReleaseRecordMark(ID);
    Context().closed = true;
    engine->RemoveBCLFromCollection(this);
    return true;
}

void frmMain::unload() {
    Context().forms.Remove(this);
    try {
        Context().Engine()->SaveLayoutCommandBars(CommandBars, AppTitle());
        Context().Engine()->TriggerNucleusForm(this, frmNucleus);
    } catch (const std::exception& ex) {
        qWarning("frmMain unload: %s", ex.what());
    }
    emit Closing();
}

// ---------------------------------------------------------------- layout and keys

bool frmMain::eventFilter(QObject* watched, QEvent* e) {
    if (watched == client_ && e->type() == QEvent::Resize) layoutPanels();
    return DocumentWindow::eventFilter(watched, e);
}

void frmMain::saveAndCloseKey() {
    try {
        if (transport::ValidChangedPanels(this)) Context().Engine()->SaveAndClose(this);
    } catch (const std::exception& ex) {
        corvane::ReportError(AppTitle(), ex);
    }
}

void frmMain::layoutPanels() {
    const QRect r = client_->rect();
    for (corvane::HostedPanel* p : Panels())
        if (p && p->widget()) p->widget()->setGeometry(r);
}

// ---------------------------------------------------------------- ribbon

QString frmMain::CommandOf(const QString& parameter) const {
    const QString key = "ID" + parameter.mid(kParameterPrefix);
    for (const QVariant& v : engRibbonControls) {
        const QVariantMap m = v.toMap();
        if (m.value("Key").toString().compare(key, Qt::CaseInsensitive) == 0) return m.value("ControlExecute").toString();
    }
    return QString();
}

void frmMain::onControlExecute(const corvane::RibbonControl& control) {
    QPointer<frmMain> self(this);
    try {
        switch (control.Id) {
        case kFrameworkControl:
            break;
        case kEditGroup:
            Context().Engine()->RibbonEditGroup(CommandBars);
            break;
        case kMinimize:
        case kExpand:
            RibbonBar()->SetMinimized(!RibbonBar()->Minimized());
            break;
        case kClose:
            close();
            break;
        default: {
            if (control.Parameter.isEmpty()) break;
            const QString name = CommandOf(control.Parameter);
            if (!name.isEmpty()) ExecuteCommand(this, name);
        }
        }
    } catch (const std::exception&) {
        // A failed command leaves the window as it was.
    }
    if (self && isVisible()) RefreshRibbon();
}

void frmMain::onControlUpdate(corvane::RibbonControl& c) {
    auto step = [](auto&& fn) {
        try {
            fn();
        } catch (const std::exception&) {
            // On error, go on: the control keeps the state it showed; nothing is stored here.
        }
    };
    if (c.Id > 0 && !c.Parameter.isEmpty()) {
        const QString name = CommandOf(c.Parameter).toUpper();
        auto pressedByTag = [&](int tag) {
            step([&] {
                QWidget* p = Context().Engine()->GetPanel(this, tag);
                c.Checked = p && p->isVisibleTo(this);
            });
        };
        if (name == "OPENSUMMARY") pressedByTag(0);
        else if (name == "OPENGENERAL") pressedByTag(1);
        else if (name == "SENDMODULEBYMAIL") c.Visible = false;
    }
    step([&] {
        if (c.Id == kEditGroup) c.Checked = Context().Engine()->RibbonMenusEditGroup().toBool();
        if (c.Id == kMinimize) c.Visible = !RibbonBar()->Minimized();
        if (c.Id == kExpand) c.Visible = RibbonBar()->Minimized();
    });
}

}  // namespace estrava
