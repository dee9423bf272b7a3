#!/usr/bin/env bash
# Starts or stops what the Windows tests run in: a virtual display (wine
# draws windows only on an X display), a wineserver kept running, and wine's
# own services, brought up once with no output pipes of a test for them to
# hold open. "run PROGRAM..." runs a Windows program there; CTest uses it as
# the emulator of the Windows build. The prefix is a 64-bit one, as 64-bit
# Windows is: wine64 starts a 32-bit program through wine32 in it.
set -euo pipefail
: "${WINEPREFIX:?WINEPREFIX must name the prefix}"
export WINEDEBUG=-all
server=/usr/lib/wine/wineserver64
[ -x "$server" ] || server=$(command -v wineserver)
wine=/usr/lib/wine/wine64
display_file="$WINEPREFIX/.lumo-display"

use_display() {
  if [ -f "$display_file" ]; then
    DISPLAY=$(cut -d' ' -f1 "$display_file")
    export DISPLAY
  fi
}

start_display() {
  mkdir -p "$WINEPREFIX"
  command -v Xvfb >/dev/null || return 0
  for n in $(seq 91 120); do
    [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] && continue
    Xvfb ":$n" -screen 0 1024x768x24 -nolisten tcp </dev/null >/dev/null 2>&1 &
    local pid=$!
    for _ in $(seq 50); do
      [ -e "/tmp/.X11-unix/X$n" ] && break
      sleep 0.1
    done
    echo ":$n $pid" > "$display_file"
    return 0
  done
}

case "${1:-}" in
  start)
    start_display
    use_display
    "$server" -p </dev/null >/dev/null 2>&1
    "$wine" cmd /c exit </dev/null >/dev/null 2>&1
    ;;
  stop)
    "$server" -k || true
    if [ -f "$display_file" ]; then
      kill "$(cut -d' ' -f2 "$display_file")" 2>/dev/null || true
      rm -f "$display_file"
    fi
    ;;
  run)
    shift
    use_display
    exec "$wine" "$@"
    ;;
  *)
    echo "usage: $0 start|stop|run PROGRAM [ARGUMENTS]" >&2
    exit 2
    ;;
esac
