#!/usr/bin/env bash
# Makes the packages people install and checks them. The Debian package
# (cpack from the default build): lintian finds no error in it, it holds every
# part, and its programs run from a copy unpacked into a temporary folder,
# telling the package's version. The Windows zip (cpack from the windows
# preset; skipped, and said so, where mingw-w64 cannot be had): it holds the
# read-me and the samples, and its lumo_config.exe is stripped, a 32-bit GUI
# program that needs only system DLLs. With "deb" or "zip", makes that one
# alone. The packages are left in build/default and build/windows.
set -euo pipefail
cd "$(dirname "$0")/.."
what=${1:-all}
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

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

  local root=$scratch/deb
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

windows_zip() {
  if ! scripts/install-deps.sh windows; then
    echo "Windows zip: skipped (mingw-w64 could not be installed)"
    return 0
  fi
  cmake --preset windows
  cmake --build --preset windows
  rm -f build/windows/lumo-config-*-win32.zip
  cpack --preset windows
  local zip
  zip=$(echo "$PWD"/build/windows/lumo-config-*-win32.zip)
  [ -f "$zip" ] || fail "cpack made no Windows zip"

  local root=$scratch/zip
  mkdir "$root"
  (cd "$root" && cmake -E tar xf "$zip")
  local top
  top="$root/$(basename "$zip" .zip)"
  for file in lumo_config.exe README.txt samples/sample_v5.hex samples/sample_v6_table.hex; do
    [ -f "$top/$file" ] || fail "$zip lacks $file"
  done
  file "$top/lumo_config.exe" | grep -q "PE32 executable (GUI) Intel 80386" ||
    fail "the zip's lumo_config.exe is not a 32-bit Windows GUI program"
  if i686-w64-mingw32-objdump -h "$top/lumo_config.exe" | grep -q "\.debug_"; then
    fail "the zip's lumo_config.exe is not stripped"
  fi
  scripts/check-windows-product.sh "$top/lumo_config.exe"
  echo "Windows zip: $zip"
}

case $what in
  deb) debian_package ;;
  zip) windows_zip ;;
  all)
    debian_package
    windows_zip
    ;;
  *) fail "usage: scripts/package.sh [deb|zip]" ;;
esac
