#!/bin/sh
# run_unprivileged.sh PROGRAM ARGS...: runs a GUI test program as uid 65534.
if [ "$(id -u)" != 0 ]; then
    exec "$@"
fi
work=$(mktemp -d) || exit 1
chmod 755 "$work"
mkdir "$work/home" && chown 65534:65534 "$work/home"
Xvfb -displayfd 3 -ac -noreset -nolisten tcp -screen 0 1280x1024x24 3>"$work/display" 2>"$work/xvfb.log" &
xvfb=$!
tries=0
while [ ! -s "$work/display" ] && [ $tries -lt 200 ]; do
    sleep 0.05
    tries=$((tries + 1))
done
if [ ! -s "$work/display" ]; then
    echo "Xvfb did not start:" >&2
    cat "$work/xvfb.log" >&2
    kill "$xvfb" 2>/dev/null
    rm -rf "$work"
    exit 1
fi
display=:$(head -n 1 "$work/display")
# The build tree may sit where user 65534 cannot reach it (a clone in a 0700
# temp folder): run a copy of the program, and of the leak suppressions.
program=$1
shift
. "$(dirname "$0")/program_copy.sh"
copy_program "$work" "$program" || exit 1
cd "$work"
setpriv --reuid=65534 --regid=65534 --clear-groups \
    env -i PATH=/usr/bin:/bin HOME="$work/home" TMPDIR=/tmp DISPLAY="$display" LC_ALL=C.UTF-8 \
    ASAN_OPTIONS="$ASAN_OPTIONS" LSAN_OPTIONS="$lsan" UBSAN_OPTIONS="$UBSAN_OPTIONS" \
    "$work/program" "$@"
status=$?
kill "$xvfb"
wait "$xvfb" 2>/dev/null
rm -rf "$work"
exit $status
