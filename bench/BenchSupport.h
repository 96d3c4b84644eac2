#pragma once
// What the benchmarks share: the smoke run of the test command, the timed part as callgrind
// counts it, and the main of the benchmarks that need a QApplication.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <functional>

#include "ProcessPolicy.h"

#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#else
#define CALLGRIND_START_INSTRUMENTATION
#define CALLGRIND_STOP_INSTRUMENTATION
#endif

namespace bench {

// The timed part of a benchmark is also the part callgrind counts when it runs the benchmark
// with its instrumentation off at the start (--instr-atstart=no, see scripts/bench-count.sh):
// the loop over Counted(state) switches it on as the timer starts and off as it stops, and
// PauseTiming/ResumeTiming switch it with the timer. Outside callgrind each switch is a few
// instructions that do nothing.
inline void PauseTiming(benchmark::State& state) {
    state.PauseTiming();
    CALLGRIND_STOP_INSTRUMENTATION;
}
inline void ResumeTiming(benchmark::State& state) {
    CALLGRIND_START_INSTRUMENTATION;
    state.ResumeTiming();
}
class Counted {
public:
    explicit Counted(benchmark::State& state) : state_(state) {}
    class Iterator {
    public:
        explicit Iterator(benchmark::State::StateIterator inner) : inner_(inner) {}
        auto operator*() const { return *inner_; }
        Iterator& operator++() {
            ++inner_;
            return *this;
        }
        // The state's own check stops its timer on the last one.
        bool operator!=(const Iterator& end) {
            const bool more = inner_ != end.inner_;
            if (!more) CALLGRIND_STOP_INSTRUMENTATION;
            return more;
        }

    private:
        benchmark::State::StateIterator inner_;
    };
    // The state's begin starts its timer.
    Iterator begin() {
        benchmark::State::StateIterator first = state_.begin();
        CALLGRIND_START_INSTRUMENTATION;
        return Iterator(first);
    }
    Iterator end() { return Iterator(state_.end()); }

private:
    benchmark::State& state_;
};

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
