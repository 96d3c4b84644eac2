#!/usr/bin/env bash
# Counts the instructions of benchmarks' timed parts under callgrind, for one build or to
# compare two: the machine's load does not change the count.
#
#   scripts/bench-count.sh BENCHMARK FILTER BUILD_DIR [OTHER_BUILD_DIR]
#   scripts/bench-count.sh bench_cfdi '/1000/' build ../main/build
#
# Each benchmark the filter names runs once (one iteration) with callgrind's instrumentation
# off but inside the timed part (bench::Counted, bench::PauseTiming/ResumeTiming), so
# setting up, the benchmark library and the pauses are not counted. Prints the instructions
# of each build and, for two, the second's against the first's.
set -euo pipefail
if [ $# -lt 3 ]; then
  sed -n '2,11p' "$0" | sed 's/^# \{0,1\}//'
  exit 2
fi
bench=$1
filter=$2
shift 2
command -v valgrind >/dev/null || { echo "valgrind is missing (scripts/setup.sh installs it)" >&2; exit 1; }
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
counts=()
n=0
for build in "$@"; do
  n=$((n + 1))
  exe="$build/bin/$bench"
  [ -x "$exe" ] || { echo "$exe: no such benchmark (configure with -DCORVANE_BUILD_BENCH=ON)" >&2; exit 1; }
  QT_QPA_PLATFORM=offscreen valgrind --tool=callgrind --instr-atstart=no --callgrind-out-file="$out/$n.out" \
    "$exe" --benchmark_filter="$filter" --benchmark_min_time=0 >"$out/$n.log" 2>&1 ||
    { cat "$out/$n.log" >&2; exit 1; }
  grep -q "Failed to match any benchmarks" "$out/$n.log" && { echo "no benchmark matches $filter" >&2; exit 1; }
  # The instructions collected, all of them inside timed parts (the "totals" line)...
  ir=$(awk '/^totals:/ {t = $2} END {print t + 0}' "$out/$n.out")
  # ...less the progress dialog's drawing: it draws itself by the clock, every tenth of a
  # second, so under callgrind's slowness it would draw some fifty times as often, and the
  # count would follow the machine's speed. Each function's cost with what it calls.
  drawn=$(callgrind_annotate --inclusive=yes --threshold=100 "$out/$n.out" 2>/dev/null | awk '
    function take(name) { v = $1; gsub(",", "", v); if (v + 0 > most[name]) most[name] = v + 0 }
    /transport::RunProgress::pump\(\)/ { take("pump") }
    /QProgressDialog::setLabelText\(/ { take("label") }
    /QProgressDialog::setValue\(/ { take("value") }
    END { print most["pump"] + most["label"] + most["value"] }')
  ir=$(awk -v a="$ir" -v b="$drawn" 'BEGIN { printf "%.0f", a - b }')
  counts+=("$ir")
  printf '%s\t%s instructions\n' "$build" "$ir"
done
if [ ${#counts[@]} -eq 2 ]; then
  awk -v a="${counts[0]}" -v b="${counts[1]}" 'BEGIN { printf "second/first\t%.4f (%+.2f%%)\n", b / a, (b - a) * 100 / a }'
fi
