// Locations: the business entity that sends or receives (found by RFC or created), its
// address of the location's name (refreshed or created), and the catalogue location
// (found by entity and address or created), whose identifier makes the SAT IDUbicacion.
#include "AddressRows.h"
#include "ModuleEngine.h"
#include "ReconcileRows.h"
#include "Reconciliation.h"
#include "clsCartaPorte.h"
#include "clsDocument.h"

namespace transport::reconcile {

using corvane::Variant;

namespace {

constexpr int32_t kMexico = 412;

// Country of the address, each part only while it is empty.
void completeCountry(clsDomicilio& d) {
    if (d.CountryCode.isEmpty()) d.CountryCode = d.Pais;
    if (d.CountryCode.isEmpty()) d.CountryCode = "MEX";
    if (d.Pais.isEmpty()) d.Pais = "MEXICO";
    if (d.CountryID == 0) d.CountryID = LookupId("CountryID", "engRefCountry", "ISO3=?", {d.CountryCode});
}

// Names of state, colonia, municipality and locality from their SAT codes: from the postal
// catalogue in Mexico (the last three within the state), the code itself elsewhere.
void completeNames(clsDomicilio& d) {
    const bool mexico = d.CountryID == kMexico;
    auto fill = [&](QString& name, const QString& code, const char* column, const char* codeColumn, bool inState) {
        if (!name.isEmpty() || code.isEmpty()) return;
        if (!mexico) {
            name = code;
            return;
        }
        if (inState)
            name = LookupText(column, "engrefCountryAddress", "State=? AND " + QLatin1String(codeColumn) + "=?",
                              {d.Estado, code});
        else
            name = LookupText(column, "engrefCountryAddress", QLatin1String(codeColumn) + "=?", {code});
    };
    fill(d.Estado, d.EstadoCode, "State", "StateCode", false);
    fill(d.Colonia, d.ColoniaCode, "City", "CityCode", true);
    fill(d.Municipio, d.MunicipioCode, "Municipality", "MunicipalityCode", true);
    fill(d.Localidad, d.LocalidadCode, "Autonomia", "AutonomiaCode", true);
}

// The entity's stored address takes the location's values: country always, the other
// columns where the location has a value; the colonia, municipality and locality codes
// keep their first 10 characters.
void refreshAddress(int32_t addressDetailId, const clsDomicilio& d) {
    Rows rs("SELECT * FROM orgAddressDetail WHERE AddressDetailID=?", {addressDetailId});
    if (rs->Eof()) return;
    rs->Fields("CountryID") = Variant(d.CountryID);
    rs->Fields("CountryCode") = Variant(d.CountryCode);
    const std::pair<const char*, QString> columns[] = {
        {"Street", d.Calle},
        {"ExtNumber", d.NumeroExterior},
        {"IntNumber", d.NumeroInterior},
        {"StateProvince", d.Estado},
        {"StateProvinceCode", d.EstadoCode},
        {"City", d.Colonia},
        {"CityCode", d.ColoniaCode.left(10)},
        {"ZipCode", d.CodigoPostal},
        {"Municipality", d.Municipio},
        {"MunicipalityCode", d.MunicipioCode.left(10)},
        {"Region", d.Localidad},
        {"ProvinceCode", d.LocalidadCode.left(10)},
        {"Comments", d.Referencia},
    };
    for (const auto& [column, value] : columns)
        if (!value.isEmpty()) rs->Fields(column) = Variant(value);
    rs->Update();
}

void newBusinessEntity(clsUbicacion& u, clsDomicilio& d) {
    {
        Rows rs("SELECT * FROM orgBusinessEntity WHERE BusinessEntityID is Null");
        rs->AddNew();
        rs->Fields("BusinessEntityTypeID") = Variant(int32_t(1));
        rs->Fields("OfficialName") = TextOrNull(u.NombreRemitenteDestinatario);
        rs->Fields("CategoryTypeID") = Variant(int32_t(1));
        rs->Fields("CountryID") = Variant(d.CountryID);
        rs->Fields("LanguageID") = Variant(int32_t(3));
        rs->Fields("Comments") = TextOrNull(u.RFCRemitenteDestinatario);
        Stamp(*rs);
        rs->Update();
        u.BusinessEntityID = rs->Value("BusinessEntityID").toLong();
    }
    u.AddressDetailID = NewAddress(d, u.BusinessEntityID, 0);

    Rows rs("SELECT * FROM orgBusinessEntityMainInfo WHERE BusinessEntityID=?", {u.BusinessEntityID});
    if (rs->Eof()) rs->AddNew();
    rs->Fields("BusinessEntityID") = Variant(u.BusinessEntityID);
    rs->Fields("OfficialNumber") = TextOrNull(u.RFCRemitenteDestinatario);
    rs->Fields("AddressDeliveryDetailID") = Variant(u.AddressDetailID);
    rs->Fields("AddressDeliveryName") = TextOrNull(u.UbicacionNombre);
    rs->Fields("AddressDeliveryCountryName") = Variant("MEXICO");
    rs->Fields("AddressDeliveryStateProvince") = TextOrNull(d.Estado);
    rs->Fields("AddressDeliveryCity") = TextOrNull(d.Colonia);
    rs->Fields("AddressDeliveryZipCode") = Variant(d.CodigoPostal);  // as it is, even empty
    rs->Fields("AddressDeliveryMunicipality") = TextOrNull(d.Municipio);
    rs->Fields("AddressDeliveryStreet") = TextOrNull(d.Calle);
    rs->Fields("AddressDeliveryExtNumber") = TextOrNull(d.NumeroExterior);
    rs->Fields("AddressDeliveryIntNumber") = TextOrNull(d.NumeroInterior);
    rs->Fields("AddressDeliveryComments") = TextOrNull(d.Referencia);
    rs->Update();
}

// A location without entity: its address completed, then the entity of its RFC (a live
// one) with the address of the location's name, or a new entity with a new address.
void bindEntity(clsUbicacion& u, clsDomicilio& d) {
    completeCountry(d);
    completeNames(d);
    if (u.ResidenciaFiscal.isEmpty()) u.ResidenciaFiscal = "MEX";
    if (!u.RFCRemitenteDestinatario.isEmpty())
        u.BusinessEntityID = LookupId("BusinessEntityID", "orgBusinessEntityMainInfo",
                                      "OfficialNumber=? AND BusinessEntityID in(SELECT BusinessEntityID FROM "
                                      "orgBusinessEntity WHERE DeletedOn is Null)",
                                      {u.RFCRemitenteDestinatario});
    if (u.BusinessEntityID == 0) {
        newBusinessEntity(u, d);
        return;
    }
    if (u.AddressDetailID != 0) return;
    u.AddressDetailID = LookupId("AddressDetailID", "orgAddress",
                                 "DeletedOn is Null AND BusinessEntityID=? AND AddressName=?",
                                 {u.BusinessEntityID, u.UbicacionNombre});
    if (u.AddressDetailID != 0) refreshAddress(u.AddressDetailID, d);
    else u.AddressDetailID = NewAddress(d, u.BusinessEntityID, 0);
}

// The catalogue location of the entity and address, made when there is none.
void bindCatalogue(clsUbicacion& u) {
    Rows rs("SELECT * FROM cEstrava WHERE DeletedOn is Null AND BusinessEntityID=? AND AddressDetailID=?",
            {u.BusinessEntityID, u.AddressDetailID});
    if (rs->Eof()) {
        rs->AddNew();
        Stamp(*rs);
        rs->Fields("UbicacionNombre") = TextOrNull(u.UbicacionNombre);
        rs->Fields("BusinessEntityID") = Variant(u.BusinessEntityID);
        rs->Fields("TipoTransporteID") = Variant(int32_t(1));
        rs->Fields("AddressDetailID") = Variant(u.AddressDetailID);
        rs->Update();
    } else {
        u.UbicacionNombre = rs->Value("UbicacionNombre").text();
    }
    u.UbicacionID = rs->Value("UbicacionID").toLong();
    u.IDUbicacion = u.TipoUbicacion.left(2).toUpper() + QString::number(u.UbicacionID).rightJustified(6, '0');
}

// The quantities carried that named the location by the identifier it arrived with name it
// by its catalogue location from now on, as the editor's quantities do; the complement
// would otherwise name a location that is not there.
void quantitiesFollow(clsCartaPorte& doc, const clsUbicacion& u, const QString& before) {
    const bool origen = u.TipoUbicacion == QLatin1String("Origen");
    if (before.isEmpty() || (!origen && u.TipoUbicacion != QLatin1String("Destino"))) return;
    for (const auto& m : *doc.Mercancias())
        for (const auto& c : *m->CantidadesTransporta()) {
            if (origen && c->OrigenUbicacionID == 0 && c->IDOrigen() == before) {
                c->OrigenUbicacionID = u.UbicacionID;
                c->SetIDOrigen(u.IDUbicacion);
            } else if (!origen && c->DestinoUbicacionID == 0 && c->IDDestino() == before) {
                c->DestinoUbicacionID = u.UbicacionID;
                c->SetIDDestino(u.IDUbicacion);
            }
        }
}

}  // namespace

void ReconcileUbicacion(clsCartaPorte& doc, clsUbicacion& u) {
    if (u.UbicacionNombre.isEmpty()) u.UbicacionNombre = "Dirección Entrega";
    clsDomicilio& d = *u.Domicilio();
    d.Nombre = u.UbicacionNombre;
    if (u.BusinessEntityID == 0) bindEntity(u, d);
    if (u.UbicacionID == 0) {
        const QString before = u.IDUbicacion;
        bindCatalogue(u);
        quantitiesFollow(doc, u, before);
    }

    clsDocument& document = *doc.Document();
    if (u.TipoUbicacion == "Destino" && u.BusinessEntityID > 0 && document.BusinessEntityID == 0)
        document.BusinessEntityID = u.BusinessEntityID;
    if (!u.NavegacionTrafico.isEmpty()) u.TipoTransporteID = 2;
}

}  // namespace transport::reconcile
