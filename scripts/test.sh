#!/usr/bin/env bash
# Builds Lumo Config and runs every test: the native build's, then the
# Windows program's under wine64 (skipped, and said so, where wine or
# mingw-w64 cannot be had). With a preset name (default, debug, asan, wine)
# it builds and tests that preset alone.
set -euo pipefail
cd "$(dirname "$0")/.."

run_preset() {
  cmake --preset "$1"
  cmake --build --preset "$1"
  ctest --preset "$1"
}

windows_tests() {
  if ! scripts/install-deps.sh windows; then
    echo "Windows tests: skipped (mingw-w64 or wine64 could not be installed)"
    return 0
  fi
  run_preset wine
}

if [ $# -gt 0 ]; then
  if [ "$1" = "wine" ]; then
    windows_tests
  else
    scripts/install-deps.sh
    run_preset "$1"
  fi
  exit 0
fi

scripts/install-deps.sh
run_preset default
windows_tests
