#!/usr/bin/env bash
# Installs every Debian package that building, running and testing Hourloom needs, and clang
# with its libFuzzer and sanitizer runtimes for `make fuzz`.
# Idempotent: prints nothing and changes nothing when everything is already present.
set -euo pipefail

packages=(
  build-essential cmake ninja-build clang-format pkg-config lld
  qt6-base-dev qt6-base-dev-tools libqt6sql6-sqlite libqt6sql6-psql
  qt6-charts-dev qt6-svg-dev libqt6opengl6-dev qtkeychain-qt6-dev libgl-dev
  libgtest-dev libgmock-dev libbenchmark-dev libsqlite3-dev libpq-dev sqlite3
  postgresql
  xvfb xauth fonts-dejavu-core xdotool imagemagick poppler-utils
  faketime strace
  clang libclang-rt-dev
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
if [ "$(id -u)" -ne 0 ]; then
  sudo="sudo"
fi
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
