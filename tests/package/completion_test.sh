#!/usr/bin/env bash
# What the bash completion offers after what the user has typed so far.
# Arguments: COMPLETION-SCRIPT CODEC
set -euo pipefail
. "$(dirname "$0")/common.sh"
script=$1 codec=$2

. "$script"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
touch "$work/letter.txt" "$work/letter.sx1"
cd "$work"

# Prints the candidates for the command line in $1, whose last word is being typed.
complete_line() {
    read -ra COMP_WORDS <<<"$1"
    [[ $1 == *' ' ]] && COMP_WORDS+=("")
    COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
    COMPREPLY=()
    _sealix_codec
    printf '%s\n' "${COMPREPLY[@]}" | sort | tr '\n' ' ' | sed 's/ $//'
}

# typed so far | candidates offered
cases=(
    "sealix-codec |decode encode"
    "sealix-codec e|encode"
    "sealix-codec encode --l|--lossy"
    "sealix-codec decode --l|"
    "sealix-codec --lossy e|encode"
    "sealix-codec -o out.sx1 e|encode"
    "sealix-codec --passphrase-file key e|encode"
    "sealix-codec encode -o letter.s|letter.sx1"
    "sealix-codec decode --passphrase-file letter.t|letter.txt"
    "sealix-codec decode letter.|letter.sx1 letter.txt"
    "sealix-codec --v|--version"
)
for entry in "${cases[@]}"; do
    typed=${entry%%|*} expected=${entry#*|}
    got=$(complete_line "$typed")
    [ "$got" = "$expected" ] || fail "after '$typed' offered '$got', expected '$expected'"
done

# Every option the program lists is offered, so that a new option cannot be forgotten.
offered=" $(complete_line 'sealix-codec encode -') "
for option in $("$codec" --help | grep -oE '(^|[[:space:][])--?[a-z][a-z-]*' | tr -d ' [' | sort -u); do
    [[ $offered == *" $option "* ]] || fail "the completion does not offer $option"
done
echo "${#cases[@]} command lines complete as expected; every option is offered"
