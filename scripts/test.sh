#!/usr/bin/env bash
# Builds Lumo Config and runs every test: the native build's, then the
# Windows program's. Those are built as the product is, for 32 bits, and run
# under wine32 where this machine runs 32-bit programs; elsewhere the 64-bit
# build runs under wine64 instead, and the closing line says that the 32-bit
# program was not run. Where wine or mingw-w64 cannot be had, the Windows
# tests are skipped, and the closing line says so too. Then the page's
# tests in headless Chromium. With a preset name (default, debug, asan,
# tsan, wine32, wine64) it builds and tests that preset alone; with "wine",
# the Windows tests as this machine can run them; with "web", the page's.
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
# What this run could not test, for the closing line.
untested=""

run_preset() {
  cmake --preset "$1"
  cmake --build --preset "$1"
  local log
  log=$(mktemp)
  ctest --preset "$1" | tee "$log"
  echo "$1 $(grep -oE 'tests failed out of [0-9]+' "$log" | tail -1 | grep -oE '[0-9]+$')" >>"$counts"
  rm -f "$log"
}

# The closing line: how many tests ran, in all and by preset, and what was
# not tested.
summary() {
  awk -v untested="$untested" \
    '{ total += $2; parts = parts sep $1 " " $2; sep = ", " }
     END { printf "Tests run: %d (%s), all passed%s\n", total, parts, untested }' "$counts"
}

# Whether this machine's kernel runs a 32-bit x86 program: a static one that
# ends with status 42, made here with the native binutils.
runs_32_bit_programs() {
  local dir status=0
  dir=$(mktemp -d)
  printf '.globl _start\n_start:\n  movl $1, %%eax\n  movl $42, %%ebx\n  int $0x80\n' >"$dir/exit.s"
  if as --32 "$dir/exit.s" -o "$dir/exit.o" 2>/dev/null &&
    ld -m elf_i386 "$dir/exit.o" -o "$dir/exit" 2>/dev/null; then
    "$dir/exit" 2>/dev/null || status=$?
  fi
  rm -rf "$dir"
  [ "$status" -eq 42 ]
}

# Why the 32-bit Windows program cannot run here, or nothing where it can:
# wine32 is installed where the kernel runs 32-bit programs.
wine32_missing() {
  if ! runs_32_bit_programs; then
    echo "this machine runs no 32-bit program"
  elif ! scripts/install-deps.sh wine32 >&2; then
    echo "wine32 could not be installed"
  fi
}

windows_tests() {
  if ! scripts/install-deps.sh windows; then
    untested="; the Windows tests were skipped: mingw-w64 or wine64 could not be installed"
    return 0
  fi
  local missing
  missing=$(wine32_missing)
  if [ -z "$missing" ]; then
    run_preset wine32
  else
    untested="; the 32-bit Windows program was not run, as $missing (its 64-bit build ran under wine64)"
    run_preset wine64
  fi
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
  case "$1" in
    wine)
      windows_tests
      ;;
    web)
      web_tests
      ;;
    wine32 | wine64)
      scripts/install-deps.sh windows
      if [ "$1" = wine32 ]; then
        missing=$(wine32_missing)
        [ -z "$missing" ] || { echo "wine32: cannot run, as $missing" >&2; exit 1; }
      fi
      run_preset "$1"
      ;;
    *)
      scripts/install-deps.sh
      run_preset "$1"
      ;;
  esac
  summary
  exit 0
fi

scripts/install-deps.sh
run_preset default
windows_tests
web_tests
summary
