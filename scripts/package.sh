#!/usr/bin/env bash
# Makes the packages people install and checks them. The Debian package
# (cpack from the default build): lintian finds no error in it, it holds every
# part, and its programs run from a copy unpacked into a temporary folder,
# telling the package's version. The Windows zip and installer (cpack from the
# windows preset; skipped, and said so, where mingw-w64 cannot be had; the
# installer alone where nsis cannot be had): the zip holds the read-me and
# the samples, and its lumo_config.exe is stripped, a 32-bit GUI program that
# needs only system DLLs. The installer, unpacked with 7z, holds the same
# files, the same program and its uninstaller; its Start menu shortcut starts
# the program in the folder for update files in Documents, where it puts the
# samples, and its uninstaller leaves that folder alone. With "deb" or
# "windows", makes the Debian or the Windows packages alone. The packages are
# left in build/default and build/windows.
set -euo pipefail
cd "$(dirname "$0")/.."
what=${1:-all}
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
zip_program=""  # the zip's lumo_config.exe, unpacked: the installer must hold the same

fail() {
  echo "Packages: $1" >&2
  exit 1
}

debian_package() {
  scripts/install-deps.sh
  scripts/install-deps.sh package
  # The page goes into the package too.
  scripts/web.sh build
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
    ./usr/share/lumo-config/web/index.html ./usr/share/lumo-config/web/lumo_config.wasm \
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

windows_packages() {
  if ! scripts/install-deps.sh windows; then
    echo "Windows packages: skipped (mingw-w64 could not be installed)"
    return 0
  fi
  local generators="ZIP;NSIS"
  if ! scripts/install-deps.sh installer; then
    echo "Windows installer: skipped (nsis and p7zip-full could not be installed)"
    generators=ZIP
  fi
  cmake --preset windows
  cmake --build --preset windows
  rm -f build/windows/lumo-config-*-win32.zip build/windows/lumo-config-*-win32-setup.exe
  cpack --preset windows -G "$generators"
  windows_zip
  if [ "$generators" != ZIP ]; then
    windows_installer
  fi
}

windows_zip() {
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
  zip_program=$top/lumo_config.exe
  echo "Windows zip: $zip"
}

# The installer's files as 7z unpacks them: under $INSTDIR at the top, the
# copies for the user's folder under $DOCUMENTS. What it does with them is read
# from the script makensis compiled, with CPack's template and our macros
# expanded. ($INSTDIR and $DOCUMENTS are NSIS's, so single quotes.)
# shellcheck disable=SC2016
windows_installer() {
  local setup
  setup=$(echo "$PWD"/build/windows/lumo-config-*-win32-setup.exe)
  [ -f "$setup" ] || fail "cpack made no Windows installer"
  file "$setup" | grep -q "PE32 executable (GUI) Intel 80386.*Nullsoft Installer" ||
    fail "$setup is not a 32-bit NSIS installer"

  local root=$scratch/installer user='$DOCUMENTS/Lumo Config'
  7z x -y -o"$root" "$setup" >/dev/null || fail "7z cannot unpack $setup"
  for file in lumo_config.exe Uninstall.exe README.txt samples/sample_v5.hex \
    samples/sample_v6_table.hex "$user/samples/sample_v5.hex" "$user/samples/sample_v6_table.hex"; do
    [ -f "$root/$file" ] || fail "$setup lacks $file"
  done
  cmp -s "$root/lumo_config.exe" "$zip_program" ||
    fail "the installer's lumo_config.exe is not the zip's"
  ! compgen -G "$root/$user/*.hex" >/dev/null ||
    fail "$setup puts samples where the program offers them as update files"

  local script
  script=$(makensis -PPO build/windows/_CPack_Packages/win32/NSIS/project.nsi) ||
    fail "makensis cannot read the installer's script"
  local start_in
  start_in=$(awk '/^SetOutPath / { dir = $0 } /^CreateShortCut .*\\Lumo Config\.lnk"/ { print dir }' \
    <<<"$script")
  [ "$start_in" = 'SetOutPath "$DOCUMENTS\Lumo Config"' ] ||
    fail "the Start menu shortcut does not start in Documents\\Lumo Config (${start_in:-no shortcut})"
  local uninstall
  uninstall=$(sed -n '/^Section "Uninstall"/,/^SectionEnd/p' <<<"$script")
  grep -qF 'Delete "$INSTDIR\lumo_config.exe"' <<<"$uninstall" ||
    fail "the uninstaller leaves lumo_config.exe"
  grep -q '^Delete .*\\Lumo Config\.lnk"' <<<"$uninstall" ||
    fail "the uninstaller leaves the Start menu shortcut"
  ! grep -Eq '^(Delete|RMDir|Rename|CopyFiles|File) .*\$DOCUMENTS' <<<"$uninstall" ||
    fail "the uninstaller touches the user's folder in Documents"
  echo "Windows installer: $setup"
}

case $what in
  deb) debian_package ;;
  windows) windows_packages ;;
  all)
    debian_package
    windows_packages
    ;;
  *) fail "usage: scripts/package.sh [deb|windows]" ;;
esac
