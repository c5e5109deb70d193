# bash completion for lumora: its commands, their options and the values they take, and the
# titles of the projects in the data folder (asked of "lumora projects" each time, so that they
# are the titles of the data folder the command line names with --data).
#
# Installed as share/bash-completion/completions/lumora; by hand: source this file.

_lumora_commands='projects new add import update check review export urls remove delete rename help
changes history diff merge'

# Options that take the next word (or the text after "=") as their value, for any command.
_lumora_valued='--data --description --threads --style --format --to --name --status --since --from --shard --shards --image'

# The options any command takes; --version only stands alone.
_lumora_global_options='--data --json --wait --wait= --quiet --help'

_lumora_command_options() {
    case $1 in
    new) echo --description ;;
    update) echo --threads --failed-only --not-ok --selected --shard ;;
    check) echo --threads ;;
    review) echo --style ;;
    export) echo --format --to --name ;;
    urls) echo --status --json --csv ;;
    changes) echo --since --json ;;
    history) echo --json ;;
    diff) echo --from --to --image ;;
    delete) echo --yes ;;
    merge) echo --shards ;;
    esac
}

# The values of an option: prints words, or returns 1 when the value is a folder name and 2 when
# it is a file name.
_lumora_option_values() {
    case $1 in
    --data) return 1 ;;
    --to) [[ $2 == export ]] && return 1 ;;
    --image) return 2 ;;
    --threads) echo 1 2 3 4 5 6 7 8 9 10 ;;
    --style) echo simple gallery granite ;;
    --format) echo png jpg gif bmp emf ;;
    --name) echo key title ;;
    --status) echo ok errors failed never ;;
    esac
    return 0
}

# The project titles, one a line, of the data folder given as $1 (empty: lumora's own choice).
_lumora_titles() {
    local program=$2 data=$1 line
    local -a args=(projects)
    [[ $data == \~/* ]] && data=$HOME/${data#\~/}
    [[ -n $data ]] && args=(--data "$data" projects)
    while IFS=$'\t' read -r _ line _; do
        [[ -n $line ]] && printf '%s\n' "$line"
    done < <("$program" "${args[@]}" 2>/dev/null)
}

# Sets COMPREPLY to what compgen offers, one a line: names with spaces stay whole.
_lumora_compgen() {
    mapfile -t COMPREPLY < <(compgen "$@")
}

# Sets COMPREPLY to the lines of $2 that begin with the word $1, quoted for the command line:
# inside an opening quote the text is taken as it is (readline closes the quote), otherwise
# spaces and other special characters get a backslash.
_lumora_reply_lines() {
    local word=$1 quote='' line
    case $word in
    \"* | \'*)
        quote=${word:0:1}
        word=${word:1}
        ;;
    *) word=$(printf '%s' "$word" | sed 's/\\\(.\)/\1/g') ;;
    esac
    COMPREPLY=()
    while IFS= read -r line; do
        [[ -z $line || $line != "$word"* ]] && continue
        if [[ -n $quote ]]; then
            COMPREPLY+=("$line")
        else
            COMPREPLY+=("$(printf '%q' "$line")")
        fi
    done <<<"$2"
}

_lumora() {
    local cur=${COMP_WORDS[COMP_CWORD]} prev='' option=''
    ((COMP_CWORD > 0)) && prev=${COMP_WORDS[COMP_CWORD - 1]}
    # bash splits "--format=png" at "=": the option lies one or two words back.
    if [[ $cur == = ]]; then
        option=$prev
        cur=''
    elif [[ $prev == = ]] && ((COMP_CWORD > 1)); then
        option=${COMP_WORDS[COMP_CWORD - 2]}
    fi

    # Walks the words before the cursor: the command, the data folder, and how many arguments
    # the command has so far.
    local command='' data='' ended=0 arguments=0 i=1 word
    while ((i < COMP_CWORD)); do
        word=${COMP_WORDS[i]}
        if ((ended == 0)) && [[ $word == --* && ${COMP_WORDS[i + 1]} == = ]]; then
            ((i + 2 < COMP_CWORD)) && [[ $word == --data ]] && data=${COMP_WORDS[i + 2]}
            ((i += 3))
            continue
        fi
        if ((ended == 0)) && [[ $word == -- ]]; then
            ended=1
        elif ((ended == 0)) && [[ $word == -?* ]]; then
            if [[ " $_lumora_valued " == *" $word "* ]]; then
                ((i + 1 < COMP_CWORD)) && [[ $word == --data ]] && data=${COMP_WORDS[i + 1]}
                ((i++))
            fi
        elif [[ -z $command ]]; then
            command=$word
        else
            ((arguments++))
        fi
        ((i++))
    done

    COMPREPLY=()
    if [[ -z $option && " $_lumora_valued " == *" $prev "* ]]; then
        option=$prev
    fi
    if [[ -n $option ]]; then
        [[ " $_lumora_valued " == *" $option "* ]] || return 0
        local values kind=0
        values=$(_lumora_option_values "$option" "$command") || kind=$?
        case $kind in
        0) _lumora_compgen -W "$values" -- "$cur" ;;
        1)
            compopt -o filenames 2>/dev/null
            _lumora_compgen -d -- "$cur"
            ;;
        *)
            compopt -o filenames 2>/dev/null
            _lumora_compgen -f -- "$cur"
            ;;
        esac
        return 0
    fi

    if ((ended == 0)) && [[ $cur == -* ]]; then
        local options=$_lumora_global_options
        if [[ -z $command ]]; then
            options+=' --version'
        else
            options="$(_lumora_command_options "$command") $options"
        fi
        _lumora_compgen -W "$options" -- "$cur"
        ((${#COMPREPLY[@]} == 1)) && [[ ${COMPREPLY[0]} == *= ]] && compopt -o nospace 2>/dev/null
        return 0
    fi

    if [[ -z $command ]]; then
        _lumora_compgen -W "$_lumora_commands" -- "$cur"
        return 0
    fi

    case $command in
    projects | new) return 0 ;;
    help)
        ((arguments == 0)) && _lumora_compgen -W "$_lumora_commands" -- "$cur"
        return 0
        ;;
    import)
        if ((arguments > 0)); then
            compopt -o filenames 2>/dev/null
            _lumora_compgen -f -- "$cur"
            return 0
        fi
        ;;
    *) ((arguments == 0)) || return 0 ;;
    esac
    _lumora_reply_lines "$cur" "$(_lumora_titles "$data" "${COMP_WORDS[0]}")"
    return 0
}

complete -F _lumora lumora
