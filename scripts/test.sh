#!/usr/bin/env bash
# Builds Lumo Config and runs every test: the native build's, then the
# Windows program's under wine64 (skipped, and said so, where wine or
# mingw-w64 cannot be had), then the page's in headless Chromium. With a
# preset name (default, debug, asan, wine, web) it builds and tests that
# preset alone.
set -euo pipefail
cd "$(dirname "$0")/.."

# Each preset's count of tests run, for the closing line; a caller such as
# CI may name a file in LUMO_TEST_COUNTS to gather the counts of several runs.
if [ -n "${LUMO_TEST_COUNTS:-}" ]; then
  counts=$LUMO_TEST_COUNTS
else
  counts=$(mktemp)
  trap 'rm -f "$counts"' EXIT
fi

run_preset() {
  cmake --preset "$1"
  cmake --build --preset "$1"
  local log
  log=$(mktemp)
  ctest --preset "$1" | tee "$log"
  echo "$1 $(grep -oE 'tests failed out of [0-9]+' "$log" | tail -1 | grep -oE '[0-9]+$')" >>"$counts"
  rm -f "$log"
}

# The closing line: how many tests ran, in all and by preset.
summary() {
  awk '{ total += $2; parts = parts sep $1 " " $2; sep = ", " }
       END { printf "Tests run: %d (%s), all passed\n", total, parts }' "$counts"
}

windows_tests() {
  if ! scripts/install-deps.sh windows; then
    echo "Windows tests: skipped (mingw-w64 or wine64 could not be installed)"
    return 0
  fi
  run_preset wine
}

# The page's tests in headless Chromium, counted as "web".
web_tests() {
  local count
  count=$(mktemp)
  LUMO_WEB_COUNT=$count scripts/web.sh test
  echo "web $(cat "$count")" >>"$counts"
  rm -f "$count"
}

if [ $# -gt 0 ]; then
  if [ "$1" = "wine" ]; then
    windows_tests
  elif [ "$1" = "web" ]; then
    web_tests
  else
    scripts/install-deps.sh
    run_preset "$1"
  fi
  summary
  exit 0
fi

scripts/install-deps.sh
run_preset default
windows_tests
web_tests
summary
