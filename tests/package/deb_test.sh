#!/usr/bin/env bash
# Builds the Debian package from the build tree, checks what it declares and holds,
# and runs the sealix-codec taken out of it.
# Arguments: BUILD-DIR VERSION FIXTURES-DIR
set -euo pipefail
. "$(dirname "$0")/common.sh"
build=$1 version=$2 fixtures=$3
need cpack dpkg dpkg-deb dpkg-shlibdeps file appstreamcli

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1 ||
    { cat "$work/cpack.log" >&2; fail "cpack failed"; }
deb=$work/out/sealix_${version}_$(dpkg --print-architecture).deb
[ -f "$deb" ] || { cat "$work/cpack.log" >&2; fail "cpack made no $(basename "$deb")"; }

[ "$(dpkg-deb -f "$deb" Package)" = sealix ] || fail "package name: $(dpkg-deb -f "$deb" Package)"
[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "version: $(dpkg-deb -f "$deb" Version)"
# Depends comes from dpkg-shlibdeps: the libraries the binaries are linked against,
# with the versions they need. An empty or hand-made list breaks dpkg -i elsewhere.
depends=$(dpkg-deb -f "$deb" Depends)
depended=$(sed 's/ ([^)]*)//g; s/, /\n/g' <<<"$depends")
for library in libc6 libstdc++6 libqt6core6 libqt6gui6 libqt6widgets6 libqt6printsupport6; do
    grep -qxF "$library" <<<"$depended" || fail "Depends lacks $library: $depends"
done

root=$work/root
dpkg-deb -x "$deb" "$root"
share=$root/usr/share
for file in usr/bin/sealix usr/bin/sealix-codec \
    usr/share/applications/org.example.sealix.desktop \
    usr/share/metainfo/org.example.sealix.metainfo.xml \
    usr/share/icons/hicolor/scalable/apps/sealix.svg \
    usr/share/man/man1/sealix.1 usr/share/man/man1/sealix-codec.1 \
    usr/share/bash-completion/completions/sealix-codec \
    usr/share/doc/sealix/copyright usr/share/doc/sealix/LICENSE; do
    [ -f "$root/$file" ] || fail "the package lacks /$file"
done

# The menu finds the icon by the entry's Icon name in each size folder; a picture
# whose size differs from its folder's is ignored or drawn blurred.
icon=$(sed -n 's/^Icon=//p' "$share/applications/org.example.sealix.desktop")
for side in 16 32 48 64 128 256; do
    png=$share/icons/hicolor/${side}x${side}/apps/$icon.png
    [ -f "$png" ] || fail "the package lacks the ${side}x${side} icon $icon.png"
    file -b "$png" | grep -q "^PNG image data, $side x $side," ||
        fail "${side}x${side}/apps/$icon.png is $(file -b "$png")"
done
binary=$(sed -n 's/^Exec=//p' "$share/applications/org.example.sealix.desktop")
[ -x "$root/usr/bin/$binary" ] || fail "the entry starts $binary, which the package does not hold"
# The installed tree as a software centre sees it: metainfo, desktop entry and icon.
report=$(appstreamcli validate-tree --no-net --pedantic "$root" 2>&1) ||
    fail "appstreamcli validate-tree: $report"

# The packaged codec, as installed (stripped, with the machine's libraries): a text
# with every Windows-1252 character makes the round trip under a throwaway
# passphrase that goes through the environment only, and it reads a document that
# another implementation wrote.
codec=$root/usr/bin/sealix-codec
SEALIX_PASSPHRASE=$(od -An -N12 -tx1 /dev/urandom | tr -d ' \n') \
    bash -c '"$1" encode -o "$2" "$3" && "$1" decode -o "$4" "$2"' _ \
    "$codec" "$work/all.sx1" "$fixtures/cp1252-all.txt" "$work/all.txt" ||
    fail "the packaged sealix-codec failed the round trip"
cmp -s "$fixtures/cp1252-all.txt" "$work/all.txt" || fail "the round trip changed the text"
SEALIX_PASSPHRASE='Tr0ub4dor&3' "$codec" decode -o "$work/other-key.txt" "$fixtures/other-key.sx1" ||
    fail "the packaged sealix-codec cannot decode other-key.sx1"
cmp -s "$fixtures/other-key.txt" "$work/other-key.txt" || fail "other-key.sx1 decodes wrongly"

echo "$(basename "$deb"): $(du -k "$deb" | cut -f1) KiB; Depends: $depends"
