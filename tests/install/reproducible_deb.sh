#!/usr/bin/env bash
# reproducible_deb.sh BUILD_DIR SOURCE_DIR MARROWBY_BINARY
# The Debian package is reproducible: built twice from the same build tree,
# with every input touched to a later time and the clock moved on in between,
# the two archives are the same bytes. Nothing of when it was built gets in:
# the times inside come from SOURCE_DATE_EPOCH (the commit's time), which the
# build's CPack project config sets.
set -euo pipefail
. "$(dirname "$0")/common.sh"

build=$1 src=$2 binary=$3
command -v cpack >/dev/null || fail "cpack not found"
unset SOURCE_DATE_EPOCH  # the build's own value must be what is used

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

pack() {  # OUT_DIR: builds the package into OUT_DIR, prints its path
    (cd "$tmp" && cpack -G DEB --config "$build/CPackConfig.cmake" -B "$1") >"$1.log" 2>&1 ||
        { cat "$1.log" >&2; fail "cpack -G DEB failed"; }
    local deb
    deb=$(find "$1" -maxdepth 1 -name '*.deb' -print -quit)
    [ -n "$deb" ] || fail "cpack made no .deb in $1"
    echo "$deb"
}

first=$(pack "$tmp/one")
sleep 1.1
# Every file the package is made of now has a new time.
touch "$binary" "$build/docs/marrowby.1.gz" "$build/packaging/"* 
second=$(pack "$tmp/two")

# The files the archive holds carry the commit's time, not the build's.
epoch=$(sed -n 's/^ *set(ENV{SOURCE_DATE_EPOCH} \([0-9]*\))$/\1/p' "$build/CPackProjectConfig.cmake")
[ -n "$epoch" ] || fail "no SOURCE_DATE_EPOCH in $build/CPackProjectConfig.cmake"
dpkg-deb --fsys-tarfile "$second" | tar -tvf - --full-time --utc >"$tmp/listing"
want=$(date -u -d "@$epoch" '+%Y-%m-%d %H:%M:%S')
if grep -v -F "$want" "$tmp/listing" >"$tmp/other-times"; then
    cat "$tmp/other-times" >&2
    fail "these entries of the package do not carry the commit's time ($want)"
fi

a=$(sha256sum <"$first" | cut -d' ' -f1)
b=$(sha256sum <"$second" | cut -d' ' -f1)
if [ "$a" != "$b" ]; then
    ar tv "$first" >&2
    ar tv "$second" >&2
    fail "two builds of the package differ: $a and $b"
fi
echo "ok: $(basename "$first") built twice is the same bytes ($a), every time in it $want UTC"
