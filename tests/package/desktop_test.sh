#!/usr/bin/env bash
# The desktop entry and the AppStream metainfo as the desktop's menu and software
# centres read them. Arguments: DESKTOP-FILE METAINFO-FILE VERSION
set -euo pipefail
. "$(dirname "$0")/common.sh"
desktop=$1 metainfo=$2 version=$3
need desktop-file-validate appstreamcli

# Hints count as failures too: a clean entry is the only kind that stays clean.
report=$(desktop-file-validate "$desktop" 2>&1) || fail "desktop-file-validate: $report"
[ -z "$report" ] || fail "desktop-file-validate: $report"

# The editor reads no command line: a field code would hand it file names it drops.
exec_line=$(grep '^Exec=' "$desktop")
[[ $exec_line == "Exec=sealix" ]] || fail "the entry must start the editor bare, not $exec_line"

report=$(appstreamcli validate --no-net --pedantic "$metainfo" 2>&1) ||
    fail "appstreamcli validate: $report"

# Releases are listed newest first; a version bump without its release entry would
# show users the previous release's notes.
newest=$(grep -o '<release [^>]*version="[^"]*"' "$metainfo" | head -n 1 | sed 's/.*version="//; s/"$//')
[ "$newest" = "$version" ] || fail "the newest release in the metainfo is '$newest', the build is $version"
echo "desktop entry and metainfo are valid; newest release $newest"
