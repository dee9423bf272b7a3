#!/usr/bin/env bash
# Installs the Debian packages that building and testing Lumo Config need,
# when any of them is missing. With "windows", installs the mingw-w64
# compilers and wine64 for the Windows build and its tests instead; those
# are optional: the exit status tells whether they could be had. With
# "fuzz", installs clang and its libFuzzer and sanitizer runtimes. With "web",
# emscripten, chromium and node with npm for the page and its tests. With
# "package", the tools that make and check the Debian package; with
# "installer", those that make the Windows installer and unpack it to check it.
# With "wine32", wine32 beside wine64 for the 32-bit Windows program's tests,
# adding the i386 architecture to dpkg first; without the recommended
# packages, whose fonts would change wine's text metrics, on which the
# tests' checks of what fits a control depend.
set -euo pipefail

packages=(
  cmake g++ ninja-build pkg-config
  libgtest-dev libgmock-dev libbenchmark-dev
  qt6-base-dev libudev-dev fonts-dejavu-core nlohmann-json3-dev libcli11-dev libfmt-dev scdoc
)
if [ "${1:-}" = "windows" ]; then
  packages=(
    cmake ninja-build libgtest-dev libcli11-dev libfmt-dev
    g++-mingw-w64-i686-posix g++-mingw-w64-x86-64-posix binutils-mingw-w64-i686 wine64
    xvfb
  )
elif [ "${1:-}" = "fuzz" ]; then
  packages=(cmake ninja-build pkg-config libudev-dev libbenchmark-dev nlohmann-json3-dev
    libcli11-dev libfmt-dev clang libclang-rt-14-dev)
elif [ "${1:-}" = "web" ]; then
  packages=(cmake ninja-build nlohmann-json3-dev libcli11-dev libfmt-dev emscripten chromium)
  # A node of another source (NodeSource's) brings npm itself and keeps
  # Debian's npm out.
  command -v node >/dev/null || packages+=(nodejs)
  command -v npm >/dev/null || packages+=(npm)
elif [ "${1:-}" = "package" ]; then
  packages=(scdoc dpkg-dev lintian appstream file)
elif [ "${1:-}" = "installer" ]; then
  packages=(nsis p7zip-full file)
elif [ "${1:-}" = "wine32" ]; then
  packages=(wine32:i386)
fi

missing=()
for pkg in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$pkg")
  fi
done

if ((${#missing[@]} > 0)); then
  echo "Installing: ${missing[*]}"
  sudo=""
  if [ "$(id -u)" -ne 0 ]; then
    if ! command -v sudo >/dev/null; then
      echo "Installing packages needs root: run this as root, or install sudo and allow" \
        "yourself to use it (as root: apt-get install sudo; adduser $(id -un) sudo)." >&2
      exit 1
    fi
    sudo="sudo"
  fi
  if [[ "${missing[*]}" == *:i386* ]] && ! dpkg --print-foreign-architectures | grep -qx i386; then
    $sudo dpkg --add-architecture i386
  fi
  $sudo apt-get update
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends "${missing[@]}"
fi
