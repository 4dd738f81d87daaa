#!/bin/sh
# accessible_table.sh TEST PROGRAM: runs TEST (e2e_accessible_table) on
# PROGRAM on a fresh display of its own (a new Xvfb) with a session bus of its
# own, through which the program's accessibility bridge starts the
# accessibility bus and its registry, and with a fresh, empty home folder.
# What the bus started is ended here, by process id.
#
# Exits 77 (skipped) when a tool it needs is missing.
test=$1
program=$2
exec </dev/null
for tool in Xvfb dbus-daemon /usr/libexec/at-spi-bus-launcher /usr/libexec/at-spi2-registryd; do
    if ! command -v "$tool" >/dev/null 2>&1 && [ ! -x "$tool" ]; then
        echo "SKIPPED: $tool is missing (Debian: xvfb, dbus-daemon, at-spi2-core)"
        exit 77
    fi
done

# A display of its own (fresh_display.sh).
. "$(dirname "$0")/fresh_display.sh"
start_display

home=$(mktemp -d /tmp/marrowby-a11y-home-XXXXXX) || exit 1
bare() {
    env -i PATH="$PATH" HOME="$home" DISPLAY="$display" LC_ALL=C.UTF-8 \
        ${ASAN_OPTIONS:+ASAN_OPTIONS="$ASAN_OPTIONS"} \
        ${LSAN_OPTIONS:+LSAN_OPTIONS="$LSAN_OPTIONS"} \
        ${UBSAN_OPTIONS:+UBSAN_OPTIONS="$UBSAN_OPTIONS"} \
        "$@"
}

status=1
bus=$(bare dbus-daemon --session --fork --print-address=1 --print-pid=3 3>"$home.pid")
if [ -n "$bus" ]; then
    bare env DBUS_SESSION_BUS_ADDRESS="$bus" timeout 300 "$test" "$program"
    status=$?
else
    echo "FAILED: could not start a session bus"
fi

# The session bus, then what it started (the accessibility bus launcher, its
# bus and the registry): every process whose environment holds this home.
[ -s "$home.pid" ] && kill "$(cat "$home.pid")" 2>/dev/null
for environ in /proc/[0-9]*/environ; do
    pid=${environ#/proc/}
    pid=${pid%/environ}
    [ "$pid" = "$$" ] && continue
    if { tr '\0' '\n' <"$environ"; } 2>/dev/null | grep -qx "HOME=$home"; then
        kill "$pid" 2>/dev/null
    fi
done
stop_display
rm -rf "$home" "$home.pid"
exit $status
