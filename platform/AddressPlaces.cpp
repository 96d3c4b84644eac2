#include "AddressPlaces.h"

#include <QRegularExpression>
#include <algorithm>
#include <optional>

#include "PartyNames.h"
#include "ReadingOrder.h"
#include "Recordset.h"

namespace corvane::AddressCatalogue {

namespace {

const QString kCatalogue = QStringLiteral("engRefCountryAddress");

// Names compare as a person reads them: blanks at the ends do not make another place.
bool same(const QString& a, const QString& b) { return a.trimmed() == b.trimmed(); }

}  // namespace

QString Lookup(DataLayer& dl, const QString& column, const QString& criteria, const Params& params) {
    return dl.Dlookup(column, kCatalogue, criteria, params).text();
}

QStringList List(DataLayer& dl, const QString& column, const QString& filter, const Params& params) {
    RecordsetPtr rs = dl.GetRecordset("SELECT " + column + " FROM " + kCatalogue + " WHERE " + filter + " GROUP BY " + column,
                                      true, params);
    RecordsetHandBack handBack(dl, rs);
    QStringList values;
    for (; !rs->Eof(); rs->MoveNext()) values << rs->Value(column).text();
    SortForReader(values);
    return values;
}

QList<std::pair<QString, QString>> CodedList(DataLayer& dl, const QString& column, const QString& codeColumn,
                                             const QString& filter, const Params& params) {
    // A name that several places share (Mexico City's sixteen localities are all "Ciudad de
    // México") stands for no one code: it is listed without one.
    RecordsetPtr rs = dl.GetRecordset("SELECT " + column + ", CASE WHEN COUNT(DISTINCT " + codeColumn + ")=1 THEN MIN(" +
                                          codeColumn + ") END AS Code FROM " + kCatalogue + " WHERE " + filter + " AND " +
                                          column + " is not Null GROUP BY " + column,
                                      true, params);
    RecordsetHandBack handBack(dl, rs);
    QList<std::pair<QString, QString>> out;
    for (; !rs->Eof(); rs->MoveNext())
        if (const QString name = rs->Value(column).text(); !name.trimmed().isEmpty())
            out.append({name, rs->Value("Code").text()});
    std::stable_sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return ReadsBefore(a.first, b.first); });
    return out;
}

bool HasPostalCodes(DataLayer& dl) {
    return !dl.ExecuteScalar("SELECT Zipcode FROM " + kCatalogue + " WHERE Zipcode is not Null LIMIT 1").isNull();
}

bool HasMexicanPlaces(DataLayer& dl) {
    return !dl.ExecuteScalar("SELECT State FROM " + kCatalogue + " WHERE CountryID=412 LIMIT 1").isNull();
}

int CodeWidth(Place place) {
    switch (place) {
        case Place::Colonia: return 4;
        case Place::Localidad: return 2;
        case Place::Municipio: return 3;
        case Place::Estado: break;
    }
    return 0;
}

std::optional<bool> CodeListed(DataLayer& dl, Place place, const QString& code, const QString& estadoCode,
                               const QString& codigoPostal) {
    if (place == Place::Estado) return std::nullopt;
    const QString column = place == Place::Colonia     ? QStringLiteral("CityCode")
                           : place == Place::Localidad ? QStringLiteral("AutonomiaCode")
                                                       : QStringLiteral("MunicipalityCode");
    QString where;
    Params params;
    if (place == Place::Colonia) {
        // By the postal code's index: the country's, which SQLite would pick for its
        // CountryID term, leads through every Mexican row of the catalogue for each address.
        where = QStringLiteral("+CountryID=412 AND ZipCode=?");
        params.push_back(Variant(codigoPostal.trimmed()));
    } else {
        // Mexico City is "DIF" to the older annex and "CMX" to the later: one state.
        const QString state = estadoCode.trimmed();
        const bool mexicoCity = state == QLatin1String("DIF") || state == QLatin1String("CMX");
        where = QStringLiteral("CountryID=412 AND StateCode IN (?, ?)");
        params.push_back(Variant(mexicoCity ? QStringLiteral("DIF") : state));
        params.push_back(Variant(mexicoCity ? QStringLiteral("CMX") : state));
    }
    // Two probes, each stopping at its first row: the code itself, else any code of the list.
    // A MAX over the list would read every row of the state.
    where += " AND " + column + " is not Null AND " + column + "<>'0'";
    Params probes = params;
    probes.push_back(Variant(code.trimmed()));
    probes.insert(probes.end(), params.begin(), params.end());
    const Variant listed = dl.ExecuteScalar("SELECT CASE WHEN EXISTS(SELECT 1 FROM " + kCatalogue + " WHERE " + where +
                                                " AND " + column + "=?) THEN 1 WHEN EXISTS(SELECT 1 FROM " + kCatalogue +
                                                " WHERE " + where + ") THEN 0 END",
                                            probes);
    if (listed.isNull()) return std::nullopt;
    return listed.toLong() != 0;
}

