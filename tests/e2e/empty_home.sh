#!/bin/sh
# empty_home.sh DRIVER: the program writes nothing into the home folder.
#
# Runs the driver's two folder-dialog walks (open Browse and cancel it; open it
# again and choose a folder, then Start) one after the other with a fresh,
# empty home folder, every per-user location derived from it (no XDG_*_HOME,
# no XDG_RUNTIME_DIR), and fails unless both walks pass (status 255) and the
# home folder is still empty after each; what a walk left in it is listed.
driver=$1
home=$(mktemp -d /tmp/marrowby-e2e-home-XXXXXX) || exit 1
status=0
for walk in --browse-cancel --browse-choose; do
    env -u XDG_CONFIG_HOME -u XDG_DATA_HOME -u XDG_CACHE_HOME -u XDG_STATE_HOME \
        -u XDG_RUNTIME_DIR HOME="$home" timeout 150 "$driver" "$walk"
    code=$?
    if [ "$code" -ne 255 ]; then
        echo "FAILED: $walk ended with status $code, expected 255"
        status=1
    fi
    if [ -n "$(find "$home" -mindepth 1 -print -quit)" ]; then
        echo "FAILED: after $walk the home folder $home (made empty) holds:"
        find "$home" -mindepth 1 -exec ls -ld {} +
        status=1
    fi
done
rm -rf "$home"
exit $status
