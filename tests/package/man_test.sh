#!/usr/bin/env bash
# Both manual pages render without a warning, and the codec's page documents every
# option that the program's own usage text lists. Arguments: CODEC PAGE...
set -euo pipefail
. "$(dirname "$0")/common.sh"
codec=$1
shift
need man

export LC_ALL=C.UTF-8 MANWIDTH=80
for page in "$@"; do
    warnings=$(man --warnings -l "$page" 2>&1 >/dev/null)
    [ -z "$warnings" ] || fail "$(basename "$page") renders with warnings: $warnings"
done

for page in "$@"; do
    [ "$(basename "$page")" = sealix-codec.1 ] || continue
    rendered=$(man -l "$page" 2>/dev/null)
    options=$("$codec" --help | grep -oE '(^|[[:space:][])--?[a-z][a-z-]*' | tr -d ' [' | sort -u)
    [ -n "$options" ] || fail "no options found in the codec's usage text"
    for option in $options; do
        grep -qE -- "(^|[^a-z-])$option([^a-z-]|\$)" <<<"$rendered" ||
            fail "sealix-codec.1 does not document $option"
    done
    echo "sealix-codec.1 documents:" $options
done
