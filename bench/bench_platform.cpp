// Throughput of the pieces every load and save goes through.
#include <benchmark/benchmark.h>

#include <QTemporaryDir>

#include "DataLayer.h"
#include "SqlDialect.h"

using namespace corvane;

static void BM_Rewrite(benchmark::State& state) {
    const QString sql = "SELECT TOP 1 * FROM docTransportUbicacion WHERE TransportID=12 AND Flag=True ORDER BY TransportUbicacionID";
    for (auto _ : state) benchmark::DoNotOptimize(SqlDialect::Rewrite(sql));
}
BENCHMARK(BM_Rewrite);

static void BM_UpsertRow(benchmark::State& state) {
    QTemporaryDir dir;
    DataLayer dl(dir.filePath("b.sqlite"));
    dl.ExecuteNonQuery("CREATE TABLE t (ID INTEGER PRIMARY KEY AUTOINCREMENT, Name TEXT, Qty DOUBLE)");
    dl.BeginTrans();
    for (auto _ : state) {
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
