#pragma once
// The engine's data layer over one SQLite database. Statements written for the
// host's usual engines are rewritten to SQLite in one place (SqlDialect).
#include <QHash>
#include <QSqlDatabase>
#include <QString>
#include <functional>
#include <initializer_list>
#include <array>
#include <memory>
#include <optional>
#include <vector>

#include "Recordset.h"
#include "Variant.h"

struct sqlite3;

namespace corvane {

class DatabaseFiles;

using Params = std::vector<Variant>;

// Failures of the database carry this number, as the host's data layer reports them.
constexpr int kDatabaseErrorNumber = -2147217900;
// What a statement that waited in vain for another process says (a write, or BEGIN).
inline const QString kBusyMessage = QStringLiteral(
    "Otro proceso está escribiendo en la base de datos y no terminó a tiempo. No se guardó nada; "
    "intente de nuevo en unos momentos.");
// The same for a statement that only reads.
inline const QString kBusyReadMessage = QStringLiteral(
    "Otro proceso está escribiendo en la base de datos y no terminó a tiempo; no se pudieron leer los datos. "
    "Intente de nuevo en unos momentos.");

// What a write says when the disk is full or the file reached the size the system allows.
inline const QString kDiskFullMessage = QStringLiteral(
    "No hay espacio para escribir en la base de datos: el disco está lleno o el archivo llegó al tamaño máximo "
    "permitido. No se guardó nada; libere espacio en el disco e intente de nuevo.");
// What any other fault of reading or writing the file says.
inline const QString kDiskErrorMessage = QStringLiteral(
    "No se pudo leer o escribir el archivo de la base de datos (falla del disco o del sistema de archivos). "
    "No se guardó nada; revise el disco e intente de nuevo.");

// A statement that waited in vain for another process (kBusyMessage or kBusyReadMessage).
class PLATFORM_EXPORT BusyError : public RuntimeError {
public:
    using RuntimeError::RuntimeError;
};
// The disk or the file failed (full, past the size limit, read or write errors): its
// description is a Spanish sentence for the clerk, SQLite's own words after it.
class PLATFORM_EXPORT StorageError : public RuntimeError {
public:
    using RuntimeError::RuntimeError;
};

// Qt's SQLite driver runs a copy of SQLite of its own (a Qt built with the one it bundles),
// not the library this program links: the program would drive the driver's connections with
// its own copy, which frees the other's blocks through its own allocator. The description
// says so in Spanish, whole, for the box that refuses the start.
class PLATFORM_EXPORT ForeignSqliteError : public RuntimeError {
public:
    using RuntimeError::RuntimeError;
};

class PLATFORM_EXPORT DataLayer {
public:
    // Opens (and creates) the SQLite file; foreign keys on, write-ahead journal where the
    // file allows one (otherwise SQLite's rollback journal; JournalMode() tells which).
    explicit DataLayer(const QString& path);
    ~DataLayer();
    DataLayer(const DataLayer&) = delete;
    DataLayer& operator=(const DataLayer&) = delete;

    // The value the engine reports for the SQLite store: the SQL Server dialect
    // (2), so callers write GetDate() and quoted date texts; 1 would mean Access.
    static constexpr int kDBEngineAccess = 1;
    static constexpr int kDBEngineSqlServer = 2;
    int DBEngine() const { return kDBEngineSqlServer; }

    // (Eof and Bof stand for the recordset's EOF and BOF, which clash with the C library macro.)
    // readOnly = false opens an updatable recordset on a single-table SELECT.
    // Params bind to "?" placeholders in order.
    RecordsetPtr GetRecordset(const QString& query, bool readOnly = true, const Params& params = {});
    // A read-only recordset of a statement that SQLite, having prepared it, says only reads;
    // any other statement (a DELETE typed where a query belongs) is refused unrun.
    RecordsetPtr ReadRecordset(const QString& query, const Params& params = {});
    void Dispose(RecordsetPtr& rs);
    // Recordsets handed out by GetRecordset and not handed back with Dispose yet.
    int OutstandingRecordsets() const { return outstanding_; }
    Variant Dlookup(const QString& column, const QString& table, const QString& condition, const Params& params = {});
    int ExecuteNonQuery(const QString& statement, const Params& params = {});
    Variant ExecuteScalar(const QString& query, const Params& params = {});
    int Execute(const QString& statement, const Params& params = {}) { return ExecuteNonQuery(statement, params); }

    // The key the database gave the last row added on this connection.
    int32_t LastInsertID() const;

