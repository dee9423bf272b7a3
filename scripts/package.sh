#!/usr/bin/env bash
# Makes the Debian package people install (cpack from the default build,
# left in build/default) and checks it: lintian finds no error in it, it
# holds every part, and its programs run from a copy unpacked into a
# temporary folder, telling the package's version.
set -euo pipefail
cd "$(dirname "$0")/.."

fail() {
  echo "Packages: $1" >&2
  exit 1
}

debian_package() {
  scripts/install-deps.sh
  scripts/install-deps.sh package
  cmake --preset default
  cmake --build --preset default
  rm -f build/default/lumo-config_*.deb
  cpack --preset deb
  local deb
  deb=$(echo build/default/lumo-config_*.deb)
  [ -f "$deb" ] || fail "cpack made no Debian package"

  echo "lintian $deb:"
  lintian --fail-on error "$deb" || fail "lintian finds errors in $deb"

  local version contents
  version=$(dpkg-deb -f "$deb" Version)
  contents=$(dpkg-deb -c "$deb" | awk '{print $6}')
  for path in \
    ./usr/bin/lumo_config ./usr/bin/lumo-cli ./usr/bin/lumo-sim \
    ./usr/share/applications/lumo-config.desktop \
    ./usr/share/icons/hicolor/{16x16,32x32,48x48,256x256}/apps/lumo-config.png \
    ./usr/share/metainfo/example.lumo_controller.LumoConfig.metainfo.xml \
    ./usr/share/man/man1/{lumo_config,lumo-cli,lumo-sim}.1.gz \
    ./usr/share/bash-completion/completions/lumo-cli \
    ./usr/lib/udev/rules.d/70-lumo-config.rules \
    ./usr/share/lumo-config/examples/sample_v5.hex \
    ./usr/share/doc/lumo-config/copyright; do
    grep -qxF "$path" <<<"$contents" || fail "$deb lacks $path"
  done
  grep -q "libqt6widgets6" <<<"$(dpkg-deb -f "$deb" Depends)" ||
    fail "$deb does not depend on the Qt libraries lumo_config needs"

  local root
  root=$(mktemp -d)
  trap 'rm -rf "$root"' RETURN
  dpkg-deb -x "$deb" "$root"
  [ "$("$root/usr/bin/lumo-cli" --version)" = "lumo-cli $version" ] ||
    fail "the unpacked lumo-cli does not tell version $version"
  [ "$(QT_QPA_PLATFORM=offscreen "$root/usr/bin/lumo_config" --version)" = "lumo_config $version" ] ||
    fail "the unpacked lumo_config does not tell version $version"
  QT_QPA_PLATFORM=offscreen "$root/usr/bin/lumo_config" --help >/dev/null ||
    fail "the unpacked lumo_config --help fails"
  "$root/usr/bin/lumo-sim" --help >/dev/null || fail "the unpacked lumo-sim --help fails"
  appstreamcli validate --no-net \
    "$root/usr/share/metainfo/example.lumo_controller.LumoConfig.metainfo.xml" ||
    fail "the AppStream description does not validate"
  echo "Debian package: $deb, version $version, runs from an unpacked copy"
}

debian_package
