#include "ReconcileAddresses.h"

#include "AddressRows.h"
#include "ModuleEngine.h"
#include "PartyNames.h"
#include "ReconcileRows.h"

#include <array>
#include <memory>
#include <optional>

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

// The detail columns the comparisons read, in this order after the columns a query puts
// first: the text columns, then CountryID and CountryCode. Read by position: a name would be
// looked up again for every column of every candidate.
QString detailColumns(const QString& table) {
    QString out;
    for (const AddressDetailColumn& c : AddressDetailTextColumns())
        out += QStringLiteral(", %1.%2 AS %2").arg(table, QLatin1String(c.column));
    return out + QStringLiteral(", %1.CountryID AS CountryID, %1.CountryCode AS CountryCode").arg(table);
}

// The detail row `at` the position of its first text column, as the comparisons read it.
struct Detail {
    corvane::Recordset& rs;
    int at;
    QString text(size_t column) const { return rs.Fields(at + static_cast<int>(column)).Value().text(); }
    corvane::Variant countryId() const { return rs.Fields(at + int(AddressDetailTextColumns().size())).Value(); }
    QString countryCode() const { return rs.Fields(at + int(AddressDetailTextColumns().size()) + 1).Value().text(); }
};

// Whether the detail row `id` is there and `test` holds for it, read without an updatable
// recordset and only its compared columns.
template <class Test>
bool detailHolds(int32_t id, Test test) {
    static const QString select =
        "SELECT AddressDetailID" + detailColumns(QStringLiteral("orgAddressDetail")) + " FROM orgAddressDetail WHERE AddressDetailID=?";
    corvane::RecordsetPtr rs = Data().ReadRecordset(select, {Variant(id)});
    corvane::RecordsetHandBack handBack(Data(), rs);
    return !rs->Eof() && test(Detail{*rs, 1});
}

// The file's address as the place comparison reads it: each text column's NameKey, made once
// for all the stored rows it is compared with.
struct PlaceKeys {
    std::vector<QString> keys;
    explicit PlaceKeys(const clsDomicilio& d) {
        for (const AddressDetailColumn& c : AddressDetailTextColumns()) keys.push_back(normal(d.*c.field));
    }
};

// The columns in the order samePlace reads them: those that say where a place is first, as a
// row at another place mostly differs there (the outcome is the same in any order).
const std::vector<size_t>& placeOrder() {
    static const std::vector<size_t> order = [] {
        std::vector<size_t> out;
        const auto& columns = AddressDetailTextColumns();
        for (int pass = 0; pass < 2; ++pass)
            for (size_t i = 0; i < columns.size(); ++i)
                if (placeColumn(QLatin1String(columns[i].column)) == (pass == 0)) out.push_back(i);
        return out;
    }();
    return order;
}

// Whether the stored row is the place of the file's address: every column that says where
// it is (postal code, street, numbers, state) is the same as names compare, and no other
// column says otherwise; a column one of them leaves empty says nothing.
bool samePlace(const Detail& rs, const clsDomicilio& d, const PlaceKeys& mineKeys) {
    const auto& columns = AddressDetailTextColumns();
    for (size_t i : placeOrder()) {
        const AddressDetailColumn& c = columns[i];
        const QString column = QLatin1String(c.column);
        const QString& mine = d.*c.field;
        const QString theirs = rs.text(i);
        // The same text is the same key: the key is made only of a text that differs.
        if (mine == theirs || mineKeys.keys[i] == normal(theirs)) continue;
        const bool zip = column == QLatin1String("ZipCode");
        if (theirs.trimmed().isEmpty() && !zip) continue;
        if (!mine.trimmed().isEmpty() || placeColumn(column)) return false;
    }
    // A new address without country is stored as Mexico's.
    const int32_t mine = d.CountryID == 0 ? kMexico : d.CountryID;
    const int32_t country = Engine()->getValue(rs.countryId()).toLong();
    return country == 0 || country == mine;
}

// Of rows that hold, in their order, the first whose name is the key's, else the first: the
// name is made a key only for the rows that hold.
struct FirstOfName {
    const QString& key;
    std::pair<int32_t, QString> found{0, QString()};
    // Takes a row that holds; true once it is the one (no later row can be).
    bool take(int32_t id, const Variant& name) {
        // A row of no name (Null) has no key: it is no row of the name.
        if (!name.isNull() && normal(name.text()) == key) {
            found = {id, name.text()};
            return true;
        }
        if (found.first == 0) found = {id, name.text()};
        return false;
    }
};

