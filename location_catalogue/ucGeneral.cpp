/*
 * The location editor panel. It lays out its controls in twips, loads the module table's row for
 * the window's ID, and writes that row back inside one transaction together with the addresses
 * held by the embedded address editor (ucDomicilio). A text of the panel's values (cadena),
 * recorded after each load and save as snapshot_, decides whether the row is written at all.
 * MarkBeforeSave and RestoreAfterFailedSave put the snapshot, the address IDs and the row versions
 * back when a save fails. The sender/recipient box takes typed names when it loses focus and can
 * search through the entity module. The way of transport decides which station controls show, and
 * a typed station code is checked against the station catalogue filtered by way. dataLoaded_ keeps
 * the handlers still while data loads, and searchGuard_ keeps the focus-loss check from running
 * again while its own question holds the focus.
 */
#include "ucGeneral.h"

#include <QComboBox>
#include <QDateTime>
#include <QEvent>
#include <QFocusEvent>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "AddressRows.h"
#include "BoxService.h"
#include "EditedBox.h"
#include "EntitySearch.h"
#include "EstravaModule.h"
#include "InputRules.h"
#include "PanelHelpers.h"
#include "SharedAddresses.h"
#include "TextSearch.h"
#include "Twips.h"
#include "clsDomicilios.h"
#include "frmCatalogo.h"
#include "ucDomicilio.h"

