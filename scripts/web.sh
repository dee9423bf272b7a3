#!/usr/bin/env bash
# Lumo Config in the browser, built with Debian's emscripten (preset "web")
# into build/web/hosts/web/site, a folder any static web server can serve.
#   bash scripts/web.sh build         builds the site and tells its size
#   bash scripts/web.sh serve [PORT]  builds it and serves it on this computer
#                                     (http://localhost:8019/ unless PORT says)
#   bash scripts/web.sh test          builds it and runs the page's tests in
#                                     headless Chromium (Playwright from npm)
# Each installs what it needs first (scripts/install-deps.sh web).
set -euo pipefail
cd "$(dirname "$0")/.."

site=build/web/hosts/web/site

build_site() {
  scripts/install-deps.sh web
  cmake --preset web >/dev/null
  cmake --build --preset web
  local wasm js
  wasm=$(gzip -9 -c "$site/lumo_config.wasm" | wc -c)
  js=$(gzip -9 -c "$site/lumo_config.js" | wc -c)
  echo "The site: $site (module gzipped: $((wasm / 1024)) KiB wasm, $((js / 1024)) KiB JavaScript)"
}

# Playwright's node package, as the lock file names it; no browser is
# downloaded: the tests drive Debian's chromium.
test_packages() {
  if ! (cd tests/web && PLAYWRIGHT_SKIP_BROWSER_DOWNLOAD=1 npm ci --no-audit --no-fund --silent); then
    echo "The page's tests need the npm packages of tests/web/package-lock.json" >&2
    return 1
  fi
}

# The tests' closing lines are node's test runner's (TAP): "# tests N",
# "# pass N", "# fail N".
run_tests() {
  local log status=0
  log=$(mktemp)
  # The Web Serial test reaches lumo-sim on a pseudo-terminal, and lumo-cli
  # reads the exported history: the native build's.
  if [ ! -x build/default/sim/lumo-sim ] || [ ! -x build/default/cli/lumo-cli ]; then
    scripts/install-deps.sh
    cmake --preset default >/dev/null
    cmake --build --preset default --target lumo-sim lumo-cli
  fi
  node --test --test-reporter=tap tests/web/*.test.mjs \
    | tee "$log" || status=$?
  if [ -n "${LUMO_WEB_COUNT:-}" ]; then
    grep -oE '^# tests [0-9]+' "$log" | tail -1 | grep -oE '[0-9]+$' >"$LUMO_WEB_COUNT"
  fi
  rm -f "$log"
  return $status
}

case "${1:-build}" in
  build)
    build_site
    ;;
  serve)
    build_site
    exec node tests/web/site_server.mjs "$site" "${2:-8019}"
    ;;
  test)
    build_site
    test_packages
    run_tests
    ;;
  *)
    echo "usage: bash scripts/web.sh [build | serve [PORT] | test]" >&2
    exit 2
    ;;
esac
