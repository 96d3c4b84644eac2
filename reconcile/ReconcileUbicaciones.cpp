// Locations: the business entity that sends or receives (found by RFC or created), its
// address at the location's place (found and completed, or created), and the catalogue
// location (found by entity and address or created), whose identifier makes the SAT
// IDUbicacion of a waybill to be stamped.
#include "AddressRows.h"
#include "ModuleEngine.h"
#include "NewBusinessEntity.h"
#include "ReconcileAddresses.h"
#include "ReconcileParties.h"
#include "ReconcileRows.h"
#include "Reconciliation.h"
#include "clsCartaPorte.h"
#include "clsDocument.h"

namespace transport::reconcile {

using corvane::Variant;

namespace {

// Country of the address, each part only while it is empty.
void completeCountry(clsDomicilio& d) {
    if (d.CountryCode.isEmpty()) d.CountryCode = d.Pais;
    if (d.CountryCode.isEmpty()) d.CountryCode = "MEX";
    if (d.Pais.isEmpty()) d.Pais = "MEXICO";
    if (d.CountryID == 0) d.CountryID = LookupId("CountryID", "engRefCountry", "ISO3=?", {d.CountryCode});
}

// The party the location names: its tax residence is its country, else its address's.
Party partyOf(const clsUbicacion& u, const clsDomicilio& d) {
    int32_t country = 0;
    if (!u.ResidenciaFiscal.trimmed().isEmpty())
        country = LookupId("CountryID", "engRefCountry", "ISO3=?", {u.ResidenciaFiscal.trimmed()});
    if (country == 0) country = d.CountryID;
    return {u.RFCRemitenteDestinatario, u.NombreRemitenteDestinatario, country, u.NumRegIdTrib};
}

void newBusinessEntity(clsUbicacion& u, clsDomicilio& d, const Party& party) {
    // What tells this party from others of a generic RFC is kept with it.
    u.BusinessEntityID = InsertBusinessEntity(
        {u.NombreRemitenteDestinatario, party.CountryID, u.RFCRemitenteDestinatario, party.NumRegIdTrib});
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

// A location of no name whose RFC is no company's: the host keeps no company of no name, so
// the location stays without one, its address a row of its own (no company lists it) that the
// waybill names, once (a second run keeps the one it has).
void keepUnbound(clsUbicacion& u, clsDomicilio& d) {
    if (u.AddressDetailID == 0 && SaysAPlace(d)) u.AddressDetailID = InsertAddressDetailRow(d);
}

// A location without entity: its address completed, then the entity of its RFC (a live
// one; for a generic RFC, of its name and country too) with its address at the location's
// place, or a new entity of its name with a new address. True when the address was bound here.
bool bindEntity(clsUbicacion& u, clsDomicilio& d, bool named) {
    completeCountry(d);
    CompleteNames(d);
    const Party party = partyOf(u, d);
    if (u.ResidenciaFiscal.isEmpty()) u.ResidenciaFiscal = "MEX";
    u.BusinessEntityID = FindBusinessEntity(party, ByName::No);
    if (u.BusinessEntityID == 0) {
        if (!NamesSomeone(u.NombreRemitenteDestinatario)) {
            keepUnbound(u, d);
            return false;
        }
        newBusinessEntity(u, d, party);
        return true;
    }
    if (u.AddressDetailID != 0) return false;
    // Another place of the company is another address: a found one is never moved.
    u.AddressDetailID = SamePlace(u.BusinessEntityID, 0, d, named);
    if (u.AddressDetailID == 0) u.AddressDetailID = NewAddress(d, u.BusinessEntityID, 0);
    return true;
}

// What a catalogue location of no company is listed by when the file gives it no name: the
// RFC and the place it states.
QString unboundName(const clsUbicacion& u, const clsDomicilio& d) {
    QStringList parts;
    const auto add = [&parts](const QString& text) {
        if (!text.trimmed().isEmpty()) parts << text.trimmed();
    };
    add(u.RFCRemitenteDestinatario);
    add(d.Calle + QLatin1Char(' ') + d.NumeroExterior);
    add(d.Colonia);
    add(d.Municipio);
    add(d.CodigoPostal);
    return parts.isEmpty() ? u.UbicacionNombre : parts.join(QStringLiteral(", "));
}

// A new catalogue location (stamped, road) of the name, company and address given.
int32_t newCatalogueRow(const QString& name, int32_t BusinessEntityID, int32_t AddressDetailID) {
    // The columns written and the key read back: an added row of every column would be
    // read back whole.
    Rows rs("SELECT UbicacionID, UbicacionNombre, BusinessEntityID, TipoTransporteID, AddressDetailID, CreatedOn, "
            "CreatedBy FROM cEstrava WHERE UbicacionID is Null");
    rs->AddNew();
    Stamp(*rs);
    rs->Fields("UbicacionNombre") = TextOrNull(name);
    // A location of no company is catalogued as the catalogue keeps one: no company (Null).
    rs->Fields("BusinessEntityID") = BusinessEntityID > 0 ? Variant(BusinessEntityID) : Variant::Null();
    rs->Fields("TipoTransporteID") = Variant(int32_t(1));
    rs->Fields("AddressDetailID") = Variant(AddressDetailID);
    rs->Update();
    return rs->Value("UbicacionID").toLong();
}

// The catalogue location of the entity and address, made when there is none. One taken
// by another location of the same kind in this waybill is left to it: two locations of one
// file stay two. A location of no company gets one of its own: a catalogue row of no company
// is no party the file states (another's crossing, a legacy row), and is never taken for it.
void bindCatalogue(clsCartaPorte& doc, clsUbicacion& u, bool named) {
    if (u.BusinessEntityID == 0) {
        if (!named) u.UbicacionNombre = unboundName(u, *u.Domicilio());
        u.UbicacionID = newCatalogueRow(u.UbicacionNombre, 0, u.AddressDetailID);
        return;
    }
    QString where = QStringLiteral(" FROM cEstrava WHERE DeletedOn is Null AND BusinessEntityID=? AND AddressDetailID=?");
    corvane::Params params{u.BusinessEntityID, u.AddressDetailID};
    for (const auto& other : *doc.Ubicaciones())
        if (other.get() != &u && other->UbicacionID > 0 && other->TipoUbicacion == u.TipoUbicacion) {
            where += QStringLiteral(" AND UbicacionID<>?");
            params.emplace_back(other->UbicacionID);
        }
    where += QStringLiteral(" ORDER BY UbicacionID");
    {
        // A found location is only read; an updatable recordset is opened to add one.
        corvane::RecordsetPtr found = Data().ReadRecordset("SELECT UbicacionID, UbicacionNombre" + where, params);
        corvane::RecordsetHandBack handBack(Data(), found);
        if (!found->Eof()) {
            u.UbicacionNombre = found->Fields(1).Value().text();
            u.UbicacionID = found->Fields(0).Value().toLong();
        }
    }
    if (u.UbicacionID == 0) u.UbicacionID = newCatalogueRow(u.UbicacionNombre, u.BusinessEntityID, u.AddressDetailID);
}

}  // namespace

void ReconcileUbicacion(clsCartaPorte& doc, clsUbicacion& u) {
    const bool named = !u.UbicacionNombre.isEmpty();
    if (!named) u.UbicacionNombre = "Dirección Entrega";
    clsDomicilio& d = *u.Domicilio();
    d.Nombre = u.UbicacionNombre;
    const bool bound = u.BusinessEntityID == 0 && bindEntity(u, d, named);
    if (u.UbicacionID == 0) {
        bindCatalogue(doc, u, named);
        // A stamped waybill (one made from its issued file) names its locations, and its
        // quantities them, as it stamped them; a waybill to be stamped takes the catalogue's.
        if (doc.ComplementoTimbrado.isEmpty())
            doc.RenameUbicacion(u, u.TipoUbicacion.left(2).toUpper() + QString::number(u.UbicacionID).rightJustified(6, '0'));
    }
    // The catalogue location stays bound to the company's address at that place; the waybill
    // names a row that says what the file says (a stamp copies it as it is), under the
    // location's name when it is a new one.
    if (bound) {
        const QString found = d.Nombre;
        d.Nombre = u.UbicacionNombre;
        const int32_t stated = StatedAddress(u.BusinessEntityID, 0, u.AddressDetailID, d);
        if (stated == u.AddressDetailID) d.Nombre = found;
        u.AddressDetailID = stated;
    }

    clsDocument& document = *doc.Document();
    if (u.TipoUbicacion == "Destino" && u.BusinessEntityID > 0 && document.BusinessEntityID == 0)
        document.BusinessEntityID = u.BusinessEntityID;
    if (!u.NavegacionTrafico.isEmpty()) u.TipoTransporteID = 2;
}

}  // namespace transport::reconcile
