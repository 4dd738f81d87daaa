#!/bin/sh
# identity_wayland.sh PROGRAM APP_ID_HEADER SUPPORT_DIR: the program's window
# on Wayland has the app_id APP_ID (MARROWBY_APP_ID in the generated header),
# read from the compositor (swaymsg -t get_tree) on the headless sway that
# run_on_wayland.sh starts. Exits 77 (a skip) when sway or grim is missing.
#
# Inside that session (as user 65534 when run as root) this script runs again
# with --in-session and a copy of the program that the user can reach.
if [ "$1" = --in-session ]; then
    program=$2 id=$3
    "$program" &
    pid=$!
    trap 'kill $pid 2>/dev/null; wait $pid 2>/dev/null' EXIT
    tries=0
    while [ $tries -lt 200 ]; do
        sleep 0.1
        tries=$((tries + 1))
        for socket in "$XDG_RUNTIME_DIR"/sway-ipc.*.sock; do
            [ -S "$socket" ] || continue
            ids=$(swaymsg -s "$socket" -t get_tree | sed -n 's/.*"app_id": "\([^"]*\)".*/\1/p')
            [ -n "$ids" ] || continue
            echo "app_id: $ids"
            [ "$ids" = "$id" ] && exit 0
            echo "FAIL: the window's app_id is not $id" >&2
            exit 1
        done
    done
    echo "FAIL: no window with an app_id appeared" >&2
    exit 1
fi
id=$(sed -n 's/^#define MARROWBY_APP_ID "\(.*\)"$/\1/p' "$2")
[ -n "$id" ] || { echo "FAIL: no MARROWBY_APP_ID in $2" >&2; exit 1; }
work=$(mktemp -d) || exit 1
trap 'rm -rf "$work"' EXIT
chmod 755 "$work"
cp "$1" "$work/marrowby" && chmod 755 "$work/marrowby" || exit 1
sh "$3/run_on_wayland.sh" "$0" --in-session "$work/marrowby" "$id"
