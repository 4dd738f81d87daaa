# Shared by the install tests (sourced by bash).

APP_ID=org.marrowby.Marrowby

fail() { echo "FAIL: $*" >&2; exit 1; }
skip() { echo "SKIP: $*"; exit 77; }  # ctest SKIP_RETURN_CODE

# expected_files SOURCE_DIR PREFIX: every file (not directory) that an install
# under PREFIX holds, sorted bytewise. The README goes with the docs only when
# the tree has one.
expected_files() {
    local src=$1 p=$2
    {
        echo "$p/bin/marrowby"
        echo "$p/share/applications/$APP_ID.desktop"
        echo "$p/share/doc/marrowby/LICENSE"
        if [ -f "$src/README.md" ]; then echo "$p/share/doc/marrowby/README.md"; fi
        echo "$p/share/icons/hicolor/128x128/apps/$APP_ID.png"
        echo "$p/share/icons/hicolor/48x48/apps/$APP_ID.png"
        echo "$p/share/icons/hicolor/scalable/apps/$APP_ID.svg"
        echo "$p/share/metainfo/$APP_ID.metainfo.xml"
    } | LC_ALL=C sort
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
