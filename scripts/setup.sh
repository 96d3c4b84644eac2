#!/usr/bin/env bash
# Installs the Debian packages needed to build, run and test. Idempotent: does
# nothing when every package is already present.
set -euo pipefail
PKGS=(
  build-essential cmake ninja-build ccache pkg-config
  qt6-base-dev qt6-base-dev-tools libqt6sql6-sqlite libqt6opengl6-dev
  libsqlite3-dev libpugixml-dev libquazip1-qt6-dev
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  libxml2-utils libxml2-dev
  tango-icon-theme
)
missing=()
for p in "${PKGS[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
