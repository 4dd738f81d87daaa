#!/bin/sh
# accessible_name.sh PROGRAM: the program's path field read over AT-SPI on a
# session bus of the test's own (dbus-run-session), on the X display named by
# DISPLAY (accessible_name.py says what is checked). Exits 77 (a skip) when
# the bus, the accessibility services or the system Python's AT-SPI bindings
# are missing (the system Python, /usr/bin/python3, has the Debian bindings).
for tool in dbus-run-session /usr/libexec/at-spi-bus-launcher /usr/bin/python3; do
    command -v "$tool" >/dev/null 2>&1 || [ -x "$tool" ] || {
        echo "skipped: $tool is missing (Debian: dbus-bin, at-spi2-core, python3)" >&2
        exit 77
    }
done
/usr/bin/python3 -c 'import gi; gi.require_version("Atspi", "2.0")' 2>/dev/null || {
    echo "skipped: no AT-SPI bindings for Python (Debian: python3-gi, gir1.2-atspi-2.0)" >&2
    exit 77
}
home=$(mktemp -d) || exit 1
trap 'rm -rf "$home"' EXIT
here=$(dirname "$0")
HOME=$home dbus-run-session -- sh -c '
    "$1" &
    pid=$!
    /usr/bin/python3 "$2" $pid
    status=$?
    kill $pid 2>/dev/null
    wait $pid 2>/dev/null
    exit $status' sh "$1" "$here/accessible_name.py"
