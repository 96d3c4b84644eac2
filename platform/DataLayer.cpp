#include "DataLayer.h"

#include <algorithm>
#include <array>
#include <atomic>

#include "Bookkeeping.h"

#include <sqlite3.h>

#include <QAtomicInt>
#include <QHash>
#include <QMutex>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <cerrno>
#include <cmath>
#include <cstring>

#include "RowRules.h"
#include "DatabaseFiles.h"
#include "SqliteErrors.h"
#include "SqlDialect.h"

namespace corvane {

namespace {

QAtomicInt g_connectionCounter;
// Numbers a transaction (and each rollback within it) of any connection: never the same twice.
std::atomic<quint64> g_transactionMarks{0};
QAtomicInt g_openWrites;
// The process's transaction hook (SetTransactionHook), with its table as SQLite names it to
// the authorizer.
struct Hook {
    DataLayer::TransactionHook hook;
    QByteArray table;
};
Hook& transactionHook() {
    static Hook hook;
    return hook;
}

// Set while a statement is prepared on this thread when it (or a trigger it fires) adds rows
// to the transaction hook's table: SQLite tells it to the authorizer.
thread_local bool t_preparedHookWrite = false;
// Set likewise when it creates, drops or alters part of the schema.
thread_local bool t_preparedSchemaChange = false;

bool changesSchema(int action) {
    switch (action) {
        case SQLITE_CREATE_INDEX: case SQLITE_CREATE_TABLE: case SQLITE_CREATE_TEMP_INDEX:
        case SQLITE_CREATE_TEMP_TABLE: case SQLITE_CREATE_TEMP_TRIGGER: case SQLITE_CREATE_TEMP_VIEW:
        case SQLITE_CREATE_TRIGGER: case SQLITE_CREATE_VIEW: case SQLITE_DROP_INDEX: case SQLITE_DROP_TABLE:
        case SQLITE_DROP_TEMP_INDEX: case SQLITE_DROP_TEMP_TABLE: case SQLITE_DROP_TEMP_TRIGGER:
        case SQLITE_DROP_TEMP_VIEW: case SQLITE_DROP_TRIGGER: case SQLITE_DROP_VIEW: case SQLITE_ALTER_TABLE:
        case SQLITE_ATTACH: case SQLITE_DETACH: case SQLITE_CREATE_VTABLE: case SQLITE_DROP_VTABLE: return true;
        default: return false;
    }
}
// Which SQLite Qt's driver runs, asked once a process (SetDriverSqliteProbe asks again).
struct DriverCopy {
    QMutex lock;
    DataLayer::DriverSqlite (*probe)() = nullptr;
    bool asked = false;
    QString refusal;  // empty: the driver runs the library this program links
};
DriverCopy& driverCopy() {
    static DriverCopy copy;
    return copy;
}

// Asks a connection of the driver, to a database in memory, which SQLite runs it. A setting
// every copy of the library holds once for itself tells two copies apart whatever their
// versions: this program's is given a mark, which the driver's reads back only when they are
// one library.
DataLayer::DriverSqlite askDriver() {
    DataLayer::DriverSqlite out;
    const QString name = QStringLiteral("corvane_sqlite_copy");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(QStringLiteral(":memory:"));
        // (One that does not open has nothing to compare; the file's own open then says why.)
        if (db.open()) {
            QSqlQuery q(db);
            if (q.exec(QStringLiteral("SELECT sqlite_version()")) && q.next()) out.version = q.value(0).toString();
            // Far above any heap, so nothing is released to meet it; the limit is put back at once.
            const sqlite3_int64 mark = (sqlite3_int64(1) << 61) + 0x5157;
            const sqlite3_int64 before = sqlite3_soft_heap_limit64(mark);
            out.linked = q.exec(QStringLiteral("PRAGMA soft_heap_limit")) && q.next() && q.value(0).toLongLong() == mark;
            sqlite3_soft_heap_limit64(before);
            q.finish();
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(name);
    return out;
}

// Refuses, before any file is opened, a driver that runs a copy of SQLite of its own.
void requireLinkedSqlite() {
    DriverCopy& copy = driverCopy();
    QMutexLocker held(&copy.lock);
    if (!copy.asked) {
        const DataLayer::DriverSqlite driver = copy.probe ? copy.probe() : askDriver();
        const QString version = driver.version.isEmpty() ? QStringLiteral("de versión desconocida")
                                                         : QStringLiteral("versión ") + driver.version;
        copy.refusal = driver.linked
                           ? QString()
                           : QStringLiteral("El programa no puede iniciarse: el controlador de SQLite del Qt instalado "
                                            "lleva su propia copia de SQLite (%1), aparte de la biblioteca SQLite que usa "
                                            "el programa (versión %2), y usarlas juntas dañaría la memoria sin aviso. "
                                            "Instale el programa con un Qt cuyo controlador de SQLite use la biblioteca "
                                            "SQLite del sistema.")
                                 .arg(version, QString::fromLatin1(sqlite3_libversion()));
        copy.asked = true;
    }
    if (!copy.refusal.isEmpty()) throw ForeignSqliteError(kDatabaseErrorNumber, copy.refusal);
}

// Prepared statements kept per connection; more distinct texts than this are rare (module
// SQL binds its values), and the least recently used one makes room.
constexpr int kStatementCacheSize = 256;

// How a declared column type reads, decided once per prepared statement.
enum class ColumnKind { Untyped, Boolean, Small, Integer, Real, Date, Text };

ColumnKind kindOf(const char* declared) {
    if (!declared) return ColumnKind::Untyped;
    const QByteArray d = QByteArray(declared).toUpper();
    auto has = [&](const char* s) { return d.contains(s); };
    if (has("BIT") || has("BOOL") || has("YESNO")) return ColumnKind::Boolean;
    if (has("SMALLINT") || has("TINYINT")) return ColumnKind::Small;
    if (has("INT") || has("COUNTER")) return ColumnKind::Integer;
    if (has("REAL") || has("DOUBLE") || has("FLOA") || has("NUMERIC") || has("DECIMAL") || has("MONEY") ||
        has("CURRENCY"))
        return ColumnKind::Real;
    if (has("DATE") || has("TIME")) return ColumnKind::Date;
    if (has("CHAR") || has("TEXT") || has("CLOB") || has("MEMO")) return ColumnKind::Text;
    return ColumnKind::Untyped;
}

bool isAscii(const char* p, qsizetype n) {
    qsizetype i = 0;
    for (; i + 8 <= n; i += 8) {
        quint64 word;
        std::memcpy(&word, p + i, 8);
        if (word & 0x8080808080808080ull) return false;
    }
    for (; i < n; ++i)
        if (static_cast<unsigned char>(p[i]) & 0x80) return false;
    return true;
}

// A column's text. Most texts are ASCII, read as they are; any other goes through the
// store's own conversion, as it always has.
QString columnText(sqlite3_stmt* st, int c) {
    const auto* utf8 = reinterpret_cast<const char*>(sqlite3_column_text(st, c));
    if (!utf8) return QString();
    const int bytes = sqlite3_column_bytes(st, c);
    if (isAscii(utf8, bytes)) return QString::fromLatin1(utf8, bytes);
    const void* p = sqlite3_column_text16(st, c);
    const int bytes16 = sqlite3_column_bytes16(st, c);
    return p ? QString(reinterpret_cast<const QChar*>(p), bytes16 / 2) : QString();
}

// A whole number as the narrowest value that holds it: 32-bit when it fits, else a double.
Variant wholeNumber(sqlite3_int64 n) {
    if (n >= INT32_MIN && n <= INT32_MAX) return Variant(static_cast<int32_t>(n));
    return Variant(static_cast<double>(n));
}

// The value of a column by its storage class alone.
Variant byStorage(sqlite3_stmt* st, int c) {
    switch (sqlite3_column_type(st, c)) {
        case SQLITE_NULL: return Variant::Null();
        case SQLITE_INTEGER: return wholeNumber(sqlite3_column_int64(st, c));
        case SQLITE_FLOAT: return Variant(sqlite3_column_double(st, c));
        case SQLITE_BLOB: {
            const char* p = static_cast<const char*>(sqlite3_column_blob(st, c));
            return Variant(QString::fromUtf8(p, sqlite3_column_bytes(st, c)));
        }
        default: return Variant(columnText(st, c));
    }
}

// A number held as text in a numeric column ("12", "1.5"); locale-free, as stored.
bool textNumber(sqlite3_stmt* st, int c, double* out) {
    bool ok = false;
    *out = columnText(st, c).trimmed().toDouble(&ok);
    return ok;
}

// Value of a column as the declared type says (the store keeps what it was given).
Variant readColumn(sqlite3_stmt* st, int c, ColumnKind kind) {
    const int type = sqlite3_column_type(st, c);
    if (type == SQLITE_NULL) return Variant::Null();
    switch (kind) {
        case ColumnKind::Untyped: return byStorage(st, c);
        case ColumnKind::Boolean: {
            double d = 0;
            if (type == SQLITE_TEXT && !textNumber(st, c, &d)) d = 0;
            else if (type != SQLITE_TEXT) d = sqlite3_column_double(st, c);
            return Variant(d != 0);
        }
        case ColumnKind::Small: {
            double d = 0;
            if (type == SQLITE_TEXT && !textNumber(st, c, &d)) d = 0;
            else if (type != SQLITE_TEXT) d = sqlite3_column_double(st, c);
            return Variant(static_cast<int16_t>(std::llround(d)));
        }
        case ColumnKind::Integer: {
            if (type == SQLITE_INTEGER) return wholeNumber(sqlite3_column_int64(st, c));
            if (type == SQLITE_FLOAT) {
                const double d = sqlite3_column_double(st, c);
                if (d >= INT32_MIN && d <= INT32_MAX) return Variant(static_cast<int32_t>(std::llround(d)));
                return Variant(d);
            }
            bool ok = false;
            const qlonglong n = columnText(st, c).trimmed().toLongLong(&ok);
            if (ok && n >= INT32_MIN && n <= INT32_MAX) return Variant(static_cast<int32_t>(n));
            return byStorage(st, c);
        }
        case ColumnKind::Real: {
            if (type == SQLITE_INTEGER || type == SQLITE_FLOAT) return Variant(sqlite3_column_double(st, c));
            double d = 0;
            return textNumber(st, c, &d) ? Variant(d) : byStorage(st, c);
        }
        case ColumnKind::Date: {
            QDateTime dt;
            if (type == SQLITE_TEXT && ParseDate(columnText(st, c), &dt)) return Variant(dt);
            return byStorage(st, c);
        }
        case ColumnKind::Text:
            if (type == SQLITE_FLOAT) return Variant(DoubleToText(sqlite3_column_double(st, c)));
            return Variant(columnText(st, c));
    }
    return byStorage(st, c);
}

}  // namespace

std::shared_ptr<Recordset::WrittenTexts> NewWrittenTexts();  // Recordset.cpp

// For the recordsets of this library: whether a column of this declared type gives a text
// back just as it was written.
bool readsTextAsWritten(const QString& declaredType) {
    // A schema declares a few types ("TEXT", "NVARCHAR(50)"), asked for every column a row adds.
    thread_local QHash<QString, bool> known;
    const auto found = known.constFind(declaredType);
    if (found != known.constEnd()) return *found;
    const bool text = kindOf(declaredType.toUtf8().constData()) == ColumnKind::Text;
    if (known.size() < 1024) known.insert(declaredType, text);
    return text;
}

struct DataLayer::Prepared {
    sqlite3_stmt* stmt = nullptr;
    QString key;  // as given, before the rewrite
    QString sql;  // as run, after the rewrite
    QStringList names;
    QStringList declTypes;
    std::vector<ColumnKind> kinds;
    int parameters = 0;
    quint64 lastUse = 0;
    int compilations = 0;  // SQLite's count of re-preparations when the columns were read
    bool beginsHook = false;     // it (or a trigger it fires) adds to the transaction hook's table
    bool changesSchema = false;  // it creates, drops or alters a table, view, index or trigger
    // The column names to positions, shared by every recordset this statement reads: a run
    // opens the same few queries thousands of times.
    std::shared_ptr<const QHash<QString, int>> positions;
    // As an updatable recordset: its table (empty when the query is not one table's), and
    // that table's key and declared types under this statement's columns, for the schema and
    // compilation they were found under.
    struct Updatable {
        bool parsed = false;
        QString table, key;
        QStringList declTypes;
        qint64 schema = -1;
        int compilations = -1;
        std::shared_ptr<Recordset::WrittenTexts> texts;  // what its recordsets' updates wrote
    } updatable;
    ~Prepared() {
        if (stmt) sqlite3_finalize(stmt);
    }
    // SQLite prepares a kept statement again when the schema changed (a column added on
    // this connection or by another process): "SELECT *" then gives other columns, and
    // names read before would put values under the wrong names or leave new ones out.
    void describe() {
        positions.reset();
        names.clear();
        declTypes.clear();
        kinds.clear();
        const int columns = sqlite3_column_count(stmt);
        for (int c = 0; c < columns; ++c) {
            names << QString::fromUtf8(sqlite3_column_name(stmt, c));
            const char* decl = sqlite3_column_decltype(stmt, c);
            declTypes << (decl ? QString::fromLatin1(decl) : QString());
            kinds.push_back(kindOf(decl));
        }
        compilations = sqlite3_stmt_status(stmt, SQLITE_STMTSTATUS_REPREPARE, 0);
    }
    bool stale() const {
        return sqlite3_stmt_status(stmt, SQLITE_STMTSTATUS_REPREPARE, 0) != compilations ||
               sqlite3_column_count(stmt) != static_cast<int>(names.size());
    }
};

DataLayer::DataLayer(const QString& path) : path_(path) {
    serial_ = g_connectionCounter.fetchAndAddRelaxed(1);
    connection_ = QString("corvane_%1").arg(serial_);
    QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", connection_);
    db.setDatabaseName(path);
    open();
}

void DataLayer::SetDriverSqliteProbe(DriverSqlite (*probe)()) {
    DriverCopy& copy = driverCopy();
    QMutexLocker held(&copy.lock);
    copy.probe = probe;
    copy.asked = false;
    copy.refusal.clear();
}

sqlite3* DataLayer::Handle(const QSqlDatabase& db) {
    requireLinkedSqlite();
    const QVariant h = db.driver()->handle();
    return h.isValid() && qstrcmp(h.typeName(), "sqlite3*") == 0 ? *static_cast<sqlite3* const*>(h.data()) : nullptr;
}

void DataLayer::open() {
    const QString& path = path_;
    QSqlDatabase db = database();
    requireLinkedSqlite();  // before the file is opened, or made
    if (!db.open()) {
        qWarning("SQLite: %s", qPrintable(db.lastError().text()));
        throw RuntimeError(kDatabaseErrorNumber, "No se pudo abrir la base de datos " + path + ": " +
                                                     SqliteFailureReason(db.lastError().nativeErrorCode().toInt(), path));
    }
    db_ = Handle(db);
    if (!db_) throw RuntimeError(kDatabaseErrorNumber, "No se pudo abrir la base de datos " + path);
    SqlDialect::RegisterFunctions(db_);
    // Which statements add to the transaction hook's table is told by SQLite as it prepares them.
    // So is a statement that changes the schema, whichever way it reaches this connection:
    // the columns read for the open transaction are then read again.
    sqlite3_set_authorizer(
        db_,
        [](void* self, int action, const char* table, const char*, const char*, const char*) {
            if (action == SQLITE_INSERT && table) {
                const QByteArray& hooked = transactionHook().table;
                if (!hooked.isEmpty() && sqlite3_stricmp(table, hooked.constData()) == 0) t_preparedHookWrite = true;
            }
            DataLayer* dl = static_cast<DataLayer*>(self);
            if (dl->triggersOff_) {
                // With the triggers off, nothing may need one: no schema change, no write of a
                // table whose own triggers must run.
                if (changesSchema(action)) return SQLITE_DENY;
                if ((action == SQLITE_INSERT || action == SQLITE_UPDATE || action == SQLITE_DELETE) && table)
                    for (const QByteArray& g : *dl->triggersOff_)
                        if (sqlite3_stricmp(table, g.constData()) == 0) return SQLITE_DENY;
            }
            if (changesSchema(action)) {
                t_preparedSchemaChange = true;
                dl->schemaSeen_ = false;
            }
            return SQLITE_OK;
        },
        this);
    // Rows written through this connection, by its statements and their triggers, counted for
    // the tables someone asked of (WritesTo).
    sqlite3_update_hook(
        db_,
        [](void* self, int, const char*, const char* table, sqlite3_int64) {
            for (auto& [name, count] : static_cast<DataLayer*>(self)->writes_)
                if (sqlite3_stricmp(table, name.constData()) == 0) ++count;
        },
        this);
    execRaw("PRAGMA foreign_keys = ON");
    execRaw(QStringLiteral("PRAGMA busy_timeout = %1").arg(kBusyTimeoutMs));
    // Inside a transaction every statement a trigger may stop keeps a journal of its own.
    // Kept in memory: past 64 KiB SQLite moves it to a temporary file, and every later
    // statement of the transaction then writes its pages there.
    execRaw("PRAGMA temp_store = MEMORY");
    // The write-ahead journal lets readers go on while a document saves. SQLite answers
    // with the mode it really set: a file that cannot take WAL (an in-memory database,
    // a file held locked by another program) keeps its rollback journal, which works too.
    try {
        journalMode_ = ExecuteScalar("PRAGMA journal_mode = WAL").text().toLower();
    } catch (const RuntimeError&) {
        journalMode_ = QStringLiteral("delete");  // the file keeps the journal it had
    }
    files_ = std::make_unique<DatabaseFiles>(db_, journalMode_ == QLatin1String("wal"));
}

namespace {

// The rows each connection wrote as bookkeeping (BookkeepingWrite), which its Stamp leaves out.
struct Bookkeeping {
    QMutex lock;
    QHash<const DataLayer*, qint64> rows;
};
Bookkeeping& bookkeeping() {
    static Bookkeeping b;
    return b;
}
qint64 bookkeepingOf(const DataLayer* dl) {
    QMutexLocker held(&bookkeeping().lock);
    return bookkeeping().rows.value(dl);
}

}  // namespace

DataLayer::~DataLayer() {
    {
        QSqlDatabase db = QSqlDatabase::database(connection_, false);
        if (db.isOpen()) {
            while (depth_ > 0) { try { RollbackTrans(); } catch (...) { break; } }
            finalizeAll();  // the driver cannot close a connection with live statements
            releaseFiles(false);
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(connection_);
    QMutexLocker held(&bookkeeping().lock);
    bookkeeping().rows.remove(this);
}

void DataLayer::finalizeAll() {
    byAddress_.fill({});
    cache_.clear();
}

QSqlDatabase DataLayer::database() const { return QSqlDatabase::database(connection_, false); }

void DataLayer::fail(const QString& what, const QString& sql) const {
    throw RuntimeError(kDatabaseErrorNumber, what + (sql.isEmpty() ? QString() : "\n" + sql));
}

void DataLayer::failSqlite(const QString& sql, const char* message, bool reads) const {
    const int extended = sqlite3_extended_errcode(db_);
    const int code = extended & 0xff;
    if (code == SQLITE_BUSY || code == SQLITE_LOCKED)
        throw BusyError(kDatabaseErrorNumber, reads ? kBusyReadMessage : kBusyMessage);
    const QString text = QString::fromUtf8(message ? message : sqlite3_errmsg(db_));
    // A rule of the database refused the write: its own sentence says which.
    if (std::optional<RuleError> rule = RowRules::FromMessage(text)) throw *rule;
    // A trigger's refusal is a sentence of ours, in Spanish already.
    if (extended == SQLITE_CONSTRAINT_TRIGGER) fail(text, QString());
    // The clerk reads what happened in Spanish; SQLite's words and the statement are the log's.
    qWarning("SQLite %d: %s\n%s", extended, qPrintable(text), qPrintable(sql));
    if (ReadOnlyFailure(extended, path_)) throw StorageError(kDatabaseErrorNumber, ReadOnlyMessage(ReadOnlyReason(path_)));
    // A write past the file-size limit fails with EFBIG, which SQLite reports as a write
    // error (the error number is often lost by then): for the clerk it is a full disk.
    const int system = sqlite3_system_errno(db_);
    const bool full = code == SQLITE_FULL || extended == SQLITE_IOERR_WRITE ||
                      (code == SQLITE_IOERR && (system == ENOSPC || system == EFBIG || system == EDQUOT));
    if (full || code == SQLITE_IOERR) throw StorageError(kDatabaseErrorNumber, full ? kDiskFullMessage : kDiskErrorMessage);
    throw RuntimeError(kDatabaseErrorNumber, SqliteFailureText(extended, path_));
}

void DataLayer::execRaw(const QString& sql) {
    char* message = nullptr;
    if (sqlite3_exec(db_, sql.toUtf8().constData(), nullptr, nullptr, &message) != SQLITE_OK) {
        const QByteArray text(message ? message : sqlite3_errmsg(db_));
        sqlite3_free(message);
        failSqlite(sql, text.constData());
    }
}

namespace {

// A savepoint's statements by level, written once: a run of thousands of rows opens and
// releases one for each row it writes.
enum class SavepointVerb { Open, Release, RollbackTo };
QString savepointSql(SavepointVerb verb, int level) {
    static const char* const verbs[] = {"SAVEPOINT corvane_sp%1", "RELEASE corvane_sp%1", "ROLLBACK TO corvane_sp%1"};
    const auto make = [&] { return QString::fromLatin1(verbs[static_cast<int>(verb)]).arg(level); };
    constexpr int kKept = 32;
    if (level < 0 || level >= kKept) return make();
    thread_local std::array<std::array<QString, kKept>, 3> kept;
    QString& text = kept[static_cast<size_t>(verb)][static_cast<size_t>(level)];
    if (text.isEmpty()) text = make();
    return text;
}

}  // namespace

// A statement of its own run many times a save (a savepoint a row written): kept prepared.
void DataLayer::execKept(const QString& sql) {
    const std::shared_ptr<Prepared> p = prepared(sql);
    const int rc = sqlite3_step(p->stmt);
    if (rc != SQLITE_DONE && rc != SQLITE_ROW) {
        const QByteArray message(sqlite3_errmsg(db_));
        sqlite3_reset(p->stmt);
        failSqlite(p->sql, message.constData());
    }
    sqlite3_reset(p->stmt);
}

QString DataLayer::Quote(const QString& text) {
    QString t = text;
    t.replace('\'', "''");
    return "'" + t + "'";
}

int32_t DataLayer::LastInsertID() const {
    const sqlite3_int64 id = sqlite3_last_insert_rowid(db_);
    return id >= INT32_MIN && id <= INT32_MAX ? static_cast<int32_t>(id) : 0;
}

std::shared_ptr<DataLayer::Prepared> DataLayer::prepared(const QString& sqlIn) {
    ++useClock_;
    // Compared whole: another text may since have been made where this one was.
    ByAddress& seen = byAddress_[(quintptr(sqlIn.constData()) >> 4) % byAddress_.size()];
    if (seen.text == sqlIn.constData() && seen.prepared && seen.prepared->key == sqlIn) {
        seen.prepared->lastUse = useClock_;
        return seen.prepared;
    }
    auto it = cache_.find(sqlIn);
    if (it != cache_.end()) {
        (*it)->lastUse = useClock_;
        seen = {sqlIn.constData(), *it};
        return *it;
    }
    auto p = std::make_shared<Prepared>();
    p->sql = SqlDialect::Rewrite(sqlIn);
    const QByteArray utf8 = p->sql.toUtf8();
    const char* tail = nullptr;
    t_preparedHookWrite = false;
    t_preparedSchemaChange = false;
    if (sqlite3_prepare_v3(db_, utf8.constData(), static_cast<int>(utf8.size()), SQLITE_PREPARE_PERSISTENT, &p->stmt,
                           &tail) != SQLITE_OK)
        failSqlite(p->sql);
    if (!p->stmt) fail(QStringLiteral("La instrucción está vacía."), p->sql);
    if (tail && !QByteArray(tail).replace(';', ' ').trimmed().isEmpty())
        fail(QStringLiteral("No se pueden ejecutar varias instrucciones a la vez."), p->sql);
    p->beginsHook = t_preparedHookWrite;
    p->changesSchema = t_preparedSchemaChange;
    p->describe();
    p->parameters = sqlite3_bind_parameter_count(p->stmt);
    p->lastUse = useClock_;
    if (cache_.size() >= kStatementCacheSize) {
        auto oldest = cache_.begin();
        for (auto i = cache_.begin(); i != cache_.end(); ++i)
            if ((*i)->lastUse < (*oldest)->lastUse) oldest = i;
        for (ByAddress& a : byAddress_)
            if (a.prepared == *oldest) a = {};
        cache_.erase(oldest);
    }
    p->key = sqlIn;
    cache_.insert(sqlIn, p);
    seen = {sqlIn.constData(), p};
    return p;
}

// One run of a prepared statement: bound on construction, reset and unbound when done,
// whatever happens, so that no read lock is kept and no text stays bound.
class DataLayer::Execution {
public:
    Execution(DataLayer& dl, const QString& sql, const Params& params) : dl_(dl), keep_(dl.prepared(sql)) {
        const Prepared& p = *keep_;
        if (p.beginsHook) beginHook();
        st_ = p.stmt;
        if (static_cast<int>(params.size()) != p.parameters)
            dl_.fail(QStringLiteral("El número de parámetros no coincide con la instrucción."), p.sql);
        texts_.reserve(params.size());
        for (int i = 0; i < p.parameters; ++i) bind(i, params[static_cast<size_t>(i)]);
    }
    ~Execution() {
        sqlite3_reset(st_);
        sqlite3_clear_bindings(st_);
        if (keep_->changesSchema) dl_.schemaSeen_ = false;
    }
    Execution(const Execution&) = delete;
    Execution& operator=(const Execution&) = delete;

    const Prepared& prepared() const { return *keep_; }
    const std::shared_ptr<Prepared>& keep() const { return keep_; }
    bool isSelect() const { return !keep_->names.isEmpty(); }
    sqlite3_stmt* statement() const { return st_; }
    // True on a row, false when done; a failure of the store is its error. The columns
    // are read again when SQLite prepared the statement anew for a changed schema.
    bool step() {
        const int rc = sqlite3_step(st_);
        if (keep_->stale()) keep_->describe();
        if (rc == SQLITE_ROW) return true;
        if (rc != SQLITE_DONE) dl_.failSqlite(keep_->sql, nullptr, sqlite3_stmt_readonly(st_));
        return false;
    }

private:
    // The first statement of a transaction that adds to the hook's table runs the hook's begin.
    void beginHook() {
        const DataLayer::TransactionHook& hook = transactionHook().hook;
        if (dl_.depth_ == 0 || dl_.hookLevel_ > 0 || !dl_.TableExists(hook.needs)) return;
        for (const QString& statement : hook.begin) dl_.execRaw(statement);
        dl_.hookLevel_ = dl_.depth_;
    }
    void bind(int i, const Variant& v) {
        int rc = SQLITE_OK;
        switch (v.type()) {
            case VarType::Empty:
            case VarType::Null: rc = sqlite3_bind_null(st_, i + 1); break;
            case VarType::Integer:
            case VarType::Long: rc = sqlite3_bind_int(st_, i + 1, v.toLong()); break;
            case VarType::Double: rc = sqlite3_bind_double(st_, i + 1, v.toDouble()); break;
            case VarType::Boolean: rc = sqlite3_bind_int(st_, i + 1, v.toBool() ? -1 : 0); break;  // True is stored as -1
            case VarType::Date:
            case VarType::String: {
                // The store keeps UTF-8: handed over as such, it need not convert the text.
                // A text with a broken surrogate pair goes as it always went.
                if (const QByteArray* bytes = v.utf8()) {
                    texts_.push_back(*bytes);
                } else {
                    const QString t = v.toString();
                    if (!QStringView(t).isValidUtf16()) {
                        rc = sqlite3_bind_text16(st_, i + 1, t.utf16(), static_cast<int>(t.size() * 2), SQLITE_TRANSIENT);
                        break;
                    }
                    texts_.push_back(Utf8Exact(t));
                }
                rc = sqlite3_bind_text(st_, i + 1, texts_.back().constData(), static_cast<int>(texts_.back().size()),
                                       SQLITE_STATIC);
                break;
            }
            case VarType::Object: throw RuntimeError(RuntimeError::TypeMismatch, "Type mismatch");
        }
        if (rc != SQLITE_OK) dl_.failSqlite(keep_->sql);
    }

    DataLayer& dl_;
    // Held by its own reference, so the statement stays valid even if the cache drops it.
    const std::shared_ptr<Prepared> keep_;
    sqlite3_stmt* st_ = nullptr;
    std::vector<QByteArray> texts_;  // bound without a copy: kept until the reset
};

RecordsetPtr DataLayer::run(const QString& sqlIn, const Params& params, bool forRecordset,
                              std::shared_ptr<Prepared>* used) {
    beforeWrite(sqlIn);
    Execution x(*this, sqlIn, params);
    auto rs = std::make_shared<Recordset>();
    rs->dl_ = this;
    if (!forRecordset || !x.isSelect()) {
        while (x.step())
            if (x.isSelect()) break;
        rs->names_ << "RowsAffected";
        rs->declTypes_ << "INTEGER";
        rs->rows_.push_back({Variant(static_cast<int32_t>(sqlite3_changes(db_)))});
        return rs;
    }
    // The first step comes before the columns are taken: it is where SQLite prepares the
    // statement again after a change of the schema.
    bool more = x.step();
    const Prepared& p = x.prepared();
    rs->names_ = p.names;
    rs->declTypes_ = p.declTypes;
    if (!p.positions) {
        auto positions = std::make_shared<QHash<QString, int>>();
        for (int i = static_cast<int>(p.names.size()) - 1; i >= 0; --i) positions->insert(p.names[i], i);
        x.keep()->positions = std::move(positions);
    }
    rs->byName_ = p.positions;
    if (used) *used = x.keep();
    const int columns = static_cast<int>(p.names.size());
    for (; more; more = x.step()) {
        std::vector<Variant> row;
        row.reserve(static_cast<size_t>(columns));
        for (int c = 0; c < columns; ++c) row.push_back(readColumn(x.statement(), c, p.kinds[static_cast<size_t>(c)]));
        rs->rows_.push_back(std::move(row));
    }
    rs->assigned_.assign(rs->names_.size(), false);
    return rs;
}

Variant DataLayer::scalar(const QString& query, const Params& params) {
    beforeWrite(query);
    Execution x(*this, query, params);
    if (!x.isSelect()) {
        while (x.step()) {
        }
        return Variant(static_cast<int32_t>(sqlite3_changes(db_)));
    }
    Variant first = Variant::Null();
    if (x.step()) first = readColumn(x.statement(), 0, x.prepared().kinds.front());
    while (x.step()) {  // the rest is read as a recordset reads it, failures included
    }
    return first;
}

RecordsetPtr DataLayer::GetRecordset(const QString& query, bool readOnly, const Params& params) {
    std::shared_ptr<Prepared> p;
    RecordsetPtr rs = run(query, params, true, &p);
    if (!readOnly) {
        Prepared::Updatable none;
        Prepared::Updatable& u = p ? p->updatable : none;  // no rows' statement: not updatable
        if (p && !u.parsed) {
            // Updatable only on one table: SELECT ... FROM table [WHERE ...], no joins.
            static const QRegularExpression re(
                R"(^\s*SELECT\s.+?\sFROM\s+\[?(\w+)\]?\s*(?:(?:WHERE|ORDER)\s.*)?;?\s*$)",
                QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
            const auto m = re.match(query);
            if (m.hasMatch()) u.table = m.captured(1);
            u.parsed = true;
        }
        if (!u.table.isEmpty()) {
            const TableInfo& info = tableInfo(u.table);
            if (u.schema != tablesSchema_ || u.compilations != p->compilations) {
                // Declared types of the table itself, so added rows convert like read ones.
                u.key = info.key;
                u.declTypes = p->declTypes;
                for (qsizetype i = 0; i < info.names.size(); ++i) {
                    const int c = rs->indexOf(info.names[i]);
                    if (c >= 0 && u.declTypes[c].isEmpty()) u.declTypes[c] = info.types[i];
                }
                u.schema = tablesSchema_;
                u.compilations = p->compilations;
                u.texts = NewWrittenTexts();
            }
            rs->table_ = u.table;
            rs->keyColumn_ = u.key;
            rs->declTypes_ = u.declTypes;
            rs->texts_ = u.texts;
        }
        if (rs->keyColumn_.isEmpty()) {
            rs->table_.clear();
            throw RuntimeError(kDatabaseErrorNumber, "El conjunto de registros no se puede actualizar: " + query);
        }
    }
    rs->handedOut_ = true;
    ++outstanding_;
    return rs;
}

RecordsetPtr DataLayer::ReadRecordset(const QString& query, const Params& params) {
    sqlite3_stmt* st = prepared(query)->stmt;
    // BEGIN, ATTACH and the like count as read-only too, but return no rows.
    if (!sqlite3_stmt_readonly(st) || sqlite3_column_count(st) == 0)
        throw RuntimeError(kDatabaseErrorNumber,
                           QStringLiteral("La consulta no es sólo de lectura y no se ejecutó:\n") + query);
    return GetRecordset(query, true, params);
}

void DataLayer::Dispose(RecordsetPtr& rs) {
    if (rs && rs->handedOut_) {
        rs->handedOut_ = false;
        --outstanding_;
    }
    if (rs) rs->Close();
    rs.reset();
}

Variant DataLayer::Dlookup(const QString& column, const QString& table, const QString& condition, const Params& params) {
    QString sql;
    sql.reserve(column.size() + table.size() + condition.size() + 20);
    sql += QLatin1String("SELECT ");
    sql += column;
    sql += QLatin1String(" FROM ");
    sql += table;
    if (!QStringView(condition).trimmed().isEmpty()) {
        sql += QLatin1String(" WHERE ");
        sql += condition;
    }
    return scalar(sql, params);
}

int DataLayer::ExecuteNonQuery(const QString& statement, const Params& params) {
    beforeWrite(statement);
    Execution x(*this, statement, params);
    while (x.step())
        if (x.isSelect()) break;
    return static_cast<int>(sqlite3_changes(db_));
}

Variant DataLayer::ExecuteScalar(const QString& query, const Params& params) { return scalar(query, params); }


int BookkeepingWrite(DataLayer& dl, const QString& statement, const Params& params) {
    const auto total = [&dl] { return qint64(dl.ExecuteScalar(QStringLiteral("SELECT total_changes()")).toDouble()); };
    const qint64 before = total();
    const int n = dl.ExecuteNonQuery(statement, params);
    const qint64 written = total() - before;
    QMutexLocker held(&bookkeeping().lock);
    bookkeeping().rows[&dl] += written;
    return n;
}

std::optional<DataLayer::DataStamp> DataLayer::Stamp() {
    if (!sqlite3_get_autocommit(db_)) return std::nullopt;
    // Rows changed here count in total_changes (but the session's bookkeeping), tables
    // created or altered here in the schema version, and data_version moves with every
    // commit of another connection.
    return DataStamp{serial_, sqlite3_total_changes64(db_) - bookkeepingOf(this),
                     qint64(scalar(QStringLiteral("PRAGMA data_version"), {}).toDouble()), schemaVersion()};
}

std::optional<DataLayer::WriteMark> DataLayer::WritesTo(std::initializer_list<const char*> tables) {
    if (depth_ == 0) return std::nullopt;
    quint64 writes = 0;
    for (const char* table : tables) {
        auto it = std::find_if(writes_.begin(), writes_.end(),
                               [&](const auto& w) { return sqlite3_stricmp(table, w.first.constData()) == 0; });
        // Counted from the first time it is asked: a mark taken then is the first to compare.
        if (it == writes_.end()) it = writes_.insert(writes_.end(), {QByteArray(table), 0});
        writes += it->second;
    }
    return WriteMark{transactionMark_, writes};
}

qint64 DataLayer::schemaVersion() { return qint64(scalar(QStringLiteral("PRAGMA schema_version"), {}).toDouble()); }

void DataLayer::beforeWrite(const QString& sql) {
    if (depth_ == 0 && files_ && !sqlite3_stmt_readonly(prepared(sql)->stmt)) keepFiles();
}

void DataLayer::SetTransactionHook(const TransactionHook& hook) {
    transactionHook() = {hook, hook.table.toUtf8()};
}

int DataLayer::OpenWriteTransactions() { return g_openWrites.loadRelaxed(); }

void DataLayer::BeginTrans() {
    if (depth_ == 0) {
        hookState_.reset();
        keepFiles();
        schemaSeen_ = false;
        transactionMark_ = ++g_transactionMarks;
        execRaw("BEGIN IMMEDIATE");
        g_openWrites.ref();
    } else {
        execKept(savepointSql(SavepointVerb::Open, depth_));
    }
    ++depth_;
}

void DataLayer::CommitTrans() {
    if (depth_ == 0) fail("No hay una transacción abierta.", QString());
    if (depth_ > 1) {
        execKept(savepointSql(SavepointVerb::Release, depth_ - 1));
        if (hookState_) hookState_->Released(depth_);
        if (hookLevel_ == depth_) hookLevel_ = depth_ - 1;
        --depth_;
        return;
    }
    const bool hooked = hookLevel_ > 0;
    hookLevel_ = 0;
    hookState_.reset();
    // SQLite keeps the transaction open when COMMIT fails; end it here, or every later
    // write would run inside it and be lost with the connection.
    const auto end = [this] {
        if (!sqlite3_get_autocommit(db_)) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        depth_ = 0;
        g_openWrites.deref();
    };
    try {
        // What the hook began ends with the transaction (the claims of rows); a transaction
        // that began nothing writes nothing of it.
        if (hooked)
            for (const QString& statement : transactionHook().hook.commit) execRaw(statement);
        execRaw("COMMIT");
    } catch (const StorageError&) {
        end();
        throw;  // its sentence already says that nothing was saved
    } catch (const RuntimeError& e) {
        end();
        throw RuntimeError(kDatabaseErrorNumber,
                           "No se pudieron guardar los cambios; se deshicieron todos: " + e.Description());
    }
    depth_ = 0;
    g_openWrites.deref();
}

void DataLayer::RollbackTrans() {
    if (depth_ == 0) fail("No hay una transacción abierta.", QString());
    // A change of the schema undone brings its version number back, which another
    // connection's change could then take again: what was read meanwhile is dropped.
    tables_.clear();
    tablesSchema_ = -1;
    transactionMark_ = ++g_transactionMarks;
    --depth_;
    if (depth_ == 0) hookState_.reset();
    else if (hookState_) hookState_->RolledBack(depth_);
    if (hookLevel_ > depth_) hookLevel_ = 0;
    if (depth_ == 0) {
        g_openWrites.deref();
        if (!sqlite3_get_autocommit(db_)) execRaw("ROLLBACK");
    } else {
        execKept(savepointSql(SavepointVerb::RollbackTo, depth_));
        execKept(savepointSql(SavepointVerb::Release, depth_));
    }
}

void DataLayer::SetHookState(std::unique_ptr<TransactionState> state) {
    if (depth_ > 0) hookState_ = std::move(state);
}

const DataLayer::TableInfo& DataLayer::tableInfo(const QString& table) {
    // Inside a write transaction no other connection changes the schema (the transaction
    // holds the write lock from its BEGIN IMMEDIATE), and this connection's own changes
    // clear schemaSeen_: the version is asked once a transaction, not once a row written.
    if (depth_ == 0 || !schemaSeen_) {
        if (const qint64 version = schemaVersion(); version != tablesSchema_) {
            tables_.clear();
            tablesSchema_ = version;
        }
        schemaSeen_ = depth_ > 0;
    }
    const QString name = table.toLower();
    if (auto it = tables_.constFind(name); it != tables_.cend()) return *it;
    TableInfo info;
    RecordsetPtr rows = run("PRAGMA table_info(" + Quote(table) + ")", {}, true);
    for (const auto& row : rows->rows_) {
        info.names << row[1].text();
        info.types << row[2].text();
        if (row[5].text() == QLatin1String("1")) info.key = row[1].text();
    }
    return *tables_.insert(name, info);
}

void DataLayer::WithTriggersOff(const QStringList& guarded, const std::function<void()>& work) {
    if (depth_ == 0)
        throw RuntimeError(kDatabaseErrorNumber,
                           "Los disparadores de la base de datos se apagan solo dentro de una transacción.");
    if (triggersOff_) throw RuntimeError(kDatabaseErrorNumber, "Los disparadores de la base de datos ya están apagados.");
    QList<QByteArray> tables;
    for (const QString& t : guarded) tables << t.toUtf8();
    // SQLite answers with the state after the call: asked first, then switched.
    int was = 1;
    sqlite3_db_config(db_, SQLITE_DBCONFIG_ENABLE_TRIGGER, -1, &was);
    sqlite3_db_config(db_, SQLITE_DBCONFIG_ENABLE_TRIGGER, 0, nullptr);
    // Changing the switch has SQLite prepare each kept statement again, which asks the
    // authorizer again: none prepared before escapes the guard.
    triggersOff_ = std::move(tables);
    struct On {
        DataLayer& dl;
        int was;
        ~On() {
            dl.triggersOff_.reset();
            sqlite3_db_config(dl.db_, SQLITE_DBCONFIG_ENABLE_TRIGGER, was, nullptr);
        }
    } on{*this, was};
    work();
}

// A table that does not exist has no columns; a failure to read them is the caller's.
QStringList DataLayer::TableColumns(const QString& table) { return tableInfo(table).names; }

bool DataLayer::TableExists(const QString& table) { return !TableColumns(table).isEmpty(); }

}  // namespace corvane
