#!/usr/bin/env bash
# Puts the simulated controller (the native lumo-sim) behind the wine COM
# port COM7, as an adapter would be: its pseudo-terminal linked as
# dosdevices/com7 and the port written into the SERIALCOMM key. Without a
# native lumo-sim there is no controller, and the tests that need one say
# they are skipped.
set -euo pipefail
: "${WINEPREFIX:?WINEPREFIX must name the prefix}"
sim=$2
here=$(dirname "$0")
state="$WINEPREFIX/.lumo-sim"
key='HKLM\HARDWARE\DEVICEMAP\SERIALCOMM'

case "$1" in
  start)
    [ -x "$sim" ] || exit 0
    "$sim" --link "$WINEPREFIX/dosdevices/com7" </dev/null >"$state.out" 2>&1 &
    echo $! >"$state.pid"
    for _ in $(seq 50); do
      [ -L "$WINEPREFIX/dosdevices/com7" ] && break
      sleep 0.1
    done
    "$here/wine_prefix.sh" run reg add "$key" /v LumoSimulatedController /d COM7 /f \
      </dev/null >/dev/null 2>&1
    ;;
  stop)
    [ -f "$state.pid" ] && kill "$(cat "$state.pid")" 2>/dev/null || true
    rm -f "$state.pid" "$state.out" "$WINEPREFIX/dosdevices/com7"
    "$here/wine_prefix.sh" run reg delete "$key" /v LumoSimulatedController /f \
      </dev/null >/dev/null 2>&1 || true
    ;;
esac
