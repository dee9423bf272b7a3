# Bash completion for lumo-cli: the commands, each command's options, the
# serial ports that 'lumo-cli ports' lists, update files (*.hex) and settings
# backups (*.json). --verbose, --no-history and --port go with any command.

# The words of the line with NAME=VALUE whole again (bash splits them at
# '='): sets _lumo_words and _lumo_cword.
_lumo_cli_rejoin() {
    _lumo_words=()
    _lumo_cword=0
    local i word last=-1
    for ((i = 0; i < ${#COMP_WORDS[@]}; i++)); do
        word=${COMP_WORDS[i]}
        if ((last >= 0)) && [[ $word == "=" || ${COMP_WORDS[i - 1]} == "=" ]]; then
            _lumo_words[last]+=$word
        else
            _lumo_words+=("$word")
            last=$((${#_lumo_words[@]} - 1))
        fi
        if ((i == COMP_CWORD)); then
            _lumo_cword=$last
        fi
    done
    if ((COMP_CWORD >= ${#COMP_WORDS[@]})); then
        _lumo_words+=("")
        _lumo_cword=$((${#_lumo_words[@]} - 1))
    fi
}

# Adds the matches of compgen's arguments, one a line (names may hold spaces).
_lumo_cli_add() {
    local match
    while IFS= read -r match; do
        COMPREPLY+=("$match")
    done < <(compgen "$@")
}

_lumo_cli_ports() {
    local cur=$1
    if [[ $cur == /* ]]; then
        _lumo_cli_add -f -- "$cur"
        compopt -o filenames 2>/dev/null
        return
    fi
    local ports
    ports=$("${_lumo_words[0]}" ports 2>/dev/null | cut -f1)
    _lumo_cli_add -W "$ports auto" -- "$cur"
}

# Files whose names end in the given extension, and folders to reach them.
_lumo_cli_files() {
    local cur=$1 extension=$2
    _lumo_cli_add -f -X "!*.$extension" -- "$cur"
    _lumo_cli_add -d -- "$cur"
    compopt -o filenames 2>/dev/null
}

_lumo_cli() {
    COMPREPLY=()
    local _lumo_words _lumo_cword
    _lumo_cli_rejoin
    local cur=${_lumo_words[_lumo_cword]}

    local command="" i word
    local -a positional=()
    local dry_run=0
    if [[ ${_lumo_words[_lumo_cword - 1]} == --port ]]; then
        _lumo_cli_ports "$cur"
        return 0
    fi
    for ((i = 1; i < _lumo_cword; i++)); do
        word=${_lumo_words[i]}
        if [[ $word == --port ]]; then
            ((i++))  # its port
        elif [[ $word == -* ]]; then
            [[ $word == --dry-run ]] && dry_run=1
        elif [[ -z $command ]]; then
            command=$word
        else
            positional+=("$word")
        fi
    done

    if [[ -z $command ]]; then
        if [[ $cur == -* ]]; then
            _lumo_cli_add -W "--verbose --no-history --port --help --version" -- "$cur"
        else
            _lumo_cli_add -W "ports info get set backup restore upload verify history" -- "$cur"
        fi
        return 0
    fi

    local options
    case $command in
        ports) options="--probe --json" ;;
        info | get | backup | set | verify) options="--json" ;;
        restore) options="--force --json" ;;
        upload) options="--dry-run --keep-settings --file-settings --record-by-record --json" ;;
        history) options="--json --device" ;;
        *) return 0 ;;
    esac
    if [[ $cur == -* ]]; then
        _lumo_cli_add -W "$options --verbose --no-history --port --help" -- "$cur"
        return 0
    fi

    local n=${#positional[@]}
    case $command in
        info | get)
            ((n == 0)) && _lumo_cli_ports "$cur"
            ;;
        set)
            if ((n == 0)); then
                _lumo_cli_ports "$cur"
            elif [[ $cur == *=* ]]; then
                local value=${cur#*=} values=""
                case ${cur%%=*} in
                    fob1 | fob2) values="1 2 3 4" ;;
                    open | close) values="disable 2 3" ;;
                    speed) values="" ;;
                esac
                _lumo_cli_add -W "$values" -- "$value"
            else
                _lumo_cli_add -W "fob1= fob2= open= close= speed=" -- "$cur"
                compopt -o nospace 2>/dev/null
            fi
            ;;
        backup | restore)
            if ((n == 0)); then
                _lumo_cli_ports "$cur"
            elif ((n == 1)); then
                _lumo_cli_files "$cur" json
            fi
            ;;
        verify)
            if ((n == 0)); then
                _lumo_cli_ports "$cur"
            elif ((n == 1)); then
                _lumo_cli_files "$cur" hex
            fi
            ;;
        upload)
            if ((n == 0)); then
                # A dry run may leave the port out.
                ((dry_run)) && _lumo_cli_files "$cur" hex
                _lumo_cli_ports "$cur"
            elif ((n == 1)); then
                _lumo_cli_files "$cur" hex
            fi
            ;;
    esac
    return 0
}

complete -F _lumo_cli lumo-cli
