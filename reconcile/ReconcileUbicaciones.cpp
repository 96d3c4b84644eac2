// Locations: the business entity that sends or receives (found by RFC or created), its
// address at the location's place (found and completed, or created), and the catalogue
// location (found by entity and address or created), whose identifier makes the SAT
// IDUbicacion.
#include <optional>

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

// How the location's address meets one stored address of its company.
QString normal(const QString& text) { return text.simplified().toCaseFolded(); }

// The columns that say where a place is: a value the stored address has and the location's
// lacks or contradicts makes it another place. The postal code must be there on both.
bool placeColumn(const QString& column) {
    return column == QLatin1String("ZipCode") || column == QLatin1String("Street") ||
           column == QLatin1String("ExtNumber") || column == QLatin1String("IntNumber") ||
           column == QLatin1String("StateProvince");
}

// A value as its column keeps it: the colonia, municipality and locality codes are cut to
// their first 10 characters.
QString asStored(const QString& column, const QString& value) {
    return column.endsWith(QLatin1String("Code")) && column != QLatin1String("StateProvinceCode") ? value.left(10)
                                                                                                  : value;
}

using Filling = std::vector<std::pair<QString, Variant>>;

// The columns the stored row lacks and the location's address gives, when the row is the
// same place and says nothing against it; nothing when it is another place or says
// otherwise (then the location gets its own address and neither waybill changes).
std::optional<Filling> sameAddress(corvane::Recordset& rs, const clsDomicilio& d) {
    Filling fill;
    for (const AddressDetailColumn& c : AddressDetailTextColumns()) {
        const QString column = QLatin1String(c.column);
        const QString mine = asStored(column, d.*c.field);
        const QString theirs = rs.Value(c.column).text();
        if (normal(mine) == normal(theirs)) continue;
        const bool zip = column == QLatin1String("ZipCode");
        if (theirs.trimmed().isEmpty() && !zip) fill.emplace_back(column, Variant(mine));
        else if (!mine.trimmed().isEmpty() || placeColumn(column)) return std::nullopt;
    }
    // A new address without country is stored as Mexico's.
    const int32_t mine = d.CountryID == 0 ? kMexico : d.CountryID;
    const int32_t country = Engine()->getValue(rs.Value("CountryID")).toLong();
    if (country == 0) fill.emplace_back(QStringLiteral("CountryID"), Variant(mine));
    else if (country != mine) return std::nullopt;
    return fill;
}

// A saved waybill reads its address from the row: a row one uses is never filled in.
bool usedByWaybill(int32_t addressDetailId) {
    return LookupId("AddressDetailID", "docTransportUbicacion", "AddressDetailID=?", {addressDetailId}) != 0 ||
           LookupId("AddressDetailID", "docTransportFigura", "AddressDetailID=?", {addressDetailId}) != 0;
}

