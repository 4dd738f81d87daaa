#!/bin/sh
# no_session_bus.sh DRIVER: on a display without a session bus the program
# starts no bus and no other process, writes nothing and leaves nothing
# running; with a session bus its accessibility bridge still registers.
#
# Each run gets a display of its own that no program has used (a fresh Xvfb)
# and a fresh, empty home folder, with an environment that holds nothing but
# PATH, HOME, DISPLAY and the locale (no DBUS_SESSION_BUS_ADDRESS, no XDG_*
# folders) and the sanitizer options, if any.
#
# 1. No bus: the driver's main walk (Start, a sub-folder, "..", a file's
#    details box, Quit) and its Browse walk (choose a folder, Start, Quit).
#    After each, the home folder must still be empty and no process may be
#    left whose environment holds that home folder.
# 2. A session bus started here (dbus-daemon --session): while the window is
#    up, the program must be among the applications of the accessibility
#    registry, reached through that bus. What the bus started is ended here.
#
# Exits 77 (skipped) when a tool it needs is missing.
driver=$1
# The test runner may start this script with no standard input; the first
# handle a program then opens (its X connection, say) would be handle 0.
exec </dev/null
for tool in Xvfb dbus-daemon dbus-send dbus-launch /usr/libexec/at-spi-bus-launcher; do
    if ! command -v "$tool" >/dev/null 2>&1 && [ ! -x "$tool" ]; then
        echo "SKIPPED: $tool is missing (Debian: xvfb, dbus-daemon, dbus-bin, dbus-x11, at-spi2-core)"
        exit 77
    fi
done

status=0
fail() {
    echo "FAILED: $*"
    status=1
}

# Processes (other than this script's) whose environment holds HOME=$1.
processes_of() {
    for environ in /proc/[0-9]*/environ; do
        pid=${environ#/proc/}
        pid=${pid%/environ}
        [ "$pid" = "$$" ] && continue
        if { tr '\0' '\n' <"$environ"; } 2>/dev/null | grep -qx "HOME=$1"; then
            echo "$pid $({ tr '\0' ' ' <"/proc/$pid/cmdline"; } 2>/dev/null)"
        fi
    done
}

# Ends, one by one by their ids, the processes that processes_of lists.
end_processes_of() {
    processes_of "$1" | while read -r pid rest; do kill "$pid" 2>/dev/null; done
}

. "$(dirname "$0")/fresh_display.sh"

# run_bare HOME COMMAND...: COMMAND with nothing but the environment above.
run_bare() {
    home=$1
    shift
    env -i PATH="$PATH" HOME="$home" DISPLAY="$display" LC_ALL=C.UTF-8 \
        ${ASAN_OPTIONS:+ASAN_OPTIONS="$ASAN_OPTIONS"} \
        ${LSAN_OPTIONS:+LSAN_OPTIONS="$LSAN_OPTIONS"} \
        ${UBSAN_OPTIONS:+UBSAN_OPTIONS="$UBSAN_OPTIONS"} \
        "$@"
}

# 1. No session bus anywhere.
for walk in "" --browse-choose; do
    home=$(mktemp -d /tmp/marrowby-e2e-home-XXXXXX) || exit 1
    start_display
    run_bare "$home" timeout 150 "$driver" $walk
    code=$?
    sleep 1  # a process started on the way would have had time to write
    [ "$code" -eq 255 ] || fail "walk '${walk:-main}' ended with status $code, expected 255"
    if [ -n "$(find "$home" -mindepth 1 -print -quit)" ]; then
        fail "after walk '${walk:-main}' the home folder $home (made empty) holds:"
        find "$home" -mindepth 1 -exec ls -ld {} +
    fi
    left=$(processes_of "$home")
    if [ -n "$left" ]; then
        fail "after walk '${walk:-main}' these processes are left running:"
        echo "$left"
    fi
    end_processes_of "$home"
    stop_display
    rm -rf "$home"
done

# 2. A session bus of the test's own.
home=$(mktemp -d /tmp/marrowby-e2e-home-XXXXXX) || exit 1
folder=$(mktemp -d /tmp/marrowby-e2e-tree-XXXXXX) || exit 1
done_file="$folder.done"
start_display
bus=$(run_bare "$home" dbus-daemon --session --fork --print-address=1)
if [ -z "$bus" ]; then
    fail "could not start a session bus"
else
    run_bare "$home" env DBUS_SESSION_BUS_ADDRESS="$bus" timeout 150 \
        "$driver" --show "$folder" "$done_file" >"$folder.log" 2>&1 &
    driver_pid=$!
    driver_exe=$(readlink -f "$driver")
    # Wait until the window is up, then ask the accessibility registry.
    tries=0
    until grep -q '^READY' "$folder.log" 2>/dev/null || [ $tries -ge 600 ] ||
        ! kill -0 "$driver_pid" 2>/dev/null; do
        sleep 0.1
        tries=$((tries + 1))
    done
    registered=no
    tries=0
    while [ $registered = no ] && [ $tries -lt 50 ]; do
        a11y=$(run_bare "$home" dbus-send --bus="$bus" --print-reply=literal \
            --dest=org.a11y.Bus /org/a11y/bus org.a11y.Bus.GetAddress 2>/dev/null | tr -d ' ')
        if [ -n "$a11y" ]; then
            for name in $(run_bare "$home" dbus-send --bus="$a11y" --print-reply \
                --dest=org.a11y.atspi.Registry /org/a11y/atspi/accessible/root \
                org.a11y.atspi.Accessible.GetChildren 2>/dev/null |
                sed -n 's/^ *string "\(.*\)"$/\1/p'); do
                pid=$(run_bare "$home" dbus-send --bus="$a11y" --print-reply=literal \
                    --dest=org.freedesktop.DBus / \
                    org.freedesktop.DBus.GetConnectionUnixProcessID "string:$name" \
                    2>/dev/null | awk '{print $2}')
                [ -n "$pid" ] && [ "$(readlink -f "/proc/$pid/exe")" = "$driver_exe" ] &&
                    registered=yes
            done
        fi
        [ $registered = yes ] || sleep 0.2
        tries=$((tries + 1))
    done
    [ $registered = yes ] ||
        fail "with a session bus, the program is not among the accessibility registry's applications"
    touch "$done_file"
    wait "$driver_pid"
    code=$?
    [ "$code" -eq 255 ] || {
        fail "with a session bus the program ended with status $code, expected 255"
        cat "$folder.log"
    }
fi
end_processes_of "$home"
stop_display
rm -rf "$home" "$folder" "$folder.log" "$done_file"
exit $status
