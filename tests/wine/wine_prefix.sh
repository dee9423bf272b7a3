#!/usr/bin/env bash
# Starts or stops the wine prefix the Windows tests run in. "start" keeps a
# wineserver running and brings up wine's own services once, with no output
# pipes of a test for them to hold open; "stop" ends them.
set -euo pipefail
: "${WINEPREFIX:?WINEPREFIX must name the prefix}"
export WINEDEBUG=-all
server=/usr/lib/wine/wineserver64
[ -x "$server" ] || server=$(command -v wineserver)
case "${1:-}" in
  start)
    mkdir -p "$WINEPREFIX"
    "$server" -p </dev/null >/dev/null 2>&1
    /usr/lib/wine/wine64 cmd /c exit </dev/null >/dev/null 2>&1
    ;;
  stop)
    "$server" -k || true
    ;;
  *)
    echo "usage: $0 start|stop" >&2
    exit 2
    ;;
esac
