#!/usr/bin/env bash
# Makes the screenshots of the windows for a person to look at, which are no
# tests: the Qt program's at 100 and 200 % (build/default/tests/screenshots),
# and the Windows program's under wine where a Windows test build is there:
# the 32-bit one (build/wine32/tests/screenshots), else the 64-bit one
# (build/wine64/tests/screenshots).
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --build --preset default --target screenshots
for build in wine32:wineprefix32 wine64:wineprefix; do
  tests=build/${build%%:*}/tests/lumo_win32_tests.exe
  [ -x "$tests" ] || continue
  export WINEPREFIX=$PWD/build/${build#*:}
  tests/wine/wine_prefix.sh start
  trap 'tests/wine/wine_prefix.sh stop' EXIT
  tests/wine/wine_prefix.sh run "$tests" --gtest_filter='*Screenshots*'
  break
done