namespace estrava {

using corvane::Variant;
using transport::Px;

namespace {

constexpr long kWhite = 0xFFFFFF;
constexpr long kTitleColor = 0xF1D9C1;      // RGB 193, 217, 241
constexpr long kTitleTextColor = 0x793F0F;  // RGB 15, 63, 121
constexpr int kMexico = 412;

const char* const kEntityList =
    "SELECT BusinessEntityID, OfficialName FROM [orgBusinessEntity] ORDER BY OfficialName COLLATE cv_es|2BusinessEntityID";
const char* const kWayList = "SELECT ID, Value FROM vwcboCCP_CveTransporte ORDER BY ID|2TipoTransporteID";
const char* const kStationTypeList = "SELECT ID, Value FROM vwcboCCP_TipoEstacion ORDER BY ID";
const QString kStationList = QStringLiteral("CartaPorte_Estaciones");

// The twip values are converted with Px. The size is set only when both width and height are
// given, which lets labels size themselves with adjustSize.
void place(QWidget* w, int left, int top, int width = -1, int height = -1) {
    w->move(Px(left), Px(top));
    if (width >= 0 && height >= 0) w->resize(Px(width), Px(height));
}

// Pads to at least two digits: 2 gives "02" and 12 gives "12". A value that is not a number reads
// as 0 and gives "00".
QString twoDigits(const QVariant& id) { return QString::number(id.toInt()).rightJustified(2, '0'); }

// Whether what the user types of a stored address (its texts, not the codes the editor
// looks up) differs from its row: an address only looked at is saved too, unchanged.
bool editedSinceStored(transport::ModuleContext& context, const transport::clsDomicilio& a) {
    // A stored address whose row is no longer found (Eof) counts as edited. Otherwise each text
    // column the user types is compared with the stored value, and comparing stops at the first
    // difference.
    corvane::DataLayer& dl = context.Data();
    corvane::RecordsetPtr rs =
        dl.GetRecordset("SELECT * FROM orgAddressDetail WHERE AddressDetailID=?", true, {Variant(a.AddressDetailID)});
    bool edited = rs->Eof();
    for (const transport::AddressDetailColumn& c : transport::AddressDetailTextColumns())
        if (!edited && transport::TypedAddressColumn(c) &&
            rs->Value(c.column).text() != a.*c.field)
            edited = true;
    dl.Dispose(rs);
    return edited;
}

// The editor's addresses as the clerk left them (the codes it looks up aside): an address
// edited, and nothing else, is a change of the location; one put back as stored is none.
QString addressTexts(const transport::ucDomicilio* editor) {
    // Each address's texts are joined with "|" in the set's order, so a change to any typed text
    // changes cadena and so forces the row to be written.
    QStringList out;
    if (editor->Domicilios)
        for (const auto& a : *editor->Domicilios) out << transport::AddressTexts(*a);
    return out.join('|');
}

// The addresses of the editor's set with the identifiers they hold.
QList<std::pair<std::shared_ptr<transport::clsDomicilio>, int32_t>> addressIds(const transport::ucDomicilio* editor) {
    // The pairs follow the editor's set order. RestoreAfterFailedSave relies on the set keeping
    // that order between the mark and the restore.
    QList<std::pair<std::shared_ptr<transport::clsDomicilio>, int32_t>> out;
    if (editor->Domicilios)
        for (const auto& a : *editor->Domicilios) out.append({a, a->AddressDetailID});
    return out;
}

}  // namespace

// Created with the section name "ucGeneral" and the tag 1 that frmMain assigns to this panel. The
// second font family is the fallback where the first one is missing.
ucGeneral::ucGeneral(QWidget* parent) : Panel("ucGeneral", 1, parent) {
    setAutoFillBackground(true);
    transport::SetBackColor(this, kWhite);
    QFont f = font();
    f.setFamilies({"Segoe UI", "DejaVu Sans"});
    f.setPointSizeF(8.25);
    setFont(f);
    buildControls();
    // Matches the minimum size buildControls sets, so the panel starts at the size
    // frmMain::FirstShown makes room for.
    resize(Px(9645), Px(6765));
}

void ucGeneral::buildControls() {
    QFont titleFont = font();
    titleFont.setPointSize(12);
    titleFont.setBold(true);
    // Two title bands: "General" at the top, and "Dirección" at 2760 twips, just above the address
    // editor at 3270.
    for (int i = 0; i < 2; ++i) {
        picTitle[i] = new QFrame(this);
        picTitle[i]->setObjectName(i == 0 ? "picTitle0" : "picTitle1");
        picTitle[i]->setAutoFillBackground(true);
        transport::SetBackColor(picTitle[i], kTitleColor);
        place(picTitle[i], 0, i == 0 ? 0 : 2760, 9745, 375);
        auto* title = new QLabel(i == 0 ? "General" : "Dirección", picTitle[i]);
        title->setObjectName(i == 0 ? "lblTitle0" : "lblTitle1");
        title->setFont(titleFont);
        title->setStyleSheet(QString("color: %1;").arg(transport::OleColor(kTitleTextColor).name()));
        place(title, 150, 30, 3000, 315);
    }
    // lblDeleted is a child of the first band. LoadData shows it for a location whose DeletedOn is
    // set, and ClearData hides it.
    lblDeleted = new QLabel("SUPRIMIDO", picTitle[0]);
    lblDeleted->setObjectName("lblDeleted");
    lblDeleted->setFont(titleFont);
    lblDeleted->setStyleSheet("color: rgb(255, 0, 0);");
    place(lblDeleted, 8070, 30, 1500, 315);
    lblDeleted->hide();

    // Labels sit 60 twips below the top of the 315-twip box beside them, so the text lines up with
    // the box's text.
    auto label = [&](const QString& name, const QString& caption, int left, int top) {
        auto* l = new QLabel(caption, this);
        l->setObjectName(name);
        place(l, left, top + 60);
        l->adjustSize();
        return l;
    };
    auto combo = [&](const QString& name, int left, int top, int width) {
        auto* c = new QComboBox(this);
        c->setObjectName(name);
        place(c, left, top, width, 315);
        return c;
    };
    auto edit = [&](const QString& name, int left, int top, int width) {
        auto* e = new QLineEdit(this);
        e->setObjectName(name);
        place(e, left, top, width, 315);
        return e;
    };

    label("lblName", "Nombre", 150, 510);
    txtName = edit("txtName", 2100, 510, 7350);
    txtName->setProperty("DataField", "UbicacionNombre");

    label("lblTipoFigura", "Remitente/Destinatario", 150, 870);
    cboTipoFigura = combo("cboTipoFigura", 2100, 870, 7035);
    cboTipoFigura->setEditable(true);
    // Typed text selects an entry or starts a search; it never becomes an entry itself.
    cboTipoFigura->setInsertPolicy(QComboBox::NoInsert);
    // The Tag carries the list query. LoadData passes the panel's controls to FillTaggedCombos,
    // and that fills the lists.
    cboTipoFigura->setProperty("Tag", kEntityList);
    // The filter sees the box's focus loss, where eventFilter starts the typed-name check.
    cboTipoFigura->installEventFilter(this);
    cmdTipoFigura = new QPushButton(this);
    cmdTipoFigura->setObjectName("cmdTipoFigura");
    cmdTipoFigura->setIcon(QIcon(":/ribbon/Find.png"));
    cmdTipoFigura->setToolTip("Buscar");
    place(cmdTipoFigura, 9120, 870, 345, 315);

    label("lblTipoTransporte", "Vía transporte", 150, 1230);
    cboTipoTransporte = combo("cboTipoTransporte", 2100, 1230, 3225);
    cboTipoTransporte->setProperty("Tag", kWayList);

    lblNumEstacion = label("lblNumEstacion", "No. Estación", 150, 1590);
    txtNumEstacion = edit("txtNumEstacion", 2100, 1590, 2925);
    txtNumEstacion->setProperty(corvane::kKeyBoxProperty, true);
    cmdNumEstacion = new QPushButton(this);
    cmdNumEstacion->setObjectName("cmdNumEstacion");
    cmdNumEstacion->setIcon(QIcon(":/ribbon/Open.png"));
    cmdNumEstacion->setToolTip("Abrir");
    place(cmdNumEstacion, 5010, 1590, 315, 315);
    lblTipoEstacion = label("lblTipoEstacion", "Tipo estación", 5460, 1590);
    cboTipoEstacion = combo("cboTipoEstacion", 6660, 1590, 2775);
    cboTipoEstacion->setProperty("Tag", kStationTypeList);

    lblNombreEstacion = label("lblNombreEstacion", "Nombre estación", 150, 1950);
    txtNombreEstacion = edit("txtNombreEstacion", 2100, 1950, 7350);
    txtNombreEstacion->setProperty("DataField", "NombreEstacion");
    for (QLineEdit* box : {txtNumEstacion, txtNombreEstacion}) transport::ShowSetTextFromStart(box);

    lblNavegacionTrafico = label("lblNavegacionTrafico", "Navegación tráfico", 150, 2310);
    cboNavegacionTrafico = combo("cboNavegacionTrafico", 2100, 2310, 7350);
    cboNavegacionTrafico->setToolTip(
        "Requerido unicamente para transporte marítimo para registrar el tipo de puerto de origen o destino en el "
        "cual se documentan los bienes y/o mercancías que se trasladan vía marítima.");

    // The address editor works with this plug-in's context and sits under the "Dirección" band.
    ucDomicilio = new transport::ucDomicilio(EstravaContext(), transport::AddressBuild::Estrava, this);
    ucDomicilio->setObjectName("ucDomicilio");
    place(ucDomicilio, 150, 3270, 9525, 2805);
    setMinimumSize(Px(9645), Px(6765));

    // The station controls stay hidden until ShowHideEstacionControls finds a way that needs them.
    for (QWidget* w : {static_cast<QWidget*>(lblNumEstacion), static_cast<QWidget*>(txtNumEstacion),
                       static_cast<QWidget*>(cmdNumEstacion), static_cast<QWidget*>(lblTipoEstacion),
                       static_cast<QWidget*>(cboTipoEstacion), static_cast<QWidget*>(lblNombreEstacion),
                       static_cast<QWidget*>(txtNombreEstacion), static_cast<QWidget*>(lblNavegacionTrafico),
                       static_cast<QWidget*>(cboNavegacionTrafico)})
        w->hide();

    // activated fires only on a user's choice, not on setCurrentIndex, so code that changes the
    // selection calls the handlers itself, as Propose and LoadBusinessEntities do.
    connect(cboTipoFigura, &QComboBox::activated, this, [this] {
        corvane::GuardedRun("Remitente/Destinatario", [this] { TipoFiguraChosen(); });
    });
    connect(cboTipoTransporte, &QComboBox::activated, this, [this] {
        corvane::GuardedRun("Vía transporte", [this] { TipoTransporteChosen(); });
    });
    connect(cmdTipoFigura, &QPushButton::clicked, this, [this] { BuscarEmpresa(); });
    connect(cmdNumEstacion, &QPushButton::clicked, this, [this] { BuscarEstacion(); });
    // Only after the load, and without a message (tell false). ValidData's path runs the same
    // check with a message.
    connect(txtNumEstacion, &QLineEdit::editingFinished, this, [this] {
        if (dataLoaded_) corvane::GuardedRun("Número de estación", [this] { TakeTypedEstacion(false); });
    });
}

// The address editor and all its children are left out, so the generic fill, save, lock and clear
// leave them alone. The editor is driven through its own calls.
corvane::Controls ucGeneral::UserControls() {
    corvane::Controls out;
    for (QWidget* w : Panel::UserControls())
        if (w != ucDomicilio && !ucDomicilio->isAncestorOf(w)) out << w;
    return out;
}

void ucGeneral::SetUbicacionNombre(const QString& name) { txtName->setText(name); }

// The way goes first, because TipoTransporteChosen clears the station, and clsMain proposes the
// station after this call.
void ucGeneral::Propose(int32_t BusinessEntityID, int32_t TipoTransporteID, const transport::clsDomicilio& address) {
    if (TipoTransporteID > 0) {
        const int way = cboTipoTransporte->findData(TipoTransporteID);
        if (way >= 0 && way != cboTipoTransporte->currentIndex()) {
            cboTipoTransporte->setCurrentIndex(way);
            TipoTransporteChosen();
        }
    }
    // Without an entity, nothing of the address is proposed either.
    if (BusinessEntityID <= 0) return;
    LoadBusinessEntities(BusinessEntityID);  // chosen: the location gets a new address of its own
    // entity_ differs when the entity could not be listed or selected; the proposal then stops
    // there.
    if (entity_ != BusinessEntityID) return;
    if (address.AddressDetailID > 0) {
        // One of the sender's stored addresses: that one is the location's.
        ucDomicilio->SetAddressDetailID(address.AddressDetailID);
        ucDomicilio->Load();
        const auto shown = ucDomicilio->ShownAddress();
        // When the editor does not end up showing that stored address, for example because it is
        // not among the entity's, the proposed address is dropped.
        if (!shown || shown->AddressDetailID != address.AddressDetailID) return;
        // Only what was typed over it is an edit of it.
        if (transport::AddressTexts(*shown) == transport::AddressTexts(address)) return;
    }
    // Reached when there is no stored ID, or when the texts differ from the stored ones. The
    // address is taken as typed.
    ucDomicilio->TakeTypedAddress(address);
}

// The code goes first, because showStation also fills the name. A proposed name then replaces the
// one taken from the catalogue.
void ucGeneral::ProposeStation(const Station& station) {
    if (!station.code.trimmed().isEmpty()) showStation(station.code.trimmed());
    if (!station.nombre.trimmed().isEmpty()) txtNombreEstacion->setText(station.nombre.trimmed());
    if (station.tipo > 0) {
        // The type is matched by item data and the traffic by text. A value not in the list leaves
        // the current choice.
        const int i = cboTipoEstacion->findData(station.tipo);
        if (i >= 0) cboTipoEstacion->setCurrentIndex(i);
    }
    if (!station.trafico.trimmed().isEmpty()) {
        const int i = cboNavegacionTrafico->findText(station.trafico.trimmed());
        if (i >= 0) cboNavegacionTrafico->setCurrentIndex(i);
    }
}

// ---------------------------------------------------------------- values and snapshot

QString ucGeneral::cadena() {
    // snapshot_ is compared with this text. Besides the generic fields, it carries the station
    // code and text, the station type, the traffic, entity_, the shown address ID and the address
    // texts, so a change in any of them gets the row written.
    return transport::GetPanelValues(Context(), UserControls()) + "|NumEstacion=" +
           txtNumEstacion->property("Tag").toString() + ":" + txtNumEstacion->text() +
           "|TipoEstacion=" + cboTipoEstacion->currentData().toString() +
           "|NavegacionTrafico=" + cboNavegacionTrafico->currentText() + "|Entidad=" + QString::number(entity_) +
           "|" + QString::number(ucDomicilio->AddressDetailID()) + "|" + addressTexts(ucDomicilio);
}

// The IDs and row versions are taken in set order, before SaveData stores anything.
QVariant ucGeneral::MarkBeforeSave() {
    QVariantList ids, versions;
    for (const auto& [a, id] : addressIds(ucDomicilio)) {
        ids << id;
        versions << a->RowVersion;
    }
    return QVariantMap{{"snapshot", snapshot_},
                       {"address", address_},
                       {"shown", ucDomicilio->AddressDetailID()},
                       {"ids", ids},
                       {"versions", versions}};
}

// The mark must come from MarkBeforeSave of the same save. Fields the mark lacks read as empty or
// 0.
void ucGeneral::RestoreAfterFailedSave(const QVariant& mark) {
    const QVariantMap m = mark.toMap();
    snapshot_ = m.value("snapshot").toString();
    address_ = m.value("address").toInt();
    ucDomicilio->SetAddressDetailID(m.value("shown").toInt());
    // The addresses the rolled-back save stored are new again,
    const QVariantList ids = m.value("ids").toList();
    const QVariantList versions = m.value("versions").toList();
    const auto now = addressIds(ucDomicilio);
    // Addresses are matched by position and bounded by both lengths, so an address added after the
    // mark keeps the ID the failed save gave it.
    for (int i = 0; i < now.size() && i < ids.size(); ++i) {
        now[i].first->AddressDetailID = ids[i].toInt();
        // and a stored one keeps the version it was read at: the rolled-back save moved none
        if (i < versions.size()) now[i].first->RowVersion = versions[i].toLongLong();
    }
}

// ---------------------------------------------------------------- load

void ucGeneral::LoadData() {
    // The whole load runs with dataLoaded_ false. Handlers fired by filling the controls return at
    // once, and ClearData does not reload.
    transport::ModuleContext& context = Context();
    corvane::CorvaneLib* engine = context.Engine();
    dataLoaded_ = false;
    engine->LoadMultilingual(this, AppTitle(), Section, UserControls());
    // dataLoaded_ is already false here, so ClearData clears the controls without calling LoadData
    // again.
    ClearData();
    {
        // Signals are blocked while the fixed traffic list is refilled; the first entry is the
        // default.
        const QSignalBlocker quiet(cboNavegacionTrafico);
        cboNavegacionTrafico->clear();
        cboNavegacionTrafico->addItems({"Altura", "Cabotaje"});
        cboNavegacionTrafico->setCurrentIndex(0);
    }
    const transport::ModuleConstants& k = context.constants;
    corvane::DataLayer& dl = context.Data();
    corvane::RecordsetPtr rs =
        dl.GetRecordset("SELECT * FROM " + k.tableName + " WHERE " + k.primaryKey + "=?", true, {Variant(Frm->ID)});
    FillTaggedCombos(UserControls());
    transport::FillPanelFields(context, UserControls(), *rs);
    if (!rs->Eof()) {
        engine->SetCboListIndexBasedOnItemData(cboTipoEstacion, engine->getValue(rs->Value("TipoEstacion")));
        const QString station = rs->Value("NumEstacion").text();
        if (!station.isEmpty()) {
            // The box shows the catalogue's text, and its Tag keeps the raw code that writeRow
            // stores.
            txtNumEstacion->setText(dl.Dlookup("Value", "vwcboCCP_Estaciones", "Codigo=?", {Variant(station)}).text());
            txtNumEstacion->setProperty("Tag", station);
        }
        // A location of another way keeps the first kind of traffic proposed.
        const QString traffic = rs->Value("NavegacionTrafico").text();
        // findText gives -1 for a text missing from the list, which leaves no traffic selected.
        if (!traffic.isEmpty()) cboNavegacionTrafico->setCurrentIndex(cboNavegacionTrafico->findText(traffic));
        entity_ = engine->getValue(rs->Value("BusinessEntityID")).toLong();
        address_ = engine->getValue(rs->Value("AddressDetailID")).toLong();
        Frm->DocSuprimido = !rs->Value("DeletedOn").isNull();
        if (Frm->DocSuprimido) transport::LockPanelFields(context, UserControls());
        cmdNumEstacion->setEnabled(!Frm->DocSuprimido);
        cmdTipoFigura->setEnabled(!Frm->DocSuprimido);
    } else {
        entity_ = 0;
        address_ = 0;
    }
    dl.Dispose(rs);
    // Only a stored location is read-only. A new one (ID 0) stays editable even without AllowEdit.
    const bool readOnly = !Frm->AllowEdit && Frm->ID > 0;
    // The address editor is locked with the location: suppressed, or not editable by this user.
    ucDomicilio->DocBloqueado = Frm->DocSuprimido || readOnly;
    // The editor gets the address and entity before Load, so Load shows this location's address.
    ucDomicilio->SetAddressDetailID(address_);
    ucDomicilio->SetBusinessEntityID(entity_);
    ucDomicilio->Load();
    if (readOnly) transport::LockPanelFields(context, UserControls());
    // A location without a way gets the first way, which hides the station controls.
    if (cboTipoTransporte->currentIndex() < 0 && cboTipoTransporte->count() > 0) cboTipoTransporte->setCurrentIndex(0);
    // entity_ is taken again from the box's selection as filled above, and the editor gets the
    // entity's country.
    SetDomicilioBusinessEntity();
    ShowHideEstacionControls();
    lblDeleted->setVisible(Frm->DocSuprimido);
    // The snapshot is taken after every control is set, so the load itself never counts as a
    // change.
    takeSnapshot();
    searchGuard_ = false;
    dataLoaded_ = true;
}

void ucGeneral::SetDomicilioBusinessEntity() {
    // No selection gives entity 0.
    entity_ = cboTipoFigura->currentIndex() >= 0 ? cboTipoFigura->currentData().toInt() : 0;
    ucDomicilio->SetBusinessEntityID(entity_);
    ucDomicilio->SetCountryName();
}

void ucGeneral::ShowHideEstacionControls() {
    const int n = cboTipoTransporte->currentIndex();
    // The first way (index 0) hides all station controls. Any later way shows the code and the
    // name, and index 1 also shows the traffic.
    const bool station = n > 0;
    for (QWidget* w : {static_cast<QWidget*>(lblNumEstacion), static_cast<QWidget*>(txtNumEstacion),
                       static_cast<QWidget*>(cmdNumEstacion), static_cast<QWidget*>(lblNombreEstacion),
                       static_cast<QWidget*>(txtNombreEstacion)})
        w->setVisible(station);
    // The station type shows only when the address's country is kMexico.
    const bool mexican = station && ucDomicilio->CountryID() == kMexico;
    lblTipoEstacion->setVisible(mexican);
    cboTipoEstacion->setVisible(mexican);
    lblNavegacionTrafico->setVisible(n == 1);
    cboNavegacionTrafico->setVisible(n == 1);
}

void ucGeneral::clearStation() {
    txtNumEstacion->clear();
    txtNumEstacion->setProperty("Tag", QString());
    txtNombreEstacion->clear();
}

// A text typed over the choice counts as not chosen: pick "ACME" and then type "ACM", and the item
// text no longer equals the box text.
bool ucGeneral::hasChosenEntry(const QComboBox* combo) {
    return combo->currentIndex() >= 0 && combo->itemText(combo->currentIndex()) == combo->currentText();
}

// ---------------------------------------------------------------- handlers

void ucGeneral::TipoFiguraChosen() {
    if (!dataLoaded_) return;
    // The previous entity is read from the address editor, which still holds it here.
    const int32_t before = ucDomicilio->BusinessEntityID();
    entity_ = cboTipoFigura->currentIndex() >= 0 ? cboTipoFigura->currentData().toInt() : 0;
    // The station belongs to the way, not to the sender or recipient: it stays.
    searchGuard_ = false;
    // The same entity chosen again keeps the address shown, and what was typed in it.
    if (entity_ == before) {
        SetDomicilioBusinessEntity();
    } else {
        // The entity's stored addresses are its own or other locations': this location
        // takes a new address of the entity unless the clerk picks one of them in the list,
        // and that new address is the place the editor showed, copied (the former entity's
        // row stays its own). Nothing is written before the window's save.
        ucDomicilio->ChangeBusinessEntity(entity_, txtName->text());
    }
    // A new entity can change the address's country, so the station type may appear or disappear.
    ShowHideEstacionControls();
}

void ucGeneral::TipoTransporteChosen() {
    // Ignored during the load. After it, any change of way empties the station code, name and tag.
    if (!dataLoaded_) return;
    clearStation();
    ShowHideEstacionControls();
}

void ucGeneral::TipoFiguraLostFocus() {
    if (searchGuard_) return;  // the question below took the focus
    // An empty box is handled without the guard and without a question.
    if (cboTipoFigura->currentText().isEmpty()) {
        // An emptied box is no entity, for the validation as for the save.
        const QSignalBlocker quiet(cboTipoFigura);
        cboTipoFigura->setCurrentIndex(-1);
        entity_ = 0;
        return;
    }
    // Set before the matching and the message box, so the focus loss the box causes does not run
    // this check again.
    searchGuard_ = true;
    if (!hasChosenEntry(cboTipoFigura)) {
        const QString typed = cboTipoFigura->currentText();
        {
            const QSignalBlocker quiet(cboTipoFigura);
            // The selection is dropped silently, and the typed text is put back for the engine to
            // match.
            cboTipoFigura->setCurrentIndex(-1);
            cboTipoFigura->setEditText(typed);
        }
        Context().Engine()->SetComboItemValueBasedOnText(cboTipoFigura);
        // A match counts as a choice, with the same address handling as a pick from the list.
        if (cboTipoFigura->currentIndex() >= 0) TipoFiguraChosen();
    }
    if (cboTipoFigura->currentIndex() < 0) {
        const int answer = corvane::Boxes::MsgBox("Esta empresa no existe en la lista. ¿Desea buscarla?",
                                                  corvane::vb::YesNo | corvane::vb::Question, "Buscar empresa");
        if (answer == corvane::vb::Yes) {
            searchGuard_ = false;
            // Cleared first, because BuscarEmpresa returns at once while the guard is set.
            BuscarEmpresa();
        } else {
            cboTipoFigura->setEditText(QString());
            entity_ = 0;
            // With no entity the country goes to 0, so BuscarEstacion asks for an entity first.
            ucDomicilio->SetCountryID(0);
        }
        // A name of no company is no company chosen: a save that ran this leave stops, and
        // the clerk sees what the box holds now.
        if (cboTipoFigura->currentIndex() < 0) corvane::RefuseLeaving(cboTipoFigura);
    }
    searchGuard_ = false;
}

void ucGeneral::BuscarEmpresa() {
    if (searchGuard_) return;
    corvane::GuardedRun("Buscar empresa", [this] {
        const QString text = cboTipoFigura->currentText();
        // The search returns 0 when nothing matched and a negative value when the user chose
        // nothing; the user has already seen its window.
        const int32_t found = FindBusinessEntity(Context(), Frm ? Frm->frmNucleus : nullptr, text);
        if (found == 0) {
            transport::NoCompaniesFound(this, text);
            return;
        }
        if (found < 0) return;
        // Reloading the list with the found ID selects it and runs TipoFiguraChosen.
        LoadBusinessEntities(found);
    });
}

void ucGeneral::LoadBusinessEntities(int32_t id) {
    // A list that could not be read is said: a location saved from it would lose its entity.
    auto step = [](auto&& fn) {
        try {
            fn();
        } catch (const std::exception& e) {
            corvane::ReportError("LoadBusinessEntities", e);
        }
    };
    corvane::DataLayer* dl = nullptr;
    step([&] { dl = &Context().Data(); });
    if (!dl) return;
    bool found = false;
    {
        const QSignalBlocker quiet(cboTipoFigura);
        cboTipoFigura->clear();
        step([&] {
            corvane::RecordsetPtr rs;
            // A new location, or ID 0, gets the whole list, capped at 31999 entities. A stored
            // location lists only the requested entity.
            if (Frm->ID == 0 || id == 0)
                rs = dl->GetRecordset("SELECT TOP 31999 * FROM orgBusinessEntity WHERE DeletedOn is null AND "
                                      "OfficialName is not null  ORDER BY OfficialName COLLATE cv_es");
            else
                rs = dl->GetRecordset("SELECT * FROM orgBusinessEntity WHERE BusinessEntityID=? ORDER BY OfficialName COLLATE cv_es",
                                      true, {Variant(id)});
            for (; !rs->Eof(); rs->MoveNext()) {
                const int32_t entity = rs->Value("BusinessEntityID").toLong();
                cboTipoFigura->addItem(rs->Value("OfficialName").text().trimmed(), entity);
                // The requested entity is selected as it appears, and later rows do not change
                // that selection.
                if (entity == id) {
                    cboTipoFigura->setCurrentIndex(cboTipoFigura->count() - 1);
                    found = true;
                }
            }
            dl->Dispose(rs);
        });
        // An entity missing from the full list, for example one that is deleted or has no name, is
        // added alone at the end and selected.
        if (!found && id > 0) {
            step([&] {
                corvane::RecordsetPtr rs =
                    dl->GetRecordset("SELECT * FROM orgBusinessEntity WHERE BusinessEntityID=?", true, {Variant(id)});
                if (!rs->Eof()) {
                    cboTipoFigura->addItem(rs->Value("OfficialName").text().trimmed(), rs->Value("BusinessEntityID").toLong());
                    cboTipoFigura->setCurrentIndex(cboTipoFigura->count() - 1);
                    found = true;
                }
                dl->Dispose(rs);
            });
        }
    }
    // The signals were blocked while filling, so the choice is run by hand. It does nothing until
    // dataLoaded_ is set.
    if (found) TipoFiguraChosen();
}

void ucGeneral::BuscarEstacion() {
    corvane::GuardedRun("Número de estación", [this] {
        // Country 0 means no entity, or an entity without a country. The catalogue is not opened.
        if (ucDomicilio->CountryID() == 0) {
            corvane::Boxes::MsgBox("Tiene que seleccionar un 'Remitente/Destinatario' para poder determinar el páis "
                                   "antes de poder seleccionar un número de estación",
                                   corvane::vb::Information, "Número de estación");
            return;
        }
        transport::ModuleContext& context = Context();
        // OpenCatalogo returns nothing itself; its result is read from context.catalogo, and a
        // cancel changes nothing.
        transport::OpenCatalogo(context, nullptr, kStationList, true, stationsOfWay());
        const transport::CatalogoResult& r = context.catalogo;
        if (r.Cancelled) return;
        showStation(r.Codigo);
    });
}

transport::CatalogoWhere ucGeneral::stationsOfWay() const {
    // Only the stations of the chosen way ("02" for sea); the code is bound.
    return transport::CatalogoWhere::Equals("Custom2", Variant(twoDigits(cboTipoTransporte->currentData())));
}

void ucGeneral::showStation(const QString& code) {
    const QString text = Context().Data().Dlookup("Value", "vwcboCCP_Estaciones", "Codigo=?", {Variant(code)}).text();
    txtNumEstacion->setText(text);
    txtNumEstacion->setProperty("Tag", code);
    // The name is the text without its "code - " prefix: code "ABC" with text "ABC - Norte" gives
    // "Norte".
    txtNombreEstacion->setText(QString(text).remove(code + " - ", Qt::CaseSensitive));
}

bool ucGeneral::TakeTypedEstacion(bool tell) {
    // Only what the user typed: the load and the picker leave the box unmodified.
    if (!txtNumEstacion->isModified() || txtNumEstacion->isHidden()) return true;
    // Only the part before the first '-' is the code: "ABC - Norte" gives "ABC".
    const QString typed = txtNumEstacion->text().section('-', 0, 0).trimmed();
    if (typed.isEmpty()) {
        clearStation();
        return true;
    }
    // An empty result means the code is not in the catalogue for the chosen way. The box then
    // keeps what was typed, and the caller gets false.
    const QString code = transport::CatalogoCode(Context().Data(), kStationList, typed, stationsOfWay());
    if (code.isEmpty()) {
        if (tell) {
            corvane::Boxes::MsgBox(QString::fromUtf8("La estación «%1» no está en el catálogo de estaciones del SAT de "
                                                     "la vía «%2». Escriba una clave del catálogo en «No. Estación» "
                                                     "o búsquela con el botón junto al campo.")
                                       .arg(typed, cboTipoTransporte->currentText()),
                                   corvane::vb::Information, QString::fromUtf8("Número de estación"));
            txtNumEstacion->setFocus();
        }
        return false;
    }
    showStation(code);
    return true;
}

// Before the load nothing is checked. After it, the station comes first, and the address question
// is asked only when the station is accepted.
bool ucGeneral::TakeTypedValues() { return !dataLoaded_ || (TakeTypedEstacion(true) && sharedAddressesAgreed()); }

bool ucGeneral::sharedAddressesAgreed() {
    const auto& set = ucDomicilio->Domicilios;
    if (!set) return true;
    std::vector<std::shared_ptr<transport::clsDomicilio>> edited;
    for (const auto& a : *set)
        if (a->Dirty && a->AddressDetailID > 0 && editedSinceStored(Context(), *a)) edited.push_back(a);
    // A copy passes 0, since its row does not exist yet.
    return transport::SharedAddressesAgreed(Context(), *ucDomicilio, edited, Frm->CopyOfID > 0 ? 0 : Frm->ID);
}

// ---------------------------------------------------------------- save

int32_t ucGeneral::storedAddress(int32_t shown, bool& saved) {
    const auto& set = ucDomicilio->Domicilios;
    if (!set) return shown;
    // The editor keys a new address by its negative ID: shown -3 is looked up as "ID-3".
    const QString key = "ID" + QString::number(shown);
    for (const auto& a : *set) {
        if (a->Key != key) continue;
        // The location's own address is stored with it, edited or not; a failure has
        // shown its own box.
        if (a->AddressDetailID < 0) saved = a->Save(Context(), entity_, 0);
        // After a successful Save, the address's AddressDetailID is the one it was stored under. A
        // key not found gives back the negative shown ID, which SaveData refuses.
        return a->AddressDetailID;
    }
    return shown;
}

void ucGeneral::writeRow() {
    transport::ModuleContext& context = Context();
    corvane::CorvaneLib* engine = context.Engine();
    corvane::DataLayer& dl = context.Data();
    const transport::ModuleConstants& k = context.constants;
    // A copy looks for key 0 and so writes a new row; its source row is left alone.
    const int32_t id = Frm->CopyOfID > 0 ? 0 : Frm->ID;
    corvane::RecordsetPtr rs =
        dl.GetRecordset("SELECT * FROM " + k.tableName + " WHERE " + k.primaryKey + "=?", false, {Variant(id)});
    // Creation time and user are stamped only on a new row.
    if (rs->Eof()) {
        rs->AddNew();
        rs->Fields("CreatedOn") = Variant(corvane::CivilNow().toString("yyyy-MM-dd HH:mm:ss"));
        rs->Fields("CreatedBy") = Variant(int32_t(engine->UserID()));
    }
    transport::SavePanelFields(context, UserControls(), *rs);
    // The chosen entity is the panel's own, whatever the combo's list holds now.
    rs->Fields("BusinessEntityID") = entity_ > 0 ? Variant(entity_) : Variant::Null();
    // The Tag's raw code is stored, not the text shown. A hidden or empty box stores null.
    if (txtNumEstacion->isHidden() || txtNumEstacion->text().isEmpty())
        rs->Fields("NumEstacion") = Variant::Null();
    else
        rs->Fields("NumEstacion") = Variant(txtNumEstacion->property("Tag").toString());
    if (cboTipoEstacion->isHidden())
        rs->Fields("TipoEstacion") = Variant::Null();
    else if (cboTipoEstacion->currentIndex() >= 0)
        rs->Fields("TipoEstacion") = Variant(twoDigits(cboTipoEstacion->currentData()));
    const QString station = txtNombreEstacion->isHidden() ? QString() : corvane::BoxText(txtNombreEstacion);
    rs->Fields("NombreEstacion") = station.isEmpty() ? Variant::Null() : Variant(station);
    rs->Fields("NavegacionTrafico") =
        cboNavegacionTrafico->isHidden() ? Variant::Null() : Variant(cboNavegacionTrafico->currentText());
    // address_ was set by SaveData just before this call.
    rs->Fields("AddressDetailID") = Variant(address_);
    rs->Update();
    // The key is read back after Update, so a new row's key becomes the window's ID and the copy
    // mark goes.
    Frm->ID = rs->Value(k.primaryKey).toLong();
    Frm->CopyOfID = 0;
    dl.Dispose(rs);
}

bool ucGeneral::SaveData() {
    transport::ModuleContext& context = Context();
    // The mark is taken before anything changes, so a failed save can put back the addresses' IDs
    // and versions.
    const QVariant mark = MarkBeforeSave();
    const int32_t idBefore = Frm->ID, copyBefore = Frm->CopyOfID;
    bool addressesSaved = true;
    // GuardedRun gives false when the body throws. An early return or a throw leaves the scope
    // without Commit.
    const bool ok = corvane::GuardedRun("SaveData", [&] {
        corvane::TransactionScope tx(context.Data());
        // The entity's changed addresses first: each failure shows its own box.
        const int32_t shown = ucDomicilio->AddressDetailID();
        if (ucDomicilio->Domicilios) addressesSaved = ucDomicilio->Domicilios->Save(context, entity_, 0);
        if (!addressesSaved) return;
        // A new address goes into the row with the identifier it was stored under.
        const int32_t address = shown < 0 ? storedAddress(shown, addressesSaved) : shown;
        if (!addressesSaved) return;
        if (address < 0)
            throw corvane::RuntimeError(corvane::kDatabaseErrorNumber, "La dirección elegida no está en la lista.");
        address_ = address;
        ucDomicilio->SetAddressDetailID(address);
        // The row is written only when cadena differs from the snapshot. A newly stored address
        // changes the shown ID that cadena carries, so it always counts as a change.
        if (cadena() != snapshot_) writeRow();
        tx.Commit();
    });
    // The panel's state and the window's IDs both go back to what they were before the save, so a
    // retry starts from the same state.
    if (!ok || !addressesSaved) {
        RestoreAfterFailedSave(mark);
        Frm->ID = idBefore;
        Frm->CopyOfID = copyBefore;
        return false;
    }
    // A fresh snapshot after success, so the same values saved again write no row.
    takeSnapshot();
    return true;
}

// ---------------------------------------------------------------- validation, clearing, locking

bool ucGeneral::ValidData() {
    corvane::CorvaneLib* engine = Context().Engine();
    const QString title = Context().constants.moduleName;
    if (!engine->CheckValidationObject(txtName, "Tiene que asignar un nombre al destino", title)) return false;
    // A place the address does not hold yet is taken, and a state refused stays refused.
    if (!ucDomicilio->TakeShownPlaces()) return false;
    // The company saved is the one the box shows: a name typed over the one chosen, and not
    // left yet, is the company it names, or it is refused naming the box.
    const corvane::TextSearch::ListReading typed = corvane::TextSearch::ReadListBox(
        cboTipoFigura, corvane::TextSearch::TypedText::Record, QString::fromUtf8("Remitente/Destinatario"));
    if (!typed.fault.isEmpty()) {
        corvane::Boxes::MsgBox(typed.fault, corvane::vb::Information, title);
        cboTipoFigura->setFocus();
        return false;
    }
    // The box's selection is brought in line with the reading. Signals are blocked, and
    // TipoFiguraChosen runs by hand for a company that was found.
    if (typed.entry != cboTipoFigura->currentIndex()) {
        {
            const QSignalBlocker quiet(cboTipoFigura);
            cboTipoFigura->setCurrentIndex(typed.entry);  // an emptied box is no company
        }
        if (typed.entry >= 0) TipoFiguraChosen();
        else entity_ = 0;
    }
    // The box is shown as it was read, before the empty-company check below looks at it.
    corvane::TextSearch::ShowReading(cboTipoFigura, typed);
    if (!engine->CheckValidationObject(cboTipoFigura, "Tiene que asignar un remitente/destinatario", title))
        return false;
    if (!engine->CheckValidationObject(cboTipoTransporte, "Tiene que asignar un tipo de transporte", title))
        return false;
    // The station's name as the waybill's location dialog takes it: a name the SAT's list
    // gives but its type does not take (more than 50 characters) is refused here, not there.
    if (!txtNombreEstacion->isHidden())
        if (const QString fault = corvane::BoxTextFault(txtNombreEstacion, lblNombreEstacion->text()); !fault.isEmpty()) {
            corvane::Boxes::MsgBox(fault, corvane::vb::Information, title);
            txtNombreEstacion->setFocus();
            return false;
        }
    return true;
}

void ucGeneral::ClearData() {
    // Errors are reported inside GuardedRun. snapshot_ is emptied whether or not clearing worked.
    corvane::GuardedRun("ClearData", [this] {
        transport::ModuleContext& context = Context();
        context.Engine()->ClearData(UserControls());
        {
            const QSignalBlocker quiet(cboTipoTransporte);
            // The ways list is emptied here and refilled by LoadData's FillTaggedCombos.
            cboTipoTransporte->clear();
        }
        // Only a loaded panel reloads, and it reloads as a new location: ID 0, no entity and no
        // address.
        if (dataLoaded_) {
            dataLoaded_ = false;
            Frm->ID = 0;
            // The window asked about its changes before it is cleared: they go unsaid.
            ucDomicilio->Domicilios.reset();
            ucDomicilio->SetBusinessEntityID(0);
            ucDomicilio->SetAddressDetailID(0);
            // Without an owner the editor would keep the last country it showed.
            ucDomicilio->SetCountryID(0);
            ucDomicilio->Load();
            ucDomicilio->SetCountryName();
            LoadData();
        }
        Frm->DocSuprimido = false;
        lblDeleted->hide();
    });
    snapshot_.clear();
}

// Called on the panels after a save-and-new. The buttons and the address editor still follow the
// suppression mark.
void ucGeneral::UnlockFields() {
    transport::UnlockPanelFields(Context(), UserControls());
    cmdNumEstacion->setEnabled(!Frm->DocSuprimido);
    cmdTipoFigura->setEnabled(!Frm->DocSuprimido);
    ucDomicilio->DocBloqueado = Frm->DocSuprimido;
    ucDomicilio->Load();
}

// ---------------------------------------------------------------- events

void ucGeneral::resizeEvent(QResizeEvent* e) {
    Panel::resizeEvent(e);
    // Each band is widened 100 twips past the panel, so its colour reaches the right edge.
    for (QFrame* band : picTitle) band->resize(width() + Px(100), band->height());
    update();
}

bool ucGeneral::eventFilter(QObject* watched, QEvent* e) {
    // Focus loss is handled only after the load, so filling the box raises no question.
    if (watched == cboTipoFigura && e->type() == QEvent::FocusOut && dataLoaded_) {
        // Opening its own list is no leaving.
        if (static_cast<QFocusEvent*>(e)->reason() != Qt::PopupFocusReason)
            corvane::GuardedRun("Remitente/Destinatario", [this] { TipoFiguraLostFocus(); });
    }
    return Panel::eventFilter(watched, e);
}

}  // namespace estrava
