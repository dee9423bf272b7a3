#!/usr/bin/env bash
# lumo-cli's bash completion, as bash calls it: COMP_WORDS split as bash
# splits a line (NAME=VALUE at '='), COMP_CWORD the word under the cursor.
# A stand-in lumo-cli lists two ports; a folder holds update files and
# backups beside other files.
set -uo pipefail
completion=$(realpath "$1")

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/bin" "$work/files/updates"
printf '#!/bin/sh\n[ "$1" = ports ] && printf "ttyUSB0\\tFT232R USB UART\\nttyACM0\\tUSB ACM\\n"\n' \
    >"$work/bin/lumo-cli"
chmod +x "$work/bin/lumo-cli"
touch "$work/files/firmware.hex" "$work/files/customer.json" "$work/files/notes.txt"
PATH="$work/bin:$PATH"
cd "$work/files"

# shellcheck source=/dev/null
source "$completion"
[ "$(complete -p lumo-cli)" = "complete -F _lumo_cli lumo-cli" ] || {
    echo "FAIL: the completion is not registered for lumo-cli"
    exit 1
}

failures=0
# expect "WANTED" WORD... : completes the last word of the line.
expect() {
    local wanted=$1
    shift
    COMP_WORDS=("$@")
    COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
    COMPREPLY=()
    _lumo_cli lumo-cli "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
    local got
    got=$(printf '%s\n' "${COMPREPLY[@]}" | sort | xargs)
    if [ "$got" != "$wanted" ]; then
        echo "FAIL: '${*}' completes to '$got', not '$wanted'"
        failures=$((failures + 1))
    fi
}

expect "backup get history info ports restore set upload verify" lumo-cli ""
expect "--help --no-history --port --verbose --version" lumo-cli --
expect "history" lumo-cli --no-history hi
expect "restore" lumo-cli --verbose re
expect "auto ttyACM0 ttyUSB0" lumo-cli info ""
expect "ttyUSB0" lumo-cli get ttyU
expect "customer.json updates" lumo-cli restore ttyUSB0 ""
expect "customer.json updates" lumo-cli backup ttyUSB0 ""
expect "firmware.hex updates" lumo-cli upload ttyUSB0 ""
expect "firmware.hex updates" lumo-cli verify ttyUSB0 ""
expect "auto firmware.hex ttyACM0 ttyUSB0 updates" lumo-cli upload --dry-run ""
expect "--dry-run --file-settings --help --json --keep-settings --no-history --port --record-by-record --verbose" \
    lumo-cli upload ttyUSB0 firmware.hex --
expect "--force --help --json --no-history --port --verbose" lumo-cli restore --
expect "--help --json --no-history --port --probe --verbose" lumo-cli ports --
expect "--device --help --json --no-history --port --verbose" lumo-cli history --
expect "auto ttyACM0 ttyUSB0" lumo-cli --port ""
expect "auto ttyACM0 ttyUSB0" lumo-cli --port ./sim1 info ""
expect "" lumo-cli history ""
expect "close= fob1= fob2= open= speed=" lumo-cli set ttyUSB0 ""
expect "1 2 3 4" lumo-cli set ttyUSB0 fob1 =
expect "disable" lumo-cli set ttyUSB0 fob1 = 2 close = d
expect "" lumo-cli ports ""

[ "$failures" -eq 0 ] && echo "lumo-cli completion: every case completes as expected"
exit "$((failures > 0))"
