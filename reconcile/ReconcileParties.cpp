#include "ReconcileParties.h"

#include "ModuleEngine.h"

namespace transport::reconcile {

using corvane::Variant;

namespace {

// Where one kind of record keeps what a party is looked up by.
struct Records {
    const char* from;
    const char* live;
    const char* id;
    const char* rfc;
    const char* name;
    const char* country;
    const char* numRegIdTrib;  // nullptr: the kind keeps none
};

const Records kEntities{
    "orgBusinessEntity e LEFT JOIN orgBusinessEntityMainInfo m ON m.BusinessEntityID = e.BusinessEntityID",
    "e.DeletedOn is Null", "e.BusinessEntityID", "m.OfficialNumber", "e.OfficialName", "e.CountryID", "e.NumRegIdTrib"};
// A contact's name is its stored parts joined by one blank, as the host's list shows it.
const Records kContacts{"vwQELContactList l INNER JOIN orgContact c ON c.ContactID = l.ContactID",
                        "c.DeletedOn is Null",
                        "l.ContactID",
                        "l.OfficialNumber",
                        "l.ContactName",
                        "c.CountryCityzenshipID",
                        nullptr};

int32_t first(const QString& sql, const corvane::Params& params) {
    return Engine()->getValue(Data().ExecuteScalar(sql, params)).toLong();
}

int32_t find(const Records& r, const Party& p, ByName byName) {
    const QString rfc = p.Rfc.trimmed().toUpper();
    // Blanks at the ends or doubled, and the letters' case, make no other name.
    const QString name = p.Nombre.simplified();
    const QString id = QLatin1String(r.id);
    const QString head = QStringLiteral("SELECT %1 FROM %2 WHERE %3").arg(id, QLatin1String(r.from), QLatin1String(r.live));
    const QString sameRfc = QStringLiteral(" AND UPPER(TRIM(%1))=?").arg(QLatin1String(r.rfc));
    const bool generic = IsGenericRfc(rfc);
    if (!rfc.isEmpty() && !generic)
        if (const int32_t found = first(head + sameRfc + " ORDER BY " + id, {Variant(rfc)})) return found;
    if (name.isEmpty()) return 0;

    // The name, and the country and foreign tax number wherever both the file and the
    // record give one; a record that gives the same ones comes first.
    const QString country = QStringLiteral("IFNULL(%1, 0)").arg(QLatin1String(r.country));
    QString agree = QStringLiteral(" AND TRIM(%1)=? COLLATE NOCASE AND (?=0 OR %2 IN (0, ?))").arg(QLatin1String(r.name), country);
    QString order = QStringLiteral(" ORDER BY CASE WHEN %1=? THEN 0 ELSE 1 END, ").arg(country);
    corvane::Params agreeing{Variant(name), Variant(p.CountryID), Variant(p.CountryID)};
    corvane::Params preferred{Variant(p.CountryID)};
    const QString numReg = p.NumRegIdTrib.trimmed();
    if (r.numRegIdTrib) {
        const QString stored = QStringLiteral("IFNULL(TRIM(%1), '')").arg(QLatin1String(r.numRegIdTrib));
        agree += QStringLiteral(" AND (?='' OR %1 IN ('', ?))").arg(stored);
        agreeing.insert(agreeing.end(), {Variant(numReg), Variant(numReg)});
        order += QStringLiteral("CASE WHEN %1=? THEN 0 ELSE 1 END, ").arg(stored);
        preferred.emplace_back(numReg);
    }
    order += id;
    auto withOrder = [&](corvane::Params params) {
        params.insert(params.end(), preferred.begin(), preferred.end());
        return params;
    };

    if (generic) {
        corvane::Params params{Variant(rfc)};
        params.insert(params.end(), agreeing.begin(), agreeing.end());
        if (const int32_t found = first(head + sameRfc + agree + order, withOrder(params))) return found;
    }
    if (byName == ByName::No) return 0;
    // By name: never a record of another RFC.
    corvane::Params params = agreeing;
    params.emplace_back(rfc);
    return first(head + agree + QStringLiteral(" AND (?='' OR IFNULL(TRIM(%1), '')='')").arg(QLatin1String(r.rfc)) + order,
                 withOrder(params));
}

}  // namespace

bool IsGenericRfc(const QString& rfc) {
    const QString r = rfc.trimmed().toUpper();
    return r == QLatin1String("XEXX010101000") || r == QLatin1String("XAXX010101000");
}

int32_t FindBusinessEntity(const Party& party, ByName byName) { return find(kEntities, party, byName); }

int32_t FindContact(const Party& party, ByName byName) { return find(kContacts, party, byName); }

}  // namespace transport::reconcile
