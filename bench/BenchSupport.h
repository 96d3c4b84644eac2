#pragma once
// What the benchmarks share: the smoke run of the test command, and the main of the
// benchmarks that need a QApplication.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <functional>

#include "ProcessPolicy.h"

namespace bench {

// The test command runs every benchmark once at its smallest size (CORVANE_BENCH_SMOKE set),
// only to show that it still runs; a fixed repeat count then drops to one.
inline bool SmokeRun() { return qEnvironmentVariableIsSet("CORVANE_BENCH_SMOKE"); }
inline benchmark::IterationCount Repeats(benchmark::IterationCount n) { return SmokeRun() ? 1 : n; }

// Runs the benchmarks with a QApplication that lives in main: it must end before the
// process's static objects (the SQL driver's among them) are destroyed, and whatever
// holds a database must end before it (beforeExit).
inline int RunWithApplication(int argc, char** argv, const std::function<void()>& beforeExit) {
    corvane::PrepareProcess();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    QApplication app(argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (beforeExit) beforeExit();
    return 0;
}

}  // namespace bench
