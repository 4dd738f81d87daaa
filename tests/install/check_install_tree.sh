#!/usr/bin/env bash
# check_install_tree.sh BUILD_DIR SOURCE_DIR VERSION
# Installs the built project with DESTDIR into a fresh temporary folder and
# checks what lands there: exactly the expected files under the prefix and
# nothing outside it (the package's own changelog and lintian overrides not
# among them), sane modes, icons of the size their folder claims, a compressed
# manual page of this version, and a launcher and metainfo that point at the
# installed binary, icon and launcher.
set -euo pipefail
. "$(dirname "$0")/common.sh"

build=$1 src=$2 version=$3
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
stage=$tmp/stage

if ! DESTDIR=$stage cmake --install "$build" --prefix /usr >"$tmp/install.log" 2>&1; then
    cat "$tmp/install.log"
    fail "cmake --install failed (is the project built?)"
fi

# Exactly the expected files, all under the prefix (DESTDIR honoured).
expected_files "$src" /usr >"$tmp/expected"
(cd "$stage" && find . -mindepth 1 ! -type d | sed 's|^\.||' | LC_ALL=C sort) >"$tmp/actual"
same_list "the DESTDIR install" "$tmp/expected" "$tmp/actual"
empty=$(find "$stage" -mindepth 1 -type d -empty)
[ -z "$empty" ] || fail "empty folders installed: $empty"

root=$stage/usr
while read -r f; do
    mode=$(stat -c %a "$stage$f")
    want=644
    [ "$f" != /usr/bin/marrowby ] || want=755
    [ "$mode" = "$want" ] || fail "$f has mode $mode, expected $want"
done <"$tmp/expected"
head -c 4 "$root/bin/marrowby" | od -An -c | grep -q 'E   L   F' ||
    fail "bin/marrowby is not an ELF executable"

# The manual page is gzip-compressed, as man finds it, and is of this version.
page=$root/share/man/man1/marrowby.1.gz
gzip -t "$page" 2>/dev/null || fail "share/man/man1/marrowby.1.gz is not gzip-compressed"
th=$(gzip -dc "$page" | grep -m 1 '^\.TH ' || true)
[[ "$th" == ".TH MARROWBY 1 "*" \"Marrowby $version\" "* ]] ||
    fail "the manual page's title line '$th' does not name section 1 of Marrowby $version"

# Each PNG has the pixel size of the theme folder it is in.
for png in "$root"/share/icons/hicolor/*/apps/*.png; do
    dir=$(basename "$(dirname "$(dirname "$png")")")
    size=$(png_size "$png") || fail "$png is not a PNG file"
    [ "$size" = "$dir" ] || fail "$png is $size but installed under $dir"
done
grep -q '<svg' "$root/share/icons/hicolor/scalable/apps/$APP_ID.svg" ||
    fail "the scalable icon is not an SVG image"

# The launcher starts the installed binary and names the installed icon.
desktop=$root/share/applications/$APP_ID.desktop
exec_cmd=$(desktop_key "$desktop" Exec)
[ "${exec_cmd%% *}" = marrowby ] || fail "Exec= is '$exec_cmd', expected the marrowby binary"
[ -x "$root/bin/${exec_cmd%% *}" ] || fail "Exec= names '${exec_cmd%% *}', which is not in bin"
icon=$(desktop_key "$desktop" Icon)
[ "$icon" = "$APP_ID" ] || fail "Icon= is '$icon', expected $APP_ID"
for theme_dir in scalable 48x48 128x128; do
    ls "$root/share/icons/hicolor/$theme_dir/apps/$icon".* >/dev/null 2>&1 ||
        fail "no $theme_dir icon named $icon"
done

# The metainfo carries the same id, launches the installed launcher, and its
# newest release is this version.
metainfo=$root/share/metainfo/$APP_ID.metainfo.xml
id=$(sed -n 's|.*<id>\(.*\)</id>.*|\1|p' "$metainfo" | head -n 1)
[ "$id" = "$APP_ID" ] || fail "metainfo <id> is '$id', expected $APP_ID"
launchable=$(sed -n 's|.*<launchable type="desktop-id">\(.*\)</launchable>.*|\1|p' "$metainfo")
[ -f "$root/share/applications/$launchable" ] ||
    fail "metainfo launchable '$launchable' is not an installed launcher"
release=$(sed -n 's|.*<release [^>]*version="\([^"]*\)".*|\1|p' "$metainfo" | head -n 1)
[ "$release" = "$version" ] ||
    fail "newest metainfo release is '$release' but the project version is $version"

echo "ok: $(wc -l <"$tmp/expected") files installed as expected"
