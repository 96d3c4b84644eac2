/*
 * Fills engRefCountryAddress from the shipped SAT CSVs, read through SatCatalogs::CsvTable and
 * written with prepared SqliteStatement objects inside a TransactionScope. Load maps the valid
 * Mexican state codes to their names, then inserts the municipalities and localities of those
 * states that are not stored yet. LoadForeignStates adds each valid non-Mexican state under its
 * country's CountryID.
 */
#include "SatPlaces.h"

#include <QDate>
#include <QHash>

#include "DataLayer.h"
#include "SatCatalogs.h"
#include "SqliteStatement.h"

namespace corvane::SatPlaces {

namespace {

// A code stays in use until its last day of validity; empty means open.
bool valid(const QString& until) {
    // The comparison is of text against today's date in ISO form, so it follows date order only
    // when the file writes yyyy-MM-dd; a last day equal to today still counts as valid.
    return until.trimmed().isEmpty() || until.trimmed() >= QDate::currentDate().toString(Qt::ISODate);
}

// The places of one kind: municipalities (Municipality, MunicipalityCode) or
// localities (Autonomia, AutonomiaCode).
struct Kind {
    const char* file;
    const char* codeField;  // the code's column in the file
    // Picks which pair of columns takes the place's name and code, Municipality/MunicipalityCode
    // or Autonomia/AutonomiaCode; the other pair gets null texts, which bind as Null.
    bool municipality;
};

}  // namespace

int Load(DataLayer& dl) {
    TransactionScope tx(dl);
    const QSqlDatabase db = dl.database();
    // Any stored postal code means the catalogue already holds its places, so nothing is added;
    // the transaction is still committed and 0 is returned.
    if (!SqliteStatement(db, "SELECT 1 FROM engRefCountryAddress WHERE Zipcode IS NOT NULL LIMIT 1").Rows({}).isEmpty()) {
        tx.Commit();
        return 0;
    }
    const QList<QStringList> mexico = SqliteStatement(db, "SELECT CountryID FROM engRefCountry WHERE ISO3 = 'MEX'").Rows({});
    if (mexico.isEmpty()) throw RuntimeError(kDatabaseErrorNumber, "Catálogos del SAT: falta México en engRefCountry");
    const QString country = mexico.first().value(0);

    QHash<QString, QString> states;  // code -> name
    const SatCatalogs::CsvTable estados("c_Estado.csv");
    const int estado = estados.Column("estado"), pais = estados.Column("pais"), texto = estados.Column("texto"),
              hasta = estados.Column("vigencia_hasta");
    // Only valid Mexican states enter the map; a municipality or locality whose state is not in it
    // is skipped below.
    for (const QStringList& r : estados.rows)
        if (r[pais] == QLatin1String("MEX") && valid(r[hasta])) states.insert(r[estado], r[texto].trimmed());

    // A row of the catalogue is keyed by its state and its municipality and locality codes.
    const QChar separator(0x1f);
    // Stored rows are keyed the way the loop keys the files, with Null columns read as empty, so
    // rows from an earlier run match; e.g. a municipality row is its state, the separator, its
    // code, the separator and nothing.
    QSet<QString> present = SqliteStatement(db, "SELECT IFNULL(StateCode, '') || char(31) || IFNULL(MunicipalityCode, '') "
                                                "|| char(31) || IFNULL(AutonomiaCode, '') FROM engRefCountryAddress")
                                .Texts({});
    SqliteStatement insert(db, "INSERT INTO engRefCountryAddress (CountryID, State, StateCode, Municipality, "
                               "MunicipalityCode, Autonomia, AutonomiaCode) VALUES (?, ?, ?, ?, ?, ?, ?)");
    const Kind kinds[] = {{"c_Municipio.csv", "municipio", true}, {"c_Localidad.csv", "localidad", false}};
    int added = 0;
    for (const Kind& k : kinds) {
        const bool municipality = k.municipality;
        const SatCatalogs::CsvTable t(k.file);
        const int code = t.Column(k.codeField), state = t.Column("estado"), name = t.Column("texto"),
                  until = t.Column("vigencia_hasta");
        for (const QStringList& r : t.rows) {
            const QString stateName = states.value(r[state]);
            if (stateName.isEmpty() || !valid(r[until])) continue;
            const QString key = r[state] + separator + (municipality ? r[code] : QString()) + separator +
                                (municipality ? QString() : r[code]);
            if (present.contains(key)) continue;
            // Added to the set so a row repeated within the files is inserted only once.
            present.insert(key);
            const QString placeName = r[name].trimmed();
            insert.Run({country, stateName, r[state], municipality ? placeName : QString(),
                        municipality ? r[code] : QString(), municipality ? QString() : placeName,
                        municipality ? QString() : r[code]});
            ++added;
        }
    }
    tx.Commit();
    return added;
}

int LoadForeignStates(DataLayer& dl) {
    TransactionScope tx(dl);
    const QSqlDatabase db = dl.database();
    const SatCatalogs::CsvTable estados("c_Estado.csv");
    const int estado = estados.Column("estado"), pais = estados.Column("pais"), texto = estados.Column("texto"),
              hasta = estados.Column("vigencia_hasta");
    SqliteStatement country(db, "SELECT CountryID FROM engRefCountry WHERE ISO3 = ?");
    SqliteStatement present(db, "SELECT 1 FROM engRefCountryAddress WHERE CountryID = ? AND StateCode = ?");
    SqliteStatement insert(db, "INSERT INTO engRefCountryAddress (CountryID, State, StateCode) VALUES (?, ?, ?)");
    QHash<QString, QString> countries;  // ISO3 -> CountryID
    int added = 0;
    for (const QStringList& r : estados.rows) {
        if (r[pais] == QLatin1String("MEX") || !valid(r[hasta])) continue;
        if (!countries.contains(r[pais])) {
            const QList<QStringList> found = country.Rows({r[pais]});
            // Each ISO3 is looked up once; a country missing from engRefCountry is cached as
            // empty, and its states are skipped by the next check.
            countries.insert(r[pais], found.isEmpty() ? QString() : found.first().value(0));
        }
        const QString id = countries.value(r[pais]);
        if (id.isEmpty() || !present.Rows({id, r[estado]}).isEmpty()) continue;
        insert.Run({id, r[texto].trimmed(), r[estado]});
        ++added;
    }
    tx.Commit();
    return added;
}

}  // namespace corvane::SatPlaces