// Of the owner's addresses listed (`list`: AddressDetailID, AddressName, then the detail
// columns, by AddressDetailID), the first that `holds`, one of the key's name before any other.
template <class Accept, class Holds>
std::pair<int32_t, QString> firstOfName(corvane::Recordset& list, const QString& key, Accept accept, Holds holds) {
    FirstOfName first{key};
    for (; !list.Eof(); list.MoveNext()) {
        const Variant name = list.Fields(1).Value();
        const int32_t id = list.Fields(0).Value().toLong();
        if (!accept(id, name.text()) || !holds(Detail{list, 2})) continue;
        if (first.take(id, name)) break;
    }
    return first.found;
}

// Whether the stored row says exactly what the file's address says, column by column: case,
// blanks and empty columns count, and so do the country and its code.
bool saysExactly(const Detail& rs, const clsDomicilio& d) {
    const auto& columns = AddressDetailTextColumns();
    for (size_t i = 0; i < columns.size(); ++i) {
        const AddressDetailColumn& c = columns[i];
        if (rs.text(i) != d.*c.field)
            return false;
    }
    const int32_t country = d.CountryID == 0 ? kMexico : d.CountryID;
    if (Engine()->getValue(rs.countryId()).toLong() != country) return false;
    const QString stored = rs.countryCode();
    // The country's own code is asked once, whichever side lacks one.
    QString code;
    bool asked = false;
    const auto countryCode = [&]() -> const QString& {
        if (!asked) code = CountryCodeOf(Data(), country), asked = true;
        return code;
    };
    const QString mine = d.CountryCode.isEmpty() ? countryCode() : d.CountryCode;
    return (stored.isEmpty() ? countryCode() : stored) == mine;
}

// An owner's live addresses at a postal code, in the order of their rows, with the keys of
// their street and outside number: what the place lookup of a location of no name filters on.
// The locations of one document are mostly of few owners at one postal code: read once for
// them, as long as the transaction writes no address (the mark of its writes), not once for
// each location (each reading went through every address the owner has there).
struct OwnerPlaces {
    struct Row {
        int32_t id;
        Variant name;
        QString street, number;  // their keys
    };
    bool entity;
    int32_t owner;
    QString zip;
    std::vector<Row> rows;
};

std::shared_ptr<const OwnerPlaces> ownerPlaces(bool entity, int32_t owner, const QString& zip) {
    // Each thread's own, as its connection is.
    thread_local const corvane::DataLayer* read = nullptr;
    thread_local std::optional<corvane::DataLayer::WriteMark> readAt;
    thread_local std::vector<std::shared_ptr<const OwnerPlaces>> kept;
    corvane::DataLayer& dl = Data();
    const std::optional<corvane::DataLayer::WriteMark> mark = dl.WritesTo({"orgAddress", "orgAddressDetail"});
    if (!mark || read != &dl || readAt != mark) kept.clear();
    read = &dl;
    readAt = mark;
    for (const auto& p : kept)
        if (p->entity == entity && p->owner == owner && p->zip == zip) return p;
    static const std::array<QString, 2> statements = [] {
        std::array<QString, 2> out;
        for (int i = 0; i < 2; ++i)
            out[size_t(i)] =
                "SELECT orgAddress.AddressDetailID, orgAddress.AddressName, cv_name(IFNULL(orgAddressDetail.Street, '')), "
                "cv_name(IFNULL(orgAddressDetail.ExtNumber, '')) FROM orgAddress INNER JOIN orgAddressDetail ON "
                "orgAddressDetail.AddressDetailID = orgAddress.AddressDetailID WHERE orgAddress.DeletedOn is Null AND "
                "orgAddressDetail.DeletedOn is Null AND " +
                (i == 0 ? QStringLiteral("orgAddress.BusinessEntityID=?") : QStringLiteral("orgAddress.ContactID=?")) +
                " AND TRIM(orgAddressDetail.ZipCode)=? ORDER BY orgAddress.AddressDetailID";
        return out;
    }();
    auto places = std::make_shared<OwnerPlaces>(OwnerPlaces{entity, owner, zip, {}});
    {
        corvane::RecordsetPtr rs = dl.ReadRecordset(statements[entity ? 0 : 1], {Variant(owner), Variant(zip)});
        corvane::RecordsetHandBack handBack(dl, rs);
        for (; !rs->Eof(); rs->MoveNext())
            places->rows.push_back({int32_t(rs->Fields(0).Value().toLong()), rs->Fields(1).Value(),
                                    rs->Fields(2).Value().text(), rs->Fields(3).Value().text()});
    }
    // Outside a transaction nothing is kept: another connection may write before the next.
    // A few owners' lists at a time, the oldest let go: a document's locations are of few.
    if (mark) {
        if (kept.size() >= 8) kept.erase(kept.begin());
        kept.push_back(places);
    }
    return places;
}

}  // namespace

