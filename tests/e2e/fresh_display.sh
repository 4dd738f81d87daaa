# Sourced by the end-to-end scripts that need a display of their own:
# start_display and stop_display.
# Starts a fresh Xvfb; sets xvfb_pid and display. The display number is
# picked at random far above the usual ones (which other test runs and
# desktop sessions use), and another is tried when that one is taken. The
# server is told not to reset when its last client leaves: a program that
# checks the display with a connection of its own and closes it would
# otherwise find the server resetting, and refusing connections, as the
# toolkit connects.
start_display() {
    for attempt in 1 2 3 4 5 6 7 8; do
        number=$(($(od -An -N2 -tu2 /dev/urandom) % 20000 + 1000))
        [ -e "/tmp/.X$number-lock" ] && continue
        fifo=$(mktemp -u /tmp/marrowby-displayfd-XXXXXX)
        mkfifo "$fifo" || exit 1
        Xvfb ":$number" -displayfd 3 -noreset -screen 0 1280x1024x24 -nolisten tcp 3>"$fifo" \
            >/dev/null 2>&1 &
        xvfb_pid=$!
        ready=
        read -r ready <"$fifo"
        rm -f "$fifo"
        if [ "$ready" = "$number" ] && kill -0 "$xvfb_pid" 2>/dev/null; then
            display=":$number"
            return
        fi
        wait "$xvfb_pid" 2>/dev/null
    done
    echo "FAILED: cannot start Xvfb"
    exit 1
}

stop_display() {
    kill "$xvfb_pid" 2>/dev/null
    wait "$xvfb_pid" 2>/dev/null
}