    // Nestable transactions: the outermost level begins and commits, inner levels are savepoints.
    // A COMMIT that fails (a deferred foreign key, a locked file) rolls the whole transaction
    // back before it reports, so the connection is never left inside a transaction.
    void BeginTrans();
    void CommitTrans();
    void RollbackTrans();
    int TransactionDepth() const { return depth_; }
    // Runs `work` inside the open transaction (refused outside one) with this connection's
    // triggers off: SQLite's own switch, for this connection only and without a change of the
    // schema. A statement of the work that changes the schema, or writes one of `guarded` (tables
    // whose triggers must run whatever it writes), is refused as it is prepared. The triggers are
    // on again when it returns or fails.
    void WithTriggersOff(const QStringList& guarded, const std::function<void()>& work);
    // What a layer above keeps for the open write transaction (what its claims looked up,
    // RowClaims.h): made by that layer when it first needs it, told of each savepoint released
    // or rolled back, and dropped when the transaction ends, committed or rolled back.
    struct TransactionState {
        virtual ~TransactionState() = default;
        virtual void Released(int level) = 0;    // the savepoint of `level` kept into level - 1
        virtual void RolledBack(int depth) = 0;  // everything above `depth` undone
    };
    // Null outside a write transaction and until the layer gives it one; one given outside a
    // transaction is dropped.
    TransactionState* HookState() const { return hookState_.get(); }
    void SetHookState(std::unique_ptr<TransactionState> state);
    // Work of a layer above that lasts one write transaction (the claims of rows, RowClaims.h),
    // as statements: `begin` runs before the transaction's first statement that adds rows to
    // `table` (itself or by a trigger it fires), when the table `needs` exists (and again
    // after a rollback undid it); `commit` before the commit of a transaction that ran it.
    // One for the process, set before its first connection opens (PrepareProcess).
    struct TransactionHook {
        QString table, needs;
        QStringList begin, commit;
    };
    static void SetTransactionHook(const TransactionHook& hook);
    // Write transactions open on any connection of this process. A message box must not
    // wait while one is: the file's write lock would be held, and every other process
    // kept from writing, for as long as the box waits (the box service defers its boxes).
    static int OpenWriteTransactions();
    // How long a statement waits for another process that is writing before it gives up
    // with kBusyMessage.
    static constexpr int kBusyTimeoutMs = 5000;

    // What tells whether the data this connection reads may have changed: between two equal
    // stamps no row or table changed through this connection (but the session's bookkeeping,
    // BookkeepingWrite) and no other connection committed. None inside a transaction, whose
    // changes may yet be rolled back.
    struct DataStamp {
        int connection;
        qint64 changes, dataVersion, schemaVersion;
        bool operator==(const DataStamp&) const = default;
    };
    std::optional<DataStamp> Stamp();

    // What this connection has written of some tables in its open transaction: between two
    // equal marks none of their rows was inserted, changed or deleted here (by a statement or
    // by a trigger), nothing was rolled back and the transaction did not end. Another
    // connection writes nothing meanwhile (a transaction holds the write lock). None outside
    // a transaction, where another connection may write between two statements.
    struct WriteMark {
        quint64 transaction, writes;
        bool operator==(const WriteMark&) const = default;
    };
    std::optional<WriteMark> WritesTo(std::initializer_list<const char*> tables);

    // "wal", "delete", "memory", ...: the journal SQLite uses for this file.
    QString JournalMode() const { return journalMode_; }

    // Text as an SQL literal, single quotes doubled: O'Higgins -> 'O''Higgins'.
    static QString Quote(const QString& text);