bool IsKeyForm(const QString& text) {
    return !text.isEmpty() && std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c >= '0' && c <= '9'; });
}

PlaceForm FormOf(bool mexico, Place place, const QString& text, std::optional<bool> listed) {
    if (place == Place::Estado) {
        if (listed) return *listed ? PlaceForm::Key : PlaceForm::Name;
        return mexico ? PlaceForm::Key : PlaceForm::Name;
    }
    if (!mexico) return PlaceForm::Name;
    return IsKeyForm(text.trimmed()) || listed.value_or(false) ? PlaceForm::Key : PlaceForm::Name;
}

PlaceForm FormOf(DataLayer& dl, int32_t countryId, Place place, const QString& text) {
    const bool mexico = countryId == 412;
    // The three lesser places' keys are digits: their form tells.
    if (place != Place::Estado || text.trimmed().isEmpty()) return FormOf(mexico, place, text);
    return FormOf(mexico, place, text, StateListed(dl, countryId, text));
}

StatedPlace Stated(bool mexico, Place place, const QString& code, const QString& name) {
    const bool key = !code.isEmpty() && code != QLatin1String("0");
    if (key && (mexico || place == Place::Estado)) return {PlaceForm::Key, code};
    if (!mexico) return {PlaceForm::Name, name.trimmed().isEmpty() ? QString() : name};
    // An empty code is no key known, and the name is stated; "0" says there is none.
    if (place != Place::Estado && code.isEmpty() && !name.trimmed().isEmpty()) return {PlaceForm::Name, name};
    return {};
}

namespace {

constexpr int32_t kMexico = 412;

// Mexico City is "DIF" to the older annex and "CMX" to the later: one state.
std::pair<QString, QString> stateKeys(const QString& estadoCode) {
    const QString state = estadoCode.trimmed().toUpper();
    const bool mexicoCity = state == QLatin1String("DIF") || state == QLatin1String("CMX");
    return {mexicoCity ? QStringLiteral("DIF") : state, mexicoCity ? QStringLiteral("CMX") : state};
}

}  // namespace

std::optional<bool> StateListed(DataLayer& dl, int32_t countryId, const QString& code) {
    const auto [a, b] = stateKeys(code);
    // Probes of the (CountryID, StateCode) index, each stopping at its first row: the key
    // itself (each of its spellings apart: a list after IN would be built into a temporary
    // table at every run), else any state of the country. A MAX over the country's rows
    // would read every postal code of it.
    static const QString sql = "SELECT CASE WHEN EXISTS(SELECT 1 FROM " + kCatalogue +
                               " WHERE CountryID=? AND StateCode=?) OR EXISTS(SELECT 1 FROM " + kCatalogue +
                               " WHERE CountryID=? AND StateCode=?) THEN 1 WHEN EXISTS(SELECT 1 FROM " + kCatalogue +
                               " WHERE CountryID=? AND StateCode is not Null) THEN 0 END";
    const Variant listed =
        dl.ExecuteScalar(sql, {Variant(countryId), Variant(a), Variant(countryId), Variant(b), Variant(countryId)});
    if (listed.isNull()) return std::nullopt;
    return listed.toLong() != 0;
}