void CompleteNames(clsDomicilio& d) {
    // A place the file writes as a name is that name, not a code to look a name up for.
    SettlePlaces(d);
    const bool mexico = d.CountryID == kMexico;
    // The state of the first place of its code: the state's other places are not read.
    if (d.Estado.isEmpty() && !d.EstadoCode.isEmpty())
        d.Estado = mexico ? Data().ExecuteScalar("SELECT State FROM engrefCountryAddress WHERE StateCode=? LIMIT 1",
                                                 {Variant(d.EstadoCode)})
                                .text()
                          : d.EstadoCode;
    // The colonia, municipality and locality: each the first place of the state (in the
    // order of the state's index) of its code, found in one pass over the state's places
    // rather than one pass for each. SQLite compares the codes, as a lookup of each would.
    struct Part {
        QString* name;
        const QString* code;
    };
    const Part parts[] = {{&d.Colonia, &d.ColoniaCode}, {&d.Municipio, &d.MunicipioCode}, {&d.Localidad, &d.LocalidadCode}};
    std::vector<Variant> codes;
    bool wanted = false;
    for (const Part& p : parts) {
        const bool empty = p.name->isEmpty() && !p.code->isEmpty();
        if (empty && !mexico) *p.name = *p.code;
        codes.push_back(empty && mexico ? Variant(*p.code) : Variant::Null());
        wanted = wanted || (empty && mexico);
    }
    if (!wanted) return;
    corvane::Params params = codes;
    params.push_back(Variant(d.Estado));
    params.insert(params.end(), codes.begin(), codes.end());
    corvane::RecordsetPtr rs = Data().ReadRecordset(
        "SELECT City, CityCode=?, Municipality, MunicipalityCode=?, Autonomia, AutonomiaCode=? FROM engrefCountryAddress "
        "WHERE State=? AND (CityCode=? OR MunicipalityCode=? OR AutonomiaCode=?)",
        params);
    corvane::RecordsetHandBack handBack(Data(), rs);
    QString names[3];
    bool found[3] = {false, false, false};
    for (; !rs->Eof(); rs->MoveNext())
        for (int i = 0; i < 3; ++i) {
            const Variant same = rs->Fields(2 * i + 1).Value();
            if (found[i] || codes[size_t(i)].isNull() || same.isNull() || same.toLong() != 1) continue;
            names[i] = rs->Fields(2 * i).Value().text();
            found[i] = true;
        }
    for (int i = 0; i < 3; ++i)
        if (!codes[size_t(i)].isNull()) *parts[i].name = names[i];
}

