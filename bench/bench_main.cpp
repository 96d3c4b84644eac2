/*
 * Runs the selected benchmarks after corvane::PrepareProcess; unrecognised command-line arguments
 * end the process with status 1.
 */
#include <benchmark/benchmark.h>

#include "ProcessPolicy.h"

int main(int argc, char** argv) {
    corvane::PrepareProcess();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
