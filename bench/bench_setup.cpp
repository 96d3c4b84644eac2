// Creating the host's database from nothing, as the host does on its first start: the
// schema with its set-up rows and catalogues, with and without the places of Mexico and
// the 48,757 Carta Porte product keys (with the texts and flags of the SAT's list, and their
// word index). And opening a database that is up to date, as every later start does.
#include <benchmark/benchmark.h>

#include "BenchSupport.h"

#include <QTemporaryDir>

#include "HostEngine.h"

using namespace corvane;

namespace {

void BM_FreshDatabase(benchmark::State& state) {
    const auto large = state.range(0) ? HostDatabase::LargeCatalogues::Load : HostDatabase::LargeCatalogues::LeaveOut;
    for (auto _ : bench::Counted(state)) {
        QTemporaryDir dir;
        HostEngine engine(dir.filePath("fresh.sqlite"), 1, large);
        benchmark::DoNotOptimize(engine.OwnedBusinessEntityID());
    }
    state.SetLabel(state.range(0) ? "with places and product keys" : "without them");
}
BENCHMARK(BM_FreshDatabase)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

void BM_OpenDatabase(benchmark::State& state) {
    QTemporaryDir dir;
    const QString path = dir.filePath("kept.sqlite");
    HostEngine(path, 1, HostDatabase::LargeCatalogues::LeaveOut);  // made once, opened again below
    for (auto _ : bench::Counted(state)) {
        HostEngine engine(path, 1, HostDatabase::LargeCatalogues::LeaveOut);
        benchmark::DoNotOptimize(engine.OwnedBusinessEntityID());
    }
}
BENCHMARK(BM_OpenDatabase)->Unit(benchmark::kMillisecond);

}  // namespace
