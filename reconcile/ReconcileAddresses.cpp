#include "ReconcileAddresses.h"

#include "AddressRows.h"
#include "ModuleEngine.h"
#include "PartyNames.h"
#include "ReconcileRows.h"

namespace transport::reconcile {

using corvane::Variant;

namespace {

constexpr int32_t kMexico = 412;

// How the file's address meets one stored address of its owner.
QString normal(const QString& text) { return corvane::NameKey(text); }

// The columns that say where a place is: a value the stored address has and the file's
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

// Whether the stored row is the place of the file's address: every column that says where
// it is (postal code, street, numbers, state) is the same as names compare, and no other
// column says otherwise; a column one of them leaves empty says nothing.
bool samePlace(corvane::Recordset& rs, const clsDomicilio& d) {
    for (const AddressDetailColumn& c : AddressDetailTextColumns()) {
        const QString column = QLatin1String(c.column);
        const QString mine = asStored(column, d.*c.field);
        const QString theirs = rs.Value(c.column).text();
        if (normal(mine) == normal(theirs)) continue;
        const bool zip = column == QLatin1String("ZipCode");
        if (theirs.trimmed().isEmpty() && !zip) continue;
        if (!mine.trimmed().isEmpty() || placeColumn(column)) return false;
    }
    // A new address without country is stored as Mexico's.
    const int32_t mine = d.CountryID == 0 ? kMexico : d.CountryID;
    const int32_t country = Engine()->getValue(rs.Value("CountryID")).toLong();
    return country == 0 || country == mine;
}

// Whether the stored row says exactly what the file's address says, column by column: case,
// blanks and empty columns count, and so do the country and its code.
bool saysExactly(corvane::Recordset& rs, const clsDomicilio& d) {
    for (const AddressDetailColumn& c : AddressDetailTextColumns())
        if (rs.Value(c.column).text() != (c.field == &clsDomicilio::CodigoPostal ? d.*c.field : asStored(QLatin1String(c.column), d.*c.field)))
            return false;
    const int32_t country = d.CountryID == 0 ? kMexico : d.CountryID;
    if (Engine()->getValue(rs.Value("CountryID")).toLong() != country) return false;
    const QString stored = rs.Value("CountryCode").text();
    const QString mine = d.CountryCode.isEmpty() ? CountryCodeOf(Data(), country) : d.CountryCode;
    return (stored.isEmpty() ? CountryCodeOf(Data(), country) : stored) == mine;
}

}  // namespace

void CompleteNames(clsDomicilio& d) {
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

int32_t SamePlace(int32_t BusinessEntityID, int32_t ContactID, clsDomicilio& d, bool named) {
    // A contact's addresses carry no entity: the owner is the one that is given.
    const bool entity = BusinessEntityID > 0;
    const QString owner = entity ? QStringLiteral("orgAddress.BusinessEntityID=?") : QStringLiteral("orgAddress.ContactID=?");
    const Variant ownerId(entity ? BusinessEntityID : ContactID);
    const QString key = corvane::NameKey(d.Nombre);
    std::vector<std::pair<int32_t, QString>> candidates;
    {
        // Named, the lookup goes by owner and name key (an index): folding every name of
        // the owner for each location of a workbook took time that grew with the square of
        // its locations. Unnamed, the addresses of the owner at the postal code, those of
        // the name first.
        if (named) KeyNames(kAddressNames, owner, {ownerId});
        const QString select =
            "SELECT orgAddress.AddressDetailID, orgAddress.AddressName FROM orgAddress INNER JOIN orgAddressDetail ON "
            "orgAddressDetail.AddressDetailID = orgAddress.AddressDetailID WHERE orgAddress.DeletedOn is Null AND "
            "orgAddressDetail.DeletedOn is Null AND " + owner + " AND TRIM(orgAddressDetail.ZipCode)=? ";
        const QString order = QStringLiteral("ORDER BY CASE WHEN cv_name(orgAddress.AddressName)=? THEN 0 ELSE 1 END, "
                                             "orgAddress.AddressDetailID");
        corvane::RecordsetPtr list =
            named ? Data().GetRecordset(select + QStringLiteral("AND orgAddress.AddressNameKey=? ") + order, true,
                                        {ownerId, d.CodigoPostal.trimmed(), Variant(key), Variant(key)})
                  : Data().GetRecordset(select + order, true, {ownerId, d.CodigoPostal.trimmed(), Variant(key)});
        corvane::RecordsetHandBack handBack(Data(), list);
        for (; !list->Eof(); list->MoveNext()) {
            const QString name = list->Value("AddressName").text();
            // A key written by another program is only a hint: the name decides.
            if (named && corvane::NameKey(name) != key) continue;
            candidates.emplace_back(list->Value("AddressDetailID").toLong(), name);
        }
    }
    // Nothing of the row is written: it is the master data the binding found, which other
    // records and windows read; what the waybill states is the file's (StatedAddress).
    for (const auto& [id, name] : candidates) {
        Rows rs("SELECT * FROM orgAddressDetail WHERE AddressDetailID=?", {id});
        if (rs->Eof() || !samePlace(*rs, d)) continue;
        if (!name.isEmpty()) d.Nombre = name;
        return id;
    }
    return 0;
}

int32_t SaidAddress(int32_t BusinessEntityID, int32_t ContactID, clsDomicilio& d, int32_t except) {
    // The owner's live addresses at the postal code, of the address's name first.
    const bool entity = BusinessEntityID > 0;
    const QString owner = entity ? QStringLiteral("a.BusinessEntityID=?") : QStringLiteral("a.ContactID=?");
    std::vector<std::pair<int32_t, QString>> candidates;
    {
        corvane::RecordsetPtr list = Data().GetRecordset(
            "SELECT a.AddressDetailID, a.AddressName FROM orgAddress a INNER JOIN orgAddressDetail r ON r.AddressDetailID = "
            "a.AddressDetailID WHERE a.DeletedOn is Null AND r.DeletedOn is Null AND " + owner +
                " AND IFNULL(r.ZipCode, '')=? ORDER BY CASE WHEN cv_name(a.AddressName)=? THEN 0 ELSE 1 END, "
                "a.AddressDetailID",
            true, {Variant(entity ? BusinessEntityID : ContactID), Variant(d.CodigoPostal), Variant(corvane::NameKey(d.Nombre))});
        corvane::RecordsetHandBack handBack(Data(), list);
        for (; !list->Eof(); list->MoveNext())
            candidates.emplace_back(list->Value("AddressDetailID").toLong(), list->Value("AddressName").text());
    }
    for (const auto& [id, name] : candidates) {
        if (id == except) continue;
        Rows rs("SELECT * FROM orgAddressDetail WHERE AddressDetailID=?", {id});
        if (rs->Eof() || !saysExactly(*rs, d)) continue;
        if (!name.isEmpty()) d.Nombre = name;
        return id;
    }
    return 0;
}

int32_t StatedAddress(int32_t BusinessEntityID, int32_t ContactID, int32_t bound, clsDomicilio& d) {
    if (bound > 0) {
        Rows rs("SELECT * FROM orgAddressDetail WHERE AddressDetailID=?", {bound});
        if (!rs->Eof() && saysExactly(*rs, d)) return bound;
    }
    // Another address of the owner that says it (one an earlier file's waybill made), else a new one.
    if (const int32_t said = SaidAddress(BusinessEntityID, ContactID, d, bound)) return said;
    const bool entity = BusinessEntityID > 0;
    return NewAddress(d, entity ? BusinessEntityID : 0, entity ? 0 : ContactID);
}

}  // namespace transport::reconcile
