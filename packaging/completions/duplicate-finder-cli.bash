# bash completion for duplicate-finder-cli                 -*- shell-script -*-
# Installed as share/bash-completion/completions/duplicate-finder-cli; needs
# the bash-completion package (_init_completion, _filedir).

# The options of a command, as `duplicate-finder-cli COMMAND --help` lists them.
_duplicate_finder_cli_options()
{
    local scope="--hidden --include-system-folders --include-empty --min-size
        --max-size --since --until --types --format --progress --quiet"
    local actions="--dry-run --yes"
    local options
    case $1 in
        scan) options="$scope" ;;
        search)
            options="$scope --mode --same-name --same-type --same-date
                --no-content --same-size --no-same-size --name-sim --no-name
                --artist-sim --title-sim --album-sim --no-artist --no-title
                --no-album --pic-sim --no-visual --same-dimension --protect
                --report-text --save --report --no-cache --reads-in-flight
                --read-memory"
            ;;
        show) options="--format" ;;
        report) options="--out --no-search --no-result --no-log" ;;
        mark)
            options="--folder --subfolders --action --except-one --min-size
                --max-size --ext --since --until --protect"
            ;;
        delete)
            options="--permanent $actions --quiet --remove-empty-folders --whole-groups --force-changed" ;;
        move) options="--to --on-conflict $actions --quiet --remove-empty-folders --whole-groups" ;;
        link) options="--kind --relative $actions --quiet" ;;
        remove) options="$actions" ;;
        undo) options="--all --line $actions --quiet" ;;
        *) return 1 ;;
    esac
    echo "$options -h --help --help-all"
}

# Options followed by a value of their own (the next word, or after "=").
_duplicate_finder_cli_takes_value()
{
    case $1 in
        --min-size | --max-size | --since | --until | --types | --format | \
            --mode | --name-sim | --artist-sim | --title-sim | --album-sim | \
            --pic-sim | --protect | --save | --report | --reads-in-flight | \
            --read-memory | --out | --folder | --action | --ext | --to | \
            --on-conflict | --line | --kind)
            return 0
            ;;
    esac
    return 1
}

_duplicate_finder_cli()
{
    local cur prev words cword split
    _init_completion -s || return

    if ((cword == 1)); then
        COMPREPLY=($(compgen -W 'scan search show report mark delete move
            link remove undo help --help --version' -- "$cur"))
        return
    fi

    local command=${words[1]}
    local options
    options=$(_duplicate_finder_cli_options "$command") || return

    case $prev in
        --mode)
            COMPREPLY=($(compgen -W 'true name mp3 picture' -- "$cur"))
            return
            ;;
        --format)
            if [[ $command == scan ]]; then
                COMPREPLY=($(compgen -W 'text json' -- "$cur"))
            else
                COMPREPLY=($(compgen -W 'text fdupes json csv' -- "$cur"))
            fi
            return
            ;;
        --on-conflict)
            COMPREPLY=($(compgen -W 'rename overwrite skip' -- "$cur"))
            return
            ;;
        --kind)
            COMPREPLY=($(compgen -W 'hard symbolic clone' -- "$cur"))
            return
            ;;
        --action)
            COMPREPLY=($(compgen -W '0 1 2 3' -- "$cur"))
            return
            ;;
        --protect | --folder | --to)
            _filedir -d
            return
            ;;
        --save)
            _filedir brx
            return
            ;;
        --report | --out)
            _filedir 'htm|html'
            return
            ;;
    esac
    # A value that cannot be offered (a size, a date, a number, patterns).
    if _duplicate_finder_cli_takes_value "$prev"; then
        return
    fi
    $split && return

    if [[ $cur == -* ]]; then
        COMPREPLY=($(compgen -W "$options" -- "$cur"))
        return
    fi

    # Which argument this is, leaving the options and their values out.
    local i arguments=0 after_dashes=false
    for ((i = 2; i < cword; i++)); do
        if $after_dashes || [[ ${words[i]} != -* ]]; then
            ((arguments++))
        elif [[ ${words[i]} == -- ]]; then
            after_dashes=true
        elif [[ ${words[i]} != *=* ]] &&
            _duplicate_finder_cli_takes_value "${words[i]}"; then
            ((i++))
        fi
    done

    case $command in
        scan | search)
            _filedir -d
            ;;
        mark)
            if ((arguments == 0)); then
                _filedir 'brx|pr2g'
            elif ((arguments == 1)); then
                COMPREPLY=($(compgen -W 'all none invert older newer smaller
                    bigger lower-bitrate higher-bitrate shorter-track
                    longer-track smaller-dimension bigger-dimension' -- "$cur"))
            fi
            ;;
        *)
            ((arguments == 0)) && _filedir 'brx|pr2g'
            ;;
    esac
} &&
    complete -F _duplicate_finder_cli duplicate-finder-cli

# ex: filetype=sh
