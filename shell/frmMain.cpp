#include "frmMain.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QScreen>
#include <QShortcut>
#include <QTimer>
#include <QVBoxLayout>

#include "BoxService.h"
#include "Dispatcher.h"
#include "ModuleEngine.h"
#include "PanelHelpers.h"
#include "Twips.h"
#include "clsMain.h"
#include "frmErrores.h"
#include "ucExtraFields.h"
#include "ucFigurasTransporte.h"
#include "ucGeneral.h"
#include "ucAutotransporte.h"
#include "ucTransporteAereo.h"
#include "ucTransporteFerroviario.h"
#include "ucTransporteMaritimo.h"
#include "ucSummary.h"
#include "ucUbicaciones.h"

namespace transport {

namespace {
// Controls of the command bars themselves.
constexpr int kFrameworkControl = 9607, kEditGroup = 60000, kMinimize = 60050, kExpand = 60051, kClose = 60202;
// The engine writes its own text before the ribbon-control row's identifier.
constexpr int kParameterPrefix = 20;
}  // namespace

frmMain::frmMain(const PanelFactory& factory, QWidget* parent) : DocumentWindow(TransportContext(), parent) {
    setObjectName("frmMain");
    setWindowFlag(Qt::Window);
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle("Carta Porte");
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

    auto make = [&](const QString& name, int tag, auto builtIn) -> Panel* {
        Panel* p = factory ? factory(name, tag, client_) : nullptr;
        if (!p) p = builtIn();
        p->setParent(client_);
        p->Frm = this;
        p->Section = name;
        p->hide();
        return p;
    };
    // Created in the window's control order, which the save validation walks.
    ucExtraFields = make("ucExtraFields", 8, [&] { return new transport::ucExtraFields(client_); });
    ucGeneral = new transport::ucGeneral(client_);
    ucGeneral->Frm = this;
    ucGeneral->Section = "ucGeneral";
    ucGeneral->hide();
    ucUbicaciones = make("ucUbicaciones", 2, [&] { return new transport::ucUbicaciones(client_); });
    ucFigurasTransporte = make("ucFigurasTransporte", 7, [&] { return new transport::ucFigurasTransporte(client_); });
    ucTransporteFerroviario =
        make("ucTransporteFerroviario", 6, [&] { return new transport::ucTransporteFerroviario(client_); });
    ucTransporteAereo = make("ucTransporteAereo", 5, [&] { return new transport::ucTransporteAereo(client_); });
    ucTransporteMaritimo =
        make("ucTransporteMaritimo", 4, [&] { return new transport::ucTransporteMaritimo(client_); });
    ucAutotransporte = make("ucAutotransporte", 3, [&] { return new transport::ucAutotransporte(client_); });
    ucSummary = new transport::ucSummary(client_);
    ucSummary->Frm = this;
    ucSummary->Section = "ucSummary";
    ucSummary->hide();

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
    setMinimumSize(Px(12810), Px(7000));
    resize(Px(12690), Px(9120));
}

frmMain::~frmMain() { Context().forms.Remove(this); }

QList<corvane::HostedPanel*> frmMain::Panels() {
    return {ucExtraFields,     ucGeneral,           ucUbicaciones,    ucFigurasTransporte, ucTransporteFerroviario,
            ucTransporteAereo, ucTransporteMaritimo, ucAutotransporte, ucSummary};
}

QString frmMain::AppTitle() const { return transport::AppTitle(); }
QString frmMain::QuerySummary() const { return Context().constants.querySummary; }

void frmMain::SetCaption() {
    const ModuleConstants& k = Context().constants;
    if (ID != 0 && CopyOfID <= 0) {
        const corvane::Variant d = Context().Data().Dlookup("TransportDescription", "docTransport", "TransportID = ?",
                                                            {corvane::Variant(ID)});
        setWindowTitle(k.captionPrefix + d.text());
    } else {
        setWindowTitle(k.newCaption);
    }
    CommandBars->updateGeometry();
    // The engine sets the caption after every save, which may change the ribbon's states.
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
    // Once the ribbon is laid out its real width is known. Only here: later the window
    // keeps whatever size and place the user gives it.
    QTimer::singleShot(0, this, [this] { fitRibbon(); });
}

void frmMain::load() {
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
    // The general panel owns the document every other panel, dialog and command works
    // on: it reads it before the first panel shows, whichever that is.
    if (!ucGeneral->DataLoaded()) ucGeneral->LoadData();
    if (ID == 0) engine->ShowPanel(this, "ucGeneral");
    else engine->ShowPanelTab(this, DefaultTab);
    engine->AddBCLToCollection(ModuleID, ID, engine->GetModuleDLLName(ModuleID), this);
    NumErrores = ucGeneral->RefreshNumErrores();
    RefreshRibbon();
}

void frmMain::fitRibbon() {
    // The first size: wide enough for the whole ribbon and within the screen, centred.
    // On a small screen the ribbon packs its groups tighter to fit the window.
    if (fitted_) return;
    fitted_ = true;
    QSize wanted(std::max(width(), CommandBars->FullWidth()), height());
    if (QScreen* s = screen()) {
        const QRect area = s->availableGeometry();
        // The window frame is drawn outside the widget.
        const QSize frame = frameGeometry().size() - size();
        wanted = wanted.boundedTo(area.size() - frame);
        resize(wanted);
        move(area.center() - QRect(QPoint(), wanted + frame).center());
    } else if (wanted != size()) {
        resize(wanted);
    }
}

void frmMain::PanelShown(corvane::HostedPanel* panel) {
    // Every switch records the panel shown, so that the summary, which refreshes its
    // identifier when it finds another panel recorded, does so each time the user
    // comes back to it. The summary records itself when it repaints.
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
        // A window object that was never shown (the print commands') just goes.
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
    frmErrores::Unload();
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
}

// ---------------------------------------------------------------- layout and keys

bool frmMain::eventFilter(QObject* watched, QEvent* e) {
    if (watched == client_ && e->type() == QEvent::Resize) layoutPanels();
    return DocumentWindow::eventFilter(watched, e);
}

bool frmMain::event(QEvent* e) {
    // Coming back from a dialog or another window may have changed what the ribbon shows.
    if (e->type() == QEvent::WindowActivate) RefreshRibbon();
    return DocumentWindow::event(e);
}

void frmMain::saveAndCloseKey() {
    try {
        if (ValidChangedPanels(this)) Context().Engine()->SaveAndClose(this);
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
        auto enabledBy = [&](bool ucGeneralFlag) { c.Enabled = ucGeneralFlag; };
        auto doc = [&] {
            if (!ucGeneral || !ucGeneral->CartaPorte)
                throw corvane::RuntimeError(91, "Object variable or With block variable not set");
            return ucGeneral->CartaPorte;
        };
        if (name == "OPENSUMMARY") pressedByTag(0);
        else if (name == "OPENGENERAL") pressedByTag(1);
        else if (name == "OPENUBICACIONES") pressedByTag(2);
        else if (name == "OPENAUTOTRANSPORTE") {
            pressedByTag(3);
            step([&] { enabledBy(doc()->Autotransporte); });
        } else if (name == "OPENTRANSPORTEMARITIMO") {
            pressedByTag(4);
            step([&] { enabledBy(doc()->TransporteMaritimo); });
        } else if (name == "OPENTRANSPORTEAEREO") {
            pressedByTag(5);
            step([&] { enabledBy(doc()->TransporteAereo); });
        } else if (name == "OPENTRANSPORTEFERROVIARIO") {
            pressedByTag(6);
            step([&] { enabledBy(doc()->TransporteFerroviario); });
        } else if (name == "OPENFIGURASTRANSPORTE") pressedByTag(7);
        else if (name == "IMPORTAREDICP" || name == "EXPORTAREDICP" || name == "SENDMODULEBYMAIL") c.Visible = false;
        else if (name == "ERRORESCOMPLEMENTO") c.Caption = QString::number(NumErrores) + " Errores";
        else if (name == "CREARFACTURA") c.Visible = MostrarFacturarCliente;
    }
    step([&] {
        if (c.Id == kEditGroup) c.Checked = Context().Engine()->RibbonMenusEditGroup().toBool();
        if (c.Id == kMinimize) c.Visible = !RibbonBar()->Minimized();
        if (c.Id == kExpand) c.Visible = RibbonBar()->Minimized();
    });
}

}  // namespace transport
