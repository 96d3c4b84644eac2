/*
 * Builds and runs the air-transport panel, which edits the document's clsTransporteAereo:
 * aircraft, permit, carrier code, air waybill, contract place, registration, shipper and
 * insurance. loadPanel copies the model into the boxes and keeps it in air_. writeBack copies the
 * boxes back and, when a shipper is chosen, fills the shipper's tax fields from the database.
 * Choosing an aircraft pre-fills the boxes from its orgVehicle row, and every edit goes through
 * RefreshData.
 */
#include "ucTransporteAereo.h"

#include <QComboBox>
#include <QLineEdit>
#include <QToolButton>

#include "BoxService.h"
#include "ComboFillers.h"
#include "ModuleEngine.h"
#include "clsMercancias.h"

namespace transport {

using corvane::Variant;

namespace {
// The same permit catalogue group as the road panel, filtered here to air permit types when
// picked.
const QString kPermiso = QStringLiteral("CartaPorte_TipoPermiso");
const QString kCodigo = QStringLiteral("CartaPorte_CodigoTransporteAereo");
}  // namespace

ucTransporteAereo::ucTransporteAereo(QWidget* parent) : ModePanel("ucTransporteAereo", 5, parent) {
    // Shortens the many UTF-8 captions and tooltips below.
    const auto u = [](const char* s) { return QString::fromUtf8(s); };
    addTitle(u("Transporte aéreo"), 0, 13755);
    addStatusLabel();

    addLabel(u("Vehículo"), 150, 480);
    cboVehicle = addCombo("cboVehicle", 2010, 480, 8115, QString());
    // The pair (3, 1) is the same one passed to openVehicle and FillcboVehicle for this combo.
    refillOnOpen(cboVehicle, 3, 1);
    cmdOpenVehicle = addButton("cmdOpenVehicle", 10110, 480, "Abrir");

    addLabel("Tipo permiso", 150, 840);
    txtPermSCT = addKey("txtPermSCT", 2010, 840, 4545,
                        u("Requerido. Para registrar la clave del permiso proporcionado por la SCT o la autoridad "
                          "análoga, la cual debe corresponder con la aeronave que se está utilizando para realizar el "
                          "traslado de los bienes y/o mercancías por vía aérea."),
                        true, "cmdPermSCT", 6540);
    addLabel("No. Permiso", 6990, 840, 1250);
    txtNumPermisoSCT = addText("txtNumPermisoSCT", 8280, 840, 2145,
                               u("Requerido. Para registrar el número de permiso o valor análogo proporcionado por la "
                                 "SCT o la autoridad análoga, según corresponda, para el transporte de bienes y/o "
                                 "mercancías por vía aérea."),
                               true);
    // The permit's attribute of this mode, whose type is not the road's.
    txtNumPermisoSCT->setProperty("DataField", "AereoNumPermisoSCT");

    addLabel(u("Código transportista"), 150, 1200, 1850);
    txtCodigoTransportista = addKey("txtCodigoTransportista", 2010, 1200, 4545,
                                    u("Requerido. Para registrar el valor del código que tiene asignado el transportista "
                                      "el cual debe contener alguna de las claves contenidas en el catálogo "
                                      "correspondiente."),
                                    true, "cmdCodigoTransportista", 6540);
    addLabel(u("No. Guía"), 6990, 1200, 1250);
    txtNumeroGuia = addText("txtNumeroGuia", 8280, 1200, 2145,
                            u("Requerido. Para registrar el número de guía aérea con el que se trasladan los bienes y/o "
                              "mercancías"),
                            true);

    addLabel("Lugar contrato", 150, 1560);
    txtLugarContrato = addText("txtLugarContrato", 2010, 1560, 4845,
                               u("Opcional. Para registrar el lugar, entidad, región, localidad o análogo, donde se "
                                 "celebró el contrato para realizar el traslado de los bienes y/o mercancías."));
    addLabel(u("Matrícula"), 6990, 1560, 1250);
    txtMatriculaAeronave = addText("txtMatriculaAeronave", 8280, 1560, 2145,
                                   u("Opcional. Para registrar el número de la matrícula de la aeronave con la que se "
                                     "realiza el traslado de los bienes y/o mercancías en territorio nacional el cual "
                                     "tiene una longitud de 10 posiciones y se compone de valores alfanuméricos, más el "
                                     "carácter especial denominado guion medio “-“."));

    addLabel("Embarcador", 150, 1920);
    cboEmbarcador = addCombo("cboEmbarcador", 2010, 1920, 8085,
                             u("Opcional. Para registrar el nombre del embarcador de los bienes y/o mercancías que se "
                               "trasladan, ya sea nacional o extranjero."));
    // A captionless search button of width 345 that fills the shipper combo through
    // searchBusinessEntity.
    cmdEmbarcador = addButton("cmdEmbarcador", 10080, 1920, QString(), 345);

    addTitle("Seguros", 2430);
    addLabel("Aseguradora", 180, 2940);
    txtNombreAseg = addText("txtNombreAseg", 2010, 2940, 4845,
                            u("Opcional. Para registrar el nombre de la aseguradora que cubre los riesgos de la aeronave "
                              "con la que transportan los bienes y/o mercancías."));
    addLabel(u("No. Póliza"), 6990, 2940, 1250);
    txtNumPolizaSeguro = addText("txtNumPolizaSeguro", 8280, 2940, 2145,
                                 u("Opcional. Para registrar el número de póliza asignado por la aseguradora que cubre la "
                                   "protección e indemnización por responsabilidad civil de la aeronave que transporta "
                                   "los bienes y/o mercancías."));

    // Unlike the road panel, the permit box here also refreshes on change, so a picked permit
    // reaches the model at once.
    for (QLineEdit* box : {txtPermSCT, txtNumPermisoSCT, txtCodigoTransportista, txtNumeroGuia, txtLugarContrato,
                           txtMatriculaAeronave, txtNombreAseg, txtNumPolizaSeguro})
        refreshOnChange(box);
    refreshOnChange(cboEmbarcador);
    connect(cboVehicle, &QComboBox::currentIndexChanged, this, [this] { cboVehicle_Click(); });
    connect(cmdOpenVehicle, &QToolButton::clicked, this, [this] {
        corvane::GuardedRun("cmdOpenVehicle_Click", [&] { openVehicle(cboVehicle, 3, 1); });
    });
    connect(cmdEmbarcador, &QToolButton::clicked, this, [this] {
        corvane::GuardedRun("cmdEmbarcador_Click", [&] { searchBusinessEntity(cboEmbarcador); });
    });
    connect(findChild<QToolButton*>("cmdPermSCT"), &QToolButton::clicked, this, [this] {
        // Only the permit types of the air way.
        corvane::GuardedRun("cmdPermSCT_Click", [&] { pickKey(txtPermSCT, kPermiso, "%03%"); });
    });
    connect(findChild<QToolButton*>("cmdCodigoTransportista"), &QToolButton::clicked, this, [this] {
        corvane::GuardedRun("cmdCodigoTransportista_Click", [&] { pickKey(txtCodigoTransportista, kCodigo); });
    });
}

void ucTransporteAereo::loadPanel() {
    air_ = goods()->TransporteAereo();
    const clsTransporteAereo& a = *air_;
    {
        // Only the vehicle combo is blocked here; FillcboEmbarcador blocks its own combo.
        const QSignalBlocker quiet(cboVehicle);
        FillcboVehicle(cboVehicle, 3, 1, a.VehicleID);
    }
    FillcboEmbarcador(a.EmbarcadorBusinessEntityID);
    showKey(txtPermSCT, kPermiso, a.PermSCT);
    setText(txtNumPermisoSCT, a.NumPermisoSCT);
    showKey(txtCodigoTransportista, kCodigo, a.CodigoTransportista);
    setText(txtNumeroGuia, a.NumeroGuia);
    setText(txtLugarContrato, a.LugarContrato);
    setText(txtMatriculaAeronave, a.MatriculaAeronave);
    setText(txtNombreAseg, a.NombreAseg);
    setText(txtNumPolizaSeguro, a.NumPolizaSeguro);
}

void ucTransporteAereo::FillcboEmbarcador(int32_t businessEntityId) {
    // Deleted entities are listed too: a stored shipper still shows.
    const QSignalBlocker quiet(cboEmbarcador);
    cboEmbarcador->clear();
    corvane::DataLayer& dl = Data();
    corvane::RecordsetPtr rs =
        dl.GetRecordset("SELECT BusinessEntityID, OfficialName FROM orgBusinessEntity ORDER BY OfficialName COLLATE cv_es");
    while (!rs->Eof()) {
        const int32_t id = Engine()->getValue(rs->Value("BusinessEntityID")).toLong();
        cboEmbarcador->addItem(rs->Value("OfficialName").text(), id);
        // Selects the stored entity as it is added, so the selection survives without a second
        // search.
        if (id == businessEntityId) cboEmbarcador->setCurrentIndex(cboEmbarcador->count() - 1);
        rs->MoveNext();
    }
    dl.Dispose(rs);
    // An id of 0, or one not in the list, leaves nothing selected; for example id 57 with no
    // matching row gives index -1.
    if (businessEntityId == 0 || cboEmbarcador->currentIndex() < 0) cboEmbarcador->setCurrentIndex(-1);
}

void ucTransporteAereo::writeBack() {
    // Reached when writeBack runs before loadPanel has set air_.
    if (!air_) throw corvane::RuntimeError(91, "Object variable or With block variable not set");
    clsTransporteAereo& a = *air_;
    if (cboVehicle->currentIndex() >= 0) a.VehicleID = itemData(cboVehicle);
    // With no shipper selected the stored id is kept, and so are the shipper fields below.
    if (cboEmbarcador->currentIndex() >= 0) a.EmbarcadorBusinessEntityID = itemData(cboEmbarcador);
    a.PermSCT = tagOf(txtPermSCT);
    a.NumPermisoSCT = textOf(txtNumPermisoSCT);
    a.CodigoTransportista = tagOf(txtCodigoTransportista);
    a.NumeroGuia = textOf(txtNumeroGuia);
    a.LugarContrato = textOf(txtLugarContrato);
    a.MatriculaAeronave = textOf(txtMatriculaAeronave);
    a.NombreAseg = textOf(txtNombreAseg);
    a.NumPolizaSeguro = textOf(txtNumPolizaSeguro);
    // Each write-back with a shipper runs four or five lookups: tax number, name and foreign tax
    // id, plus country and its ISO3 code.
    if (a.EmbarcadorBusinessEntityID > 0) {
        // The shipper's data come from the chosen entity.
        corvane::DataLayer& dl = Data();
        const corvane::Params who{Variant(a.EmbarcadorBusinessEntityID)};
        a.RFCEmbarcador = dl.Dlookup("OfficialNumber", "orgBusinessEntityMainInfo", "BusinessEntityID=?", who).text();
        a.NombreEmbarcador = dl.Dlookup("Officialname", "orgBusinessEntity", "BusinessEntityID=?", who).text();
        a.NumRegIdTribEmbarc = dl.Dlookup("NumRegIdTrib", "orgBusinessEntity", "BusinessEntityID=?", who).text();
        // An entity without a country has no residence to look up.
        const Variant country = dl.Dlookup("CountryID", "orgBusinessEntity", "BusinessEntityID=?", who);
        // A null or empty CountryID gives an empty residence instead of a lookup with no key.
        a.ResidenciaFiscalEmbarc =
            country.isNull() || country.isEmpty()
                ? QString()
                : dl.Dlookup("ISO3", "engRefCountry", "CountryID=?", {Engine()->getValue(country)}).text();
    }
}

void ucTransporteAereo::cboVehicle_Click() {
    if (!dataLoaded_) return;
    corvane::GuardedRun("cboVehicle_Click", [&] {
        const int32_t id = itemData(cboVehicle);
        // Choosing no aircraft empties the permit, carrier code, text boxes and shipper selection.
        if (id < 1) {
            emptyKey(txtPermSCT);
            emptyKey(txtCodigoTransportista);
            for (QLineEdit* box :
                 {txtNumeroGuia, txtLugarContrato, txtMatriculaAeronave, txtNombreAseg, txtNumPolizaSeguro})
                setText(box, QString());
            // The shipper is cleared without its change signal; the RefreshData below writes the
            // result.
            const QSignalBlocker quiet(cboEmbarcador);
            cboEmbarcador->setCurrentIndex(-1);
        } else {
            corvane::DataLayer& dl = Data();
            corvane::RecordsetPtr rs = dl.GetRecordset("SELECT * FROM orgVehicle WHERE VehicleID=?", true, {Variant(id)});
            if (!rs->Eof()) {
                prefillKey(txtPermSCT, kPermiso, rs->Value("AereoPermSCT").text());
                prefillKey(txtCodigoTransportista, kCodigo, rs->Value("AereoCodigoTransportista").text());
                setText(txtNumeroGuia, rs->Value("AereoNumeroGuia").text());
                setText(txtNumPermisoSCT, rs->Value("AereoNumPermisoSCT").text());
                setText(txtLugarContrato, rs->Value("AereoLugarContrato").text());
                setText(txtMatriculaAeronave, rs->Value("AereoMatriculaAeronave").text());
                setText(txtNombreAseg, rs->Value("NombreAseg").text());
                setText(txtNumPolizaSeguro, rs->Value("NumPolizaSeguro").text());
                // The shipper id from the vehicle row is converted through getValue before it is
                // matched against the combo items.
                selectItemData(cboEmbarcador, Engine()->getValue(rs->Value("AereoEmbarcadorBusinessEntityID")));
            }
            dl.Dispose(rs);
        }
        RefreshData();
    });
}

}  // namespace transport
