#!/usr/bin/env bash
# Renders docs/screenshot.png from the real window, on a private X display.
#
#   tools/screenshot.sh [--empty] [BUILD_DIR | MARROWBY_BINARY] [OUTPUT.png]
#
# Builds nothing: give it a build directory (default: build) or the path of a
# built marrowby executable.
#
# By default the picture shows the window after a scan of a small demo folder
# that has an entry of every size class (folders over 10 GB, 1-10 GB, under
# 1 GB; files over 1 GB, 100 MB-1 GB, 10-100 MB, 1-10 MB, 10 KB-1 MB, under
# 10 KB). Its files are sparse, so the gigabytes cost no disk space. The scan is
# done through the window with real input by the end-to-end driver, which is
# built with the tests (BUILD_DIR/tests/e2e/marrowby_e2e_driver): it pastes the
# folder into the picker, clicks Start and holds still for the picture.
#
# With --empty, the picture shows the window of the marrowby executable as it
# opens; that needs nothing but the executable.
#
# Needs Xvfb (xvfb), import (imagemagick) and, for --empty, xdotool and
# xwininfo (x11-utils).
set -euo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
empty=0
if [[ ${1:-} == --empty ]]; then
    empty=1
    shift
fi
target=${1:-$here/build}
output=${2:-$here/docs/screenshot.png}

die() {
    printf 'screenshot.sh: %s\n' "$*" >&2
    exit 1
}

if [[ -d $target ]]; then
    build=$(cd "$target" && pwd)
    binary=$build/app/marrowby
elif [[ -f $target && -x $target ]]; then
    binary=$(cd "$(dirname "$target")" && pwd)/$(basename "$target")
    build=$(dirname "$(dirname "$binary")")
else
    die "no build directory or executable at $target"
fi
driver=$build/tests/e2e/marrowby_e2e_driver
[[ -x $binary ]] || die "no built program at $binary (build it first)"
if ((!empty)) && [[ ! -x $driver ]]; then
    die "no $driver: build with the tests (MARROWBY_BUILD_TESTS=ON), or use --empty"
fi
need=(Xvfb import)
((empty)) && need+=(xdotool xwininfo)
for tool in "${need[@]}"; do
    command -v "$tool" >/dev/null || die "$tool is not installed"
done

title='Marrowby - File Inventory and Disk Usage Analyzer'
work=$(mktemp -d /tmp/marrowby-shot-XXXXXX)
xvfb_pid=
app_pid=
cleanup() {
    local pid
    for pid in $app_pid $xvfb_pid; do
        kill "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
    done
    rm -rf "$work"
}
trap cleanup EXIT

# A display of our own; Xvfb writes its number to fd 3 once it takes clients.
Xvfb -displayfd 3 -noreset -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 200); do
    [[ -s $work/display ]] && break
    kill -0 "$xvfb_pid" 2>/dev/null || die "Xvfb did not start: $(cat "$work/xvfb.log")"
    sleep 0.05
done
[[ -s $work/display ]] || die "Xvfb did not report its display"
export DISPLAY=:$(head -n1 "$work/display")
# Numbers and texts as written in the program, whatever the caller's locale.
export LC_ALL=C.UTF-8

# Waits up to $2 tenths of a second for the command $1 to succeed.
wait_for() {
    local tries=$2
    until eval "$1"; do
        ((tries-- > 0)) || return 1
        sleep 0.1
    done
}

# A file of the given size in bytes, all hole.
sparse() {
    mkdir -p "$(dirname "$1")"
    truncate -s "$2" "$1"
}

if ((empty)); then
    "$binary" >"$work/app.log" 2>&1 &
    app_pid=$!
    find_window() {
        window=$(xdotool search --onlyvisible --pid "$app_pid" --name "^$title\$" 2>/dev/null |
            head -n1)
        [[ -n $window ]]
    }
    wait_for find_window 300 || die "the window did not open: $(cat "$work/app.log")"
    # The window may change its size once right after it appears: wait until
    # it keeps one size.
    size() { xwininfo -id "$window" | awk '/Width:|Height:/ {printf "%s ", $2}'; }
    last=
    stable() {
        local now
        now=$(size)
        [[ $now == "$last" ]] && return 0
        last=$now
        return 1
    }
    wait_for stable 50 || die "the window kept changing its size"
    xdotool mousemove 0 0
    sleep 0.3
    import -window "$window" "$output"
else
    tree=$work/demo
    # Folders: over 10 GB, 1-10 GB, under 1 GB (two).
    sparse "$tree/Videos/holiday-2023.mkv" 8589934592
    sparse "$tree/Videos/concert.mp4" 4831838208
    sparse "$tree/Photos/raw-archive.tar" 3435973837
    sparse "$tree/Photos/2024/beach.jpg" 4404019
    sparse "$tree/Documents/thesis.odt" 18874368
    sparse "$tree/Documents/scans/tax-2023.pdf" 238026752
    sparse "$tree/Projects/marrowby/notes.md" 5120
    sparse "$tree/Projects/site/index.html" 12697
    # Files: over 1 GB, 100 MB-1 GB, 10-100 MB, 1-10 MB, 10 KB-1 MB, under 10 KB.
    sparse "$tree/debian-12.iso" 5046586573
    sparse "$tree/podcasts.zip" 367001600
    sparse "$tree/presentation.pdf" 25795993
    sparse "$tree/song.mp3" 7654604
    sparse "$tree/letter.txt" 46182
    sparse "$tree/todo.txt" 812
    # Hidden entries are not listed while the check box is clear.
    sparse "$tree/.cache/thumbnails.db" 1048576

    "$driver" --show "$tree" "$work/done" >"$work/driver.log" 2>&1 &
    app_pid=$!
    ready() {
        grep -q '^READY ' "$work/driver.log" && return 0
        kill -0 "$app_pid" 2>/dev/null || die "the driver ended early:
$(cat "$work/driver.log")"
        return 1
    }
    wait_for ready 600 || die "the driver did not get ready:
$(cat "$work/driver.log")"
    window=$(awk '/^READY / {print $2; exit}' "$work/driver.log")
    import -window "$window" "$output"
    touch "$work/done"
    status=0
    wait "$app_pid" || status=$?
    app_pid=
    ((status == 255)) || die "the driver ended with status $status:
$(cat "$work/driver.log")"
fi

printf 'screenshot.sh: wrote %s\n' "$output"