namespace {

// A state typed for an address of a country: its key in any letter case, else the key of
// the state it names. Never a read of all the country's rows, which is the whole postal
// catalogue for each address: the key by index probes, in other letters among the
// country's keys taken by a skip-scan of the (CountryID, StateCode) index (one probe a
// state), a name among the catalogue's distinct state names taken by a skip-scan of the
// (State, City) index, and then only the rows of the states of that name.
ListedPlace findState(DataLayer& dl, const QString& typed, int32_t countryId) {
    ListedPlace out;
    // Whether the country has states (0 when not), and whether the text is a key in the SAT's
    // capitals (2): two probes.
    const QString upper = typed.toUpper();
    const long probes =
        dl.ExecuteScalar("SELECT CASE WHEN NOT EXISTS(SELECT 1 FROM " + kCatalogue +
                             " WHERE CountryID=? AND StateCode is not Null AND StateCode<>'0') THEN 0 WHEN ?<>'0' AND "
                             "EXISTS(SELECT 1 FROM " + kCatalogue + " WHERE CountryID=? AND StateCode=?) THEN 2 ELSE 1 END",
                         {Variant(countryId), Variant(upper), Variant(countryId), Variant(upper)})
            .toLong();
    out.held = probes != 0;
    if (!out.held || typed.isEmpty()) return out;
    if (probes == 2) {
        out.key = upper;
        return out;
    }
    // A key in other letters ("Jal" kept so by the catalogue): the first of the country's
    // keys, in the index's order, that is the text in capitals.
    const Variant key = dl.ExecuteScalar(
        "WITH RECURSIVE k(c) AS (SELECT (SELECT StateCode FROM " + kCatalogue +
            " WHERE CountryID=? AND StateCode is not Null ORDER BY StateCode LIMIT 1) UNION ALL SELECT (SELECT StateCode "
            "FROM " + kCatalogue + " WHERE CountryID=? AND StateCode>k.c ORDER BY StateCode LIMIT 1) FROM k WHERE k.c "
            "is not Null) SELECT c FROM k WHERE c is not Null AND c<>'0' AND UPPER(c)=? LIMIT 1",
        {Variant(countryId), Variant(countryId), Variant(upper)});
    if (!key.isNull()) {
        out.key = key.text();
        return out;
    }
    // Else a name as a person reads it: "k" and its one key, "s" for several keys.
    const Variant named = dl.ExecuteScalar(
        "WITH RECURSIVE n(s) AS (SELECT (SELECT State FROM " + kCatalogue +
            " WHERE State is not Null ORDER BY State LIMIT 1) UNION ALL SELECT (SELECT State FROM " + kCatalogue +
            " WHERE State>n.s ORDER BY State LIMIT 1) FROM n WHERE n.s is not Null) SELECT CASE COUNT(*) WHEN 1 THEN "
            "'k' || MIN(Code) WHEN 2 THEN 's' END FROM (SELECT DISTINCT StateCode AS Code FROM " + kCatalogue +
            " WHERE State IN (SELECT s FROM n WHERE " + NameKeySql("s") +
            "=?) AND +CountryID=? AND +StateCode is not Null AND +StateCode<>'0' LIMIT 2)",
        {Variant(NameKey(typed)), Variant(countryId)});
    const QString found = named.text();
    if (found.startsWith(QLatin1Char('k'))) out.key = found.mid(1);
    else out.several = found == QLatin1String("s");
    return out;
}

}  // namespace