    QString path() const { return path_; }
    QSqlDatabase database() const;
    // The handle of a connection Qt's driver opened, for this program's SQLite to drive;
    // nullptr when it is no SQLite one. A ForeignSqliteError when the driver runs a copy of
    // its own: asked once a process, before the first connection opens its file.
    static sqlite3* Handle(const QSqlDatabase& db);
    // Which SQLite runs what Qt's driver runs: the library this program links, or another
    // copy, and that copy's version.
    struct DriverSqlite {
        bool linked = true;
        QString version;
    };
    // Stands in for the driver's answer (a test's seam); nullptr asks the driver again. The
    // next connection to open asks anew.
    static void SetDriverSqliteProbe(DriverSqlite (*probe)());
    QStringList TableColumns(const QString& table);  // empty when no such table or view
    bool TableExists(const QString& table);

private:
    friend class Recordset;
    struct Prepared;
    class Execution;
    RecordsetPtr run(const QString& sql, const Params& params, bool forRecordset,
                     std::shared_ptr<Prepared>* used = nullptr);
    Variant scalar(const QString& query, const Params& params);
    std::shared_ptr<Prepared> prepared(const QString& sql);
    void finalizeAll();
    void execRaw(const QString& sql);
    void execKept(const QString& sql);
    // A table's columns as the schema declares them, read once per table while the schema
    // stays as it is (any connection's change of it, an added column among them, reads
    // them again): updatable recordsets open many times in a long run.
    struct TableInfo {
        QStringList names, types;
        QString key;  // the primary key's column; empty when it has none of one column
    };
    const TableInfo& tableInfo(const QString& table);
    qint64 schemaVersion();
    [[noreturn]] void fail(const QString& what, const QString& sql) const;
    // Fails with the connection's last SQLite error; a busy or locked file says so in Spanish.
    [[noreturn]] void failSqlite(const QString& sql, const char* message = nullptr, bool reads = false) const;
    // Opens the connection (the constructor's, and again after reopen()).
    void open();
    // Before a write: the files are the connection's still (DatabaseFiles), or it is opened
    // again; when that does not mend them, the write is refused with kFilesLostMessage.
    void keepFiles();
    void beforeWrite(const QString& sql);  // keepFiles() when the statement writes outside a transaction
    void reopen();
    // Forgets the files; a connection about to close whose files are not sound (or said
    // to be) closes without writing its log into the file or deleting it.
    void releaseFiles(bool unsound);

    QString path_;
    QString connection_;
    int serial_ = 0;  // unique to the connection within the process
    QString journalMode_;
    sqlite3* db_ = nullptr;  // the connection's handle, for the statements kept prepared
    int depth_ = 0;
    std::unique_ptr<TransactionState> hookState_;
    int hookLevel_ = 0;  // the level that ran the transaction hook's begin; 0: none
    int outstanding_ = 0;
    // Statements prepared once per SQL text (rewritten once) and re-bound on every run;
    // the least recently used goes when the cache is full.
    QHash<QString, std::shared_ptr<Prepared>> cache_;
    // The statement last found for a text at each address: most texts come again from the
    // same string (a literal, a text made once), found without hashing their whole length.
    struct ByAddress {
        const QChar* text = nullptr;
        std::shared_ptr<Prepared> prepared;
    };
    std::array<ByAddress, 256> byAddress_;
    quint64 useClock_ = 0;
    QHash<QString, TableInfo> tables_;  // by the table's name in lower case
    qint64 tablesSchema_ = -1;          // the schema version they were read in
    // While WithTriggersOff runs: the tables its work may not write (lower case).
    std::optional<QList<QByteArray>> triggersOff_;
    bool schemaSeen_ = false;           // that version asked already in the open transaction
    // The rows written here of each table asked of WritesTo (SQLite's update hook counts them),
    // and the transaction (process-wide number, moved also by every rollback) they were in.
    std::vector<std::pair<QByteArray, quint64>> writes_;
    quint64 transactionMark_ = 0;
    std::unique_ptr<DatabaseFiles> files_;
};

// Commits on Commit(), rolls back when left without it (exceptions included).
class PLATFORM_EXPORT TransactionScope {
public:
    explicit TransactionScope(DataLayer& dl) : dl_(dl) {
        dl_.BeginTrans();
        level_ = dl_.TransactionDepth();
    }
    // Rolls back only a level that is still open: a failed Commit has already undone it.
    ~TransactionScope() {
        if (!done_ && dl_.TransactionDepth() >= level_) {
            // On error, go on: a destructor may not throw, the failure that left the scope is
            // already on its way, and a transaction SQLite could not roll back ends with the
            // connection.
            try { dl_.RollbackTrans(); } catch (...) {}
        }
    }
    void Commit() { dl_.CommitTrans(); done_ = true; }
    void Rollback() { dl_.RollbackTrans(); done_ = true; }
    TransactionScope(const TransactionScope&) = delete;
    TransactionScope& operator=(const TransactionScope&) = delete;

private:
    DataLayer& dl_;
    int level_ = 0;
    bool done_ = false;
};

// Hands the recordset held in a variable back to its data layer when the scope ends, on
// every path; one already handed back (the variable emptied by Dispose) is left alone.
class RecordsetHandBack {
public:
    RecordsetHandBack(DataLayer& dl, RecordsetPtr& rs) : dl_(dl), rs_(rs) {}
    ~RecordsetHandBack() {
        if (rs_) dl_.Dispose(rs_);
    }
    RecordsetHandBack(const RecordsetHandBack&) = delete;
    RecordsetHandBack& operator=(const RecordsetHandBack&) = delete;

private:
    DataLayer& dl_;
    RecordsetPtr& rs_;
};

}  // namespace corvane
