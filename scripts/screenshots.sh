#!/usr/bin/env bash
# Makes the screenshots of the windows for a person to look at, which are no
# tests: the Qt program's at 100 and 200 % (build/default/tests/screenshots),
# and the Windows program's under wine64 where the wine build is there
# (build/wine/tests/screenshots).
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --build --preset default --target screenshots
if [ -x build/wine/tests/lumo_win32_tests.exe ]; then
  export WINEPREFIX=$PWD/build/wineprefix
  tests/wine/wine_prefix.sh start
  trap 'tests/wine/wine_prefix.sh stop' EXIT
  tests/wine/wine_prefix.sh run build/wine/tests/lumo_win32_tests.exe --gtest_filter='*Screenshots*'
fi