ListedPlace FindListed(DataLayer& dl, Place place, const QString& text, int32_t countryId, const QString& estadoCode,
                       const QString& codigoPostal) {
    ListedPlace out;
    const QString typed = text.trimmed();
    QString name, code, where;
    Params params;
    switch (place) {
        case Place::Estado: return findState(dl, typed, countryId);
        case Place::Colonia:
            if (countryId != kMexico) return out;
            name = QStringLiteral("City"), code = QStringLiteral("CityCode");
            // By the postal code's index, as CodeListed reads it.
            where = QStringLiteral("+CountryID=412 AND ZipCode=?");
            params = {Variant(codigoPostal.trimmed())};
            break;
        case Place::Localidad:
        case Place::Municipio: {
            if (countryId != kMexico) return out;
            const bool localidad = place == Place::Localidad;
            name = localidad ? QStringLiteral("Autonomia") : QStringLiteral("Municipality");
            code = localidad ? QStringLiteral("AutonomiaCode") : QStringLiteral("MunicipalityCode");
            const auto [a, b] = stateKeys(estadoCode);
            where = QStringLiteral("CountryID=412 AND StateCode IN (?, ?)");
            params = {Variant(a), Variant(b)};
            break;
        }
    }
    where += " AND " + code + " is not Null AND " + code + "<>'0'";
    out.held = !dl.ExecuteScalar("SELECT 1 FROM " + kCatalogue + " WHERE " + where + " LIMIT 1", params).isNull();
    if (!out.held || typed.isEmpty()) return out;
    // A key in any letter case ("jal"), else a name as a person reads it. The SAT writes its
    // keys in capitals: the key as such is found through the index first (a place's key by
    // the (CountryID, StateCode, code) index), and only a text that is none reads the list
    // for a key in other letters and then for the name.
    Params asked = params;
    asked.push_back(Variant(typed.toUpper()));
    Variant key = dl.ExecuteScalar("SELECT " + code + " FROM " + kCatalogue + " WHERE " + where + " AND " + code + "=? LIMIT 1",
                                   asked);
    if (key.isNull())
        key = dl.ExecuteScalar("SELECT " + code + " FROM " + kCatalogue + " WHERE " + where + " AND UPPER(" + code + ")=? LIMIT 1",
                               asked);
    if (!key.isNull()) {
        out.key = key.text();
        return out;
    }
    asked = params;
    asked.push_back(Variant(NameKey(typed)));
    RecordsetPtr rs = dl.GetRecordset("SELECT DISTINCT " + code + " AS Code FROM " + kCatalogue + " WHERE " + where +
                                          " AND " + NameKeySql(name) + "=? LIMIT 2",
                                      true, asked);
    RecordsetHandBack handBack(dl, rs);
    if (rs->Eof()) return out;
    const QString found = rs->Value("Code").text();
    rs->MoveNext();
    if (rs->Eof()) out.key = found;
    else out.several = true;
    return out;
}

bool IsColoniaCodeForm(const QString& text) {
    static const QRegularExpression form(QStringLiteral("^[0-9]{%1}$").arg(CodeWidth(Place::Colonia)));
    return form.match(text).hasMatch();
}

namespace {

// The codes the places filled in fit, at most two (the first, and whether there are more).
std::pair<QString, bool> fittingCodes(DataLayer& dl, Place place, const AddressPlaces& names, bool postal) {
    if (place == Place::Estado)
        return {names.estado.isEmpty() ? QString() : Lookup(dl, "StateCode", "State=?", {Variant(names.estado)}), false};
    const QString& own = place == Place::Colonia     ? names.colonia
                         : place == Place::Localidad ? names.localidad
                                                     : names.municipio;
    if (own.isEmpty()) return {};
    // Without postal codes the catalogue lists no colonias: one typed as its code is that code.
    if (place == Place::Colonia && !postal) return {IsColoniaCodeForm(own) ? own : QString(), false};
    // The filled places narrow the row; the locality's own name is one of them, so two
    // localities of one colonia get their own codes. Without postal codes a municipality
    // or locality is found by its state and its own name: the catalogue links them to
    // nothing else.
    const std::pair<QString, QString> places[] = {
        {"State", names.estado},
        {"City", postal ? names.colonia : QString()},
        {"ZipCode", postal ? names.codigoPostal : QString()},
        {"Municipality", postal || place == Place::Municipio ? names.municipio : QString()},
        {"Autonomia", place == Place::Localidad ? own : QString()},
    };
    QStringList conditions;
    Params params;
    for (const auto& [column, value] : places) {
        if (value.isEmpty()) continue;
        conditions << column + "=?";
        params.push_back(Variant(value));
    }
    const QString column = place == Place::Colonia     ? QStringLiteral("CityCode")
                           : place == Place::Localidad ? QStringLiteral("AutonomiaCode")
                                                       : QStringLiteral("MunicipalityCode");
    conditions << column + "<>'0'";
    RecordsetPtr rs = dl.GetRecordset("SELECT DISTINCT " + column + " AS Code FROM " + kCatalogue + " WHERE " +
                                          conditions.join(" AND ") + " AND " + column + " is not Null LIMIT 2",
                                      true, params);
    RecordsetHandBack handBack(dl, rs);
    if (rs->Eof()) return {};
    const QString code = rs->Value("Code").text();
    rs->MoveNext();
    return {code, !rs->Eof()};
}

}  // namespace

