#include "PartyNames.h"

#include "DataLayer.h"
#include "InputRules.h"

namespace corvane {

QString NameKey(const QString& name) {
    // Composed first: "é" typed as "e" and a combining accent is the same letter.
    // simplified() takes every blank of Unicode (the no-break space included) as one.
    return name.normalized(QString::NormalizationForm_C).simplified().toCaseFolded();
}

const NameKeyed kAddressNames{"orgAddress", "AddressID", "AddressName", "AddressNameKey"};
const NameKeyed kVehicleNames{"orgVehicle", "VehicleID", "VehicleName", "VehicleNameKey"};

void KeyNames(DataLayer& dl, const NameKeyed& keyed, const QString& scope, const Params& params) {
    const QString table = QLatin1String(keyed.table), id = QLatin1String(keyed.id), name = QLatin1String(keyed.name),
                  key = QLatin1String(keyed.key);
    std::vector<std::pair<int32_t, QString>> unkeyed;
    {
        // Only read: the keys are written by the statement below.
        RecordsetPtr rs =
            dl.ReadRecordset(QStringLiteral("SELECT %1, %2 FROM %3 WHERE %4 AND %5 IS NULL").arg(id, name, table, scope, key),
                             params);
        RecordsetHandBack handBack(dl, rs);
        for (; !rs->Eof(); rs->MoveNext()) unkeyed.emplace_back(rs->Fields(0).Value().toLong(), rs->Fields(1).Value().text());
    }
    // The name is asked again: a key is written only for the name it was made of.
    const QString update = QStringLiteral("UPDATE %1 SET %2=? WHERE %3=? AND IFNULL(%4, '')=?").arg(table, key, id, name);
    for (const auto& [row, text] : unkeyed) dl.ExecuteNonQuery(update, {Variant(NameKey(text)), Variant(row), Variant(text)});
}

std::pair<QString, QString> KeysOfNameOrApart(const QString& key) {
    // "key (n)" sorts after "key" and before "key )": ')' follows '(' in every collation of
    // bytes, and a key has no blank run.
    return {key, key + QStringLiteral(" )")};
}

QString NameKeySql(const QString& expression) { return QStringLiteral("cv_name(%1)").arg(expression); }

QString RfcKey(const QString& rfc) {
    // Made as the database makes the key of a stored RFC, in plain SQL for every writer (its
    // triggers): so the key a lookup binds is the stored one's, character for character.
    const auto blank = [](QChar c) { return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r'; };
    qsizetype from = 0, to = rfc.size();
    while (from < to && blank(rfc[from])) ++from;
    while (to > from && blank(rfc[to - 1])) --to;
    QString key = rfc.mid(from, to - from);
    for (QChar& c : key) {
        if (c >= u'a' && c <= u'z') c = QChar(c.unicode() - (u'a' - u'A'));
        else if (c == u'\u00F1') c = QChar(u'\u00D1');
    }
    return key;
}

QString RfcKeySql(const QString& expression) { return QStringLiteral("cv_rfc(%1)").arg(expression); }

namespace Parties {

namespace {

void keyRfcs(DataLayer& dl, const char* tableName, const char* idColumn) {
    const QString table = QLatin1String(tableName), id = QLatin1String(idColumn);
    std::vector<std::pair<int32_t, QString>> unkeyed;
    {
        RecordsetPtr rs = dl.ReadRecordset(
            QStringLiteral("SELECT %1, IFNULL(OfficialNumber, '') FROM %2 WHERE OfficialNumberKey IS NULL").arg(id, table));
        RecordsetHandBack handBack(dl, rs);
        for (; !rs->Eof(); rs->MoveNext()) unkeyed.emplace_back(rs->Fields(0).Value().toLong(), rs->Fields(1).Value().text());
    }
    // The RFC is asked again: a key is written only for the RFC it was made of.
    const QString update =
        QStringLiteral("UPDATE %1 SET OfficialNumberKey=? WHERE %2=? AND IFNULL(OfficialNumber, '')=?").arg(table, id);
    for (const auto& [row, text] : unkeyed) dl.ExecuteNonQuery(update, {Variant(RfcKey(text)), Variant(row), Variant(text)});
}

// Where one kind of record keeps what a party is looked up by.
struct Records {
    const char* from;
    const char* live;
    const char* id;
    const char* rfc;
    const char* name;
    const char* country;
    const char* numRegIdTrib;  // nullptr: the kind keeps none
    const char* rfcKey;        // the indexed key of the RFC; nullptr: the kind keeps none
    void (*keyRfcs)(DataLayer&);  // gives the rows without a key theirs
};

const Records kEntities{
    "orgBusinessEntity e LEFT JOIN orgBusinessEntityMainInfo m ON m.BusinessEntityID = e.BusinessEntityID",
    "e.DeletedOn is Null", "e.BusinessEntityID", "m.OfficialNumber", "e.OfficialName", "e.CountryID", "e.NumRegIdTrib",
    "m.OfficialNumberKey", KeyCompanyRfcs};
// A contact's name is its stored parts joined by one blank, as the host's list shows it.
const Records kContacts{"vwQELContactList l INNER JOIN orgContact c ON c.ContactID = l.ContactID LEFT JOIN "
                        "orgContactMainInfo m ON m.ContactID = l.ContactID",
                        "c.DeletedOn is Null",
                        "l.ContactID",
                        "l.OfficialNumber",
                        "l.ContactName",
                        "c.CountryCityzenshipID",
                        nullptr,
                        "m.OfficialNumberKey",
                        KeyContactRfcs};

int32_t first(DataLayer& dl, const QString& sql, const Params& params) {
    const Variant v = dl.ExecuteScalar(sql, params);
    return v.isNull() || v.isEmpty() ? 0 : v.toLong();
}

int32_t find(DataLayer& dl, const Records& r, const Party& p, ByName byName) {
    const QString rfc = RfcKey(p.Rfc);
    const QString name = NameKey(p.Nombre);
    const QString id = QLatin1String(r.id);
    const QString rfcKey = RfcKeySql(QStringLiteral("IFNULL(%1, '')").arg(QLatin1String(r.rfc)));
    const QString head = QStringLiteral("SELECT %1 FROM %2 WHERE %3").arg(id, QLatin1String(r.from), QLatin1String(r.live));
    // By the indexed key first where the kind keeps one; the key is only a hint (another
    // program may have written it), the RFC itself decides.
    QString sameRfc = QStringLiteral(" AND %1=?").arg(rfcKey);
    Params rfcParams{Variant(rfc)};
    const bool generic = IsGenericRfc(rfc);
    if (r.rfcKey && !rfc.isEmpty()) {
        r.keyRfcs(dl);
        sameRfc = QStringLiteral(" AND %1=?").arg(QLatin1String(r.rfcKey)) + sameRfc;
        rfcParams.emplace_back(rfc);
    }
    if (!rfc.isEmpty() && !generic)
        if (const int32_t found = first(dl, head + sameRfc + " ORDER BY " + id, rfcParams)) return found;
    if (name.isEmpty()) return 0;

    // The name, and the country and foreign tax number wherever both the file and the
    // record give one; a record that gives the same ones comes first.
    const QString country = QStringLiteral("IFNULL(%1, 0)").arg(QLatin1String(r.country));
    QString agree = QStringLiteral(" AND %1=? AND (?=0 OR %2 IN (0, ?))")
                        .arg(NameKeySql(QStringLiteral("IFNULL(%1, '')").arg(QLatin1String(r.name))), country);
    QString order = QStringLiteral(" ORDER BY CASE WHEN %1=? THEN 0 ELSE 1 END, ").arg(country);
    Params agreeing{Variant(name), Variant(p.CountryID), Variant(p.CountryID)};
    Params preferred{Variant(p.CountryID)};
    const QString numReg = p.NumRegIdTrib.trimmed();
    if (r.numRegIdTrib) {
        const QString stored = QStringLiteral("IFNULL(TRIM(%1), '')").arg(QLatin1String(r.numRegIdTrib));
        agree += QStringLiteral(" AND (?='' OR %1 IN ('', ?))").arg(stored);
        agreeing.insert(agreeing.end(), {Variant(numReg), Variant(numReg)});
        order += QStringLiteral("CASE WHEN %1=? THEN 0 ELSE 1 END, ").arg(stored);
        preferred.emplace_back(numReg);
    }
    order += id;
    auto withOrder = [&](Params params) {
        params.insert(params.end(), preferred.begin(), preferred.end());
        return params;
    };

    if (generic) {
        Params params = rfcParams;
        params.insert(params.end(), agreeing.begin(), agreeing.end());
        if (const int32_t found = first(dl, head + sameRfc + agree + order, withOrder(params))) return found;
    }
    if (byName == ByName::No) return 0;
    // By name: never a record of another RFC.
    Params params = agreeing;
    params.emplace_back(rfc);
    return first(dl, head + agree + QStringLiteral(" AND (?='' OR %1='')").arg(rfcKey) + order, withOrder(params));
}

}  // namespace

void KeyCompanyRfcs(DataLayer& dl) { keyRfcs(dl, "orgBusinessEntityMainInfo", "BusinessEntityMainInfoID"); }

void KeyContactRfcs(DataLayer& dl) { keyRfcs(dl, "orgContactMainInfo", "ContactMainInfoID"); }

bool IsGenericRfc(const QString& rfc) {
    const QString r = RfcKey(rfc);
    return r == QLatin1String("XEXX010101000") || r == QLatin1String("XAXX010101000");
}

int32_t FindBusinessEntity(DataLayer& dl, const Party& party, ByName byName) { return find(dl, kEntities, party, byName); }

int32_t FindContact(DataLayer& dl, const Party& party, ByName byName) { return find(dl, kContacts, party, byName); }

}  // namespace Parties
}  // namespace corvane
