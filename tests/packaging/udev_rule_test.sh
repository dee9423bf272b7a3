#!/usr/bin/env bash
# The udev rule applied to serial devices as udev applies it: each USB-to-serial
# bridge used with the controller gets the seat's access (the uaccess tag) and
# is kept from ModemManager (ID_MM_DEVICE_IGNORE=1); any other device gets
# neither. udevadm test needs the device in sysfs, so the rules are read here
# for the keys they may use: matches (== and !=, with udev's patterns: * ? []
# and | between alternatives) on SUBSYSTEM, ACTION, KERNEL and ENV{...};
# assignments TAG+= and ENV{...}=; GOTO and LABEL. Any other key fails the
# test instead of being passed over.
set -uo pipefail
rules=$1

# udev's pattern match: any of the |-separated alternatives, each a glob.
matches() {
    local value=$1 alternative
    local -a alternatives
    IFS='|' read -r -a alternatives <<<"$2"
    [ -z "$2" ] && alternatives=("")
    for alternative in "${alternatives[@]}"; do
        # shellcheck disable=SC2053 # the alternative is a glob
        [[ $value == $alternative ]] && return 0
    done
    return 1
}

# apply KEY=VALUE... : runs the rules on a device with these properties and
# prints what they gave it: "tags=... mm_ignore=...".
apply() {
    local -A device=()
    local property
    for property in "$@"; do
        device[${property%%=*}]=${property#*=}
    done
    local tags="" goto="" line
    local token='^[[:space:]]*([A-Z_]+(\{[A-Za-z0-9_]+\})?)(==|!=|\+=|=)"([^"]*)"[[:space:]]*,?(.*)$'
    while IFS= read -r line || [ -n "$line" ]; do
        [[ $line =~ ^[[:space:]]*(#|$) ]] && continue
        local rest=$line matched=1 assignments=()
        while [[ $rest =~ [^[:space:]] ]]; do
            [[ $rest =~ $token ]] || { echo "unreadable rule: $line"; return; }
            local key=${BASH_REMATCH[1]} op=${BASH_REMATCH[3]} value=${BASH_REMATCH[4]}
            rest=${BASH_REMATCH[5]}
            case "$key$op" in
                LABEL=) [ "$goto" = "$value" ] && goto="" ;;
                SUBSYSTEM== | SUBSYSTEM!= | ACTION== | ACTION!= | KERNEL== | KERNEL!= | "ENV{"*"}==" | "ENV{"*"}!=")
                    if matches "${device[$key]-}" "$value"; then
                        [ "$op" = "!=" ] && matched=0
                    else
                        [ "$op" = "==" ] && matched=0
                    fi
                    ;;
                TAG+= | "ENV{"*"}=" | GOTO=) assignments+=("$key=$value") ;;
                *) echo "unknown key: $key$op in $line"; return ;;
            esac
        done
        [ -n "$goto" ] || [ "$matched" = 0 ] && continue
        local assignment
        for assignment in "${assignments[@]}"; do
            case "$assignment" in
                TAG=*) tags+=" ${assignment#TAG=}" ;;
                GOTO=*) goto=${assignment#GOTO=} ;;
                *) device[${assignment%%=*}]=${assignment#*=} ;;
            esac
        done
    done <"$rules"
    echo "tags=${tags# } mm_ignore=${device[ENV{ID_MM_DEVICE_IGNORE}]-}"
}

failures=0
# expect GRANTED WHAT KEY=VALUE...: GRANTED is yes when the device must get
# both the seat's access and ModemManager's ignore, no when neither.
expect() {
    local granted=$1 what=$2
    shift 2
    local wanted="tags= mm_ignore="
    [ "$granted" = yes ] && wanted="tags=uaccess mm_ignore=1"
    local got
    got=$(apply ACTION=add "$@")
    if [ "$got" != "$wanted" ]; then
        echo "FAIL: $what gets '$got', not '$wanted'"
        failures=$((failures + 1))
    fi
}

usb_tty=(SUBSYSTEM=tty "ENV{ID_BUS}=usb")
expect yes "an FTDI bridge" "${usb_tty[@]}" "ENV{ID_VENDOR_ID}=0403"
expect yes "a Prolific bridge" "${usb_tty[@]}" "ENV{ID_VENDOR_ID}=067b"
expect yes "a Silicon Labs bridge" "${usb_tty[@]}" "ENV{ID_VENDOR_ID}=10c4"
expect yes "a WCH bridge" "${usb_tty[@]}" "ENV{ID_VENDOR_ID}=1a86"
expect yes "a Microchip bridge" "${usb_tty[@]}" "ENV{ID_VENDOR_ID}=04d8"
expect no "a USB modem (Huawei)" "${usb_tty[@]}" "ENV{ID_VENDOR_ID}=12d1"
expect no "a vendor id that shares a bridge's first digits" "${usb_tty[@]}" "ENV{ID_VENDOR_ID}=04030"
expect no "a USB tty without a vendor id" "${usb_tty[@]}"
expect no "a PCI serial card" SUBSYSTEM=tty "ENV{ID_BUS}=pci" "ENV{ID_VENDOR_ID}=0403"
expect no "the bridge's USB device, not its tty" SUBSYSTEM=usb "ENV{ID_BUS}=usb" \
    "ENV{ID_VENDOR_ID}=0403"

[ "$failures" -eq 0 ] && echo "udev rule: each bridge gets the seat and no ModemManager, nothing else does"
exit "$((failures > 0))"