QString Code(DataLayer& dl, Place place, const AddressPlaces& names, bool postal) {
    // Only a code the names determine: where the places filled in fit several (a locality
    // named "Ciudad de México" without what ties it to its alcaldía), none.
    const auto [code, more] = fittingCodes(dl, place, names, postal);
    return more ? QString() : code;
}

bool FitsSeveralCodes(DataLayer& dl, Place place, const AddressPlaces& names, bool postal) {
    return place != Place::Estado && fittingCodes(dl, place, names, postal).second;
}

AddressPlaces CodedPlaces(DataLayer& dl, const AddressPlaces& stored, AddressPlaces written) {
    const bool state = !same(written.estado, stored.estado);
    struct Coded {
        Place place;
        bool moved;
        QString AddressPlaces::*code;
    };
    const Coded places[] = {
        {Place::Estado, state, &AddressPlaces::estadoCode},
        {Place::Municipio, state || !same(written.municipio, stored.municipio), &AddressPlaces::municipioCode},
        {Place::Localidad, state || !same(written.localidad, stored.localidad), &AddressPlaces::localidadCode},
        {Place::Colonia,
         state || !same(written.colonia, stored.colonia) || !same(written.codigoPostal, stored.codigoPostal),
         &AddressPlaces::coloniaCode},
    };
    std::optional<bool> postal;  // asked only when a place moved
    for (const Coded& p : places) {
        if (!p.moved || written.*p.code != stored.*p.code) continue;
        if (!postal) postal = HasPostalCodes(dl);
        written.*p.code = Code(dl, p.place, written, *postal);
    }
    return written;
}

namespace {

// The place columns of orgAddressDetail and the fields they hold.
const std::pair<const char*, QString AddressPlaces::*> kColumns[] = {
    {"StateProvince", &AddressPlaces::estado}, {"StateProvinceCode", &AddressPlaces::estadoCode},
    {"Municipality", &AddressPlaces::municipio}, {"MunicipalityCode", &AddressPlaces::municipioCode},
    {"Region", &AddressPlaces::localidad},     {"ProvinceCode", &AddressPlaces::localidadCode},
    {"City", &AddressPlaces::colonia},         {"CityCode", &AddressPlaces::coloniaCode},
    {"ZipCode", &AddressPlaces::codigoPostal},
};

}  // namespace

AddressPlaces ReadPlaces(Recordset& rs) {
    AddressPlaces p;
    for (const auto& [column, field] : kColumns) p.*field = rs.Value(column).text();
    return p;
}

void WritePlaces(Recordset& rs, const AddressPlaces& places) {
    for (const auto& [column, field] : kColumns) {
        const QString text = (places.*field).trimmed();
        rs.Fields(column) = text.isEmpty() ? Variant::Null() : Variant(text);
    }
}

QString NoColoniaCodeText(bool nameStated) {
    return nameStated ? QStringLiteral("Código de Colonia: (Sin código). La Carta Porte escribe la colonia con su clave "
                                       "del catálogo de colonias del SAT; sin ella escribirá este texto como su nombre.")
                      : QStringLiteral("Código de Colonia: (Sin código). La colonia se guarda sin clave del catálogo de "
                                       "colonias del SAT: la Carta Porte no la escribirá.");
}

}  // namespace corvane::AddressCatalogue
