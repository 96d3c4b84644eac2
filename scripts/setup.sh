#!/usr/bin/env bash
# Installs the Debian packages needed to build, run and test. Idempotent: does
# nothing when every package is already present.
set -euo pipefail
PKGS=(
  build-essential cmake ninja-build ccache pkg-config
  qt6-base-dev qt6-base-dev-tools libqt6sql6-sqlite libqt6opengl6-dev
  libsqlite3-dev libpugixml-dev libquazip1-qt6-dev
  libgtest-dev libgmock-dev googletest libbenchmark-dev valgrind
  libxml2-utils libxml2-dev locales
  libxlsxwriter-dev
  libssl-dev
  tango-icon-theme
  qt6-translations-l10n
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
# Locales whose decimal separator is a comma, for the tests that check numbers stay
# locale-free (the tests generate one themselves when these are missing).
for loc in es_ES de_DE; do
  if ! locale -a 2>/dev/null | grep -qi "^${loc}\.utf-\?8$"; then
    SUDO=""
    [ "$(id -u)" -ne 0 ] && SUDO="sudo"
    $SUDO localedef -i "$loc" -f UTF-8 "${loc}.UTF-8" 2>/dev/null || true
  fi
done
