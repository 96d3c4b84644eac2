#pragma once
// The engine's data layer over one SQLite database. Statements written for the
// host's usual engines are rewritten to SQLite in one place (SqlDialect).
#include <QSqlDatabase>
#include <QString>
#include <vector>

#include "Recordset.h"
#include "Variant.h"

namespace corvane {

using Params = std::vector<Variant>;

// Failures of the database carry this number, as the host's data layer reports them.
constexpr int kDatabaseErrorNumber = -2147217900;

class PLATFORM_EXPORT DataLayer {
public:
    // Opens (and creates) the SQLite file; foreign keys on, write-ahead journal.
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
    void Dispose(RecordsetPtr& rs);
    Variant Dlookup(const QString& column, const QString& table, const QString& condition, const Params& params = {});
    int ExecuteNonQuery(const QString& statement, const Params& params = {});
    Variant ExecuteScalar(const QString& query, const Params& params = {});
    int Execute(const QString& statement, const Params& params = {}) { return ExecuteNonQuery(statement, params); }

    // Nestable transactions: the outermost level begins and commits, inner levels are savepoints.
    void BeginTrans();
    void CommitTrans();
    void RollbackTrans();
    int TransactionDepth() const { return depth_; }

    // Text as an SQL literal, single quotes doubled: O'Higgins -> 'O''Higgins'.
    static QString Quote(const QString& text);

    QString path() const { return path_; }
    QSqlDatabase database() const;
    QStringList TableColumns(const QString& table);  // empty when no such table or view
    bool TableExists(const QString& table);

private:
    friend class Recordset;
    struct Prepared;
    RecordsetPtr run(const QString& sql, const Params& params, bool forRecordset);
    void execRaw(const QString& sql);
    QString keyColumnOf(const QString& table);
    [[noreturn]] void fail(const QString& what, const QString& sql) const;

    QString path_;
    QString connection_;
    int depth_ = 0;
};

// Commits on Commit(), rolls back when left without it (exceptions included).
class PLATFORM_EXPORT TransactionScope {
public:
    explicit TransactionScope(DataLayer& dl) : dl_(dl) { dl_.BeginTrans(); }
    ~TransactionScope() { if (!done_) { try { dl_.RollbackTrans(); } catch (...) {} } }
    void Commit() { dl_.CommitTrans(); done_ = true; }
    void Rollback() { dl_.RollbackTrans(); done_ = true; }
    TransactionScope(const TransactionScope&) = delete;
    TransactionScope& operator=(const TransactionScope&) = delete;

private:
    DataLayer& dl_;
    bool done_ = false;
};

}  // namespace corvane
