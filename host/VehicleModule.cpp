/*
 * The vehicle catalogue window for orgVehicle. One form has a kind combo that picks an entry of
 * VehicleModule::Kinds(). Through the bit 1 << index, the kind also picks which fields of
 * vehicleFields() apply, since each field's mask is built from the same bits. The chosen kind is
 * stored as the pair ViaTransporteID and SubViaTransporteID when the record is saved. That pair is
 * matched back to a combo index when the record is opened again. The module is registered under
 * "Vehicle.clsMain" and opens the form through openRecord.
 */
#include "VehicleModule.h"

#include <QComboBox>
#include <QFormLayout>

#include "HostRecordForm.h"
#include "ObjectRegistry.h"

namespace corvane {

namespace {

const Registrar registrar("Vehicle.clsMain", [] { return std::make_shared<VehicleModule>(); });

// Bits of the kinds, in the order of VehicleModule::Kinds().
constexpr int Road = 1, Trailer = 2, Vessel = 4, Container = 8, Aircraft = 16;

QList<FormField> vehicleFields() {
    const auto u = [](const char* s) { return QString::fromUtf8(s); };
    using F = FormField;
    // The fifth entry of each field is its kind mask; the insurer and policy-number fields carry
    // Vessel | Aircraft and so belong to both kinds. The three permit-type fields share the group
    // CartaPorte_TipoPermiso, each with its own value after the mask: "01" for road, "02" for
    // vessel, "03" for aircraft.
    return {
        {"VehicleName", "Nombre"},
        {"PlateNumber", "Placa", F::Text, {}, Road, {}, "PlacaVM"},
        {"AutotransportePermSCT", "Tipo permiso", F::Code, "CartaPorte_TipoPermiso", Road, "01"},
        {"AutotransporteNumPermisoSCT", "No. permiso", F::Text, {}, Road, {}, "NumPermisoSCT"},
        {"AutotransporteConfigVehicular", "Config. vehicular", F::Code, "CartaPorte20_ConfigAutotransporte", Road},
        {"AutotransporteAnioModeloVM", u("Año modelo"), F::Year, {}, Road},
        {"AutotransporteAseguraRespCivil", "Seguro resp. civil", F::Text, {}, Road, {}, "AseguraRespCivil"},
        {"AutotransportePolizaRespCivil", u("Póliza resp. civil"), F::Text, {}, Road, {}, "PolizaRespCivil"},
        {"AutotransporteAseguraMedAmbiente", "Seguro medio amb.", F::Text, {}, Road, {}, "AseguraMedAmbiente"},
        {"AutotransportePolizaMedAmbiente", u("Póliza medio amb."), F::Text, {}, Road, {}, "PolizaMedAmbiente"},
        {"AutotransporteAseguraCarga", "Aseguradora carga", F::Text, {}, Road, {}, "AseguraCarga"},
        {"AutotransportePolizaCarga", u("Póliza carga"), F::Text, {}, Road, {}, "PolizaCarga"},
        {"AutotransportePrimaSeguro", "Prima seguro", F::Number, {}, Road, {}, "PrimaSeguro"},
        {"AutotransporteSubTipoRem", "Tipo remolque", F::Code, "CartaPorte_SubTipoRem", Trailer},
        {"AutotransporteRemolquePlaca", "Placa", F::Text, {}, Trailer, {}, "RemolquePlaca"},
        {"MaritimoTipoEmbarcacion", u("Tipo embarcación"), F::Code, "CartaPorte_ConfigMaritima", Vessel},
        {"MaritimoPermSCT", "Tipo permiso", F::Code, "CartaPorte_TipoPermiso", Vessel, "02"},
        {"MaritimoNumPermisoSCT", "No. permiso", F::Text, {}, Vessel, {}, "MaritimoNumPermisoSCT"},
        {"MaritimoMatricula", u("Matrícula"), F::Text, {}, Vessel, {}, "Matricula"},
        {"MaritimoNumeroOMI", "No. OMI", F::Text, {}, Vessel, {}, "NumeroOMI"},
        {"MaritimoAnioEmbarcacion", u("Año embarcación"), F::Year, {}, Vessel},
        {"MaritimoNacionalidadEmbarcCountryID", "Nacionalidad", F::Country, {}, Vessel},
        {"MaritimoUnidadesDeArqBruto", "Unid. arqueo bruto", F::Number, {}, Vessel, {}, "UnidadesDeArqBruto"},
        {"MaritimoNumCertITC", "No. certificado ITC", F::Text, {}, Vessel, {}, "NumCertITC"},
        {"MaritimoEslora", "Eslora", F::Number, {}, Vessel, {}, "Eslora"},
        {"MaritimoManga", "Manga", F::Number, {}, Vessel, {}, "Manga"},
        {"MaritimoCalado", "Calado", F::Number, {}, Vessel, {}, "Calado"},
        {"MaritimoLineaNavieraBusinessEntityID", u("Línea naviera"), F::Entity, {}, Vessel},
        {"MaritimoNombreAgenteNaviero", "Agente naviero", F::Text, {}, Vessel, {}, "NombreAgenteNaviero"},
        {"MaritimoNumAutorizacionNaviero", u("No. autorización naviero"), F::Code, "CartaPorte_NumAutorizacionNaviero",
         Vessel},
        {"MaritimoTipoContenedor", "Tipo contenedor", F::Code, "CartaPorte_ContenedorMaritimo", Container},
        {"MaritimoMatriculaContenedor", u("Matrícula"), F::Text, {}, Container, {}, "MatriculaContenedor"},
        {"AereoPermSCT", "Tipo permiso", F::Code, "CartaPorte_TipoPermiso", Aircraft, "03"},
        {"AereoNumPermisoSCT", "No. permiso", F::Text, {}, Aircraft, {}, "AereoNumPermisoSCT"},
        {"AereoCodigoTransportista", u("Código transportista"), F::Code, "CartaPorte_CodigoTransporteAereo", Aircraft},
        {"AereoNumeroGuia", u("No. guía"), F::Text, {}, Aircraft, {}, "NumeroGuia"},
        {"AereoLugarContrato", "Lugar contrato", F::Text, {}, Aircraft, {}, "LugarContrato"},
        {"AereoMatriculaAeronave", u("Matrícula"), F::Text, {}, Aircraft, {}, "MatriculaAeronave"},
        {"AereoEmbarcadorBusinessEntityID", "Embarcador", F::Entity, {}, Aircraft},
        {"NombreAseg", "Aseguradora", F::Text, {}, Vessel | Aircraft, {}, "NombreAseg"},
        {"NumPolizaSeguro", u("No. póliza"), F::Text, {}, Vessel | Aircraft, {}, "NumPolizaSeguro"},
    };
}

// The vehicle window: the kind first, then the columns of that kind.
class frmVehiculo : public HostRecordForm {
public:
    frmVehiculo(CorvaneLib* engine, int32_t id, int kindIndex)
        : HostRecordForm(engine, QString::fromUtf8("Vehículos"), "orgVehicle", "VehicleID", id, vehicleFields()) {
        setObjectName("frmVehiculo");
        kind = new QComboBox(this);
        kind->setObjectName("cboTipo");
        for (const VehicleModule::Kind& k : VehicleModule::Kinds()) kind->addItem(QString::fromUtf8(k.name));
        form_->insertRow(0, "Tipo", kind);
        // An existing record's kind overrides the index passed in. The stored way and sub-way are
        // compared as text with each kind's numbers; e.g. way 2 and sub-way 2 select index 3,
        // Contenedor marítimo. When nothing matches, the passed index stays.
        if (id > 0) {
            const Variant way = engine->Dlookup("ViaTransporteID", "orgVehicle", "VehicleID=?", {Variant(id)});
            const Variant sub = engine->Dlookup("SubViaTransporteID", "orgVehicle", "VehicleID=?", {Variant(id)});
            for (int i = 0; i < VehicleModule::Kinds().size(); ++i)
                if (way.text() == QString::number(VehicleModule::Kinds()[i].way) &&
                    sub.text() == QString::number(VehicleModule::Kinds()[i].subWay))
                    kindIndex = i;
        }
        // The clamp keeps the index within the list, so -1 becomes 0 and 9 becomes 4.
        kind->setCurrentIndex(std::clamp(kindIndex, 0, int(VehicleModule::Kinds().size()) - 1));
        // Connected after the index is set, so the first showing comes from the explicit call
        // below and not from the signal.
        connect(kind, &QComboBox::currentIndexChanged, this, [this](int i) { ShowKind(1 << i); });
        ShowKind(1 << kind->currentIndex());
        RequiredColumn = "VehicleName";
        RequiredMessage = QString::fromUtf8("Escriba el nombre del vehículo.");
        setMinimumWidth(520);
        keepAsRead();
    }
    QComboBox* kind = nullptr;

private:
    // Writes the chosen kind's pair into the record before it is saved; this is the pair the
    // constructor matches the next time the record is opened, e.g. Remolque stores 1 and 2.
    void beforeUpdate(Recordset& rs) override {
        // The combo holds exactly the entries of Kinds(), in order, so its index indexes that
        // list.
        const VehicleModule::Kind& k = VehicleModule::Kinds()[kind->currentIndex()];
        rs.Fields("ViaTransporteID") = Variant(int32_t(k.way));
        rs.Fields("SubViaTransporteID") = Variant(int32_t(k.subWay));
    }
};

}  // namespace

const QList<VehicleModule::Kind>& VehicleModule::Kinds() {
    // The order here fixes both the combo's rows and the bits of the field masks; each entry is
    // the way, the sub-way and the name shown.
    static const QList<Kind> kinds = {{1, 1, "Vehículo de autotransporte"},
                                      {1, 2, "Remolque"},
                                      {2, 1, "Embarcación"},
                                      {2, 2, "Contenedor marítimo"},
                                      {3, 1, "Aeronave"}};
    return kinds;
}

VehicleModule::VehicleModule() : HostSiblingModule("orgVehicle", "VehicleID", "vwVehicleList") {}

void VehicleModule::OpenForm(int ID, const Variant&, bool Modal, intptr_t) {
    // Every opening passes index 0, so a new record starts as Vehículo de autotransporte; an
    // existing record takes its kind from its stored way and sub-way.
    openRecord(new frmVehiculo(engine(), ID, 0), Modal, true);
}

}  // namespace corvane
