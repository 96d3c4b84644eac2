#include "ModuleWindow.h"

#include <QCloseEvent>
#include <QPointer>
#include <QShortcut>
#include <QVBoxLayout>

#include "BoxService.h"
#include "PanelHelpers.h"
#include "ucSummary.h"

namespace transport {

namespace {
// Controls of the command bars themselves.
constexpr int kFrameworkControl = 9607, kEditGroup = 60000, kMinimize = 60050, kExpand = 60051, kClose = 60202;
// The engine writes its own text before the ribbon-control row's identifier.
constexpr int kParameterPrefix = 20;
}  // namespace

ModuleWindow::ModuleWindow(ModuleContext& context, QWidget* parent) : DocumentWindow(context, parent) {
    setObjectName("frmMain");
    setWindowFlag(Qt::Window);
    setAttribute(Qt::WA_DeleteOnClose);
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

    connect(CommandBars, &corvane::CommandBars::ControlExecute, this,
            [this](const corvane::RibbonControl& c) { onControlExecute(c); });
    connect(CommandBars, &corvane::CommandBars::ControlUpdate, this,
            [this](corvane::RibbonControl& c) { onControlUpdate(c); });

    // The window's own keys, wherever the focus is inside it, each handled once.
    // Ctrl+Enter is character 10, as Ctrl+J is.
    for (const QKeySequence& keys : {QKeySequence(Qt::CTRL | Qt::Key_Return), QKeySequence(Qt::CTRL | Qt::Key_Enter),
                                     QKeySequence(Qt::CTRL | Qt::Key_J)}) {
        auto* shortcut = new QShortcut(keys, this);
        shortcut->setContext(Qt::WindowShortcut);
        connect(shortcut, &QShortcut::activated, this, [this] { saveAndCloseKey(); });
    }
}

ModuleWindow::~ModuleWindow() { Context().forms.Remove(this); }

QString ModuleWindow::QuerySummary() const { return Context().constants.querySummary; }

void ModuleWindow::SetCaption() {
    const ModuleConstants& k = Context().constants;
    if (ID != 0 && CopyOfID <= 0) {
        const corvane::Variant name =
            Context().Data().Dlookup(CaptionField(), k.tableName, k.primaryKey + " = ?", {corvane::Variant(ID)});
        setWindowTitle(k.captionPrefix + name.text());  // Null reads as empty text
    } else {
        setWindowTitle(k.newCaption);
    }
    CommandBars->updateGeometry();
    // The engine sets the caption after every save, which may change the ribbon's states.
    RefreshRibbon();
}

void ModuleWindow::RefreshRibbon() {
    if (loaded_) CommandBars->RequestUpdate();
}

void ModuleWindow::showEvent(QShowEvent* e) {
    DocumentWindow::showEvent(e);
    if (loaded_) return;
    loaded_ = true;
    try {
        load();
    } catch (const std::exception& ex) {
        // A window whose load failed (the disk full when its mark was written, the file
        // unreadable) would stay empty and could save nothing it showed: the clerk is
        // told why, and it goes.
        qWarning("frmMain load: %s", ex.what());
        corvane::Boxes::MsgBox("No se pudo abrir el registro: " + corvane::ErrorDescription(ex), corvane::vb::Critical,
                               AppTitle());
        abandonLoad();
        return;
    }
    FirstShown();
}

void ModuleWindow::abandonLoad() {
    Context().forms.Remove(this);
    try {
        Context().Engine()->RemoveBCLFromCollection(this);
        // The mark, when the failure came after it was taken.
        if (ID > 0) Context().ReleaseRecordMark(ID);
    } catch (const std::exception& ex) {
        qWarning("frmMain: %s", ex.what());  // a mark left behind goes with the session
    }
    loaded_ = false;  // closes without asking to save what it never loaded
    QMetaObject::invokeMethod(this, [this] { close(); }, Qt::QueuedConnection);
}

void ModuleWindow::load() {
    Context().forms.Add(this);
    corvane::CorvaneLib* engine = Context().Engine();
    const ModuleConstants& k = Context().constants;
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
    BeforeFirstPanel();
    if (ID == 0) engine->ShowPanel(this, "ucGeneral");
    else engine->ShowPanelTab(this, DefaultTab);
    engine->AddBCLToCollection(ModuleID, ID, engine->GetModuleDLLName(ModuleID), this);
    AfterLoad();
    RefreshRibbon();
}

void ModuleWindow::PanelShown(corvane::HostedPanel* panel) {
    // Every switch records the panel shown, so that the summary, which refreshes its
    // identifier when it finds another panel recorded, does so each time the user
    // comes back to it. The summary records itself when it repaints.
    if (panel && panel->widget() != ucSummary) LastTabDisplayed = panel->Name();
    layoutPanels();
    RefreshRibbon();
}

// ---------------------------------------------------------------- closing

bool ModuleWindow::CloseWindow() {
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

void ModuleWindow::closeEvent(QCloseEvent* e) {
    if (!loaded_) {
        // A window object that was never shown (a print command's) just goes.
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

bool ModuleWindow::closeRequest() {
    corvane::CorvaneLib* engine = Context().Engine();
    const int16_t answer = static_cast<int16_t>(engine->exitform(this));
    if (answer == 0) return false;
    if (answer == 1) {
        // A changed panel that refuses its data, or a save that fails, keeps the window
        // open, so the user's edits are not lost; the panel or the engine said why.
        if (!ValidChangedPanels(this)) return false;
        if (!engine->Save(this)) return false;
    }
    if (ID > 0) Context().ReleaseRecordMark(ID);
    Context().closed = true;
    CloseAccepted();
    engine->RemoveBCLFromCollection(this);
    return true;
}

void ModuleWindow::unload() {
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

bool ModuleWindow::eventFilter(QObject* watched, QEvent* e) {
    if (watched == client_ && e->type() == QEvent::Resize) layoutPanels();
    return DocumentWindow::eventFilter(watched, e);
}

bool ModuleWindow::event(QEvent* e) {
    // Coming back from a dialog or another window may have changed what the ribbon shows;
    // the engine's dialogs open over the window the user works in.
    if (e->type() == QEvent::WindowActivate) {
        if (loaded_ && Context().HasEngine()) Context().Engine()->setFrm(this);
        if (loaded_ && !closeRunning_) Reactivated();
        RefreshRibbon();
    }
    return DocumentWindow::event(e);
}

void ModuleWindow::saveAndCloseKey() {
    try {
        if (ValidChangedPanels(this)) Context().Engine()->SaveAndClose(this);
    } catch (const std::exception& ex) {
        corvane::ReportError(AppTitle(), ex);
    }
}

void ModuleWindow::layoutPanels() {
    const QRect r = client_->rect();
    for (corvane::HostedPanel* p : Panels())
        if (p && p->widget()) p->widget()->setGeometry(r);
}

// ---------------------------------------------------------------- ribbon

QString ModuleWindow::CommandOf(const QString& parameter) const {
    const QString key = "ID" + parameter.mid(kParameterPrefix);
    for (const QVariant& v : engRibbonControls) {
        const QVariantMap m = v.toMap();
        if (m.value("Key").toString().compare(key, Qt::CaseInsensitive) == 0) return m.value("ControlExecute").toString();
    }
    return QString();
}

void ModuleWindow::onControlExecute(const corvane::RibbonControl& control) {
    QPointer<ModuleWindow> self(this);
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
            if (!name.isEmpty()) RunCommand(name);
        }
        }
    } catch (const std::exception&) {
        // A failed command leaves the window as it was.
    }
    if (self && isVisible()) RefreshRibbon();
}

void ModuleWindow::PressedByTag(corvane::RibbonControl& c, int tag) {
    UpdateStep([&] {
        QWidget* p = Context().Engine()->GetPanel(this, tag);
        c.Checked = p && p->isVisibleTo(this);
    });
}

void ModuleWindow::UpdateCommand(const QString& name, corvane::RibbonControl& c) {
    if (name == "OPENSUMMARY") PressedByTag(c, 0);
    else if (name == "OPENGENERAL") PressedByTag(c, 1);
    else if (name == "SENDMODULEBYMAIL") c.Visible = false;
    // A record opened only for reading cannot be saved (stamping saves it too).
    else if (name == "SAVE" || name == "SAVEANDCLOSE" || name == "SAVEANDNEW" || name == "TIMBRARCFDI")
        c.Enabled = !ReadOnlyRecord();
    // Nor deleted while in use elsewhere (or without the right to).
    else if (name == "DELETE") c.Enabled = !(ID > 0 && !AllowDelete);
}

void ModuleWindow::onControlUpdate(corvane::RibbonControl& c) {
    if (c.Id > 0 && !c.Parameter.isEmpty()) UpdateCommand(CommandOf(c.Parameter).toUpper(), c);
    UpdateStep([&] {
        if (c.Id == kEditGroup) c.Checked = Context().Engine()->RibbonMenusEditGroup().toBool();
        if (c.Id == kMinimize) c.Visible = !RibbonBar()->Minimized();
        if (c.Id == kExpand) c.Visible = RibbonBar()->Minimized();
    });
}

}  // namespace transport
