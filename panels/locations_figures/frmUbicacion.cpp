/*
 * Edits one location of the open waybill in a modal dialog: its date and time, origin or
 * destination, distance, catalogue location, name, sender or recipient company, transport way,
 * station fields and address. The caller sets Ubicacion and Frm (Form_Load throws without them)
 * and the way flags, then shows it; the first show runs Form_Load, which fills every list from the
 * data and the location. The handlers show or hide the distance, station and traffic fields as the
 * type and way change. OK validates, writes the chosen values into the location, clears Cancelled
 * and hides; the address editor's edits are left for the waybill's save.
 */
#include "frmUbicacion.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QFrame>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QTimeEdit>
#include <QToolButton>

#include "BoxService.h"
#include "DocumentWindow.h"
#include "EditorCombo.h"
#include "InputRules.h"
#include "ModuleEngine.h"
#include "PanelHelpers.h"
#include "SectionTyping.h"
#include "StoredBoxes.h"
#include "SharedAddresses.h"
#include "Siblings.h"
#include "EditorParts.h"
#include "TextSearch.h"
#include "Twips.h"
#include "frmCatalogo.h"
#include "ucDomicilio.h"

namespace transport {

using corvane::Variant;

using editor::band;
using editor::button;
using editor::label;
using editor::number;
using editor::place;

namespace {

// The most recently constructed dialog; the destructor clears it only while it still points to
// that dialog, so destroying an older one leaves a newer one current.
frmUbicacion* g_current = nullptr;

// Compared with the address editor's country identifier in ShowHideEstacionControls: only this
// country shows the station-type box.
constexpr int32_t kMexico = 412;  // engRefCountry

}  // namespace

// Registers itself as current before building; the lists are filled on the first show, not here.
frmUbicacion::frmUbicacion(QWidget* parent) : QDialog(parent), QuietDestruction(this) {
    g_current = this;
    setObjectName("frmUbicacion");
    setWindowTitle(QString::fromUtf8("Ubicación"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    buildControls();
}

frmUbicacion::~frmUbicacion() {
    if (g_current == this) g_current = nullptr;
}

frmUbicacion* frmUbicacion::Current() { return g_current; }

// Positions and sizes are in the same units as W and pass through Px to become pixels; each band
// and control is placed at fixed coordinates.
void frmUbicacion::buildControls() {
    editor::style(this);
    const int W = 9660;

    QFrame* general = band(this, "picTitle0", "General", ":/ribbon/Zone.png", 0, W);
    const char* icons[] = {":/ribbon/Autotransporte.png", ":/ribbon/TransporteMaritimo.png", ":/ribbon/TransporteAereo.png",
                           ":/ribbon/TransporteFerroviario.png"};
    const char* names[] = {"imgAutotransporte", "imgMaritimo", "imgAereo", "imgFerroviario"};
    QLabel** imgs[] = {&imgAutotransporte, &imgMaritimo, &imgAereo, &imgFerroviario};
    // All four icons start at x 0; ShowTransportIcons later shows only the enabled ways and lines
    // them up against the right edge.
    for (int i = 0; i < 4; ++i) {
        *imgs[i] = new QLabel(general);
        (*imgs[i])->setObjectName(names[i]);
        (*imgs[i])->setPixmap(QIcon(icons[i]).pixmap(Px(255)));
        place(*imgs[i], 0, 60, 255, 255);
    }

    // One tooltip serves both the date box and the time box, which together make one date and time
    // in OK.
    const QString dateTip = QString::fromUtf8(
        "Requerido. Para registrar la fecha y hora estimada en la que salen o llegan los bienes y/o mercancías de origen "
        "o al destino, respectivamente. Se expresa en la forma AAAA-MM-DDThh:mm:ss.");
    label(this, "lblFecha", "Fecha/Hora", 120, 510, 1500);
    dtpFechaSalidaLlegada = corvane::NewDateBox<QDateEdit>(this);
    dtpFechaSalidaLlegada->setObjectName("dtpFechaSalidaLlegada");
    dtpFechaSalidaLlegada->setDisplayFormat("dd/MM/yyyy");
    dtpFechaSalidaLlegada->setCalendarPopup(true);
    dtpFechaSalidaLlegada->setMinimumDate(QDate(1899, 12, 30));
    dtpFechaSalidaLlegada->setToolTip(dateTip);
    place(dtpFechaSalidaLlegada, 2100, 510, 1500, 315);
    dtpHoraSalidaLlegada = corvane::NewDateBox<QTimeEdit>(this);
    dtpHoraSalidaLlegada->setObjectName("dtpHoraSalidaLlegada");
    dtpHoraSalidaLlegada->setDisplayFormat("HH:mm");
    dtpHoraSalidaLlegada->setToolTip(dateTip);
    place(dtpHoraSalidaLlegada, 3660, 510, 1000, 315);
    corvane::TypeBySection(dtpFechaSalidaLlegada, "Fecha/Hora");
    corvane::TypeBySection(dtpHoraSalidaLlegada, "Fecha/Hora");
    label(this, "lblTipoUbicacion", QString::fromUtf8("Tipo Ubicación"), 4860, 510, 1300);
    cboTipoUbicacion = new QComboBox(this);
    cboTipoUbicacion->setObjectName("cboTipoUbicacion");
    place(cboTipoUbicacion, 6240, 510, 1500, 315);

    lblDistanciaRecorrida = label(this, "lblDistanciaRecorrida", "Dist. recorrida", 120, 870, 1500);
    txtDistanciaRecorrida = new QLineEdit(this);
    txtDistanciaRecorrida->setObjectName("txtDistanciaRecorrida");
    txtDistanciaRecorrida->setProperty("DataField", "DistanciaRecorrida");
    txtDistanciaRecorrida->setToolTip(QString::fromUtf8(
        "Solo se debe de llenar cuando se trata de un tipo de ubicación \"Destino\" para el tipo de transporte "
        "ferroviario u autotransporte. En transporte marítimo o aéreo no se escribe en el CFDI."));
    place(txtDistanciaRecorrida, 2100, 870, 1500, 315);
    labelDistanciaRecorrida = label(this, "labelDistanciaRecorrida", "Km", 3660, 870, 500);

    label(this, "lblUbicacion", QString::fromUtf8("Ubicación"), 120, 1230, 1500);
    cboUbicacion = new EditorCombo(true, this);
    cboUbicacion->setObjectName("cboUbicacion");
    corvane::TextSearch::FindAccentsAside(cboUbicacion);
    place(cboUbicacion, 2100, 1230, 6960, 315);
    cmdUbicacionAdd = button(this, "cmdUbicacionAdd", QString::fromUtf8("Editar ubicación"), ":/ribbon/Form.png", 9120, 1230);

    label(this, "lblName", "Nombre", 120, 1590, 1500);
    txtName = new QLineEdit(this);
    txtName->setObjectName("txtName");
    place(txtName, 2100, 1590, 7365, 315);

    label(this, "lblTipoFigura", "Remitente/Destinatario", 120, 1950, 1980);
    cboTipoFigura = new EditorCombo(true, this);
    cboTipoFigura->setObjectName("cboTipoFigura");
    place(cboTipoFigura, 2100, 1950, 6600, 315);
    cmdEditTipoFigura = button(this, "cmdEditTipoFigura", QString::fromUtf8("Editar ubicación"), ":/ribbon/Form.png", 8760, 1950);
    cmdTipoFigura = button(this, "cmdTipoFigura", QString(), ":/ribbon/Find.png", 9120, 1950);

    label(this, "lblTipoTransporte", QString::fromUtf8("Vía transporte"), 120, 2310, 1500);
    cboTipoTransporte = new QComboBox(this);
    cboTipoTransporte->setObjectName("cboTipoTransporte");
    place(cboTipoTransporte, 2100, 2310, 3000, 315);

    lblNumEstacion = label(this, "lblNumEstacion", QString::fromUtf8("No. Estación"), 120, 2670, 1500);
    txtNumEstacion = new QLineEdit(this);
    txtNumEstacion->setObjectName("txtNumEstacion");
    // Read-only: the station is only chosen through ChooseStation's catalogue, and the box shows
    // its description while the code is held apart in the box's "Tag" property.
    txtNumEstacion->setReadOnly(true);
    place(txtNumEstacion, 2100, 2670, 2220, 315);
    cmdNumEstacion = button(this, "cmdNumEstacion", "Abrir", ":/ribbon/Open.png", 4335, 2670);
    lblTipoEstacion = label(this, "lblTipoEstacion", QString::fromUtf8("Tipo estación"), 4800, 2670, 1700);
    cboTipoEstacion = new QComboBox(this);
    cboTipoEstacion->setObjectName("cboTipoEstacion");
    place(cboTipoEstacion, 6540, 2670, 2925, 315);
    lblNombreEstacion = label(this, "lblNombreEstacion", QString::fromUtf8("Nombre estación"), 120, 3030, 1500);
    txtNombreEstacion = new QLineEdit(this);
    txtNombreEstacion->setObjectName("txtNombreEstacion");
    txtNombreEstacion->setProperty("DataField", "NombreEstacion");
    txtNombreEstacion->setAccessibleName(QString::fromUtf8("Nombre de la estación"));
    place(txtNombreEstacion, 2100, 3030, 2565, 315);
    for (QLineEdit* box : {txtNumEstacion, txtNombreEstacion}) ShowSetTextFromStart(box);
    lblNavegacionTrafico = label(this, "lblNavegacionTrafico", QString::fromUtf8("Navegación tráfico"), 4800, 3030, 1700);
    cboNavegacionTrafico = new QComboBox(this);
    cboNavegacionTrafico->setObjectName("cboNavegacionTrafico");
    // Editable with no insertion: a typed word is never added to the list; OK reads it against the
    // two entries and refuses anything else.
    cboNavegacionTrafico->setEditable(true);
    cboNavegacionTrafico->setInsertPolicy(QComboBox::NoInsert);
    cboNavegacionTrafico->setToolTip(QString::fromUtf8(
        "Requerido unicamente para transporte marítimo para registrar el tipo de puerto de origen o destino en el cual "
        "se documentan los bienes y/o mercancías que se trasladan vía marítima."));
    place(cboNavegacionTrafico, 6540, 3030, 2925, 315);
    // The station and traffic fields start hidden; ShowHideEstacionControls shows those the
    // selected way needs once the form loads.
    for (QWidget* w : std::initializer_list<QWidget*>{lblNumEstacion, txtNumEstacion, cmdNumEstacion, lblTipoEstacion,
                                                      cboTipoEstacion, lblNombreEstacion, txtNombreEstacion,
                                                      lblNavegacionTrafico, cboNavegacionTrafico})
        w->hide();

    QFrame* direccion = band(this, "picTitle1", QString::fromUtf8("Dirección"), ":/ribbon/Summary.png", 3480, W);
    // By rail the SAT takes no address of an intermediate station: the clerk who types one
    // is told it will not be in the CFDI (the writer leaves it out).
    lblDomicilioNoSeEscribe = new QLabel(
        QString::fromUtf8("Por ferrocarril, el domicilio de una estación intermedia no se escribe en el CFDI."), direccion);
    lblDomicilioNoSeEscribe->setObjectName("lblDomicilioNoSeEscribe");
    place(lblDomicilioNoSeEscribe, 2100, 45, W - 2220, 285);
    lblDomicilioNoSeEscribe->hide();
    Domicilio = new ucDomicilio(AddressBuild::Transport, this);
    // Its edits are the waybill's, written with the waybill's save (ucUbicaciones).
    Domicilio->move(Px(120), Px(3960));

    const editor::Footer foot = editor::footer(this, 6330, W, 600, 120);
    cmdOK = foot.ok;
    cmdCancel = foot.cancel;
    // Fixed size: ShowTransportIcons computes the icons' places from this width.
    setFixedSize(Px(W), Px(6930));

    connect(cmdOK, &QPushButton::clicked, this, [this] { corvane::GuardedRun("cmdOK_Click", [&] { OK(); }); });
    // "Cancelar" hides without reject's question, and Cancelled stays true as Form_Load set it.
    connect(cmdCancel, &QPushButton::clicked, this, [this] { hide(); });
    // Not gated by loaded_: Form_Load's setCurrentIndex calls reach it and set the distance
    // fields' visibility for the stored type.
    connect(cboTipoUbicacion, &QComboBox::currentIndexChanged, this, [this] { TipoUbicacionChanged(); });
    connect(cboTipoEstacion, &QComboBox::currentIndexChanged, this, [this] { ShowAddressNote(); });
    // Gated by loaded_: filling the list in LoadTipoTransporte would otherwise clear the station
    // fields Form_Load is about to show.
    connect(cboTipoTransporte, &QComboBox::currentIndexChanged, this, [this] {
        if (loaded_) corvane::GuardedRun("cboTipoTransporte_Click", [&] { TipoTransporteChanged(); });
    });
    connect(cmdNumEstacion, &QToolButton::clicked, this,
            [this] { corvane::GuardedRun("cmdNumEstacion_Click", [&] { ChooseStation(); }); });
    // Also gated, so the selection made while LoadUbicaciones fills the list is not taken as the
    // clerk's choice.
    connect(cboUbicacion, &EditorCombo::Click, this, [this] {
        if (loaded_) corvane::GuardedRun("cboUbicacion_Click", [&] { UbicacionSelected(); });
    });
    connect(cboUbicacion, &EditorCombo::LostFocus, this,
            [this] { corvane::GuardedRun("cboUbicacion_LostFocus", [&] { UbicacionLostFocus(); }); });
    connect(cmdUbicacionAdd, &QToolButton::clicked, this, [this] { EditUbicacion(); });
    connect(cboTipoFigura, &EditorCombo::Click, this, [this] {
        if (loaded_) corvane::GuardedRun("cboTipoFigura_Click", [&] { TipoFiguraSelected(); });
    });
    connect(cboTipoFigura, &EditorCombo::LostFocus, this,
            [this] { corvane::GuardedRun("cboTipoFigura_LostFocus", [&] { TipoFiguraLostFocus(); }); });
    connect(cmdTipoFigura, &QToolButton::clicked, this,
            [this] { corvane::GuardedRun("cmdTipoFigura_Click", [&] { FindBusinessEntity(); }); });
    connect(cmdEditTipoFigura, &QToolButton::clicked, this, [this] { EditSelectedBusinessEntity(); });
}

// rejecting_ is reset on every show; Form_Load runs on the first show only, so showing the same
// dialog again keeps what it shows instead of reloading the location.
void frmUbicacion::showEvent(QShowEvent* e) {
    rejecting_ = false;
    QDialog::showEvent(e);
    if (shown_) return;
    shown_ = true;
    Form_Load();
}

// Compares what the boxes show now with the snapshot Form_Load took; unchanged boxes, or a dialog
// that never loaded, close without asking.
void frmUbicacion::reject() {
    // Hiding takes the focus from the box being edited before the dialog reads as hidden.
    rejecting_ = true;
    // Esc and the window's close box are easily pressed by mistake: what the clerk typed
    // is thrown away only once they say so ("Cancelar" is a choice of its own).
    if (loaded_ && editor::typedValues(this) != shownValues_ &&
        corvane::Boxes::MsgBox(QString::fromUtf8("¿Desea descartar los datos escritos en la ubicación?"),
                               corvane::vb::YesNo | corvane::vb::Question | corvane::vb::DefaultButton2,
                               QString::fromUtf8("Ubicación")) != corvane::vb::Yes) {
        // Staying open: Leaving must read false again while the clerk goes on editing.
        rejecting_ = false;
        return;
    }
    QDialog::reject();
}

// True while reject is running or while the focus sits on "Cancelar", the two ways the dialog can
// be on its way out when a box loses the focus.
bool frmUbicacion::Leaving() const {
    // Pressing "Cancelar" gives it the focus before its click runs.
    return rejecting_ || QApplication::focusWidget() == cmdCancel;
}

// ---------------------------------------------------------------- loading

void frmUbicacion::Form_Load() {
    // loaded_ stays false throughout so the gated handlers ignore the signals the filling raises;
    // if anything throws, it stays false and those handlers stay inert.
    loaded_ = false;
    Cancelled = true;
    corvane::GuardedRun("Form_Load", [&] {
        if (!Ubicacion || !Frm) ThrowObjectNotSet();
        cboTipoUbicacion->clear();
        cboTipoUbicacion->addItem("Origen", 0);
        cboTipoUbicacion->addItem("Destino", 1);
        cboTipoUbicacion->setCurrentIndex(0);
        cboNavegacionTrafico->clear();
        cboNavegacionTrafico->addItems({"Altura", "Cabotaje"});
        cboNavegacionTrafico->setCurrentIndex(0);

        clsUbicacion& u = *Ubicacion;
        const QDateTime when = u.FechaHoraSalidaLlegada;
        // Shown to the day and to the minute; kept whole (its seconds) unless retyped.
        corvane::ShowDateTime(dtpFechaSalidaLlegada, when);
        corvane::ShowDateTime(dtpHoraSalidaLlegada, when);
        cboTipoUbicacion->setCurrentIndex(u.TipoUbicacionID == 1 ? 1 : 0);
        corvane::ShowNumber(txtDistanciaRecorrida, u.DistanciaRecorrida);

        // The lists are filled before the text fields and the address editor, since
        // SetDomicilioBusinessEntity and ShowHideEstacionControls read their selections.
        LoadUbicaciones(u.UbicacionID);
        LoadBusinessEntities(u.BusinessEntityID);
        LoadTipoTransporte(u.TipoTransporteID);
        LoadTipoEstacion(number(Variant(u.TipoEstacion)));

        txtName->setText(u.UbicacionNombre);
        // An empty stored code leaves the box and its Tag untouched; OK then writes an empty code,
        // because it reads the Tag only when the box shows text.
        if (!u.NumEstacion.isEmpty()) {
            setStationCode(u.NumEstacion);
            txtNumEstacion->setText(StationDescription(u.NumEstacion));
        }
        txtNombreEstacion->setText(u.NombreEstacion);
        cboNavegacionTrafico->setEditText(u.NavegacionTrafico);
        // Remembers the stored text so OK can tell whether the box still shows it and keep it
        // unchecked and as stored.
        corvane::HoldStored(cboNavegacionTrafico, Variant(u.NavegacionTrafico));

        // The editor is loaded with the stored company and address; SetDomicilioBusinessEntity
        // then sets the company from the list's selection, which is 0 (and no country) when
        // LoadBusinessEntities selected nothing.
        Domicilio->SetBusinessEntityID(u.BusinessEntityID);
        Domicilio->SetAddressDetailID(u.AddressDetailID);
        Domicilio->DocBloqueado = Frm->DocBloqueado();
        Domicilio->Load();

        ShowTransportIcons();
        SetDomicilioBusinessEntity();
        ShowHideEstacionControls();
        const bool blocked = Frm->DocBloqueado();
        if (blocked) {
            // A locked document locks every field but OK and Cancel; the four tool buttons are
            // disabled just below.
            LockPanelFields(DialogFieldsToLock(this, {cmdOK, cmdCancel}));
        }
        for (QToolButton* b : {cmdUbicacionAdd, cmdEditTipoFigura, cmdTipoFigura, cmdNumEstacion}) b->setEnabled(!blocked);
        // Taken after everything is shown, so reject asks only about what the clerk changed.
        shownValues_ = editor::typedValues(this);
        loaded_ = true;
    });
}

// Offers the catalogue locations of the enabled ways plus the stored one. With Autotransporte and
// TransporteFerroviario set the filter reads "TipoTransporteID in(1,4) OR UbicacionID=?"; with no
// way set there is no filter and no parameter, since the parameter is added only with its
// placeholder.
void frmUbicacion::LoadUbicaciones(int32_t UbicacionID) {
    corvane::GuardedRun("LoadUbicaciones", [&] {
        cboUbicacion->ClearList();
        QStringList ways;
        if (Autotransporte) ways << "1";
        if (TransporteMaritimo) ways << "2";
        if (TransporteAereo) ways << "3";
        if (TransporteFerroviario) ways << "4";
        // The location the waybill names is offered whatever way the catalogue gives it (the
        // workbook's import makes its locations for road transport): "Aceptar" on it unchanged
        // neither asks to add it again nor refuses it. A suppressed one is offered no more.
        QString sql = "SELECT * FROM cEstrava WHERE DeletedOn is Null";
        if (!ways.isEmpty()) sql += " AND (TipoTransporteID in(" + ways.join(',') + ") OR UbicacionID=?)";
        sql += " ORDER BY UbicacionNombre COLLATE cv_es";
        corvane::Params params;
        if (!ways.isEmpty()) params.emplace_back(UbicacionID);
        corvane::DataLayer& dl = Data();
        corvane::RecordsetPtr rs = dl.GetRecordset(sql, true, params);
        while (!rs->Eof()) {
            const int32_t id = number(rs->Value("UbicacionID"));
            cboUbicacion->AddItem(rs->Value("UbicacionNombre").text(), id);
            // Selects the stored location as the list reaches it; none is selected when it was not
            // returned.
            if (id == UbicacionID) cboUbicacion->SetListIndex(cboUbicacion->count() - 1);
            rs->MoveNext();
        }
        dl.Dispose(rs);
    });
}

// Fills the sender/recipient list and selects the location's company. Each step is guarded on its
// own, so a failure is reported and the later steps still run on what exists.
void frmUbicacion::LoadBusinessEntities(int32_t BusinessEntityID) {
    // Each step on its own: a failed query leaves the list empty and is said, since a location
    // saved from that list would lose its entity.
    auto step = [](auto&& fn) {
        try {
            fn();
        } catch (const std::exception& e) {
            corvane::ReportError("LoadBusinessEntities", e);
        }
    };
    corvane::DataLayer* dl = nullptr;
    step([&] { dl = &Data(); });
    // Without a data layer the list is not even cleared and keeps what it had.
    if (!dl) return;
    corvane::RecordsetPtr rs;
    step([&] {
        // A stored company on a waybill that has an ID lists just that company; otherwise up to
        // 31999 live companies with an official name are listed.
        if (BusinessEntityID != 0 && Frm && Frm->ID != 0)
            rs = dl->GetRecordset("SELECT * FROM orgBusinessEntity WHERE BusinessEntityID=? ORDER BY OfficialName COLLATE cv_es", true,
                                  {Variant(BusinessEntityID)});
        else
            rs = dl->GetRecordset("SELECT TOP 31999 * FROM orgBusinessEntity WHERE DeletedOn is null AND OfficialName is "
                                  "not null  ORDER BY OfficialName COLLATE cv_es");
    });
    bool found = false;
    step([&] { cboTipoFigura->ClearList(); });
    step([&] {
        // rs is null when the query step failed, and is closed when the query returned no open
        // set.
        if (!rs || rs->State() == corvane::Recordset::adStateClosed) return;
        while (!rs->Eof()) {
            const int32_t id = number(rs->Value("BusinessEntityID"));
            cboTipoFigura->AddItem(rs->Value("OfficialName").text().trimmed(), id);
            if (id == BusinessEntityID) {
                cboTipoFigura->SetListIndex(cboTipoFigura->count() - 1);
                found = true;
            }
            rs->MoveNext();
        }
    });
    step([&] {
        if (rs) rs->Close();
    });
    step([&] {
        // The stored company was not listed (deleted or without an official name): it is read by
        // its ID alone, appended and selected, so OK does not lose it.
        if (BusinessEntityID <= 0 || found) return;
        corvane::RecordsetPtr one =
            dl->GetRecordset("SELECT * FROM orgBusinessEntity WHERE BusinessEntityID=?", true, {Variant(BusinessEntityID)});
        if (!one->Eof()) {
            cboTipoFigura->AddItem(one->Value("OfficialName").text().trimmed(), number(one->Value("BusinessEntityID")));
            cboTipoFigura->SetListIndex(cboTipoFigura->count() - 1);
        }
        dl->Dispose(one);
    });
}

// Offers only the enabled ways, with data 1 to 4, the same numbers LoadUbicaciones filters on and
// ShowHideEstacionControls tests.
void frmUbicacion::LoadTipoTransporte(int32_t TipoTransporteID) {
    corvane::GuardedRun("LoadTipoTransporte", [&] {
        cboTipoTransporte->clear();
        const bool flags[] = {Autotransporte, TransporteMaritimo, TransporteAereo, TransporteFerroviario};
        const char* texts[] = {"01 - Autotransporte", "02 - Transporte Marítimo", "03 - Transporte Aéreo",
                               "04 - Transporte Ferroviario"};
        for (int i = 0; i < 4; ++i)
            if (flags[i]) cboTipoTransporte->addItem(QString::fromUtf8(texts[i]), i + 1);
        Engine()->SetCboListIndexBasedOnItemData(cboTipoTransporte, Variant(TipoTransporteID));
    });
}

// The stored type arrives as text (such as "02") and is turned into its number before this is
// called.
void frmUbicacion::LoadTipoEstacion(int32_t TipoEstacionID) {
    corvane::GuardedRun("LoadTipoEstacion", [&] {
        cboTipoEstacion->clear();
        corvane::DataLayer& dl = Data();
        corvane::RecordsetPtr rs = dl.GetRecordset("SELECT ID, Value FROM vwcboCCP_TipoEstacion ORDER BY ID");
        while (!rs->Eof()) {
            const int32_t id = number(rs->Value("ID"));
            cboTipoEstacion->addItem(rs->Value("Value").text(), id);
            if (id == TipoEstacionID) cboTipoEstacion->setCurrentIndex(cboTipoEstacion->count() - 1);
            rs->MoveNext();
        }
        // QComboBox selects its first entry as soon as one is added; when the stored type was not
        // in the view, that automatic selection is cleared so nothing is shown as chosen.
        if (cboTipoEstacion->currentIndex() >= 0 && SelectedId(cboTipoEstacion) != TipoEstacionID)
            cboTipoEstacion->setCurrentIndex(-1);
        dl.Dispose(rs);
    });
}

// Lines the enabled icons up from the right: the first one at the dialog's width less 490, each
// next one further left by its own width plus 60. In the 9660-wide dialog, with 255-wide icons,
// rail then air would sit at 9170 and 8855.
void frmUbicacion::ShowTransportIcons() {
    const std::pair<QLabel*, bool> icons[] = {{imgFerroviario, TransporteFerroviario},
                                              {imgAereo, TransporteAereo},
                                              {imgMaritimo, TransporteMaritimo},
                                              {imgAutotransporte, Autotransporte}};
    int position = Twips(width()) - 490;
    for (const auto& [img, on] : icons) {
        img->setVisible(on);
        if (!on) continue;
        img->move(Px(position), img->y());
        position -= Twips(img->width()) + 60;
    }
}

// Points the address editor at the selected company, which is 0 when the list has no selection.
void frmUbicacion::SetDomicilioBusinessEntity() {
    const int32_t entity = SelectedId(cboTipoFigura);
    Domicilio->SetBusinessEntityID(entity);
    // No company is no country: the editor would keep the one of the company it had.
    if (entity == 0) Domicilio->SetCountryID(0);
    Domicilio->SetCountryName();
}

// Ways above 1 (maritime, air, rail) show the station number and name; the station type also needs
// the Mexican country, and traffic only the maritime way (2).
void frmUbicacion::ShowHideEstacionControls() {
    const int32_t way = SelectedId(cboTipoTransporte);
    const bool station = way > 1;
    for (QWidget* w : std::initializer_list<QWidget*>{lblNumEstacion, txtNumEstacion, cmdNumEstacion, lblNombreEstacion,
                                                      txtNombreEstacion})
        w->setVisible(station);
    // Mexico by its identifier: the host names it "México", and a name may be spelt any way.
    const bool type = station && Domicilio->CountryID() == kMexico;
    lblTipoEstacion->setVisible(type);
    cboTipoEstacion->setVisible(type);
    lblNavegacionTrafico->setVisible(way == 2);
    cboNavegacionTrafico->setVisible(way == 2);
    ShowAddressNote();
}

// The station type of ID 2 only matters on a rail waybill; the note is hidden for every other way
// or type.
void frmUbicacion::ShowAddressNote() {
    // As the writer decides: a rail waybill's location of station type "02".
    const bool intermedia = cboTipoEstacion->currentIndex() >= 0 && SelectedId(cboTipoEstacion) == 2;
    lblDomicilioNoSeEscribe->setVisible(TransporteFerroviario && intermedia);
}

// Returns the station's catalogue description, or the text of an empty result when the code is
// unknown.
QString frmUbicacion::StationDescription(const QString& code) {
    return Data().Dlookup("Value", "vwcboCCP_Estaciones", "Codigo=?", {Variant(code)}).text();
}

QString frmUbicacion::stationCode() const { return txtNumEstacion->property("Tag").toString(); }
void frmUbicacion::setStationCode(const QString& code) { txtNumEstacion->setProperty("Tag", code); }

// ---------------------------------------------------------------- handlers

void frmUbicacion::TipoUbicacionChanged() {
    // Decided by the entry's text, which Form_Load fills as "Origen" and "Destino".
    const bool destino = cboTipoUbicacion->currentText() == QLatin1String("Destino");
    for (QWidget* w : std::initializer_list<QWidget*>{lblDistanciaRecorrida, labelDistanciaRecorrida, txtDistanciaRecorrida})
        w->setVisible(destino);
}

// A new way clears the station texts; the old code stays in the Tag, but OK writes no code while
// the box is empty.
void frmUbicacion::TipoTransporteChanged() {
    txtNumEstacion->clear();
    txtNombreEstacion->clear();
    ShowHideEstacionControls();
}

// The station catalogue depends on the country, which comes from the company, so a company must be
// chosen first.
void frmUbicacion::ChooseStation() {
    if (Domicilio->BusinessEntityID() == 0) {
        corvane::Boxes::MsgBox(QString::fromUtf8("Tiene que seleccionar un 'Remitente/Destinatario' para poder determinar el "
                                                 "páis antes de poder seleccionar un número de estación"),
                               corvane::vb::Information, QString::fromUtf8("Número de estación"));
        return;
    }
    // The way in two digits, such as 4 as "04", filters the station catalogue on Custom2.
    const QString way = corvane::Format(Variant(SelectedId(cboTipoTransporte)), "00");
    OpenCatalogo(txtNumEstacion, "CartaPorte_Estaciones", true, CatalogoWhere::Equals("Custom2", Variant(way)));
    const CatalogoResult& picked = TransportContext().catalogo;
    if (picked.Cancelled) return;
    QString name = txtNumEstacion->text();
    // The box shows "code - name"; the name box gets that text with the "code - " part removed,
    // e.g. "ABC - Central" with code "ABC" gives "Central".
    txtNombreEstacion->setText(name.replace(picked.Codigo + " - ", QString(), Qt::CaseSensitive));
}

// ---------------------------------------------------------------- OK

void frmUbicacion::OK() {
    // Each check below returns with the dialog open and Cancelled still true; the location is
    // written only after all of them pass.
    if (!Ubicacion) ThrowObjectNotSet();
    DropStaleSelection(cboUbicacion);
    // No location chosen, and its name typed in "Nombre" instead: what was typed here goes
    // to a new catalogue location once the clerk agrees, and it is the one chosen.
    if (cboUbicacion->currentText().trimmed().isEmpty() && !txtName->text().trimmed().isEmpty())
        OfferNewUbicacion(txtName->text());
    const QString typed = cboUbicacion->currentText().trimmed();
    // One message for an empty box or a listed entry, another naming text that matches no
    // catalogue location and telling how to add it.
    const QString choose =
        typed.isEmpty() || cboUbicacion->currentIndex() >= 0
            ? QString::fromUtf8("Tiene que seleccionar una ubicación en la lista, o escribir en ella el nombre de una "
                                "nueva para agregarla al catálogo con lo que escribió aquí.")
            : QString::fromUtf8("Tiene que seleccionar una ubicación en la lista. «%1» no está en el catálogo: para "
                                "agregarla con lo que escribió aquí (remitente o destinatario, vía y domicilio), pulse "
                                "«Editar ubicación» junto a la lista, guárdela en el catálogo y pulse Aceptar de nuevo.")
                  .arg(typed);
    // Stops here unless a catalogue location is chosen in the list.
    if (!Engine()->CheckValidationObject(cboUbicacion, choose, QString::fromUtf8("Validación"))) return;
    // The distance is taken as typed ("1,250.5") or refused naming its box, before anything is kept.
    const QString kmFault =
        corvane::BoxNumberFault(txtDistanciaRecorrida, lblDistanciaRecorrida->text(), "DistanciaRecorrida");
    if (!kmFault.isEmpty()) {
        corvane::Boxes::MsgBox(kmFault, corvane::vb::Information, QString::fromUtf8("Validación"));
        txtDistanciaRecorrida->setFocus();
        return;
    }
    if (const QString fault = corvane::BoxTextFault(txtNombreEstacion); !fault.isEmpty()) {
        corvane::Boxes::MsgBox(fault, corvane::vb::Information, QString::fromUtf8("Validación"));
        txtNombreEstacion->setFocus();
        return;
    }
    // A company typed as the sender or recipient is one of the list, and the traffic one of
    // the SAT's two words ("cabotaje" is Cabotaje); any other text is refused naming its box.
    using corvane::TextSearch::TypedText;
    // Returns true when the box's text is refused, after saying why and focusing it; an accepted
    // text selects the entry it matched if that differs from the current one.
    const auto refused = [this](QComboBox* box, TypedText kind, const QString& caption) {
        const corvane::TextSearch::ListReading read = corvane::TextSearch::ReadListBox(box, kind, caption);
        if (read.fault.isEmpty()) {
            if (read.entry >= 0 && read.entry != box->currentIndex()) box->setCurrentIndex(read.entry);
            corvane::TextSearch::ShowReading(box, read);
            return false;
        }
        corvane::Boxes::MsgBox(read.fault, corvane::vb::Information, QString::fromUtf8("Validación"));
        box->setFocus();
        return true;
    };
    DropStaleSelection(cboTipoFigura);
    if (refused(cboTipoFigura, TypedText::Record, QString::fromUtf8("Remitente/Destinatario"))) return;
    // A locked document skips this, so its company is kept as it is.
    if (cboTipoFigura->currentText().trimmed().isEmpty() && !(Frm && Frm->DocBloqueado())) {
        // An emptied box is no company; but the waybill's save gives a location without one
        // the company of its catalogue location, which the box does not show.
        if (const QString owner = CatalogueCompany(); !owner.isEmpty()) {
            corvane::Boxes::MsgBox(
                QString::fromUtf8("«Remitente/Destinatario» no puede quedar vacío: la ubicación «%1» del catálogo es de "
                                  "la empresa «%2», que la ubicación tomaría al guardarse. Elija esa empresa u otra en "
                                  "«Remitente/Destinatario».")
                    .arg(cboUbicacion->currentText().trimmed(), owner),
                corvane::vb::Information, QString::fromUtf8("Validación"));
            cboTipoFigura->setFocus();
            return;
        }
        // The company is dropped only when the catalogue location names none that the save would
        // give it.
        DropBusinessEntity();
    }
    // The traffic box is read only when it no longer shows the stored text, so a stored value is
    // kept even if it is not one of the two words.
    if (!corvane::ShowsStored(cboNavegacionTrafico) &&
        refused(cboNavegacionTrafico, TypedText::Key, lblNavegacionTrafico->text()))
        return;
    // A place typed in the address and not left yet is taken as leaving it would, or refused.
    if (!Domicilio->TakeShownPlaces()) return;
    // The address edits are written with the waybill's save, not here, in place: what is not
    // stamped that names the address follows. An address other catalogue locations share
    // changes for them only once the clerk agrees ("No" puts it back as stored). What would
    // refuse the edits then (another window or session wrote the address since) is said now
    // and keeps the dialog open with what was typed.
    if (!SharedAddressesAgreed(TransportContext(), *Domicilio, Domicilio->Edits(), SelectedId(cboUbicacion))) return;
    // Reports now what would keep the waybill's save from writing the address edits.
    CheckAddressesWritable(TransportContext(), Domicilio->Edits());
    clsUbicacion& u = *Ubicacion;
    // Kept to see below whether OK took the company away.
    const int32_t entityBefore = u.BusinessEntityID;
    // The date comes from the date box and the time from the time box.
    const QDateTime when = corvane::CivilDateTime(corvane::BoxDateTime(dtpFechaSalidaLlegada).date(),
                                                  corvane::BoxDateTime(dtpHoraSalidaLlegada).time());
    u.FechaHoraSalidaLlegada = when;
    // Index 1 is "Destino"; every other index is written as "Origen" with ID 0.
    const int type = cboTipoUbicacion->currentIndex() == 1 ? 1 : 0;
    u.TipoUbicacionID = int16_t(type);
    u.TipoUbicacion = type == 0 ? "Origen" : "Destino";
    u.DistanciaRecorrida = corvane::BoxNumber(txtDistanciaRecorrida, lblDistanciaRecorrida->text(), "DistanciaRecorrida");
    u.UbicacionID = SelectedId(cboUbicacion);
    u.NombreRemitenteDestinatario = cboTipoFigura->currentText();
    u.UbicacionNombre = txtName->text();
    u.TipoTransporteID = SelectedId(cboTipoTransporte);
    // The code is taken from the Tag only while the box shows a station; an emptied box writes
    // none.
    u.NumEstacion = txtNumEstacion->text().isEmpty() ? QString() : stationCode();
    u.NombreEstacion = corvane::BoxText(txtNombreEstacion);
    u.NavegacionTrafico =
        corvane::StoredUnlessChanged(cboNavegacionTrafico, Variant(cboNavegacionTrafico->currentText())).text();
    // No station type selected leaves the location's stored type unchanged.
    if (cboTipoEstacion->currentIndex() >= 0) u.TipoEstacion = corvane::Format(Variant(SelectedId(cboTipoEstacion)), "00");
    const int32_t address = Domicilio->AddressDetailID();
    u.AddressDetailID = address;
    // The company is the address editor's, which SetDomicilioBusinessEntity and DropBusinessEntity
    // keep in step with the list.
    u.BusinessEntityID = Domicilio->BusinessEntityID();
    // Only when a company the location had was taken away; a location that never had one keeps its
    // tax fields.
    if (u.BusinessEntityID == 0 && entityBefore > 0) {
        // The company taken away takes its tax data along: the location names no one, as a
        // new one without a company, and the waybill's checks say what it then lacks.
        u.RFCRemitenteDestinatario.clear();
        u.NumRegIdTrib.clear();
        u.ResidenciaFiscal.clear();
    }
    // No address record: the location gets a copy of its address with every field emptied, so an
    // address object that other locations share is not changed.
    if (address == 0) {
        // A copy of its own: the address it had may be an edit other locations show.
        auto d = std::make_shared<clsDomicilio>(*u.Domicilio());
        u.SetDomicilio(d);
        for (QString clsDomicilio::*f : {&clsDomicilio::Calle, &clsDomicilio::NumeroExterior, &clsDomicilio::NumeroInterior,
                                         &clsDomicilio::CodigoPostal, &clsDomicilio::Colonia, &clsDomicilio::ColoniaCode,
                                         &clsDomicilio::Estado, &clsDomicilio::EstadoCode, &clsDomicilio::Localidad,
                                         &clsDomicilio::LocalidadCode, &clsDomicilio::Municipio, &clsDomicilio::MunicipioCode,
                                         &clsDomicilio::Referencia})
            d.get()->*f = QString();
        d->CountryID = 0;
        d->CountryCode.clear();
        d->Pais.clear();
    } else if (Domicilio->Domicilios) {
        // The location shares the editor's address object; without a set to find it in,
        // the location keeps the address it has.
        if (auto chosen = Domicilio->Domicilios->Item("ID" + QString::number(address))) u.SetDomicilio(chosen);
    }
    // Reached only after every check passed; the caller reads Cancelled as false only from here.
    Cancelled = false;
    hide();
}

}  // namespace transport