// The company's live address at the location's place, its missing values filled in where
// no saved waybill reads it; 0 when there is none. A location the file names takes only an
// address of that name; one without a name (a CFDI's) any, the one of the default name
// first, and its address takes the stored name, so the waybill's save keeps it.
int32_t samePlace(int32_t entity, clsDomicilio& d, bool named) {
    std::vector<std::pair<int32_t, QString>> candidates;
    {
        // Named, the lookup goes by company and name (an index); the name test is left out
        // of the statement, not made optional in it, which would read every address of the
        // company for each location of a workbook.
        const QString select = QStringLiteral(
            "SELECT orgAddress.AddressDetailID, orgAddress.AddressName FROM orgAddress INNER JOIN orgAddressDetail ON "
            "orgAddressDetail.AddressDetailID = orgAddress.AddressDetailID WHERE orgAddress.DeletedOn is Null AND "
            "orgAddressDetail.DeletedOn is Null AND orgAddress.BusinessEntityID=? AND TRIM(orgAddressDetail.ZipCode)=? ");
        const QString order = QStringLiteral("ORDER BY CASE WHEN orgAddress.AddressName=? THEN 0 ELSE 1 END, "
                                             "orgAddress.AddressDetailID");
        corvane::RecordsetPtr list =
            named ? Data().GetRecordset(select + QStringLiteral("AND orgAddress.AddressName=? ") + order, true,
                                        {entity, d.CodigoPostal.trimmed(), d.Nombre, d.Nombre})
                  : Data().GetRecordset(select + order, true, {entity, d.CodigoPostal.trimmed(), d.Nombre});
        corvane::RecordsetHandBack handBack(Data(), list);
        for (; !list->Eof(); list->MoveNext())
            candidates.emplace_back(list->Value("AddressDetailID").toLong(), list->Value("AddressName").text());
    }
    for (const auto& [id, name] : candidates) {
        Rows rs("SELECT * FROM orgAddressDetail WHERE AddressDetailID=?", {id});
        if (rs->Eof()) continue;
        std::optional<Filling> fill = sameAddress(*rs, d);
        if (!fill || (!fill->empty() && usedByWaybill(id))) continue;
        // The country's code follows its identifier: a row lacking it takes it whoever reads it.
        if (rs->Value("CountryCode").text().isEmpty() && !d.CountryCode.isEmpty())
            fill->emplace_back(QStringLiteral("CountryCode"), Variant(d.CountryCode));
        for (const auto& [column, value] : *fill) rs->Fields(column) = value;
        if (!fill->empty()) rs->Update();
        if (!name.isEmpty()) d.Nombre = name;
        return id;
    }
    return 0;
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
// one) with its address at the location's place, or a new entity with a new address.
void bindEntity(clsUbicacion& u, clsDomicilio& d, bool named) {
    completeCountry(d);
    completeNames(d);
    if (u.ResidenciaFiscal.isEmpty()) u.ResidenciaFiscal = "MEX";
    if (!u.RFCRemitenteDestinatario.isEmpty())
        u.BusinessEntityID = LookupId("BusinessEntityID", "orgBusinessEntityMainInfo",
                                      "OfficialNumber=?" + kLiveEntity,
                                      {u.RFCRemitenteDestinatario});
    if (u.BusinessEntityID == 0) {
        newBusinessEntity(u, d);
        return;
    }
    if (u.AddressDetailID != 0) return;
    // Another place of the company is another address: a found one is never moved.
    u.AddressDetailID = samePlace(u.BusinessEntityID, d, named);
    if (u.AddressDetailID == 0) u.AddressDetailID = NewAddress(d, u.BusinessEntityID, 0);
}

// The catalogue location of the entity and address, made when there is none. One taken
// by another location of the same kind in this waybill is left to it: two locations of one
// file stay two.
void bindCatalogue(clsCartaPorte& doc, clsUbicacion& u) {
    QString sql = QStringLiteral("SELECT * FROM cEstrava WHERE DeletedOn is Null AND BusinessEntityID=? AND AddressDetailID=?");
    corvane::Params params{u.BusinessEntityID, u.AddressDetailID};
    for (const auto& other : *doc.Ubicaciones())
        if (other.get() != &u && other->UbicacionID > 0 && other->TipoUbicacion == u.TipoUbicacion) {
            sql += QStringLiteral(" AND UbicacionID<>?");
            params.emplace_back(other->UbicacionID);
        }
    sql += QStringLiteral(" ORDER BY UbicacionID");
    Rows rs(sql, params);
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
    const bool named = !u.UbicacionNombre.isEmpty();
    if (!named) u.UbicacionNombre = "Dirección Entrega";
    clsDomicilio& d = *u.Domicilio();
    d.Nombre = u.UbicacionNombre;
    if (u.BusinessEntityID == 0) bindEntity(u, d, named);
    if (u.UbicacionID == 0) {
        const QString before = u.IDUbicacion;
        bindCatalogue(doc, u);
        quantitiesFollow(doc, u, before);
    }

    clsDocument& document = *doc.Document();
    if (u.TipoUbicacion == "Destino" && u.BusinessEntityID > 0 && document.BusinessEntityID == 0)
        document.BusinessEntityID = u.BusinessEntityID;
    if (!u.NavegacionTrafico.isEmpty()) u.TipoTransporteID = 2;
}

}  // namespace transport::reconcile
