#!/usr/bin/env bash
# Each library's include root holds only the folders its layer may use: a
# header of its own layer or below is found, one from above or beside it is
# not. Usage: layer_includes_test.sh CXX INCLUDE_ROOTS_DIR
set -uo pipefail
cxx=$1
roots=$(cd "$2" && pwd)
# Quoted includes look in the current folder first: preprocess from one that
# holds no sources.
cd /
failures=0

# Preprocesses one include with a target's root alone; 0 when it is found.
finds() {
  echo "#include \"$2\"" | "$cxx" -std=c++20 -E -x c++ - -o /dev/null -I "$roots/$1" 2>/dev/null
}

expect() {
  local verdict=$1 target=$2 header=$3
  if finds "$target" "$header"; then found=yes; else found=no; fi
  if [ "$found" != "$verdict" ]; then
    echo "FAIL: $target: $header found: $found, expected: $verdict"
    failures=$((failures + 1))
  fi
}

#      found  target          header
expect yes    lumo_platform   platform/serial_line.h
expect no     lumo_platform   device/frames.h
expect no     lumo_platform   app/window_texts.h
expect yes    lumo_settings   settings/settings_block.h
expect no     lumo_settings   platform/serial_line.h
expect yes    lumo_device     device/frames.h
expect no     lumo_device     update/upload_engine.h
expect yes    lumo_update     update/upload_engine.h
expect no     lumo_update     app/window_texts.h
expect yes    lumo_app        app/window_texts.h
expect no     lumo_app        os/posix/posix_serial_line.h
expect no     lumo_app        hosts/qt/qt_dialog.h
expect no     lumo_app        sim/controller_model.h
expect no     lumo_app        cli/command_line.h
expect yes    lumo_os_posix   os/posix/posix_serial_line.h
expect no     lumo_os_posix   device/serial_port.h
expect no     lumo_os_posix   os/linux/udev_monitor.h
expect yes    lumo_os_linux   os/linux/sysfs_port_list.h
expect no     lumo_os_linux   app/main_window.h
expect yes    lumo_cli_lib    os/posix/new_file.h
expect no     lumo_cli_lib    app/main_window.h
expect no     lumo_cli_lib    hosts/qt/qt_dialog.h
expect yes    lumo_sim_model  sim/controller_model.h
expect no     lumo_sim_model  device/frames.h

if [ "$failures" -ne 0 ]; then
  exit 1
fi
echo "Every layer sees its own folders and those below, and nothing else of ours"
