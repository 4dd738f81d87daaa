# Shared by the install tests (sourced by bash).

APP_ID=org.marrowby.marrowby

fail() { echo "FAIL: $*" >&2; exit 1; }
skip() { echo "SKIP: $*"; exit 77; }  # ctest SKIP_RETURN_CODE

# expected_files SOURCE_DIR PREFIX [deb]: every file (not directory) that an
# install under PREFIX holds, sorted bytewise; with "deb", the Debian package's
# (which adds its changelog and lintian overrides). The README goes with the
# docs only when the tree has one.
expected_files() {
    local src=$1 p=$2 deb=${3:-}
    {
        echo "$p/bin/marrowby"
        echo "$p/share/applications/$APP_ID.desktop"
        echo "$p/share/doc/marrowby/copyright"
        if [ -f "$src/README.md" ]; then echo "$p/share/doc/marrowby/README.md"; fi
        echo "$p/share/icons/hicolor/128x128/apps/$APP_ID.png"
        echo "$p/share/icons/hicolor/48x48/apps/$APP_ID.png"
        echo "$p/share/icons/hicolor/scalable/apps/$APP_ID.svg"
        echo "$p/share/man/man1/marrowby.1.gz"
        echo "$p/share/metainfo/$APP_ID.metainfo.xml"
        if [ "$deb" = deb ]; then
            echo "$p/share/doc/marrowby/changelog.Debian.gz"
            echo "$p/share/lintian/overrides/marrowby"
        fi
    } | LC_ALL=C sort
}

# built_deb BUILD_DIR SOURCE_DIR MARROWBY_BINARY TMP_DIR: prints the path of
# the Debian package: the one cpack left in the build folder when it is newer
# than everything it is made of, else a fresh one made under TMP_DIR.
built_deb() {
    local build=$1 src=$2 binary=$3 tmp=$4 deb_name deb
    deb_name=$(sed -n 's/^set(CPACK_DEBIAN_FILE_NAME "\(.*\)")$/\1/p' "$build/CPackConfig.cmake")
    [ -n "$deb_name" ] || fail "no CPACK_DEBIAN_FILE_NAME in $build/CPackConfig.cmake"
    deb=$build/$deb_name
    local inputs=("$binary" "$src/packaging" "$src/docs" "$build/packaging" "$build/docs"
                  "$build/CPackConfig.cmake")
    [ ! -f "$src/README.md" ] || inputs+=("$src/README.md")
    if [ -f "$deb" ] && [ -z "$(find "${inputs[@]}" -newer "$deb" -print -quit)" ]; then
        echo "using $deb" >&2
    else
        echo "$deb is missing or older than its inputs: running cpack -G DEB here" >&2
        if ! (cd "$tmp" && cpack -G DEB --config "$build/CPackConfig.cmake" -B "$tmp/cpack") \
            >"$tmp/cpack.log" 2>&1; then
            cat "$tmp/cpack.log" >&2
            fail "cpack -G DEB failed"
        fi
        deb=$tmp/cpack/$deb_name
        [ -f "$deb" ] || fail "cpack made no $deb_name"
    fi
    echo "$deb"
}

# same_list WHAT EXPECTED_FILE ACTUAL_FILE
same_list() {
    diff -u --label expected --label actual "$2" "$3" ||
        fail "$1 is not the expected set of files (see the diff above)"
}

# png_size FILE: prints WIDTHxHEIGHT from the PNG header, fails on a non-PNG.
png_size() {
    [ "$(od -An -tx1 -N8 "$1" | tr -d ' \n')" = 89504e470d0a1a0a ] || return 1
    od -An -tu1 -j16 -N8 "$1" |
        awk '{ printf "%dx%d", (($1*256+$2)*256+$3)*256+$4, (($5*256+$6)*256+$7)*256+$8 }'
}

# desktop_key FILE KEY: the value of KEY in the [Desktop Entry] group.
desktop_key() {
    sed -n '/^\[Desktop Entry\]/,/^\[/{s/^'"$2"'=//p}' "$1" | head -n 1
}
