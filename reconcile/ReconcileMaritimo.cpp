// The vessel and its containers: the host vehicle of their name within the sea way (2/1
// vessel, 2/2 container), made when there is none, with the shipping line as a business
// entity of a new vessel. A known vessel or container only fills the waybill's empty
// values; its stored row is never changed.
#include "AddressRows.h"
#include "ModuleEngine.h"
#include "NewBusinessEntity.h"
#include "PartyNames.h"
#include "ReconcileRows.h"
#include "Reconciliation.h"
#include "clsTransporteMaritimo.h"

namespace transport::reconcile {

using corvane::Variant;

namespace {

// Used as the country identifier of a new shipping line and as the vessel's country when its
// stored country is 0.
constexpr int32_t kMexico = 412;

// Only an empty waybill field takes the stored text; a filled one keeps its value even when the
// row holds another.
void textFill(corvane::Recordset& rs, const char* column, QString& field) {
    if (field.isEmpty()) field = rs.Value(column).text();
}
// The stored number goes through the engine's getValue before it is read as a double, as the other
// stored numbers here do.
double stored(corvane::Recordset& rs, const char* column) { return Engine()->getValue(rs.Value(column)).toDouble(); }

// The shipping line of a new vessel: the entity of its name, or a new one; none for a line
// of no name, which names no company (and would take any other of no name).
void bindShippingLine(clsTransporteMaritimo& m) {
    // Returning here leaves the line's entity identifier at whatever value it already held.
    if (!NamesSomeone(m.LineaNaviera)) return;
    // Both sides are compared through NameKey among entities that are not deleted, so names equal
    // under that key find the same entity.
    m.LineaNavieraBusinessEntityID = LookupId("BusinessEntityID", "orgBusinessEntity",
                                              "DeletedOn is Null AND " + corvane::NameKeySql("OfficialName") + "=?",
                                              {corvane::NameKey(m.LineaNaviera)});
    if (m.LineaNavieraBusinessEntityID != 0) return;
    // Created with the line's name and kMexico as its country, so a second vessel of the same line
    // later finds this entity.
    m.LineaNavieraBusinessEntityID = InsertBusinessEntity({m.LineaNaviera, kMexico});
}

void newVessel(clsTransporteMaritimo& m) {
    // The line is bound first so that its identifier exists before the vehicle row stores it
    // below.
    bindShippingLine(m);
    // A criterion that matches no row opens an empty updatable recordset over orgVehicle to add
    // to.
    Rows rs("SELECT * FROM orgVehicle WHERE VehicleID is Null");
    AddVehicle(rs, 2, 1, m.NombreEmbarc, true);
    WriteTexts(*rs, {{"MaritimoPermSCT", &m.PermSCT},
                     {"MaritimoNumPermisoSCT", &m.NumPermisoSCT},
                     {"NombreAseg", &m.NombreAseg},
                     {"NumPolizaSeguro", &m.NumPolizaSeguro},
                     {"MaritimoTipoEmbarcacion", &m.TipoEmbarcacion},
                     {"MaritimoMatricula", &m.Matricula},
                     {"MaritimoNumeroOMI", &m.NumeroOMI},
                     {"MaritimoNumCertITC", &m.NumCertITC},
                     {"MaritimoNombreAgenteNaviero", &m.NombreAgenteNaviero},
                     {"MaritimoNumAutorizacionNaviero", &m.NumAutorizacionNaviero}});
    rs->Fields("MaritimoAnioEmbarcacion") = Variant(m.AnioEmbarcacion);
    // An empty nationality defaults to MEX before the lookup, and the waybill keeps that default
    // too.
    if (m.NacionalidadEmbarc.isEmpty()) m.NacionalidadEmbarc = "MEX";
    rs->Fields("MaritimoNacionalidadEmbarcCountryID") =
        Variant(LookupId("CountryID", "engRefCountry", "ISO3=?", {m.NacionalidadEmbarc}));
    rs->Fields("MaritimoUnidadesDeArqBruto") = Variant(m.UnidadesDeArqBruto);
    rs->Fields("MaritimoEslora") = Variant(m.Eslora);
    rs->Fields("MaritimoManga") = Variant(m.Manga);
    rs->Fields("MaritimoCalado") = Variant(m.Calado);
    rs->Fields("MaritimoLineaNavieraBusinessEntityID") = Variant(m.LineaNavieraBusinessEntityID);
    rs->Update();
    // The waybill takes the new row's identifier, read back after Update.
    m.VehicleID = rs->Value("VehicleID").toLong();
}

void fillFromVessel(clsTransporteMaritimo& m) {
    // The way and sub-way are checked too, so an identifier of a non-vessel row fills nothing.
    Rows rs("SELECT * FROM orgVehicle WHERE VehicleID=? AND ViaTransporteID=2 AND SubViaTransporteID=1", {m.VehicleID});
    if (rs->Eof()) return;
    textFill(*rs, "MaritimoPermSCT", m.PermSCT);
    textFill(*rs, "MaritimoNumPermisoSCT", m.NumPermisoSCT);
    textFill(*rs, "NombreAseg", m.NombreAseg);
    textFill(*rs, "NumPolizaSeguro", m.NumPolizaSeguro);
    textFill(*rs, "MaritimoTipoEmbarcacion", m.TipoEmbarcacion);
    textFill(*rs, "MaritimoMatricula", m.Matricula);
    textFill(*rs, "MaritimoNumeroOMI", m.NumeroOMI);
    // The year and measures count as empty at 0, so a stated 0 is also replaced by the stored
    // value.
    if (m.AnioEmbarcacion == 0)
        m.AnioEmbarcacion = Engine()->getValue(rs->Value("MaritimoAnioEmbarcacion")).toLong();
    int32_t country = Engine()->getValue(rs->Value("MaritimoNacionalidadEmbarcCountryID")).toLong();
    // A vessel stored without a country fills an empty nationality with the ISO3 of kMexico's
    // country row.
    if (country == 0) country = kMexico;
    if (m.NacionalidadEmbarc.isEmpty())
        m.NacionalidadEmbarc = Engine()->Dlookup("ISO3", "engRefCountry", "CountryID=?", {country}).text();
    if (m.UnidadesDeArqBruto == 0) m.UnidadesDeArqBruto = stored(*rs, "MaritimoUnidadesDeArqBruto");
    textFill(*rs, "MaritimoNumCertITC", m.NumCertITC);
    if (m.Eslora == 0) m.Eslora = stored(*rs, "MaritimoEslora");
    if (m.Manga == 0) m.Manga = stored(*rs, "MaritimoManga");
    if (m.Calado == 0) m.Calado = stored(*rs, "MaritimoCalado");
    if (m.LineaNaviera.isEmpty()) {
        const int32_t line = Engine()->getValue(rs->Value("MaritimoLineaNavieraBusinessEntityID")).toLong();
        // A stored line of 0, or one the entity table lacks, leaves the name as empty text.
        m.LineaNaviera = LookupText("OfficialName", "orgBusinessEntity", "BusinessEntityID=?", {line});
    }
    textFill(*rs, "MaritimoNombreAgenteNaviero", m.NombreAgenteNaviero);
    textFill(*rs, "MaritimoNumAutorizacionNaviero", m.NumAutorizacionNaviero);
}

// The code list entry's identifier of a container type; 0 for a code the list lacks.
int32_t containerType(const QString& code) {
    // ItemData is stored as text, so it is parsed below.
    const QString item = LookupText("ItemData", "engRefCombo", "cboGroupName='CartaPorte_ContenedorMaritimo' AND Custom1=?",
                                    {code});
    bool ok = false;
    // Empty text from a missing entry fails to parse, so it also gives 0.
    const int32_t id = item.toInt(&ok);
    return ok ? id : 0;
}

}  // namespace

void ReconcileEmbarcacion(clsTransporteMaritimo& m) {
    // A vessel without a name is neither looked up nor made, and its VehicleID stays as it was.
    if (m.NombreEmbarc.isEmpty()) return;
    // Any preset VehicleID is replaced by the lookup by name.
    m.VehicleID = VehicleByName(2, 1, m.NombreEmbarc);
    // A result of 0 (no vessel of that name) makes a new one; a known vessel only fills the
    // waybill's empty values.
    if (m.VehicleID <= 0) newVessel(m);
    else fillFromVessel(m);
}

void ReconcileContenedores(clsTransporteMaritimo& m) {
    for (const auto& c : *m.Contenedores()) {
        // A container without a name is skipped and keeps its VehicleID.
        if (c->NombreContenedor.isEmpty()) continue;
        c->VehicleID = VehicleByName(2, 2, c->NombreContenedor);
        if (c->VehicleID <= 0) {
            Rows rs("SELECT * FROM orgVehicle WHERE VehicleID is Null");
            // The container belongs to the owning company like every other vehicle.
            AddVehicle(rs, 2, 2, c->NombreContenedor, true);
            WriteTexts(*rs, {{"MaritimoTipoContenedor", &c->TipoContenedor},
                             {"MaritimoMatriculaContenedor", &c->MatriculaContenedor}});
            rs->Update();
            c->VehicleID = rs->Value("VehicleID").toLong();
            // Only a new container with a type code gets its type identifier; an empty code leaves
            // TipoContenedorID as it was.
            if (!c->TipoContenedor.isEmpty()) c->TipoContenedorID = containerType(c->TipoContenedor);
            continue;
        }
        Rows rs("SELECT * FROM orgVehicle WHERE VehicleID=? AND ViaTransporteID=2 AND SubViaTransporteID=2", {c->VehicleID});
        // An identifier whose row is not a container fills nothing.
        if (rs->Eof()) continue;
        textFill(*rs, "MaritimoTipoContenedor", c->TipoContenedor);
        // This runs after the stored type may have filled an empty code, and only while the
        // identifier is still 0.
        if (c->TipoContenedorID == 0 && !c->TipoContenedor.isEmpty()) c->TipoContenedorID = containerType(c->TipoContenedor);
        textFill(*rs, "MaritimoMatriculaContenedor", c->MatriculaContenedor);
    }
}

}  // namespace transport::reconcile
