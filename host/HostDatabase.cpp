#include "HostDatabase.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <sqlite3.h>

#include "DataLayer.h"
#include "RowRules.h"
#include "SqliteErrors.h"
#include "SatCatalogs.h"
#include "SatPlaces.h"
#include "SatProductKeys.h"
#include "StampedAddresses.h"

static void initSchemaResource() { Q_INIT_RESOURCE(schema); }

namespace corvane::HostDatabase {

namespace {

// Splits a file into statements at semicolons (outside quotes; a trigger at its "END;").
QStringList statements(const QString& text) {
    QStringList out;
    QString current;
    bool quoted = false;
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == '\'') quoted = !quoted;
        if (!quoted && c == '-' && i + 1 < text.size() && text[i + 1] == '-') {
            while (i < text.size() && text[i] != '\n') ++i;
            current += '\n';
            continue;
        }
        if (!quoted && c == ';') {
            // A trigger's body holds statements of its own: it ends at "END;".
            const QString st = current.trimmed();
            if (st.startsWith("CREATE TRIGGER", Qt::CaseInsensitive) && !st.endsWith("END", Qt::CaseInsensitive)) {
                current += c;
                continue;
            }
            if (!st.isEmpty()) out << st;
            current.clear();
            continue;
        }
        current += c;
    }
    if (!current.trimmed().isEmpty()) out << current.trimmed();
    return out;
}

// The key of a name that only its lookup writes, from the name it reads (orgAddress's by
// a location's company and name, orgVehicle's by a vehicle's way and name): a row added with
// a key, or whose name anything writes, is left without one, which the lookup gives it again
// before it asks.
void nameKeyTriggers(DataLayer& dl) {
    struct Keyed {
        const char *table, *id, *name, *key;
    };
    for (const Keyed& k : {Keyed{"orgAddress", "AddressID", "AddressName", "AddressNameKey"},
                           Keyed{"orgVehicle", "VehicleID", "VehicleName", "VehicleNameKey"}}) {
        const QString empty = QStringLiteral("BEGIN UPDATE %1 SET %2 = NULL WHERE %3 = NEW.%3; END").arg(k.table, k.key, k.id);
        dl.ExecuteNonQuery(QStringLiteral("CREATE TRIGGER clave_nombre_%1_alta AFTER INSERT ON %1 WHEN NEW.%2 IS NOT NULL ")
                               .arg(k.table, k.key) +
                           empty);
        dl.ExecuteNonQuery(QStringLiteral("CREATE TRIGGER clave_nombre_%1 AFTER UPDATE OF %3 ON %1 WHEN NEW.%2 IS NOT NULL "
                                          "AND NEW.%3 IS NOT OLD.%3 ")
                               .arg(k.table, k.key, k.name) +
                           empty);
    }
}

// The column of a company's RFC key, unless the file has it already (SQLite adds no column
// "if not exists").
void rfcKeyColumn(DataLayer& dl, const QString& table) {
    if (dl.ExecuteScalar("SELECT COUNT(*) FROM pragma_table_info(?) WHERE name='OfficialNumberKey'", {Variant(table)})
            .toLong() == 0)
        dl.ExecuteNonQuery("ALTER TABLE " + table + " ADD COLUMN OfficialNumberKey TEXT");
}

// The stamped waybills of the previous version named the shared rows, which that version's
// rules kept from changing: each gets its own copies in the schema file's transaction, with the
// rules off (they would refuse to write the waybills' rows) and back, made for the schema as it
// now is, before that transaction commits.
void stampedCopies(DataLayer& dl) {
    RowRules::WithoutRules(dl, [&] { StampedAddresses::CopyForStampedWaybills(dl); });
}

}  // namespace

QStringList SchemaFiles() {
    initSchemaResource();
    QStringList files = QDir(":/schema").entryList({"*.sql"}, QDir::Files, QDir::Name);
    return files;
}

