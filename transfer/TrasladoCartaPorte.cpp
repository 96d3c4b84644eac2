/*
 * Builds in memory the road waybill of a transfer document. CrearCartaPorteTraslado adds it to the
 * collection and sets a header for a road shipment that is not international. It then adds the
 * driver as operator, the origin and destination, one goods line per document line, and the
 * vehicle with up to two trailers. Values come from single-row lookups by identifier against
 * contacts, entities, products, currencies and vehicles. The only writes are location-catalogue
 * rows in cEstrava and, when an existing catalogue row's address is not yet linked to the entity,
 * that link.
 */
#include "TrasladoCartaPorte.h"

#include "AddressRows.h"
#include "InputRules.h"
#include "StoredMarks.h"
#include "ModuleEngine.h"
#include "ReconcileRows.h"

namespace transport {

using corvane::Variant;
using reconcile::LookupId;
using reconcile::LookupText;
using reconcile::Rows;

namespace {

constexpr int32_t kMexico = 412;
// Written both to each location and to any catalogue row created for it, so the two carry the same
// transport type.
constexpr int32_t kRoad = 1;

// The contact becomes figure type "01" with TipoFiguraID 1. Its country is its citizenship and its
// address is its live main address. Its name comes from the contact list, its licence from its
// "Licencia Manejo" identification and its RFC from its main info. ResidenciaFiscalFigura copies
// the domicile's country code, so SetDomicilio must run first.
void AddOperador(clsCartaPorte& cp, int32_t contact) {
    auto f = cp.FigurasTransporte()->Add("IDNew");
    f->TipoFigura = "01";
    f->TipoFiguraID = 1;
    f->ContactID = contact;
    f->CountryID = LookupId("CountryCityzenshipID", "orgContact", "ContactID=?", {Variant(contact)});
    f->AddressDetailID = LookupId("AddressDetailID", "orgAddress",
                                  "DeletedOn is Null AND AddressDetailID>0 AND IsMainAddress<>0 AND ContactID=?",
                                  {Variant(contact)});
    SetDomicilio(*f->Domicilio(), f->CountryID, f->AddressDetailID);
    f->NombreFigura = LookupText("ContactName", "vwQELContactList", "ContactID=?", {Variant(contact)});
    f->NumLicencia = LookupText("IdentificationValue", "orgIdentificationKey",
                                "IdentificationName='Licencia Manejo' AND ContactID=?", {Variant(contact)});
    f->ResidenciaFiscalFigura = f->Domicilio()->CountryCode;
    f->RFCFigura = LookupText("OfficialNumber", "orgContactMainInfo", "ContactID=?", {Variant(f->ContactID)});
}

// The side's catalogue location: the first live row of its address detail, or a new one
// named after the business entity (and the depot); an existing row gets the entity's
// address link when the entity has none. Sets the location's catalogue fields.
void CatalogoUbicacion(clsUbicacion& u, const TrasladoLado& side, const QString& prefix) {
    QString name;
    {
        // The row is looked up by address detail only, so two sides sharing one address reuse one
        // catalogue row, whichever entity first created it.
        Rows rs("SELECT * FROM cEstrava WHERE DeletedOn is Null AND AddressDetailID=?", {Variant(side.AddressDetailID)});
        // A new row is stamped and named after the entity. With a depot, entity E and depot N give
        // "E - (Almacén N)"; without one, just "E".
        if (rs->Eof()) {
            rs->AddNew();
            reconcile::Stamp(*rs);
            name = LookupText("OfficialName", "orgBusinessEntity", "BusinessEntityID=?", {Variant(side.BusinessEntityID)});
            if (!side.DepotName.isEmpty()) name += QString::fromUtf8(" - (Almacén ") + side.DepotName + ")";
            rs->Fields("UbicacionNombre") = TextOrNull(name);
            rs->Fields("BusinessEntityID") = Variant(side.BusinessEntityID);
            rs->Fields("TipoTransporteID") = Variant(kRoad);
            rs->Fields("AddressDetailID") = Variant(side.AddressDetailID);
            rs->Update();
        } else {
            // An existing row keeps its stored name. Whether the entity itself links to this
            // address decides where the domicile's name comes from.
            const int32_t address = LookupId("AddressID", "orgAddress",
                                             "DeletedOn is Null AND AddressDetailID=? AND BusinessEntityID=?",
                                             {Variant(side.AddressDetailID), Variant(side.BusinessEntityID)});
            if (address != 0) {
                // The name the company lists the address under, as it is: a name given here
                // to an unnamed one would be written into the shared address at the save.
                u.Domicilio()->Nombre = LookupText("AddressName", "orgAddress", "AddressID=?", {Variant(address)});
            } else {
                // The company's main address only when it has none.
                AddOwnerLink(Data(), side.AddressDetailID, side.BusinessEntityID, int32_t(0), 3, TextOrNull(side.DepotName));
                u.Domicilio()->Nombre = side.DepotName;
            }
            name = rs->Value("UbicacionNombre").text();
        }
        // Read from the row after the insert or the lookup, so a new row yields the identifier its
        // insert assigned.
        u.UbicacionID = rs->Fields("UbicacionID").Value().toLong();
    }
    u.UbicacionNombre = name;
    // The prefix plus the catalogue identifier padded to six digits; an origin with UbicacionID 42
    // gives "OR000042".
    u.IDUbicacion = prefix + corvane::Format(Variant(u.UbicacionID), "000000");
    u.NombreRemitenteDestinatario = name;
}

void AddUbicacion(clsCartaPorte& cp, const TrasladoLado& side, bool destino, double distancia,
                  const QDateTime& fecha) {
    auto u = cp.Ubicaciones()->Add("IDNew");
    u->TipoTransporteID = kRoad;
    u->TipoUbicacion = destino ? "Destino" : "Origen";
    // Destination is TipoUbicacionID 1 and origin is 0. The domicile's country comes from the
    // entity, not from the address.
    u->TipoUbicacionID = destino ? 1 : 0;
    u->BusinessEntityID = side.BusinessEntityID;
    const int32_t country =
        LookupId("CountryID", "orgBusinessEntity", "BusinessEntityID=?", {Variant(side.BusinessEntityID)});
    u->AddressDetailID = side.AddressDetailID;
    SetDomicilio(*u->Domicilio(), country, side.AddressDetailID);
    u->DistanciaRecorrida = distancia;
    u->FechaHoraSalidaLlegada = fecha;
    CatalogoUbicacion(*u, side, destino ? "DE" : "OR");
    // The side names its company as the company is named now, not as the catalogue
    // location made from it once was (a renamed own company keeps its old location name).
    CompleteParty(*u);
}

// The product's hazardous-material flag, read as every window reads it: "Sí" as a goods
// line's save stores it, or the 1 "Productos" once stored.
bool Peligroso(const Variant& flag) { return corvane::StoredSiNo(flag) == QString::fromUtf8("Sí"); }

void AddMercancias(clsCartaPorte& cp, const clsDocument& document) {
    corvane::CorvaneLib* engine = Engine();
    auto goods = cp.Mercancias();
    // One weight unit, kilograms, for the whole set of goods.
    goods->UnidadPeso = "KGM";
    for (const auto& line : *document.DocumentItems) {
        auto m = goods->Add("IDNew");
        m->ProductID = line->ProductID;
        m->ProductKey = line->ProductKey;
        m->Unidad = line->Unit;
        m->BienesTransp = line->ClaveProdServ;
        m->Cantidad = line->Quantity;
        m->ClaveUnidad = line->ClaveUnidad;
        m->Descripcion = line->Description;
        // The currency symbol is looked up for each line, so lines in different currencies keep
        // their own.
        m->Moneda = LookupText("IntlSymbol", "engRefCurrency", "CurrencyID=?", {Variant(line->CurrencyID)});
        m->DimensionAltura = line->DimensionAltura;
        m->DimensionAnchura = line->DimensionAnchura;
        m->DimensionLongitud = line->DimensionLongitud;
        m->DimensionUnidad = "cm";
        // Empty unless all three dimensions are above 0, and the unit is always "cm".
        m->Dimensiones = DimensionesText(m->DimensionLongitud, m->DimensionAltura, m->DimensionAnchura, m->DimensionUnidad);
        Rows rs("SELECT * FROM orgProduct WHERE ProductID=?", {Variant(line->ProductID)});
        // A line whose product row is missing keeps its line data but gets no weight or
        // hazardous-material fields.
        if (rs->Eof()) continue;
        // The product's weight is kilograms per unit; the line's, as the complement states it.
        m->PesoEnKg = corvane::SatProduct(m->Cantidad, engine->getValue(rs->Value("ProductWeight")).toDouble(),
                                          QStringLiteral("PesoEnKg"));
        // Normalised to exactly "Sí" or "No", whatever form the product stored.
        m->MaterialPeligroso = Peligroso(rs->Value("MaterialPeligroso")) ? QString::fromUtf8("Sí") : "No";
        m->CveMaterialPeligroso = rs->Value("CveMaterialPeligroso").text();
        m->Embalaje = rs->Value("Embalaje").text();
        m->DescripEmbalaje = rs->Value("DescripEmbalaje").text();
    }
}

void AddVehiculo(clsCartaPorte& cp, int32_t vehicle) {
    auto road = cp.Mercancias()->Autotransporte();
    road->VehicleID = vehicle;
    // The vehicle identifier is stored even when it is 0 or less. Only a positive identifier that
    // exists fills permits, identification and insurance.
    if (vehicle <= 0) return;
    Rows rs("SELECT * FROM orgVehicle WHERE VehicleID=?", {Variant(vehicle)});
    if (rs->Eof()) return;
    auto text = [&](const char* column) { return rs->Value(column).text(); };
    road->PermSCT = text("AutotransportePermSCT");
    road->NumPermisoSCT = text("AutotransporteNumPermisoSCT");
    road->IdentificacionVehicular()->ConfigVehicular = text("AutotransporteConfigVehicular");
    road->IdentificacionVehicular()->PlacaVM = text("PlateNumber");
    road->IdentificacionVehicular()->AnioModeloVM = text("AutotransporteAnioModeloVM");
    auto s = road->Seguros();
    s->AseguraRespCivil = text("AutotransporteAseguraRespCivil");
    s->PolizaRespCivil = text("AutotransportePolizaRespCivil");
    s->AseguraMedAmbiente = text("AutotransporteAseguraMedAmbiente");
    s->PolizaMedAmbiente = text("AutotransportePolizaMedAmbiente");
    s->AseguraCarga = text("AutotransporteAseguraCarga");
    s->PolizaCarga = text("AutotransportePolizaCarga");
    s->PrimaSeguro = Engine()->getValue(rs->Value("AutotransportePrimaSeguro")).toDouble();
}

void AddRemolque(clsCartaPorte& cp, int slot, int32_t trailer) {
    // A trailer identifier of 0 or less, or one with no vehicle row, adds nothing.
    if (trailer <= 0) return;
    Rows rs("SELECT * FROM orgVehicle WHERE VehicleID=?", {Variant(trailer)});
    if (rs->Eof()) return;
    auto trailers = cp.Mercancias()->Autotransporte()->Remolques();
    // Slots are keyed "ID1" and "ID2". An item already under the slot's key is reused rather than
    // added twice.
    const QString key = "ID" + QString::number(slot);
    auto r = trailers->Item(key);
    if (!r) r = trailers->Add(key);
    r->VehicleID = trailer;
    r->SubTipoRem = rs->Value("AutotransporteSubTipoRem").text();
    r->Placa = rs->Value("AutotransporteRemolquePlaca").text();
}

}  // namespace

QString DimensionesText(double longitud, double altura, double anchura, const QString& unidad) {
    // Any dimension of 0 or less gives an empty text. The order is length/height/width, with the
    // unit appended without a space.
    if (longitud <= 0 || altura <= 0 || anchura <= 0) return QString();
    return corvane::DoubleToText(longitud) + "/" + corvane::DoubleToText(altura) + "/" +
           corvane::DoubleToText(anchura) + unidad;
}

std::shared_ptr<clsCartaPorte> CrearCartaPorteTraslado(clsCartaPortes& docs, const TrasladoCartaPorteDatos& in) {
    auto cp = docs.Add("IDNew");
    cp->DocumentID = in.DocumentID;
    // The waybill is dated at the current civil time, with an empty description.
    cp->Fecha = corvane::CivilNow();
    cp->Descripcion.clear();
    cp->TranspInternac = "No";
    cp->PaisOrigenDestinoID = kMexico;
    cp->Autotransporte = true;
    AddOperador(*cp, in.ContactID);
    // The origin gets distance 0; only the destination carries the distance travelled.
    AddUbicacion(*cp, in.Origen, false, 0, in.FechaHoraSalida);
    AddUbicacion(*cp, in.Destino, true, in.DistanciaRecorrida, in.FechaHoraLlegada);
    // Without a source document the waybill has no goods lines.
    if (in.Document) AddMercancias(*cp, *in.Document);
    AddVehiculo(*cp, in.VehicleID);
    AddRemolque(*cp, 1, in.RemolqueVehicleID1);
    AddRemolque(*cp, 2, in.RemolqueVehicleID2);
    return cp;
}

}  // namespace transport
