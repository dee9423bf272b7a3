#!/usr/bin/env bash
# Builds Lumo Config and starts it on the simulated controller: the "Demo"
# port in the list is a controller played in the same process, and the sample
# update files are offered. Arguments are passed on to lumo_config. With
# --web, builds the page instead and serves it on this computer, naming the
# address to open in a browser (see scripts/web.sh).
set -euo pipefail
cd "$(dirname "$0")/.."

if [ "${1:-}" = "--web" ]; then
  shift
  exec scripts/web.sh serve "$@"
fi

scripts/install-deps.sh
cmake --preset default >/dev/null
cmake --build --preset default --target lumo_config
exec build/default/hosts/qt/lumo_config --demo "$@"
