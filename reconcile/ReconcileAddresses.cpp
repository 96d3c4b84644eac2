#include "ReconcileAddresses.h"

#include <optional>

#include "AddressRows.h"
#include "AddressVersions.h"
#include "StampedAddresses.h"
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

using Filling = std::vector<std::pair<QString, Variant>>;

// The columns the stored row lacks and the file's address gives, when the row is the same
// place and says nothing against it; nothing when it is another place or says otherwise
// (then the file's address becomes one of its own and no waybill changes).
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
    for (const auto& [id, name] : candidates) {
        Rows rs("SELECT * FROM orgAddressDetail WHERE AddressDetailID=?", {id});
        if (rs->Eof()) continue;
        std::optional<Filling> fill = sameAddress(*rs, d);
        if (!fill || (!fill->empty() && usedByWaybill(id))) continue;
        // The country's code follows its identifier: a row lacking it takes it whoever reads it,
        // but for a stamped waybill's copy, which says what was stamped.
        if (rs->Value("CountryCode").text().isEmpty() && !d.CountryCode.isEmpty() &&
            !corvane::StampedAddresses::IsStampedCopy(Data(), id))
            fill->emplace_back(QStringLiteral("CountryCode"), Variant(d.CountryCode));
        for (const auto& [column, value] : *fill) rs->Fields(column) = value;
        if (!fill->empty()) rs->Update();
        if (!name.isEmpty()) d.Nombre = name;
        return id;
    }
    return 0;
}

}  // namespace transport::reconcile