QStringList ApplySchema(DataLayer& dl, LargeCatalogues large) {
    // A first start takes a while (the large catalogues): another process starting on the
    // same new file waits for it instead of giving up after the usual few seconds, from
    // its first statement on.
    struct LongWait {
        DataLayer& dl;
        explicit LongWait(DataLayer& d) : dl(d) { dl.ExecuteNonQuery("PRAGMA busy_timeout = 600000"); }
        ~LongWait() {
            try {
                dl.ExecuteNonQuery(QStringLiteral("PRAGMA busy_timeout = %1").arg(DataLayer::kBusyTimeoutMs));
            } catch (const std::exception& e) {
                qWarning("ApplySchema: %s", e.what());  // a destructor may not throw
            }
        }
    } longWait(dl);
    dl.ExecuteNonQuery("CREATE TABLE IF NOT EXISTS engSchemaVersion (Version INTEGER PRIMARY KEY, FileName TEXT, "
                       "AppliedOn DATETIME)");
    auto currentVersion = [&] {
        return dl.ExecuteScalar("SELECT IFNULL(MAX(Version), 0) FROM engSchemaVersion").toLong();
    };
    const int before = currentVersion();
    const int32_t layoutBefore = dl.ExecuteScalar("PRAGMA schema_version").toLong();
    QStringList applied;
    for (const QString& name : SchemaFiles()) {
        const int version = name.section('_', 0, 0).toInt();
        if (version <= before) continue;
        QFile f(":/schema/" + name);
        if (!f.open(QIODevice::ReadOnly)) throw RuntimeError(kDatabaseErrorNumber, "No se pudo leer " + name);
        const QString text = QString::fromUtf8(f.readAll());
        TransactionScope tx(dl);
        // Another process may be bringing the same new file up to date: read under the
        // write lock, the version tells whether it applied this file meanwhile.
        if (version <= currentVersion()) continue;
        // The rules of the release that wrote the file guard the rows a step brings to the new
        // schema (a versioned record's part rewritten would need its claim): each step runs with
        // them off, in its own transaction, which puts them back made for the schema it leaves.
        RowRules::WithoutRules(dl, [&] {
            if (version == kCompanyRfcKeyVersion) rfcKeyColumn(dl, QStringLiteral("orgBusinessEntityMainInfo"));
            if (version == kContactRfcKeyVersion) rfcKeyColumn(dl, QStringLiteral("orgContactMainInfo"));
            for (const QString& st : statements(text)) dl.ExecuteNonQuery(st);
            if (version == SatCatalogs::kSchemaVersion) SatCatalogs::Load(dl);
            if (version == kLargeCataloguesVersion && large == LargeCatalogues::Load) {
                SatPlaces::Load(dl);
                SatProductKeys::Load(dl);
            }
            if (version == kNameKeysVersion) nameKeyTriggers(dl);
            if (version == kStampedCopiesVersion) stampedCopies(dl);
            if (version == kForeignTradeVersion) {
                SatPlaces::LoadForeignStates(dl);
                if (large == LargeCatalogues::Load) SatCatalogs::LoadTariffItems(dl);
            }
            // A catalogue loaded by this run has the texts already.
            if (version == SatProductKeys::kTextsSchemaVersion && large == LargeCatalogues::Load &&
                before >= kLargeCataloguesVersion)
                SatProductKeys::LoadTexts(dl);
        });
        dl.ExecuteNonQuery("INSERT INTO engSchemaVersion (Version, FileName, AppliedOn) VALUES (?, ?, GetDate())",
                           {Variant(int32_t(version)), Variant(name)});
        tx.Commit();
        applied << name;
    }
    // The rule triggers name every column of the tables they guard: made again whenever the
    // schema they were made for is no longer the one the file has.
    RowRules::Install(dl);
    // A new or upgraded database has just written thousands of pages to the write-ahead
    // journal: folded into the file now, while the start takes its time anyway, and not by
    // the commit of the first document saved after it.
    if (dl.ExecuteScalar("PRAGMA schema_version").toLong() != layoutBefore)
        dl.ExecuteScalar("PRAGMA wal_checkpoint(PASSIVE)");
    return applied;
}

QString DefaultPath() {
    const QString env = qEnvironmentVariable("CORVANE_DB");
    if (!env.isEmpty()) return env;
    QString dir = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    if (dir.isEmpty()) dir = QDir::homePath() + "/.corvane";
    QDir().mkpath(dir);
    return QDir(dir).filePath("corvane.sqlite");
}

QString OpenProblem(const QString& path) {
    const QFileInfo file(path);
    if (!file.absoluteDir().exists()) return "la carpeta " + QDir::toNativeSeparators(file.absolutePath()) + " no existe";
    if (!file.exists()) {
        if (!QFileInfo(file.absolutePath()).isWritable()) return "no se puede crear el archivo en su carpeta";
        return QString();
    }
    if (file.isDir()) return "es una carpeta, no un archivo";
    // A database that cannot be written is said so, not that it cannot be read: SQLite
    // cannot make the log of one in write-ahead mode there, and fails to open it at all.
    if (const QString readOnly = ReadOnlyReason(path); !readOnly.isEmpty()) return readOnly;
    // Read by SQLite only: closing any other descriptor of the file would drop the locks
    // SQLite holds on it in this process. An empty file becomes a new database; anything
    // else must be one.
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
    if (rc == SQLITE_OK) rc = sqlite3_exec(db, "PRAGMA schema_version", nullptr, nullptr, nullptr);
    sqlite3_close_v2(db);
    if (rc == SQLITE_NOTADB) return "el archivo no es una base de datos SQLite";
    if (rc != SQLITE_OK && rc != SQLITE_READONLY && rc != SQLITE_BUSY && rc != SQLITE_LOCKED)
        return SqliteFailureReason(rc, path);
    return QString();
}

QString OpenErrorMessage(const QString& path, const QString& reason) {
    return "No se pudo abrir la base de datos «" + QDir::toNativeSeparators(path) + "»: " + reason;
}

}  // namespace corvane::HostDatabase