int32_t SamePlace(int32_t BusinessEntityID, int32_t ContactID, clsDomicilio& d, bool named) {
    // A contact's addresses carry no entity: the owner is the one that is given.
    const bool entity = BusinessEntityID > 0;
    const Variant ownerId(entity ? BusinessEntityID : ContactID);
    const QString key = corvane::NameKey(d.Nombre);
    // Named, the lookup goes by owner and name key (an index): folding every name of the owner
    // for each location of a workbook took time that grew with the square of its locations.
    // Unnamed, the addresses of the owner at the postal code, those of the name first: the
    // owner's list read once for the locations of a document (ownerPlaces), the detail read of
    // only the few at the street (a statement for each of an owner's many addresses at one
    // postal code made each location cost as much as the owner has).
    if (named)
        corvane::KeyNames(Data(), corvane::kAddressNames,
                          entity ? QStringLiteral("orgAddress.BusinessEntityID=?1") : QStringLiteral("orgAddress.ContactID=?1"),
                          {ownerId});
    const PlaceKeys mine(d);
    if (!named) {
        // Only rows whose street and outside number can be the same place as names compare (the
        // same key, or none), the one of the location's name first.
        const std::shared_ptr<const OwnerPlaces> places = ownerPlaces(entity, ownerId.toLong(), d.CodigoPostal.trimmed());
        const QString street = normal(d.Calle), number = normal(d.NumeroExterior);
        FirstOfName first{key};
        for (const OwnerPlaces::Row& row : places->rows) {
            if ((row.street != street && !row.street.isEmpty()) || (row.number != number && !row.number.isEmpty())) continue;
            if (!detailHolds(row.id, [&](const Detail& detail) { return samePlace(detail, d, mine); })) continue;
            if (first.take(row.id, row.name)) break;
        }
        if (first.found.first != 0 && !first.found.second.isEmpty()) d.Nombre = first.found.second;
        return first.found.first;
    }
    // Named: the owner's addresses of the name at the postal code, each with its detail
    // columns, in one statement; a contact's or a company's, made once.
    static const std::array<QString, 2> statements = [] {
        std::array<QString, 2> out;
        for (int i = 0; i < 2; ++i) {
            const QString owner =
                i == 0 ? QStringLiteral("orgAddress.BusinessEntityID=?1") : QStringLiteral("orgAddress.ContactID=?1");
            // Only rows whose street and outside number can be the same place as names compare
            // (the same text, the same key, or none): what samePlace then reads is the few at the
            // street, not every address of the owner at the postal code. A name made apart for
            // another place of the owner ("Bodega Juarez (2)") is of the name too: both within
            // one range of the key's index (a LIKE would read every name of the owner).
            out[size_t(i)] =
                "SELECT orgAddress.AddressDetailID, orgAddress.AddressName" + detailColumns(QStringLiteral("orgAddressDetail")) +
                " FROM orgAddress INNER JOIN orgAddressDetail ON orgAddressDetail.AddressDetailID = orgAddress.AddressDetailID "
                "WHERE orgAddress.DeletedOn is Null AND orgAddressDetail.DeletedOn is Null AND " + owner +
                " AND TRIM(orgAddressDetail.ZipCode)=?2 "
                "AND (orgAddressDetail.Street IS ?3 OR cv_name(IFNULL(orgAddressDetail.Street, '')) IN (?4, '')) "
                "AND (orgAddressDetail.ExtNumber IS ?5 OR cv_name(IFNULL(orgAddressDetail.ExtNumber, '')) IN (?6, '')) "
                "AND orgAddress.AddressNameKey>=?7 AND orgAddress.AddressNameKey<?8 ORDER BY orgAddress.AddressDetailID";
        }
        return out;
    }();
    const auto [low, high] = corvane::KeysOfNameOrApart(key);
    corvane::RecordsetPtr list = Data().ReadRecordset(
        statements[entity ? 0 : 1], {ownerId, d.CodigoPostal.trimmed(), Variant(d.Calle), Variant(normal(d.Calle)),
                                     Variant(d.NumeroExterior), Variant(normal(d.NumeroExterior)), Variant(low), Variant(high)});
    corvane::RecordsetHandBack handBack(Data(), list);
    const auto [id, name] = firstOfName(
        *list, key,
        // A key written by another program is only a hint: the name decides.
        [&](int32_t, const QString& name) { return !named || NameOrApart(name, d.Nombre); },
        [&](const Detail& row) { return samePlace(row, d, mine); });
    if (id != 0 && !name.isEmpty()) d.Nombre = name;
    return id;
}

int32_t SaidAddress(int32_t BusinessEntityID, int32_t ContactID, clsDomicilio& d, int32_t except) {
    // The owner's live addresses at the postal code, of the address's name first, each with its
    // detail columns (one statement).
    const bool entity = BusinessEntityID > 0;
    static const std::array<QString, 2> statements = [] {
        std::array<QString, 2> out;
        for (int i = 0; i < 2; ++i)
            out[size_t(i)] = "SELECT a.AddressDetailID, a.AddressName" + detailColumns(QStringLiteral("r")) +
                             " FROM orgAddress a INNER JOIN orgAddressDetail r ON r.AddressDetailID = a.AddressDetailID WHERE "
                             "a.DeletedOn is Null AND r.DeletedOn is Null AND " +
                             (i == 0 ? QStringLiteral("a.BusinessEntityID=?") : QStringLiteral("a.ContactID=?")) +
                             " AND IFNULL(r.ZipCode, '')=? AND IFNULL(r.Street, '')=? AND IFNULL(r.ExtNumber, '')=? ORDER BY "
                             "a.AddressDetailID";
        return out;
    }();
    corvane::RecordsetPtr list = Data().ReadRecordset(
        statements[entity ? 0 : 1], {Variant(entity ? BusinessEntityID : ContactID), Variant(d.CodigoPostal), Variant(d.Calle),
                                     Variant(d.NumeroExterior)});
    corvane::RecordsetHandBack handBack(Data(), list);
    const auto [id, name] = firstOfName(
        *list, corvane::NameKey(d.Nombre), [&](int32_t id, const QString&) { return id != except; },
        [&](const Detail& row) { return saysExactly(row, d); });
    if (id != 0 && !name.isEmpty()) d.Nombre = name;
    return id;
}

int32_t StatedAddress(int32_t BusinessEntityID, int32_t ContactID, int32_t bound, clsDomicilio& d) {
    if (bound > 0) {
        if (detailHolds(bound, [&](const Detail& row) { return saysExactly(row, d); })) return bound;
    }
    // Another address of the owner that says it (one an earlier file's waybill made), else a new one.
    if (const int32_t said = SaidAddress(BusinessEntityID, ContactID, d, bound)) return said;
    const bool entity = BusinessEntityID > 0;
    return NewAddress(d, entity ? BusinessEntityID : 0, entity ? 0 : ContactID);
}

}  // namespace transport::reconcile
