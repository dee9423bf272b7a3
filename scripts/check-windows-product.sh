#!/usr/bin/env bash
# Builds the Windows product, the 32-bit lumo_config.exe, and checks what it
# is: a PE32 program for the Windows GUI that needs no DLL beyond those every
# Windows system has. Skipped, and said so, where mingw-w64 cannot be had.
# Given the path of a lumo_config.exe (the one in the zip), checks that one
# and builds nothing.
set -euo pipefail

symbols_beside=no  # the zip ships the program alone; the build keeps its symbols beside it
if [ $# -gt 0 ]; then
  exe=$1
else
  symbols_beside=yes
  cd "$(dirname "$0")/.."
  if ! scripts/install-deps.sh windows; then
    echo "Windows product: skipped (mingw-w64 could not be installed)"
    exit 0
  fi
  cmake --preset windows
  cmake --build --preset windows --target lumo_config
  exe=build/windows/hosts/win32/lumo_config.exe
fi
headers=$(i686-w64-mingw32-objdump -p "$exe")

fail() {
  echo "Windows product: $1" >&2
  exit 1
}
grep -q "^Magic.*010b" <<<"$headers" || fail "$exe is not a PE32 (32-bit) program"
grep -q "Subsystem.*(Windows GUI)" <<<"$headers" || fail "$exe is not a GUI program"
# COMDLG32.dll holds the common file dialogs (Save settings, Restore
# settings); like the others it is part of every Windows system.
system_dlls="ADVAPI32.dll COMCTL32.dll COMDLG32.dll GDI32.dll KERNEL32.dll msvcrt.dll SHELL32.dll USER32.dll UxTheme.dll WINMM.dll"
while read -r dll; do
  grep -qiw -- "$dll" <<<"$system_dlls" || fail "$exe needs $dll, which Windows does not bring"
done < <(sed -n 's/^\s*DLL Name: //p' <<<"$headers")
sections=$(i686-w64-mingw32-objdump -h "$exe")
! grep -q " \.debug_" <<<"$sections" || fail "$exe carries debug information"
grep -q "\.gnu_debuglink" <<<"$sections" || fail "$exe does not name its debug file"
if [ "$symbols_beside" = yes ]; then
  [ -s "$exe.debug" ] || fail "$exe.debug, its symbols, is missing"
fi
echo "Windows product: $exe is a stripped PE32 GUI program needing only system DLLs ($(stat -c %s "$exe") bytes)"
