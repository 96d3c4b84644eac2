#!/usr/bin/env bash
# Builds and starts the stand-in host with both modules on the embedded database.
# Extra arguments go to the host (for example: --database /path/file.sqlite).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
BUILD_DIR="${BUILD_DIR:-build}"
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$BUILD_DIR" -j"$(nproc)" --target corvane-host excel_template
exec "$BUILD_DIR/bin/corvane-host" "$@"
