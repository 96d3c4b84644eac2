// Throughput of the pieces every load and save goes through.
#include <benchmark/benchmark.h>

#include "BenchSupport.h"

#include <QSqlDriver>
#include <QTemporaryDir>

#include "DataLayer.h"
#include "DatabaseFiles.h"
#include "SqlDialect.h"

using namespace corvane;

static void BM_Rewrite(benchmark::State& state) {
    const QString sql = "SELECT TOP 1 * FROM docTransportUbicacion WHERE TransportID=12 AND Flag=True ORDER BY TransportUbicacionID";
    for (auto _ : bench::Counted(state)) benchmark::DoNotOptimize(SqlDialect::Rewrite(sql));
}
BENCHMARK(BM_Rewrite);

static void BM_UpsertRow(benchmark::State& state) {
    QTemporaryDir dir;
    DataLayer dl(dir.filePath("b.sqlite"));
    dl.ExecuteNonQuery("CREATE TABLE t (ID INTEGER PRIMARY KEY AUTOINCREMENT, Name TEXT, Qty DOUBLE)");
    dl.BeginTrans();
    for (auto _ : bench::Counted(state)) {
        RecordsetPtr rs = dl.GetRecordset("SELECT * FROM t WHERE ID=0", false);
        rs->AddNew();
        rs->Fields("Name") = Variant("x");
        rs->Fields("Qty") = Variant(1.5);
        rs->Update();
        dl.Dispose(rs);
    }
    dl.CommitTrans();
}
BENCHMARK(BM_UpsertRow);

// One small save, as a window's save runs it: its own transaction, whose start checks
// that the journal and the locks are still the connection's (DatabaseFiles).
static void BM_WriteTransaction(benchmark::State& state) {
    QTemporaryDir dir;
    DataLayer dl(dir.filePath("w.sqlite"));
    dl.ExecuteNonQuery("CREATE TABLE t (ID INTEGER PRIMARY KEY AUTOINCREMENT, Name TEXT)");
    for (auto _ : bench::Counted(state)) {
        TransactionScope tx(dl);
        dl.ExecuteNonQuery("INSERT INTO t (Name) VALUES (?)", {Variant("x")});
        tx.Commit();
    }
}
BENCHMARK(BM_WriteTransaction);

// That check alone.
static void BM_FilesCheck(benchmark::State& state) {
    QTemporaryDir dir;
    DataLayer dl(dir.filePath("c.sqlite"));
    dl.ExecuteNonQuery("CREATE TABLE t (x)");
    sqlite3* db = corvane::DataLayer::Handle(dl.database());
    const DatabaseFiles files(db, true);
    for (auto _ : bench::Counted(state)) benchmark::DoNotOptimize(files.Sound());
}
BENCHMARK(BM_FilesCheck);
