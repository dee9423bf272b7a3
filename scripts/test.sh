#!/usr/bin/env bash
# Builds Lumo Config and runs every test. With a preset name (default, debug,
# asan) it builds and tests that preset; the default is "default".
set -euo pipefail
cd "$(dirname "$0")/.."

preset="${1:-default}"
scripts/install-deps.sh
cmake --preset "$preset"
cmake --build --preset "$preset"
ctest --preset "$preset"
