#!/bin/sh
# identity.sh PROGRAM APP_ID_HEADER PACKAGING_DIR: the program's window is its
# launcher's. On the X display named by DISPLAY, the window's WM_CLASS is
# APP_ID twice and it carries the 48 and 128 pixel icons (_NET_WM_ICON, read
# with xprop); the launcher is named APP_ID.desktop, names APP_ID as its
# StartupWMClass and has one main category. APP_ID is the one the build
# gave the program (MARROWBY_APP_ID in the generated header).
program=$1
id=$(sed -n 's/^#define MARROWBY_APP_ID "\(.*\)"$/\1/p' "$2")
desktop=$3/$id.desktop
[ -n "$id" ] || { echo "FAIL: no MARROWBY_APP_ID in $2" >&2; exit 1; }
fail() { echo "FAIL: $*" >&2; status=1; }
status=0
[ -f "$desktop" ] || fail "no launcher $desktop"
grep -qx "StartupWMClass=$id" "$desktop" || fail "launcher has no StartupWMClass=$id"
main=$(sed -n 's/^Categories=//p' "$desktop" | tr ';' '\n' |
    grep -cxE 'AudioVideo|Audio|Video|Development|Education|Game|Graphics|Network|Office|Science|Settings|System|Utility')
[ "$main" = 1 ] || fail "launcher has $main main categories"

"$program" &
pid=$!
trap 'kill $pid 2>/dev/null; wait $pid 2>/dev/null' EXIT
window=
tries=0
while [ -z "$window" ] && [ $tries -lt 200 ]; do
    sleep 0.1
    tries=$((tries + 1))
    window=$(xwininfo -root -tree | grep '"Marrowby - File Inventory' | awk '{print $1}' | head -n 1)
done
[ -n "$window" ] || { echo "FAIL: no window appeared" >&2; exit 1; }
class=$(xprop -id "$window" WM_CLASS)
echo "$class"
[ "$class" = "WM_CLASS(STRING) = \"$id\", \"$id\"" ] || fail "WM_CLASS is not $id"
icons=$(xprop -id "$window" _NET_WM_ICON | grep -o 'Icon ([0-9]* x [0-9]*)' | sort | tr '\n' ' ')
echo "icons: $icons"
for size in 48 128; do
    echo "$icons" | grep -q "Icon ($size x $size)" || fail "no $size x $size icon"
done
exit $status
