#include "ucGeneral.h"
#include "RowRules.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QStandardPaths>
#include <QToolButton>

#include "BoxService.h"
#include "InputRules.h"
#include "ModuleEngine.h"
#include "PanelHelpers.h"
#include "SectionTyping.h"
#include "StoredBoxes.h"
#include "TransportWindow.h"
#include "Twips.h"
#include "UnboundGrid.h"
#include "XmlDom.h"
#include "frmCatalogo.h"
#include "frmErrores.h"

namespace transport {

using corvane::Variant;

namespace {

// Colours of the panel (BGR, as the design gives them).
constexpr long kTitleColor = 0xF1D9C1;
constexpr long kStampedColor = 0x8ED0A9;  // RGB(169, 208, 142)
constexpr long kReadOnlyColor = 0xE0E0E0;
constexpr long kWhite = 0xFFFFFF;
constexpr long kTitleTextColor = 0x793F0F;

constexpr const char* kStatusQuery =
    "SELECT ItemData,ItemValue FROM engRefCombo WHERE cboGroupName='TransportStatus' ORDER BY CboOrder|2TransportStatusID";
constexpr const char* kCountryQuery = "SELECT CountryID, CountryName FROM engRefCountry ORDER BY CountryName COLLATE cv_es";
constexpr const char* kWayQuery = "SELECT ID, Value FROM vwcboCartaPorteCveTransporte ORDER BY Value";
constexpr int32_t kMexico = 412;
const QString kUnidadPesoList = QStringLiteral("CartaPorte20_ClaveUnidadPeso");

void place(QWidget* w, int x, int y, int width, int height) { w->setGeometry(Px(x), Px(y), Px(width), Px(height)); }

QLabel* label(QWidget* parent, const char* name, const QString& caption, int x, int y, int width) {
    auto* l = new QLabel(caption, parent);
    l->setObjectName(name);
    place(l, x, y, width, 255);
    return l;
}

// Runs one step of a procedure that passes over its failures one step at a time.
template <class F>
void step(F&& fn) {
    try {
        fn();
    } catch (const std::exception&) {
        // On error, go on: the steps check the panel before a save, show or hide its parts
        // and lay it out; none writes to the database, and the save reports its own failures.
    }
}

int32_t number(const Variant& v) {
    const Variant n = Engine()->getValue(v);
    double d = 0;
    if (n.type() == corvane::VarType::String) return corvane::ParseNumber(n.toString(), &d) ? int32_t(d) : 0;
    return n.toLong();
}

TransportWindow* mainWindow(DocumentWindow* w) { return dynamic_cast<TransportWindow*>(w); }

// The related document's rows live in the host's document tables and views; a host
// that has none of them has no such document, which reads as no row.
Variant relatedLookup(const QString& column, const QString& table, int32_t documentId) {
    corvane::DataLayer& dl = Data();
    if (!dl.TableExists(table)) return Variant::Null();
    return dl.Dlookup(column, table, "DocumentID=?", {Variant(documentId)});
}

}  // namespace

ucGeneral::ucGeneral(QWidget* parent) : Panel("ucGeneral", 1, parent) {
    setAutoFillBackground(true);
    SetBackColor(this, kWhite);
    QFont f = font();
    f.setFamilies({"Segoe UI", "DejaVu Sans"});
    f.setPointSizeF(8.25);
    setFont(f);
    buildControls();
    buildGrid();
    connectDocumentControls();
    resize(Px(12690), Px(7305));
}

// ---------------------------------------------------------------- controls

void ucGeneral::buildControls() {
    for (int i = 0; i < 2; ++i) {
        picTitle[i] = new QFrame(this);
        picTitle[i]->setObjectName(i == 0 ? "picTitle0" : "picTitle1");
        picTitle[i]->setAutoFillBackground(true);
        SetBackColor(picTitle[i], kTitleColor);
        place(picTitle[i], 0, i == 0 ? 0 : 2100, 12790, 375);
    }
    QFont titleFont = font();
    titleFont.setPointSizeF(12);
    titleFont.setBold(true);
    lblTitle = new QLabel("General", picTitle[0]);
    lblTitle->setObjectName("lblTitle");
    lblTitle->setFont(titleFont);
    lblTitle->setStyleSheet(QString("color: %1;").arg(OleColor(kTitleTextColor).name()));
    place(lblTitle, 480, 30, 6000, 330);
    lblDocStatus = new QLabel("SUPRIMIDO", picTitle[0]);
    lblDocStatus->setObjectName("lblDocStatus");
    lblDocStatus->setFont(titleFont);
    lblDocStatus->setStyleSheet("color: red;");
    lblDocStatus->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    place(lblDocStatus, 8000, 30, 4500, 330);
    lblDocStatus->hide();
    auto* goodsTitle = new QLabel("Mercancias", picTitle[1]);
    goodsTitle->setObjectName("lblMercancias");
    goodsTitle->setFont(titleFont);
    goodsTitle->setStyleSheet(lblTitle->styleSheet());
    place(goodsTitle, 480, 30, 6000, 330);
    for (int i = 0; i < 2; ++i) {
        auto* icon = new QLabel(picTitle[i]);
        icon->setObjectName(i == 0 ? "imgTitle0" : "imgTitle1");
        icon->setPixmap(QIcon(i == 0 ? ":/ribbon/TransportDocument.png" : ":/ribbon/Goods.png").pixmap(Px(255)));
        place(icon, 120, 60, 255, 255);
    }

    // Row 510: date, related document, status.
    label(this, "lblFecha", "Fecha", 120, 540, 1520);
    DTPicker1 = corvane::NewDateBox<QDateTimeEdit>(this);
    DTPicker1->setObjectName("DTPicker1");
    DTPicker1->setProperty("DataField", "TransportDate");
    DTPicker1->setDisplayFormat("dd/MM/yyyy");
    DTPicker1->setCalendarPopup(true);
    DTPicker1->setDateTime(corvane::CivilNow());
    place(DTPicker1, 1680, 510, 1620, 315);
    corvane::TypeBySection(DTPicker1, "Fecha");
    // A waybill stored without a date shows none, and keeps none until one is typed.
    corvane::AllowNoDate(DTPicker1, corvane::CivilDateTime(QDate(1900, 1, 1)));
    label(this, "lblDocumento", "Documento", 3420, 540, 1050);
    txtDocumento = new QLineEdit(this);
    txtDocumento->setObjectName("txtDocumento");
    txtDocumento->setReadOnly(true);
    txtDocumento->setProperty(corvane::kKeyBoxProperty, true);
    SetBackColor(txtDocumento, kReadOnlyColor);
    place(txtDocumento, 4500, 510, 2250, 315);
    cmdAbrirDocumento = new QToolButton(this);
    cmdAbrirDocumento->setObjectName("cmdAbrirDocumento");
    cmdAbrirDocumento->setToolTip("Abrir documento");
    cmdAbrirDocumento->setIcon(QIcon(":/ribbon/Open.png"));
    place(cmdAbrirDocumento, 6770, 510, 330, 315);
    cmdBuscarDocumento = new QToolButton(this);
    cmdBuscarDocumento->setObjectName("cmdBuscarDocumento");
    cmdBuscarDocumento->setToolTip("Buscar documento");
    cmdBuscarDocumento->setIcon(QIcon(":/ribbon/Find.png"));
    place(cmdBuscarDocumento, 7120, 510, 330, 315);
    label(this, "lblStatus", "Status", 7700, 540, 700);
    cboStatusExtra = new QComboBox(this);
    cboStatusExtra->setObjectName("cboStatusExtra");
    cboStatusExtra->setProperty("Tag", QString::fromLatin1(kStatusQuery));
    place(cboStatusExtra, 8420, 510, 2600, 315);

    // Row 870: description.
    label(this, "lblDescripcion", "Descripción", 120, 900, 1520);
    txtDescripcion = new QLineEdit(this);
    txtDescripcion->setObjectName("txtDescripcion");
    txtDescripcion->setProperty("DataField", "TransportDescription");
    place(txtDescripcion, 1680, 870, 10890, 315);

    // Row 1230: international transport and its strip.
    label(this, "lblTransporteInternacional", "Transporte Intl.", 120, 1260, 1520);
    cboTransporteInternacional = new QComboBox(this);
    cboTransporteInternacional->setObjectName("cboTransporteInternacional");
    place(cboTransporteInternacional, 1680, 1230, 900, 315);
    picTransporteInternacional = new QWidget(this);
    picTransporteInternacional->setObjectName("picTransporteInternacional");
    place(picTransporteInternacional, 2760, 1200, 9840, 375);
    label(picTransporteInternacional, "lblTransporteIntlES", "Entrada/Salida", 0, 60, 1250);
    cboTransporteIntlES = new QComboBox(picTransporteInternacional);
    cboTransporteIntlES->setObjectName("cboTransporteIntlES");
    place(cboTransporteIntlES, 1280, 30, 1100, 315);
    label(picTransporteInternacional, "lblPaisOrigenDestino", "País", 2540, 60, 450);
    cboPaisOrigenDestino = new QComboBox(picTransporteInternacional);
    cboPaisOrigenDestino->setObjectName("cboPaisOrigenDestino");
    cboPaisOrigenDestino->setProperty("Tag", QString::fromLatin1(kCountryQuery));
    place(cboPaisOrigenDestino, 3000, 30, 2800, 315);
    label(picTransporteInternacional, "lblTransporteIntlVia", "Vía", 5960, 60, 400);
    cboTransporteIntlVia = new QComboBox(picTransporteInternacional);
    cboTransporteIntlVia->setObjectName("cboTransporteIntlVia");
    cboTransporteIntlVia->setProperty("Tag", QString::fromLatin1(kWayQuery));
    place(cboTransporteIntlVia, 6380, 30, 3000, 315);
    picTransporteInternacional->hide();
    for (QComboBox* c : {cboTransporteInternacional, cboTransporteIntlES, cboPaisOrigenDestino, cboTransporteIntlVia}) {
        c->setProperty("DataMember", "Mandatory");
        SetBackColor(c, MandatoryColor);
        // A closed list box paints its face with the button colour.
        QPalette p = c->palette();
        p.setColor(QPalette::Button, OleColor(MandatoryColor));
        c->setPalette(p);
    }

    // Row 1620: the national ways.
    label(this, "lblViaTransporte", "Vía de transporte", 120, 1650, 1520);
    const char* captions[] = {"", "Autotransporte", "Marítimo", "Aereo", "Ferroviario"};
    const char* columns[] = {"", "ViaTranspNacAutotransporte", "ViaTranspNacMaritimo", "ViaTranspNacAereo",
                             "ViaTranspNacFerroviario"};
    const int lefts[] = {0, 1680, 3420, 4740, 5880};
    for (int i = 1; i <= 4; ++i) {
        chkTipoTransporte[i] = new QCheckBox(QString::fromUtf8(captions[i]), this);
        chkTipoTransporte[i]->setObjectName(QString("chkTipoTransporte%1").arg(i));
        chkTipoTransporte[i]->setProperty("DataField", columns[i]);
        place(chkTipoTransporte[i], lefts[i], 1620, i == 1 ? 1700 : 1300, 315);
        connect(chkTipoTransporte[i], &QCheckBox::toggled, this, [this] { refreshViasTransporte(); });
    }

    // Footer under the grid: weight unit and the appraisal charge.
    picFooter = new QWidget(this);
    picFooter->setObjectName("picFooter");
    place(picFooter, 120, 6780, 12450, 405);
    label(picFooter, "lblClaveUnidadPeso", "Unidad Peso", 0, 75, 1400);
    txtClaveUnidadPeso = new QLineEdit(picFooter);
    txtClaveUnidadPeso->setObjectName("txtClaveUnidadPeso");
    txtClaveUnidadPeso->setProperty(corvane::kKeyBoxProperty, true);
    txtClaveUnidadPeso->setProperty("DataMember", "Mandatory");
    SetBackColor(txtClaveUnidadPeso, MandatoryColor);
    place(txtClaveUnidadPeso, 1440, 45, 2800, 315);
    cmdClaveUnidadPeso = new QToolButton(picFooter);
    cmdClaveUnidadPeso->setObjectName("cmdClaveUnidadPeso");
    cmdClaveUnidadPeso->setToolTip("Abrir");
    cmdClaveUnidadPeso->setText("...");
    place(cmdClaveUnidadPeso, 4260, 45, 330, 315);
    lblCargoPorTasacion = label(picFooter, "lblCargoPorTasacion", "Cargo por tasación", 4860, 75, 1700);
    txtCargoPorTasacion = new QLineEdit(picFooter);
    txtCargoPorTasacion->setObjectName("txtCargoPorTasacion");
    txtCargoPorTasacion->setProperty("DataField", "CargoPorTasacion");
    txtCargoPorTasacion->setToolTip(QString::fromUtf8(
        "Opcional. Monto del importe pagado por la tasación de los bienes y/o mercancías que se trasladan vía aérea."));
    place(txtCargoPorTasacion, 6600, 45, 1500, 315);
    lblCargoPorTasacion->hide();
    txtCargoPorTasacion->hide();

    connect(cboTransporteInternacional, &QComboBox::currentIndexChanged, this, [this] { onTransporteInternacional(); });
    connect(cboTransporteIntlES, &QComboBox::currentIndexChanged, this, [this] { onTransporteIntlES(); });
    connect(cboPaisOrigenDestino, &QComboBox::currentIndexChanged, this, [this] { onPaisOrigenDestino(); });
    connect(cboTransporteIntlVia, &QComboBox::currentIndexChanged, this, [this] { onTransporteIntlVia(); });
    connect(cmdClaveUnidadPeso, &QToolButton::clicked, this, [this] {
        corvane::GuardedRun("cmdClaveUnidadPeso_Click", [&] { onClaveUnidadPeso(); });
    });
    connect(txtClaveUnidadPeso, &QLineEdit::textChanged, this, [this] {
        if (dataLoaded_) corvane::GuardedRun("RefreshNumErrores", [&] { RefreshNumErrores(); });
    });
    connect(txtClaveUnidadPeso, &QLineEdit::editingFinished, this, [this] {
        if (dataLoaded_) corvane::GuardedRun("txtClaveUnidadPeso_LostFocus", [&] { TakeTypedUnidadPeso(false); });
    });
    connect(txtCargoPorTasacion, &QLineEdit::textChanged, this, [this] { onCargoPorTasacion(); });
    connect(txtCargoPorTasacion, &QLineEdit::editingFinished, this, [this] {
        if (dataLoaded_) TakeTypedCargoPorTasacion();
    });
}

// ---------------------------------------------------------------- load

void ucGeneral::LoadData() {
    dataLoaded_ = false;
    documentoPorCrear_ = nullptr;
    CartaPorte = std::make_shared<clsCartaPorte>();
    corvane::CorvaneLib& engine = *Engine();
    engine.LoadMultilingual(this, AppTitle(), Section, UserControls());
    ClearData();
    {
        const QSignalBlocker a(cboTransporteInternacional), b(cboTransporteIntlES);
        cboTransporteInternacional->clear();
        cboTransporteInternacional->addItems({"No", QString::fromUtf8("Sí")});
        cboTransporteInternacional->setCurrentIndex(-1);
        cboTransporteIntlES->clear();
        cboTransporteIntlES->addItems({"Entrada", "Salida"});
        cboTransporteIntlES->setCurrentIndex(-1);
    }
    const int32_t id = Frm ? Frm->ID : 0;
    DTPicker1->setDateTime(corvane::CivilNow());
    FillTaggedCombos(UserControls());
    corvane::DataLayer& dl = Data();
    corvane::RecordsetPtr rs = dl.GetRecordset("SELECT * FROM docTransport WHERE TransportID=?", true, {Variant(id)});
    FillPanelFields(UserControls(), *rs);
    if (!rs->Eof() && Frm) {
        CartaPorte->DocumentID = number(rs->Value("DocumentID"));
        const int32_t doc = CartaPorte->DocumentID;
        if (doc > 0) {
            RefreshDocumentoRelacionado();
            Frm->DocTimbrado = DocTimbrado();
            Frm->DocCancelado = !relatedLookup("CancelledOn", "docDocument", doc).isNull();
        }
        // A suppressed waybill is suppressed whether or not it has a related document.
        Frm->DocSuprimido = !rs->Value("DeletedOn").isNull();
        if (Frm->DocBloqueado()) LockPanelFields(UserControls());
    }
    dl.Dispose(rs);
    const bool blocked = Frm && Frm->DocBloqueado();
    if (id == 0) {
        CartaPorte->Mercancias()->UnidadPeso = "KGM";
        CartaPorte->TranspInternac = "No";
        CartaPorte->Autotransporte = true;
        CartaPorte->EntradaSalidaMerc = "Entrada";
        CartaPorte->ViaEntradaSalida = "01";
    } else {
        CartaPorte->Load(id);
        CartaPorte->TransportID = id;
        cmdClaveUnidadPeso->setEnabled(!blocked);
        cmdBuscarDocumento->setEnabled(!blocked);
        if (CartaPorte->EntradaSalidaMerc.isEmpty()) CartaPorte->EntradaSalidaMerc = "Entrada";
    }
    LoadControlWithData();
    if (cboStatusExtra->currentIndex() < 0 && cboStatusExtra->count() > 0) cboStatusExtra->setCurrentIndex(0);
    // A stamped waybill's description and status are part of what was stamped: they stay locked.
    if (Frm && Frm->AllowEdit && !Frm->DocCancelado && !Frm->DocSuprimido && !Frm->DocTimbrado) {
        for (QWidget* w : {static_cast<QWidget*>(cboStatusExtra), static_cast<QWidget*>(txtDescripcion)}) {
            w->setEnabled(true);
            SetBackColor(w, kWhite);
        }
        txtDescripcion->setReadOnly(false);
    }
    setTitleAndStatus();
    if (Frm) {
        const Variant v = engine.GetDefaultvalue("TransportePreguntaSoyFletero");
        Frm->MostrarFacturarCliente = v.text().isEmpty() || number(v) == 1;
    }
    dataLoaded_ = true;
    refreshViasTransporte();
    // Taken once the ways are settled: an international waybill's boxes are cleared by
    // the refresh, which is no change of the user's.
    takeSnapshot();
}

void ucGeneral::setTitleAndStatus() {
    const bool stamped = Frm && Frm->DocTimbrado;
    const bool dead = Frm && (Frm->DocSuprimido || Frm->DocCancelado);
    lblTitle->setText(stamped ? QString::fromUtf8("General - ¡Documento Timbrado!") : QString("General"));
    SetBackColor(picTitle[0], dead ? MandatoryColor : stamped ? kStampedColor : kTitleColor);
    SetBackColor(picTitle[1], dead ? MandatoryColor : kTitleColor);
    if (Frm) SetDocStatusLabel(lblDocStatus, Frm);
}

void ucGeneral::LoadControlWithData() {
    corvane::GuardedRun("LoadControlWithData", [&] {
        if (!CartaPorte) throw corvane::RuntimeError(91, "Object variable or With block variable not set");
        corvane::CorvaneLib& engine = *Engine();
        clsCartaPorte& doc = *CartaPorte;
        auto goods = doc.Mercancias();
        cboTransporteInternacional->setCurrentIndex(doc.TranspInternac == QLatin1String("No") ? 0 : 1);
        cboTransporteIntlES->setCurrentIndex(doc.EntradaSalidaMerc == QLatin1String("Entrada") ? 0 : 1);
        engine.SetCboListIndexBasedOnItemData(cboPaisOrigenDestino, Variant(doc.PaisOrigenDestinoID));
        const int32_t way = number(Variant(doc.ViaEntradaSalida));
        if (cboTransporteIntlVia->count() > 0 && way > 0) cboTransporteIntlVia->setCurrentIndex(way - 1);
        // The unit's code is bound, never typed: the lookup takes it as a value.
        txtClaveUnidadPeso->setProperty("Tag", goods->UnidadPeso);
        txtClaveUnidadPeso->setText(CatalogoText(Data(), kUnidadPesoList, goods->UnidadPeso));
        chkTipoTransporte[1]->setChecked(doc.Autotransporte);
        chkTipoTransporte[2]->setChecked(doc.TransporteMaritimo);
        chkTipoTransporte[3]->setChecked(doc.TransporteAereo);
        chkTipoTransporte[4]->setChecked(doc.TransporteFerroviario);
        // The stored charge is shown, so that a reopened waybill shows what was saved.
        if (goods->CargoPorTasacion == 0) {
            const QSignalBlocker quiet(txtCargoPorTasacion);
            txtCargoPorTasacion->setText(QString());
        } else {
            corvane::ShowNumber(txtCargoPorTasacion, goods->CargoPorTasacion);
        }
        RefreshGrid();
    });
}

// ---------------------------------------------------------------- save, clear, validate

bool ucGeneral::SaveData() {
    if (!Frm || !CartaPorte) return corvane::GuardedRun("SaveData", [] {
        throw corvane::RuntimeError(91, "Object variable or With block variable not set");
    });
    // A stamped waybill is not written again: what the window may still change of it (the
    // extra fields left open) its other panels store themselves.
    // A change of its own that reached it anyway is refused by the waybill's save.
    if (Frm->DocTimbrado && Frm->ID > 0 && Frm->CopyOfID <= 0 && !DataHasChanged()) return true;
    int32_t newId = 0;
    // The header row through the binding; a failure stops the save here.
    const bool header = corvane::GuardedRun("SaveData", [&] {
        corvane::DataLayer& dl = Data();
        const int32_t id = Frm->CopyOfID > 0 ? 0 : Frm->ID;
        // Stamped since the window loaded it: said as the waybill's save says it.
        clsCartaPorte::RefuseStamped(id);
        corvane::RecordsetPtr rs =
            dl.GetRecordset("SELECT * FROM docTransport WHERE TransportID=?", false, {Variant(id)});
        if (rs->Eof()) {
            rs->AddNew();
            rs->Fields("CreatedOn") = Variant(corvane::DateToSql(corvane::CivilNow()));
            rs->Fields("CreatedBy") = Variant(int32_t(Engine()->UserID()));
            // The new record is in use by this window: the mark names the user and the session.
            rs->Fields("UserID") = Variant(int32_t(Engine()->UserID()));
            rs->Fields("UserSessionID") = Variant(int32_t(Engine()->SessionID()));
        }
        SavePanelFields(UserControls(), *rs);
        rs->Update();
        newId = rs->Value("TransportID").toLong();
        dl.Dispose(rs);
    });
    if (!header) return false;
    clsCartaPorte& doc = *CartaPorte;
    const int32_t idBefore = doc.TransportID, docBefore = doc.DocumentID;
    const QDateTime fechaBefore = doc.Fecha;
    const QString descripcionBefore = doc.Descripcion;
    RecuperarDocumentoRelacionado();
    // The imported document, made now that the waybill is stored without one; undone with
    // the window's save when a later step fails.
    if (documentoPorCrear_ && doc.DocumentID == 0) {
        bool made = false;
        if (!corvane::GuardedRun("SaveData", [&] { made = documentoPorCrear_(doc); }) || !made) {
            doc.DocumentID = docBefore;
            return false;
        }
        documentoPorCrear_ = nullptr;
    }
    doc.TransportID = newId;
    const QDateTime fecha = corvane::BoxDateTime(DTPicker1);
    doc.Fecha = fecha.isValid() ? fecha : Variant::zeroDate();
    doc.Descripcion = txtDescripcion->text();
    // A line this window loaded that another session has deleted is not stored again.
    const StoredRowsMustExist rowsMustExist;
    if (!doc.Save()) {
        // The document is as it was before this save (its own box told why).
        doc.TransportID = idBefore;
        doc.DocumentID = docBefore;
        doc.Fecha = fechaBefore;
        doc.Descripcion = descripcionBefore;
        return false;
    }
    Frm->ID = newId;
    Frm->CopyOfID = 0;
    if (doc.DocumentID != docBefore) RefreshDocumentoRelacionado();
    // The save gave the new lines their stored IDs (and products): show them.
    jgdItems->Refresh();
    takeSnapshot();
    return true;
}

QVariant ucGeneral::MarkBeforeSave() {
    restoreDocument_ = nullptr;
    documentoPorCrearAntes_ = documentoPorCrear_;
    if (std::shared_ptr<clsCartaPorte> doc = CartaPorte)
        restoreDocument_ = [doc, restore = doc->KeepForRestore()] { restore(); };
    return Panel::MarkBeforeSave();
}

void ucGeneral::RestoreAfterFailedSave(const QVariant& mark) {
    Panel::RestoreAfterFailedSave(mark);
    // The document made by the save was undone with it: the next save makes it again.
    if (documentoPorCrearAntes_ && !documentoPorCrear_) {
        documentoPorCrear_ = documentoPorCrearAntes_;
        if (CartaPorte) CartaPorte->DocumentID = 0;
    }
    if (!restoreDocument_) return;
    restoreDocument_();
    restoreDocument_ = nullptr;
    if (dataLoaded_) jgdItems->Refresh();
}

void ucGeneral::ClearData() {
    corvane::GuardedRun("ClearData", [&] {
        Engine()->ClearData(UserControls());
        if (dataLoaded_) {
            dataLoaded_ = false;
            if (Frm) Frm->ID = 0;
            LoadData();
        }
    });
    snapshot_.clear();
}

QString ucGeneral::cadena() {
    QString out = GetPanelValues(UserControls());
    // The related document is part of what a save stores: choosing or removing one is a change.
    out += txtDocumento->text();
    out += txtClaveUnidadPeso->text() + cboTransporteInternacional->currentText() +
           cboPaisOrigenDestino->currentText() + cboTransporteIntlES->currentText();
    for (int c = 1; c <= jgdItems->ColumnCount(); ++c)
        for (int r = 1; r <= jgdItems->ItemCount(); ++r) out += jgdItems->CellText(r, c);
    // What the goods dialog changes beyond the grid's columns is a change too.
    if (CartaPorte) out += CartaPorte->GoodsState();
    return out;
}

bool ucGeneral::ValidData() {
    if (!dataLoaded_ || !CartaPorte) return true;
    corvane::CorvaneLib& engine = *Engine();
    bool refused = false;
    step([&] {
        const clsCartaPorte& d = *CartaPorte;
        if (!d.Autotransporte && !d.TransporteMaritimo && !d.TransporteAereo && !d.TransporteFerroviario) {
            corvane::Boxes::MsgBox(QString::fromUtf8("Debe de seleccionar por lo menos una vía de transporte"),
                                   corvane::vb::Information, "Transporte");
            refused = true;
        }
    });
    if (refused) return false;
    step([&] {
        refused = !engine.CheckValidationObject(cboTransporteIntlVia, QString::fromUtf8("Tiene que asignar una vía de transporte"),
                                                "Transporte");
    });
    if (refused) return false;
    step([&] {
        refused = !engine.CheckValidationObject(txtClaveUnidadPeso, "Tiene que asignar una unidad de peso", "Transporte");
    });
    if (refused) return false;
    // The extra fields are checked by their own panel, which every save reads (TakeTypedValues).
    step([&] {
        TransportWindow* w = mainWindow(Frm);
        Panel* extra = w ? w->ExtraFieldsPanel() : nullptr;
        if (extra && extra->DataLoaded()) refused = !extra->ValidData();
    });
    if (refused) return false;
    CartaPorte->ViaEntradaSalida = corvane::Format(Variant(int32_t(cboTransporteIntlVia->currentIndex() + 1)), "00");
    return true;
}

bool ucGeneral::TakeTypedValues() {
    if (!TakeTypedUnidadPeso(true)) return false;
    if (!TakeTypedCargoPorTasacion()) return false;
    // The extra fields are kept and checked from their definitions on every save, also when
    // their panel was never shown: it reads them now, hidden, with their stored values or
    // the definitions' defaults, and saves and checks them with the rest.
    TransportWindow* w = mainWindow(Frm);
    Panel* extra = w ? w->ExtraFieldsPanel() : nullptr;
    if (!extra || extra->DataLoaded() || !Frm) return true;
    const Variant fields = Data().ExecuteScalar(
        "SELECT COUNT(*) FROM engModuleExtraField WHERE ModuleID=? AND DeletedOn is Null", {Variant(Frm->ModuleID)});
    if (Engine()->getValue(fields).toLong() == 0) return true;
    return corvane::GuardedRun("ucExtraFields", [&] { extra->LoadData(); });
}

void ucGeneral::UnlockFields() {
    UnlockPanelFields(UserControls());
    const bool blocked = Frm && Frm->DocBloqueado();
    cmdClaveUnidadPeso->setEnabled(!blocked);
    cmdBuscarDocumento->setEnabled(!blocked);
    for (int i = 1; i <= 4; ++i)
        chkTipoTransporte[i]->setEnabled(cboTransporteInternacional->currentIndex() == 0 && !blocked);
}

void ucGeneral::ClearDataForDocumentCopy() {
    if (CartaPorte) CartaPorte->ResetData();
    txtDocumento->clear();
    txtDocumento->setProperty("Tag", QString());
    txtDocumento->setReadOnly(true);
    SetBackColor(txtDocumento, kReadOnlyColor);
    // The copy's date is today's, with its time, as a new waybill's.
    corvane::ShowDateTime(DTPicker1, corvane::CivilNow());
    if (cboStatusExtra->count() > 0) cboStatusExtra->setCurrentIndex(0);
    setTitleAndStatus();
    // The copy's lines, locations, figures, cars and containers have new identifiers: every
    // grid of the window reads its rows again, so that what a grid shows and hands back
    // (a double-click, an edit) names the copy's items, not the source's. The save before
    // the copy stored any edit in progress.
    for (corvane::UnboundGrid* g : window()->findChildren<corvane::UnboundGrid*>()) g->SetItemCount(g->ItemCount());
}

// ---------------------------------------------------------------- related document

void ucGeneral::RefreshDocumentoRelacionado() {
    if (!CartaPorte) throw corvane::RuntimeError(91, "Object variable or With block variable not set");
    const int32_t id = CartaPorte->DocumentID;
    if (id == 0) {
        txtDocumento->clear();
        return;
    }
    const Variant type = relatedLookup("DocumentType", "vwQELTransportDocuments", id);
    txtDocumento->setText(type.text() + " ID" + QString::number(id));
}

bool ucGeneral::DocTimbrado() {
    if (!CartaPorte) throw corvane::RuntimeError(91, "Object variable or With block variable not set");
    return corvane::DocumentStamped(Data(), CartaPorte->DocumentID);
}

// ---------------------------------------------------------------- header handlers

void ucGeneral::onTransporteInternacional() {
    if (!dataLoaded_ || !CartaPorte) return;
    CartaPorte->TranspInternac = cboTransporteInternacional->currentText();
    if (cboTransporteInternacional->currentIndex() == 1) {
        if (cboTransporteIntlES->currentIndex() < 0) cboTransporteIntlES->setCurrentIndex(0);
        if (cboPaisOrigenDestino->currentIndex() < 0)
            Engine()->SetCboListIndexBasedOnItemData(cboPaisOrigenDestino, Variant(kMexico));
    }
    refreshViasTransporte();
}

void ucGeneral::onTransporteIntlES() {
    if (!dataLoaded_ || !CartaPorte) return;
    CartaPorte->EntradaSalidaMerc = cboTransporteIntlES->currentText();
}

void ucGeneral::onPaisOrigenDestino() {
    if (!dataLoaded_ || !CartaPorte) return;
    corvane::GuardedRun("cboPaisOrigenDestino_Click", [&] {
        if (cboPaisOrigenDestino->currentIndex() < 0)
            Engine()->SetCboListIndexBasedOnItemData(cboPaisOrigenDestino, Variant(kMexico));
        CartaPorte->PaisOrigenDestinoID = number(Variant::fromQVariant(cboPaisOrigenDestino->currentData()));
        CartaPorte->PaisOrigenDestino = Data()
                                            .Dlookup("ISO3", "engRefcountry", "CountryID=?",
                                                     {Variant(CartaPorte->PaisOrigenDestinoID)})
                                            .text();
    });
}

void ucGeneral::onTransporteIntlVia() {
    if (!dataLoaded_ || !CartaPorte) return;
    CartaPorte->ViaEntradaSalida = corvane::Format(Variant(int32_t(cboTransporteIntlVia->currentIndex() + 1)), "00");
    refreshViasTransporte();
}

void ucGeneral::refreshViasTransporte() {
    // Ticking boxes from here raises their handlers, which land back here.
    if (!dataLoaded_ || !CartaPorte || refreshingVias_) return;
    refreshingVias_ = true;
    const int intl = cboTransporteInternacional->currentIndex();
    const bool blocked = Frm && Frm->DocBloqueado();
    clsCartaPorte& d = *CartaPorte;
    step([&] { picTransporteInternacional->setVisible(intl == 1); });
    for (int i = 1; i <= 4; ++i)
        step([&] {
            if (intl != 0) chkTipoTransporte[i]->setChecked(false);
            chkTipoTransporte[i]->setEnabled(intl == 0 && !blocked);
        });
    step([&] {
        if (intl == 0) {
            d.Autotransporte = chkTipoTransporte[1]->isChecked();
            d.TransporteMaritimo = chkTipoTransporte[2]->isChecked();
            d.TransporteAereo = chkTipoTransporte[3]->isChecked();
            d.TransporteFerroviario = chkTipoTransporte[4]->isChecked();
        } else {
            d.Autotransporte = d.TransporteMaritimo = d.TransporteAereo = d.TransporteFerroviario = false;
            switch (cboTransporteIntlVia->currentIndex()) {
                case 0: d.Autotransporte = true; break;
                case 1: d.TransporteMaritimo = true; break;
                case 2: d.TransporteAereo = true; break;
                case 3: d.TransporteFerroviario = true; break;
                default: break;
            }
        }
    });
    step([&] {
        lblCargoPorTasacion->setVisible(d.TransporteAereo);
        txtCargoPorTasacion->setVisible(d.TransporteAereo);
    });
    refreshingVias_ = false;
    step([&] { RefreshNumErrores(); });
}

bool ucGeneral::TakeTypedUnidadPeso(bool tell) {
    // Only what the user typed: the load and the picker leave the box unmodified.
    if (!CartaPorte || !txtClaveUnidadPeso->isModified()) return true;
    const QString typed = txtClaveUnidadPeso->text().section('-', 0, 0).trimmed();
    const QString code = typed.isEmpty() ? QString() : CatalogoCode(Data(), kUnidadPesoList, typed);
    if (!typed.isEmpty() && code.isEmpty()) {
        if (tell) {
            corvane::Boxes::MsgBox(CatalogoRefusal(typed, "unidades de peso"), corvane::vb::Information,
                                   QString::fromUtf8("Validación"));
            txtClaveUnidadPeso->setFocus();
        }
        return false;
    }
    txtClaveUnidadPeso->setProperty("Tag", code);
    txtClaveUnidadPeso->setText(code.isEmpty() ? QString() : CatalogoText(Data(), kUnidadPesoList, code));
    txtClaveUnidadPeso->setModified(false);
    CartaPorte->Mercancias()->UnidadPeso = code;
    return true;
}

void ucGeneral::onClaveUnidadPeso() {
    if (!CartaPorte) return;
    OpenCatalogo(txtClaveUnidadPeso, kUnidadPesoList, true);
    txtClaveUnidadPeso->setModified(false);
    CartaPorte->Mercancias()->UnidadPeso = txtClaveUnidadPeso->property("Tag").toString();
}

void ucGeneral::onCargoPorTasacion() {
    if (!CartaPorte) return;
    // A number on its way ("1," before "1,500.50") is taken once it reads whole; what never
    // does is refused when the box is left or the waybill saved, and stays as typed.
    const QString caption = lblCargoPorTasacion->text();
    if (!corvane::BoxNumberFault(txtCargoPorTasacion, caption, "CargoPorTasacion").isEmpty()) return;
    CartaPorte->Mercancias()->CargoPorTasacion = corvane::BoxNumber(txtCargoPorTasacion, caption, "CargoPorTasacion");
}

bool ucGeneral::TakeTypedCargoPorTasacion() {
    if (!CartaPorte || !CartaPorte->TransporteAereo) return true;
    const QString fault = corvane::BoxNumberFault(txtCargoPorTasacion, lblCargoPorTasacion->text(), "CargoPorTasacion");
    if (fault.isEmpty()) return true;
    corvane::Boxes::MsgBox(fault, corvane::vb::Information, QString::fromUtf8("Validación"));
    txtCargoPorTasacion->setFocus();
    return false;
}

// ---------------------------------------------------------------- layout

void ucGeneral::UserControl_Resize() {
    const int w = Twips(width()), h = Twips(height());
    step([&] {
        for (QFrame* t : picTitle) t->resize(Px(w + 100), t->height());
        lblDocStatus->move(Px(w - 4500 - 240), lblDocStatus->y());
    });
    step([&] { txtDescripcion->resize(std::max(Px(3000), Px(w - 1680 - 120)), txtDescripcion->height()); });
    step([&] {
        const int top = Twips(jgdItems->y()), left = Twips(jgdItems->x());
        const int gridH = std::max(Px(600), Px(h - top - Twips(picFooter->height()) - 150));
        jgdItems->setGeometry(Px(left), Px(top), std::max(Px(1000), Px(w - left - 120)), gridH);
    });
    step([&] { picFooter->move(picFooter->x(), jgdItems->y() + jgdItems->height() + Px(60)); });
    update();
}

void ucGeneral::resizeEvent(QResizeEvent* e) {
    Panel::resizeEvent(e);
    UserControl_Resize();
}

// ---------------------------------------------------------------- complement

int32_t ucGeneral::RefreshNumErrores() {
    if (!CartaPorte) return 0;
    CartaPorte->GetXML(true);
    const int32_t count = CartaPorte->Errores()->Count();
    if (Frm) {
        Frm->NumErrores = count;
        // The ribbon shows the new count at once, not at the window's next activation.
        Frm->RefreshRibbon();
    }
    if (frmErrores::IsLoaded()) frmErrores::Instance()->ReloadList();
    return Frm ? Frm->NumErrores : count;
}

QString ucGeneral::PreviewPath() {
    // The user's own folder: two users of one installation never share the file.
    QString dir = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
    if (dir.isEmpty()) dir = QStandardPaths::writableLocation(QStandardPaths::TempLocation);
    return QDir(dir).filePath("previsualizacionCCP.xml");
}

void ucGeneral::VisualizarXML() {
    corvane::GuardedRun("VisualizarXML", [&] {
        if (!CartaPorte) throw corvane::RuntimeError(91, "Object variable or With block variable not set");
        // A window that may only read its waybill states it as its rows say it now, as its
        // print and preview do: another session may have changed it, or an address it
        // shares, since the window read it.
        std::shared_ptr<clsCartaPorte> shown = CartaPorte;
        if (Frm && Frm->ReadOnlyRecord() && CartaPorte->TransportID > 0) {
            shown = std::make_shared<clsCartaPorte>();
            shown->TransportID = CartaPorte->TransportID;
            shown->Load(CartaPorte->TransportID);
        }
        const QString text = shown->GetXML(true);
        if (shown->Errores()->Count() > 0 &&
            corvane::Boxes::MsgBox(QString::fromUtf8("Hay errores en la generación del complemento de carta porte. "
                                                     "¿Desea visualizar la lista de errores?"),
                                   corvane::vb::Question | corvane::vb::YesNo, "Carta Porte") == corvane::vb::Yes) {
            showErrores();
        }
        if (text.isEmpty()) return;
        const QString path = PreviewPath();
        QDir().mkpath(QFileInfo(path).absolutePath());
        if (QFile::exists(path) && !QFile::remove(path))
            throw corvane::RuntimeError(75, "Path/File access error: " + path);
        corvane::XmlDocument dom;
        if (!dom.loadXML(text)) {
            corvane::Boxes::MsgBox("Error al generar el XML del complemento de Carta Porte 2.0", corvane::vb::Information,
                                   "Error de XML");
            return;  // nothing was written: nothing to open
        }
        dom.save(path);
        Engine()->RunShellExecute("open", path, QString(), QString(), 1);
    });
}

void ucGeneral::MostrarErrores() {
    frmErrores::Unload();
    showErrores();
}

void ucGeneral::showErrores() {
    frmErrores* list = frmErrores::Instance();
    list->SetCartaPorte(CartaPorte);
    list->OpenRow = [panel = QPointer<ucGeneral>(this)](const DiagnosticRow& row) {
        if (panel) panel->OpenDiagnostic(row);
    };
    list->show();
}

void ucGeneral::OpenDiagnostic(const DiagnosticRow& row) {
    if (!Frm) throw corvane::RuntimeError(91, "Object variable or With block variable not set");
    // The first part of the section names the complement's node, which one panel holds.
    static const struct {
        const char* seccion;
        const char* panel;
    } kPanels[] = {
        {"Ubicaciones", "ucUbicaciones"},
        {"Mercancias", "ucGeneral"},
        {"Autotransporte", "ucAutotransporte"},
        {"TransporteMaritimo", "ucTransporteMaritimo"},
        {"TransporteAereo", "ucTransporteAereo"},
        {"TransporteFerroviario", "ucTransporteFerroviario"},
        {"FiguraTransporte", "ucFigurasTransporte"},
        {"FigurasTransporte", "ucFigurasTransporte"},  // the count of figures
    };
    const QString node = row.Seccion.section(':', 0, 0).trimmed();
    QString name = QStringLiteral("ucGeneral");
    for (const auto& k : kPanels)
        if (node.compare(QLatin1String(k.seccion), Qt::CaseInsensitive) == 0) name = QString::fromLatin1(k.panel);
    QWidget* window = Frm->widget();
    window->raise();
    window->activateWindow();
    Engine()->ShowPanel(window, name);
    corvane::HostedPanel* shown = nullptr;
    for (corvane::HostedPanel* p : Frm->Panels())
        if (p && p->Name() == name) shown = p;
    // A diagnostic of the panel's own values (no element named) puts the cursor in the box
    // of its attribute ("PlacaVM": txtPlacaVM), ready to type.
    const QString attribute = row.Atributo.section('.', -1).trimmed();
    if (shown && shown->widget() && !attribute.isEmpty() && row.Elemento.isEmpty())
        for (QWidget* box : shown->widget()->findChildren<QWidget*>()) {
            const QString n = box->objectName();
            if (n.mid(3).compare(attribute, Qt::CaseInsensitive) != 0 || !(n.startsWith("txt") || n.startsWith("cbo")) ||
                !box->isVisible() || !box->isEnabled())
                continue;
            box->setFocus(Qt::OtherFocusReason);
            if (auto* edit = qobject_cast<QLineEdit*>(box)) edit->selectAll();
            return;
        }
    if (row.Elemento.isEmpty()) return;
    auto* grid = shown ? shown->widget()->findChild<corvane::UnboundGrid*>("jgdItems") : nullptr;
    if (!grid) return;
    // The line the diagnostic names ("Tornillos", or "Tornillos(GUIA-1)" for one of its
    // guides) opens as a double-click on it does.
    for (int r = 1; r <= grid->ItemCount(); ++r)
        for (int c = 1; c <= grid->ColumnCount(); ++c) {
            if (!grid->Column(c).Visible) continue;
            const QString text = grid->CellText(r, c);
            if (text.isEmpty() || (row.Elemento != text && !row.Elemento.startsWith(text + QLatin1Char('(')))) continue;
            grid->DoubleClick(r);
            return;
        }
}

}  // namespace transport
