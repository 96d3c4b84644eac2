/*
 * Builds and drives the sea-transport mode panel over the clsTransporteMaritimo that loadPanel
 * takes from goods(). The panel covers the voyage, the bill of lading, the vessel's data,
 * nationality, shipping line, agent and authorisation, the insurance, and a grid of containers.
 * loadPanel fills the combos with their signals blocked and shows the stored values; writeBack
 * reads the boxes and combos back into that object and raises an error on any text that the
 * shipping-line or authorisation box refuses. Once data is loaded, picking a vehicle in cboVehicle
 * prefills the vessel fields from that vehicle's record, or empties them. The shipping-line and
 * authorisation combos hold what was stored, so a value missing from their lists is still shown
 * and kept while the box shows it.
 */
#include "ucTransporteMaritimo.h"

#include <QComboBox>
#include <QDate>
#include <QLineEdit>
#include <QToolButton>

#include "BoxService.h"
#include "ComboFillers.h"
#include "InputRules.h"
#include "ModuleEngine.h"
#include "PanelHelpers.h"
#include "StoredBoxes.h"
#include "TextSearch.h"
#include "Twips.h"
#include "UnboundGrid.h"
#include "clsMercancias.h"

namespace transport {

using corvane::Variant;

namespace {

// Catalogue group names for the cargo-type, vessel-type and permit-type pickers.
const QString kTipoCarga = QStringLiteral("CartaPorte_ClaveTipoCarga");
const QString kConfigMaritima = QStringLiteral("CartaPorte_ConfigMaritima");
const QString kPermiso = QStringLiteral("CartaPorte_TipoPermiso");
// Country ID used when the stored nationality finds no country, and selected when the vehicle is
// cleared.
constexpr int32_t kMexico = 412;

using corvane::TextSearch::TypedText;

}  // namespace

// Positions and widths are in twips. addKey creates each key box's button under the name connected
// at the end.
ucTransporteMaritimo::ucTransporteMaritimo(QWidget* parent) : ModePanel("ucTransporteMaritimo", 4, parent) {
    addTitle(QString::fromUtf8("Transporte marítimo"), 0);
    addStatusLabel();
    const auto u = [](const char* s) { return QString::fromUtf8(s); };

    addLabel("No. Viaje", 150, 480);
    txtNumViaje = addText("txtNumViaje", 2130, 480, 1545,
                          u("Opcional. Para registrar el número del viaje con el que se identifica el traslado de los "
                            "bienes y/o mercancías en el buque o la embarcación."));
    addLabel(u("Conoc. embarque"), 3840, 480);
    txtNumConocEmbarc = addText("txtNumConocEmbarc", 5430, 480, 1545,
                                u("Opcional. Para registrar el número de conocimiento de embarque con el que se "
                                  "identifica el traslado de los bienes y/o mercancías."));
    addLabel("Tipo carga", 7110, 480, 1200);
    txtTipoCarga = addKey("txtTipoCarga", 8400, 480, 3795,
                          u("Requerido. Para especificar el tipo de carga en el cual se clasifican los bienes y/o "
                            "mercancías que se transportan en la embarcación."),
                          true, "cmdTipoCarga", 12210);

    addLabel(u("Vehículo"), 150, 840);
    cboVehicle = addCombo("cboVehicle", 2130, 840, 4545, QString());
    // The vehicle list is rebuilt when it opens, with the same two arguments that loadPanel's
    // FillcboVehicle and the Abrir button's openVehicle use.
    refillOnOpen(cboVehicle, 2, 1);
    cmdOpenVehicle = addButton("cmdOpenVehicle", 6660, 840, "Abrir");

    addLabel(u("Nombre embarcación"), 150, 1200, 1900);
    txtNombreEmbarc = addText("txtNombreEmbarc", 2130, 1200, 4845,
                              u("Opcional. Para registrar el nombre de la embarcación en la que se realiza el traslado "
                                "de los bienes y/o mercancías."),
                              true);
    addLabel("Tipo embarc.", 7110, 1200, 1200);
    txtTipoEmbarcacion = addKey("txtTipoEmbarcacion", 8400, 1200, 3795,
                                u("Requerido. Para registrar la clave de identificación del tipo de embarcación que es "
                                  "utilizado para trasladar los bienes y/o mercancías."),
                                true, "cmdTipoEmbarcacion", 12210);

    addLabel("Tipo permiso", 150, 1560);
    txtPermSCT = addKey("txtPermSCT", 2130, 1560, 4545,
                        u("Opcional. Para registrar la clave del permiso proporcionado por la SCT, la cual debe "
                          "corresponder con la embarcación que se está utilizando para el traslado de los bienes y/o "
                          "mercancías, de acuerdo al catálogo correspondiente."),
                        false, "cmdPermSCT", 6660);
    addLabel("No. Permiso", 7110, 1560, 1200);
    txtNumPermisoSCT = addText("txtNumPermisoSCT", 8400, 1560, 4125,
                               u("Opcional. Para registrar el número del permiso otorgado por la SCT a la embarcación "
                                 "utilizada para el traslado de los bienes y/o mercancías."));
    // The permit's attribute of this mode, whose type is not the road's.
    txtNumPermisoSCT->setProperty("DataField", "MaritimoNumPermisoSCT");

    addLabel(u("Matrícula"), 150, 1920);
    txtMatricula = addText("txtMatricula", 2130, 1920, 1545,
                           u("Requerido. Para registrar el número de la matrícula o registro de la embarcación que es "
                             "utilizada para transportar los bienes y/o mercancías."));
    addLabel(u("Años embarcación"), 3840, 1920);
    txtAnioEmbarcacion = addText("txtAnioEmbarcacion", 5430, 1920, 1545,
                                 u("Opcional. Para registrar el año de la embarcación en la que se transportan los bienes "
                                   "y/o mercancías."));
    // The year box takes input through SetYearInput, and writeBack reads it back with yearOf.
    corvane::SetYearInput(txtAnioEmbarcacion);
    addLabel("Unid. arqueo", 7110, 1920, 1200);
    txtUnidadesDeArqBruto = addText("txtUnidadesDeArqBruto", 8400, 1920, 4125,
                                    u("Requerido. Para registrar el valor de las unidades de arqueo bruto conforme a las "
                                      "medidas internacionales definidas por el ITC para cada tipo de buque o embarcación "
                                      "en la que se transportan los bienes y/o mercancías."),
                                    true);

    addLabel("Nacionalidad", 150, 2280);
    cboNacionalidadEmbarc = addCombo("cboNacionalidadEmbarc", 2130, 2280, 4845,
                                     u("Requerido. Para registrar la clave del país correspondiente a la nacionalidad de "
                                       "la embarcación que transporta los bienes y/o mercancías."),
                                     false, true);

    addLabel("No. OMI", 150, 2640);
    txtNumeroOMI = addText("txtNumeroOMI", 2130, 2640, 1545,
                           u("Requerido. Para registrar el número de identificación asignado por la Organización "
                             "Marítima Internacional, a la embarcación encargada de transportar los bienes y/o "
                             "mercancías."),
                           true);
    addLabel("No. Certificado ITC", 3840, 2640);
    txtNumCertITC = addText("txtNumCertITC", 5430, 2640, 1545,
                            u("Requerido. Para registrar el número del certificado emitido por la ITC para la "
                              "embarcación o buque que transporta los bienes y/o mercancías."),
                            true);

    addLabel("Eslora", 150, 3000);
    txtEslora = addText("txtEslora", 2130, 3000, 1545,
                        u("Ppcional. Para registrar la longitud de eslora, definida en pies, con la que cuenta la "
                          "embarcación o el buque en el que se transportan los bienes y/o mercancías."));
    addLabel("Manga", 3840, 3000);
    txtManga = addText("txtManga", 5430, 3000, 1545,
                       u("Opcional. Para registrar la longitud de manga, definida en pies, con la que cuenta la "
                         "embarcación o el buque en el que se transportan los bienes y/o mercancías."));
    addLabel("Calado", 7110, 3000, 1200);
    txtCalado = addText("txtCalado", 8400, 3000, 2145,
                        u("Opcional. Para registrar la longitud del calado, definida en pies, con la que cuenta la "
                          "embarcación o el buque en el que se transportan los bienes y/o mercancías."));

    addLabel(u("Línea naviera"), 150, 3360);
    cboLineaNaviera = addCombo("cboLineaNaviera", 2130, 3360, 4485,
                               u("Opcional. Para registrar el nombre de la línea naviera autorizada de gestionar el "
                                 "traslado de los bienes y/o mercancías por vía marítima."),
                               true);
    // shippingLine and authorisation later read this combo's accessibleName as the caption for
    // their fault text.
    nameAfterLabel(cboLineaNaviera);
    cmdLineaNaviera = addButton("cmdLineaNaviera", 6600, 3360, "Buscar cliente", 375);

    addLabel("Nombre agente naviero", 150, 3720, 1950);
    txtNombreAgenteNaviero = addText("txtNombreAgenteNaviero", 2130, 3720, 4845,
                                     u("Requerido. Para registrar el nombre del agente naviero consignatario autorizado "
                                       "para gestionar el traslado de los bienes y/o mercancías por vía marítima."),
                                     true);
    addLabel("No. Autoriz.", 7110, 3720, 1200);
    cboNumAutorizacionNaviero = addCombo("cboNumAutorizacionNaviero", 8400, 3720, 4125,
                                         u("Requerido. Para expresar el número de la autorización como agente naviero "
                                           "consignatario emitida por la SCT."),
                                         true, true);
    nameAfterLabel(cboNumAutorizacionNaviero);

    addTitle("Seguros", 4140);
    addLabel("Aseguradora", 150, 4620);
    txtNombreAseg = addText("txtNombreAseg", 2130, 4620, 4845,
                            u("Ppcional. Para registrar el nombre de la aseguradora que cubre la protección e "
                              "indemnización por responsabilidad civil de la embarcación en el traslado de los bienes "
                              "y/o mercancías."));
    addLabel(u("No. Póliza"), 7110, 4620, 1200);
    txtNumPolizaSeguro = addText("txtNumPolizaSeguro", 8400, 4620, 2145,
                                 u("Opcional. Para registrar el número de póliza asignada por la aseguradora que cubre la "
                                   "protección e indemnización por responsabilidad civil de la embarcación en el "
                                   "traslado de los bienes y/o mercancías."));

    addTitle("Contenedores", 5100);
    buildGrid();

    // Any edit in these boxes, and any change in the three combos below, refreshes the panel's
    // data.
    for (QLineEdit* box : {txtNumViaje, txtNumConocEmbarc, txtTipoCarga, txtNombreEmbarc, txtTipoEmbarcacion, txtPermSCT,
                           txtNumPermisoSCT, txtMatricula, txtAnioEmbarcacion, txtUnidadesDeArqBruto, txtNumeroOMI,
                           txtNumCertITC, txtEslora, txtManga, txtCalado, txtNombreAgenteNaviero, txtNombreAseg,
                           txtNumPolizaSeguro})
        refreshOnChange(box);
    for (QComboBox* combo : {cboNacionalidadEmbarc, cboLineaNaviera, cboNumAutorizacionNaviero}) refreshOnChange(combo);
    // What is typed in the two boxes that take typing is their value as soon as it reads as
    // one; a text they refuse is said when the box is left (and again by the save).
    refreshOnTyping(cboLineaNaviera, TypedText::Free, [this] { return shippingLine().fault; });
    refreshOnTyping(cboNumAutorizacionNaviero, TypedText::Key, [this] {
        QString fault;
        authorisation(&fault);
        return fault;
    });
    // Each change of the vehicle's index runs the prefill. The prefill returns at once until data
    // is loaded, and loadPanel fills the combo with its signals blocked.
    connect(cboVehicle, &QComboBox::currentIndexChanged, this, [this] { cboVehicle_Click(); });
    connect(cmdOpenVehicle, &QToolButton::clicked, this, [this] {
        corvane::GuardedRun("cmdOpenVehicle_Click", [&] { openVehicle(cboVehicle, 2, 1); });
    });
    // The search button looks a company up for the shipping-line box.
    connect(cmdLineaNaviera, &QToolButton::clicked, this, [this] {
        corvane::GuardedRun("cmdLineaNaviera_Click", [&] { searchBusinessEntity(cboLineaNaviera); });
    });
    // Each key picker opens the catalogue list of its group, and each runs under GuardedRun with
    // its own handler name so that an error is reported rather than thrown out of the slot.
    connect(findChild<QToolButton*>("cmdTipoCarga"), &QToolButton::clicked, this, [this] {
        corvane::GuardedRun("cmdTipoCarga_Click", [&] { pickKey(txtTipoCarga, kTipoCarga); });
    });
    connect(findChild<QToolButton*>("cmdTipoEmbarcacion"), &QToolButton::clicked, this, [this] {
        corvane::GuardedRun("cmdTipoEmbarcacion_Click", [&] { pickKey(txtTipoEmbarcacion, kConfigMaritima); });
    });
    connect(findChild<QToolButton*>("cmdPermSCT"), &QToolButton::clicked, this, [this] {
        // Only the permit types of the sea way.
        corvane::GuardedRun("cmdPermSCT_Click", [&] { pickKey(txtPermSCT, kPermiso, "%02%"); });
    });
}

// ---------------------------------------------------------------- load

void ucTransporteMaritimo::loadPanel() {
    // An empty nationality is written into the object itself as MEX before the lookup. A code that
    // finds no CountryID, which reads as 0, falls back to kMexico.
    sea_ = goods()->TransporteMaritimo();
    clsTransporteMaritimo& m = *sea_;
    if (m.NacionalidadEmbarc.isEmpty()) m.NacionalidadEmbarc = "MEX";
    int32_t country =
        Engine()->DlookupValue("CountryID", "engRefCountry", "ISO3=?", {Variant(m.NacionalidadEmbarc)}).toLong();
    if (country == 0) country = kMexico;
    {
        // Signals are blocked only while the vehicle combo is filled, so filling it does not run
        // the prefill and overwrite the stored vessel data.
        const QSignalBlocker quiet(cboVehicle);
        FillcboVehicle(cboVehicle, 2, 1, m.VehicleID);
    }
    FillcboNacionalidad(country);
    FillcboLineaNaviera(m.LineaNavieraBusinessEntityID, m.LineaNaviera);
    FillcboNumAutorizacionNaviero(m.NumAutorizacionNaviero);

    setText(txtNumViaje, m.NumViaje);
    setText(txtNumConocEmbarc, m.NumConocEmbarc);
    // The key boxes show the stored key through its catalogue group; the text boxes take the text
    // as it is stored.
    showKey(txtTipoCarga, kTipoCarga, m.TipoCarga);
    setText(txtNombreEmbarc, m.NombreEmbarc);
    showKey(txtTipoEmbarcacion, kConfigMaritima, m.TipoEmbarcacion);
    showKey(txtPermSCT, kPermiso, m.PermSCT);
    setText(txtNumPermisoSCT, m.NumPermisoSCT);
    setText(txtMatricula, m.Matricula);
    // No year is no box's "0": the year box shows it empty.
    setText(txtAnioEmbarcacion, m.AnioEmbarcacion == 0 ? QString() : QString::number(m.AnioEmbarcacion));
    showNumber(txtUnidadesDeArqBruto, m.UnidadesDeArqBruto);
    setText(txtNumeroOMI, m.NumeroOMI);
    setText(txtNumCertITC, m.NumCertITC);
    showNumber(txtEslora, m.Eslora);
    showNumber(txtManga, m.Manga);
    showNumber(txtCalado, m.Calado);
    setText(txtNombreAgenteNaviero, m.NombreAgenteNaviero);
    setText(txtNombreAseg, m.NombreAseg);
    setText(txtNumPolizaSeguro, m.NumPolizaSeguro);

    jgdItems->SetItemCount(m.Contenedores()->Count());
    jgdItems->Refresh();
    // The containers and their types are loaded after the grid has its row count.
    LoadContenedores();
    LoadTiposContenedorMaritimo();
}

// Lists every country by name, with its CountryID as item data, and makes current the one whose ID
// matches. Signals stay blocked, so the refill triggers no refresh.
void ucTransporteMaritimo::FillcboNacionalidad(int32_t countryId) {
    const QSignalBlocker quiet(cboNacionalidadEmbarc);
    cboNacionalidadEmbarc->clear();
    corvane::DataLayer& dl = Data();
    corvane::RecordsetPtr rs = dl.GetRecordset("SELECT CountryID, CountryName FROM engRefCountry ORDER BY CountryName COLLATE cv_es");
    while (!rs->Eof()) {
        const int32_t id = Engine()->getValue(rs->Value("CountryID")).toLong();
        cboNacionalidadEmbarc->addItem(rs->Value("CountryName").text(), id);
        if (id == countryId) cboNacionalidadEmbarc->setCurrentIndex(cboNacionalidadEmbarc->count() - 1);
        rs->MoveNext();
    }
    // The recordset is handed back to the data layer once it has been read.
    dl.Dispose(rs);
}

void ucTransporteMaritimo::FillcboLineaNaviera(int32_t businessEntityId, const QString& name) {
    // Deleted entities are listed too: a stored shipping line still shows.
    const QSignalBlocker quiet(cboLineaNaviera);
    cboLineaNaviera->clear();
    corvane::DataLayer& dl = Data();
    corvane::RecordsetPtr rs =
        dl.GetRecordset("SELECT BusinessEntityID, OfficialName FROM orgBusinessEntity ORDER BY OfficialName COLLATE cv_es");
    while (!rs->Eof()) {
        const int32_t id = Engine()->getValue(rs->Value("BusinessEntityID")).toLong();
        cboLineaNaviera->addItem(rs->Value("OfficialName").text(), id);
        if (id == businessEntityId) cboLineaNaviera->setCurrentIndex(cboLineaNaviera->count() - 1);
        rs->MoveNext();
    }
    dl.Dispose(rs);
    // No stored company, or one not found in the list, leaves nothing selected.
    if (businessEntityId == 0 || cboLineaNaviera->currentIndex() < 0) cboLineaNaviera->setCurrentIndex(-1);
    // The box shows the name the complement states: a name typed earlier (no company), or
    // one its company no longer has. Shown unchanged, the stored company stays with it.
    const bool ownName = cboLineaNaviera->currentIndex() >= 0 &&
                         (name.isEmpty() || cboLineaNaviera->currentText() == name);
    if (!ownName) {
        cboLineaNaviera->setCurrentIndex(-1);
        cboLineaNaviera->setEditText(name);
    }
    // The stored company ID is held with the box, so shippingLine returns it for as long as the
    // box shows what was loaded, even when it is shown as text.
    corvane::HoldStored(cboLineaNaviera, Variant(businessEntityId));
}

// Lists the authorisations whose last day is today or later, in the catalogue's order and each
// with its ItemData, then shows the stored one.
void ucTransporteMaritimo::FillcboNumAutorizacionNaviero(const QString& stored) {
    const QSignalBlocker quiet(cboNumAutorizacionNaviero);
    cboNumAutorizacionNaviero->clear();
    corvane::DataLayer& dl = Data();
    // The authorisations still valid today: Custom2 holds their last day.
    const bool access = dl.DBEngine() == corvane::DataLayer::kDBEngineAccess;
    const QDate today = QDate::currentDate();
    const QString sql = "SELECT ItemValue, ItemData FROM engRefCombo WHERE cboGroupName='CartaPorte_NumAutorizacionNaviero' "
                        "AND DeletedOn Is Null AND " +
                        QString(access ? "Format(Custom2,'YYYYMMDD')>=?" : "cast(Custom2 as date)>=?") + " ORDER BY cboorder";
    corvane::RecordsetPtr rs =
        dl.GetRecordset(sql, true, {Variant(today.toString(access ? "yyyyMMdd" : "yyyy-MM-dd"))});
    while (!rs->Eof()) {
        cboNumAutorizacionNaviero->addItem(rs->Value("ItemValue").text(), rs->Value("ItemData").toQVariant());
        rs->MoveNext();
    }
    dl.Dispose(rs);
    showAuthorisation(stored);
}

// An empty text selects nothing; any other text selects the entry that matches it exactly. For
// example, an authorisation no longer in the valid list gives -1 here and is then shown as typed
// text.
void ucTransporteMaritimo::showAuthorisation(const QString& text) {
    const QSignalBlocker quiet(cboNumAutorizacionNaviero);
    const int i = text.isEmpty() ? -1 : cboNumAutorizacionNaviero->findText(text, Qt::MatchExactly);
    cboNumAutorizacionNaviero->setCurrentIndex(i);
    // An expired authorisation is shown as it is, and kept while the box shows it.
    if (i < 0) cboNumAutorizacionNaviero->setEditText(text);
    // The text is held with the box, so authorisation returns it while the box still shows it,
    // even when no entry matches.
    corvane::HoldStored(cboNumAutorizacionNaviero, Variant(text));
}

// Three cases give the result. If the box still shows what was loaded, the held company ID is
// returned with the read text. If the text names a list entry, that entry's item data becomes the
// company ID. Otherwise the text is free, and it becomes the name through SatText, with any fault
// from SatTextFault and the entity left as ShippingLine sets it.
ucTransporteMaritimo::ShippingLine ucTransporteMaritimo::shippingLine() const {
    // The SAT takes any name here: one that names no company of the list is the name itself,
    // as its type reads it. A company's own name, and what was stored, are taken as they are.
    const QString caption = cboLineaNaviera->accessibleName();
    const auto read = corvane::TextSearch::ReadListBox(cboLineaNaviera, TypedText::Free, caption);
    ShippingLine out;
    out.name = read.text;
    // ShowsStored stays true while the box still shows the value that FillcboLineaNaviera held.
    if (corvane::ShowsStored(cboLineaNaviera)) {
        out.entity = corvane::HeldStored(cboLineaNaviera).toLong();
    } else if (read.entry >= 0) {
        // The entry's item data is the BusinessEntityID that FillcboLineaNaviera gave it.
        out.entity = Engine()->getValue(Variant::fromQVariant(cboLineaNaviera->itemData(read.entry))).toLong();
    } else {
        out.name = corvane::SatText(read.text, "LineaNaviera");
        out.fault = corvane::SatTextFault(read.text, caption, "LineaNaviera");
    }
    return out;
}

// When the box still shows what it was given, the held text is returned and fault is left as the
// caller set it. Otherwise the text is read as a key of the list, and its fault, if any, is passed
// out when a fault pointer is given.
QString ucTransporteMaritimo::authorisation(QString* fault) const {
    // A key of the SAT's list: the entry the text names, or the one the box was given.
    if (corvane::ShowsStored(cboNumAutorizacionNaviero)) return corvane::HeldStored(cboNumAutorizacionNaviero).text();
    const auto read = corvane::TextSearch::ReadListBox(cboNumAutorizacionNaviero, TypedText::Key,
                                                        cboNumAutorizacionNaviero->accessibleName());
    if (fault) *fault = read.fault;
    return read.text;
}

// ---------------------------------------------------------------- write-back

void ucTransporteMaritimo::writeBack() {
    // The object must be loaded first; otherwise this raises the error.
    if (!sea_) throw corvane::RuntimeError(91, "Object variable or With block variable not set");
    clsTransporteMaritimo& m = *sea_;
    // With no vehicle selected, the stored VehicleID is kept rather than cleared.
    if (cboVehicle->currentIndex() >= 0) m.VehicleID = itemData(cboVehicle);
    const int32_t country = itemData(cboNacionalidadEmbarc);
    m.NumViaje = textOf(txtNumViaje);
    m.NumConocEmbarc = textOf(txtNumConocEmbarc);
    m.TipoCarga = tagOf(txtTipoCarga);
    m.NombreEmbarc = textOf(txtNombreEmbarc);
    // The nationality is stored as the ISO3 code of the selected country, looked up by its
    // CountryID.
    m.NacionalidadEmbarc = Data().Dlookup("ISO3", "engrefcountry", "CountryID=?", {Variant(country)}).text();
    m.TipoEmbarcacion = tagOf(txtTipoEmbarcacion);
    m.PermSCT = tagOf(txtPermSCT);
    m.NumPermisoSCT = textOf(txtNumPermisoSCT);
    m.Matricula = textOf(txtMatricula);
    m.AnioEmbarcacion = yearOf(txtAnioEmbarcacion).toInt();
    m.UnidadesDeArqBruto = numberOf(txtUnidadesDeArqBruto);
    m.NumeroOMI = textOf(txtNumeroOMI);
    m.NumCertITC = textOf(txtNumCertITC);
    m.Eslora = numberOf(txtEslora);
    m.Manga = numberOf(txtManga);
    m.Calado = numberOf(txtCalado);
    m.NombreAgenteNaviero = textOf(txtNombreAgenteNaviero);
    QString refused;
    const QString authorised = authorisation(&refused);
    // A refused authorisation stops the write-back here. The fields above are already written into
    // the object, while the insurance and the shipping line are not.
    if (!refused.isEmpty()) throw corvane::RuntimeError(corvane::RuntimeError::TypeMismatch, refused);
    m.NumAutorizacionNaviero = authorised;
    m.NombreAseg = textOf(txtNombreAseg);
    m.NumPolizaSeguro = textOf(txtNumPolizaSeguro);
    // The complement names the shipping line as the box shows it: the company chosen, a
    // name typed (no company), or none.
    const ShippingLine line = shippingLine();
    // A refused shipping-line name likewise raises an error before either shipping-line field
    // changes.
    if (!line.fault.isEmpty()) throw corvane::RuntimeError(corvane::RuntimeError::TypeMismatch, line.fault);
    m.LineaNaviera = line.name;
    m.LineaNavieraBusinessEntityID = line.entity;
}

// ---------------------------------------------------------------- vessel prefill

void ucTransporteMaritimo::cboVehicle_Click() {
    // Index changes are ignored until the panel's data is loaded.
    if (!dataLoaded_) return;
    corvane::GuardedRun("cboVehicle_Click", [&] {
        const int32_t id = itemData(cboVehicle);
        // No vehicle, meaning an ID below 1, empties the vessel fields and resets the
        // authorisation, the shipping line and the nationality, which goes to kMexico. The voyage,
        // the bill of lading and the cargo type are left untouched.
        if (id < 1) {
            for (QLineEdit* box : {txtNombreEmbarc, txtNumPermisoSCT, txtMatricula, txtAnioEmbarcacion,
                                   txtUnidadesDeArqBruto, txtNumeroOMI, txtNumCertITC, txtEslora, txtManga, txtCalado,
                                   txtNombreAgenteNaviero, txtNombreAseg, txtNumPolizaSeguro})
                setText(box, QString());
            emptyKey(txtTipoEmbarcacion);
            emptyKey(txtPermSCT);
            showAuthorisation(QString());
            {
                // The shipping line is cleared with its signals blocked, so clearing it runs no
                // refresh of its own.
                const QSignalBlocker quiet(cboLineaNaviera);
                cboLineaNaviera->setCurrentIndex(-1);
                cboLineaNaviera->setEditText(QString());
            }
            selectItemData(cboNacionalidadEmbarc, Variant(kMexico));
        } else {
            corvane::DataLayer& dl = Data();
            // A vehicle ID with no record leaves every field as it was; only the refresh below
            // still runs.
            corvane::RecordsetPtr rs = dl.GetRecordset("SELECT * FROM orgVehicle WHERE VehicleID=?", true, {Variant(id)});
            if (!rs->Eof()) {
                // The vessel's name is taken from the vehicle's text as the combo shows it.
                setText(txtNombreEmbarc, cboVehicle->currentText());
                prefillKey(txtTipoEmbarcacion, kConfigMaritima, rs->Value("MaritimoTipoEmbarcacion").text());
                prefillKey(txtPermSCT, kPermiso, rs->Value("MaritimoPermSCT").text());
                const struct {
                    QLineEdit* box;
                    const char* column;
                } texts[] = {{txtNumPermisoSCT, "MaritimoNumPermisoSCT"},
                             {txtMatricula, "MaritimoMatricula"},
                             {txtNumeroOMI, "MaritimoNumeroOMI"},
                             {txtNumCertITC, "MaritimoNumCertITC"},
                             {txtNombreAgenteNaviero, "MaritimoNombreAgenteNaviero"},
                             {txtNombreAseg, "NombreAseg"},
                             {txtNumPolizaSeguro, "NumPolizaSeguro"}};
                for (const auto& t : texts) setText(t.box, rs->Value(t.column).text());
                const Variant year = rs->Value("MaritimoAnioEmbarcacion");
                // A null or 0 year shows an empty box, matching the way loadPanel shows a year of
                // 0.
                setText(txtAnioEmbarcacion, year.isNull() || year.text() == "0" ? QString() : year.text());
                const struct {
                    QLineEdit* box;
                    const char* column;
                } numbers[] = {{txtUnidadesDeArqBruto, "MaritimoUnidadesDeArqBruto"},
                               {txtEslora, "MaritimoEslora"},
                               {txtManga, "MaritimoManga"},
                               {txtCalado, "MaritimoCalado"}};
                for (const auto& n : numbers) showNumber(n.box, rs->Value(n.column));
                // The vessel keeps the authorisation's text, as the waybill does.
                showAuthorisation(rs->Value("MaritimoNumAutorizacionNaviero").text());
                // The shipping line and the nationality are selected by the IDs that the vehicle
                // stores.
                selectItemData(cboLineaNaviera, Engine()->getValue(rs->Value("MaritimoLineaNavieraBusinessEntityID")));
                selectItemData(cboNacionalidadEmbarc,
                               Engine()->getValue(rs->Value("MaritimoNacionalidadEmbarcCountryID")));
            }
            dl.Dispose(rs);
        }
        // Both branches end with a refresh of the panel's data.
        RefreshData();
    });
}

// ---------------------------------------------------------------- layout

void ucTransporteMaritimo::layoutPanel() {
    // The containers grid stretches to the right edge less 120 twips and to the bottom less 150,
    // with a minimum of 1000 by 600 twips. For example, a panel 12600 twips wide with the grid at
    // 120 gives a width of 12600 − 120 − 120 = 12360.
    ModePanel::layoutPanel();
    if (!jgdItems) return;
    try {
        const int left = Twips(jgdItems->x()), top = Twips(jgdItems->y());
        jgdItems->setGeometry(jgdItems->x(), jgdItems->y(), std::max(Px(1000), Px(Twips(width()) - left - 120)),
                              std::max(Px(600), Px(Twips(height()) - top - 150)));
    } catch (const std::exception&) {
        // On error, go on: the grid keeps its size.
    }
}

}  // namespace transport
