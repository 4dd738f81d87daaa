#!/bin/sh
# run_on_wayland.sh PROGRAM ARGS...: runs a GUI test program natively on
# Wayland, on a headless compositor of its own (sway, pixman renderer, no
# input devices), and stops the compositor afterwards. The program reads the
# screen back with grim. Run as root, the compositor and the program both run
# as user 65534 (sway refuses to run as root, and a Wayland socket serves only
# its own user), with a copy of the program where that user can reach it.
# Exits 77 (a skip) when sway or grim is missing.
for tool in sway grim; do
    if ! command -v $tool >/dev/null 2>&1; then
        echo "skipped: $tool is not installed (the Wayland tests need sway and grim)" >&2
        exit 77
    fi
done
work=$(mktemp -d) || exit 1
chmod 755 "$work"
mkdir "$work/runtime" "$work/home"
chmod 700 "$work/runtime"
program=$1
shift
. "$(dirname "$0")/program_copy.sh"
copy_program "$work" "$program" || exit 1
# One output, no bar, no borders or gaps: the window is tiled over the whole
# output, its top left corner at the output's.
cat >"$work/sway.conf" <<'CONF'
output HEADLESS-1 resolution 1280x1024 position 0 0
default_border none
default_floating_border none
gaps inner 0
CONF
chmod 644 "$work/sway.conf"
# Runs a command as that user, in place of the calling (sub)shell, so that a
# job started with it has the command's own process id.
as_user() {
    if [ "$(id -u)" = 0 ]; then
        exec setpriv --reuid=65534 --regid=65534 --clear-groups "$@"
    else
        exec "$@"
    fi
}
[ "$(id -u)" = 0 ] && chown 65534:65534 "$work/runtime" "$work/home"
(as_user env -i PATH=/usr/bin:/bin HOME="$work/home" XDG_RUNTIME_DIR="$work/runtime" \
    WLR_BACKENDS=headless WLR_RENDERER=pixman WLR_LIBINPUT_NO_DEVICES=1 \
    sway -c "$work/sway.conf" >"$work/sway.log" 2>&1) &
sway=$!
# The compositor ends with this script, however the script ends.
stop_sway() {
    kill $sway 2>/dev/null
    wait $sway 2>/dev/null
}
trap stop_sway EXIT
trap 'exit 143' TERM
trap 'exit 130' INT
socket=
tries=0
while [ -z "$socket" ] && [ $tries -lt 1200 ]; do
    sleep 0.05
    tries=$((tries + 1))
    for s in "$work"/runtime/wayland-*; do
        case $s in *.lock) ;; *) [ -S "$s" ] && socket=$(basename "$s") ;; esac
    done
    kill -0 $sway 2>/dev/null || break
done
if [ -z "$socket" ]; then
    echo "sway did not start:" >&2
    cat "$work/sway.log" >&2
    stop_sway
    rm -rf "$work"
    exit 1
fi
cd "$work"
(as_user env -i PATH=/usr/bin:/bin HOME="$work/home" TMPDIR=/tmp XDG_RUNTIME_DIR="$work/runtime" \
    WAYLAND_DISPLAY="$socket" GDK_BACKEND=wayland LC_ALL=C.UTF-8 \
    ASAN_OPTIONS="$ASAN_OPTIONS" LSAN_OPTIONS="$lsan" UBSAN_OPTIONS="$UBSAN_OPTIONS" \
    "$work/program" "$@")
status=$?
stop_sway
cd /
rm -rf "$work"
exit $status
