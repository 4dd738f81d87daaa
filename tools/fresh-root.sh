#!/usr/bin/env bash
# Runs the README's two set-up commands on a fresh Debian machine: a minimal
# Debian root of the release FRESH_ROOT_RELEASE (below) made with debootstrap,
# entered with chroot as root.
#
#   tools/fresh-root.sh run    ./dev.sh run: the window appears on a private
#                              Xvfb, is closed as a window manager closes it
#                              (WM_DELETE_WINDOW), and the program exits with 255
#   tools/fresh-root.sh test   ./dev.sh test; its result is this script's
#   tools/fresh-root.sh all    both, one after the other, in one fresh root (CI)
#
# The commit under test is HEAD of this clone (FRESH_ROOT_COMMIT=REV picks
# another); uncommitted changes are not part of it. The root starts with
# nothing but debootstrap's minimal variant, git and ca-certificates:
# everything the commands need, they install themselves. The Debian mirror is
# the one this machine's apt uses for its own release, read from its sources
# when the script runs; the root's release is asked of it by name.
#
# Needs root, debootstrap with Debian's archive keyring and (for run) Xvfb on
# this machine. Settings:
#   FRESH_ROOT_RELEASE  the Debian release of the root, by its code name:
#                     bookworm (Debian 12, the default) or trixie (Debian 13)
#   FRESH_ROOT_CACHE  where the reusable base root and the downloaded packages
#                     are kept (default /var/cache/marrowby-fresh-root); each
#                     try works on a fresh copy of the base, made anew when none
#                     exists yet
#   FRESH_ROOT_LOGS   the folder for this run's logs (default: a new folder
#                     under /var/tmp/marrowby-fresh-root/logs, printed at the end)
#   FRESH_ROOT_KEEP=1 keep the try's root afterwards (it is removed by default)
set -euo pipefail

# Used by the script itself, under a lock: puts every package file of the
# folder $2 that the folder $3 lacks into $3, as a hard link where both are on
# one file system, else as a copy (made under a temporary name, then renamed,
# so that a try that is stopped leaves no part of a file behind).
if [[ ${1:-} == --share-packages ]]; then
    for f in "$2"/*.deb; do
        [[ -f $f && ! -e $3/${f##*/} ]] || continue
        ln "$f" "$3/" 2>/dev/null ||
            { cp "$f" "$3/.${f##*/}.part" && mv "$3/.${f##*/}.part" "$3/${f##*/}"; } || exit 1
    done
    exit 0
fi

here=$(cd "$(dirname "$0")/.." && pwd)
self=$here/tools/fresh-root.sh
mode=${1:-}
case "$mode" in
run | test | all) ;;
*)
    sed -n '2,10p' "$0" | sed 's/^# \{0,1\}//'
    exit 2
    ;;
esac

log() { printf '\n==> [fresh-root] %s\n' "$*"; }
die() {
    printf 'fresh-root: %s\n' "$*" >&2
    exit 1
}

((EUID == 0)) || die "needs root (debootstrap, chroot and mounts)"
command -v debootstrap >/dev/null || die "needs debootstrap (Debian package debootstrap)"
if [[ $mode != test ]]; then
    command -v Xvfb >/dev/null || die "the run check needs Xvfb (Debian package xvfb)"
fi

# Mounts made below live in a private mount namespace of their own, so that
# none outlives the script, whatever way it ends.
if [[ -z ${FRESH_ROOT_IN_NAMESPACE:-} ]]; then
    export FRESH_ROOT_IN_NAMESPACE=1
    exec unshare --mount --propagation private -- "$0" "$@"
fi

suite=${FRESH_ROOT_RELEASE:-bookworm}
case "$suite" in
bookworm | trixie) ;;
*) die "FRESH_ROOT_RELEASE is '$suite'; it is bookworm (Debian 12) or trixie (Debian 13)" ;;
esac
cache=${FRESH_ROOT_CACHE:-/var/cache/marrowby-fresh-root}
work=/var/tmp/marrowby-fresh-root
logs=${FRESH_ROOT_LOGS:-$work/logs/$(date -u +%Y%m%dT%H%M%SZ)-$suite-$mode}
mkdir -p "$cache" "$work" "$logs"
logs=$(cd "$logs" && pwd)
# (safe.directory: root reads a clone that another user owns.)
commit=$(git -C "$here" -c safe.directory='*' rev-parse "${FRESH_ROOT_COMMIT:-HEAD}^{commit}")

# This machine's own release (its apt sources name it), whose mirror serves
# the root's release too.
host_suite=$(. /etc/os-release && echo "${VERSION_CODENAME:-}")
[[ -n $host_suite ]] || die "no VERSION_CODENAME in /etc/os-release"

# The first Debian mirror of this machine's apt sources that serves $1
# (deb822 .sources files and one-line .list files alike).
debian_mirror() {
    local f suite=$1
    for f in /etc/apt/sources.list.d/*.sources; do
        [[ -f $f ]] || continue
        awk -v suite="$suite" '
            BEGIN { RS = ""; FS = "\n" }
            {
                uris = ""; suites = ""; types = ""
                for (i = 1; i <= NF; i++) {
                    if ($i ~ /^URIs:/)   { uris = $i;   sub(/^URIs:[ \t]*/, "", uris) }
                    if ($i ~ /^Suites:/) { suites = " " $i " "; sub(/^ Suites:/, "", suites) }
                    if ($i ~ /^Types:/)  { types = $i }
                }
                if (types ~ /(^|[ \t])deb([ \t]|$)/ && suites ~ ("[ \t]" suite "[ \t]")) {
                    split(uris, u, /[ \t]+/); print u[1]; exit
                }
            }' "$f"
    done
    for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
        [[ -f $f ]] || continue
        # deb [options] URI SUITE COMPONENTS...
        sed -E -n 's/^[[:space:]]*deb[[:space:]]+(\[[^]]*\][[:space:]]+)?([^[:space:]]+)[[:space:]]+'"$suite"'[[:space:]].*/\2/p' "$f"
    done
}
mirror=$({ debian_mirror "$host_suite"; debian_mirror "$suite"; } | head -n 1)
[[ -n $mirror ]] || die "no Debian mirror of $host_suite or $suite in this machine's apt sources"

# ---- the base root: made once, then copied for every try
base=$cache/base-$suite
# Tries of one release may start at the same time: one makes the base, the
# others wait for it.
exec {base_lock}>"$cache/base-$suite.lock"
flock "$base_lock"
if [[ ! -f $base/.complete ]]; then
    log "making the base root $base: $suite from $mirror (debootstrap --variant=minbase)"
    rm -rf "$base.partial"
    if ! debootstrap --variant=minbase --include=git,ca-certificates "$suite" "$base.partial" \
        "$mirror" >"$logs/debootstrap.log" 2>&1 {base_lock}>&-; then
        tail -n 30 "$logs/debootstrap.log" >&2
        die "debootstrap failed (log: $logs/debootstrap.log)"
    fi
    rm -rf "$base"
    mv "$base.partial" "$base"
    echo "$mirror $suite" >"$base/.complete"
fi
# (Closed, not only unlocked: nothing started later may hold it.)
exec {base_lock}>&-

kept=$cache/apt-archives-$suite
root=$(mktemp -d "$work/root-XXXXXX")
xvfb_pid=
cleanup() {
    local rc=$?
    set +e
    # Nothing started inside the root may outlive the try.
    local p
    for p in /proc/[0-9]*; do
        [[ $(readlink "$p/root" 2>/dev/null) == "$root" ]] && kill -KILL "${p#/proc/}" 2>/dev/null
    done
    for p in /proc/[0-9]*; do
        [[ $(readlink "$p/root" 2>/dev/null) == "$root" ]] && sleep 0.5 && break
    done
    [[ -z $xvfb_pid ]] || kill "$xvfb_pid" 2>/dev/null || true
    # What the try downloaded is kept for the next one.
    [[ -d $root/var/cache/apt/archives ]] &&
        flock "$kept.lock" "$self" --share-packages "$root/var/cache/apt/archives" "$kept"
    # Every mount under the root, deepest first.
    local m
    awk -v r="$root/" 'index($2 "/", r) == 1 { print $2 }' /proc/self/mounts | sort -r |
        while read -r m; do umount "$m" 2>/dev/null || umount -l "$m"; done
    if [[ ${FRESH_ROOT_KEEP:-} == 1 ]]; then
        echo "fresh-root: the try's root is kept in $root"
    else
        rm -rf --one-file-system "$root"
    fi
    echo "fresh-root: logs in $logs"
    exit "$rc"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

log "copying the base root into $root"
cp -a "$base/." "$root/"
rm -f "$root/.complete"

# The root is a mount point of its own, as a machine's root is: programs
# that change their mount namespace's propagation ("/" made private) need one.
mount --bind "$root" "$root"

# What a machine's running system provides: /proc, /sys, devices, a fresh
# /tmp and /dev/shm, name resolution; and the packages that earlier tries
# downloaded (below), so a later try downloads nothing twice (the installs
# still run).
mount -t proc proc "$root/proc"
mount --rbind /sys "$root/sys"
mount --make-rslave "$root/sys"
mount --rbind /dev "$root/dev"
mount --make-rslave "$root/dev"
mount -t tmpfs -o mode=1777 tmpfs "$root/dev/shm"
mount -t tmpfs -o mode=1777 tmpfs "$root/tmp"
# The packages earlier tries downloaded: the try gets an archive folder of
# its own holding them (apt locks the folder it works in, so two tries of one
# release could not share one), and what it downloads is added to them when
# it ends.
archives=$root/var/cache/apt/archives
mkdir -p "$kept" "$archives/partial"
flock "$kept.lock" "$self" --share-packages "$kept" "$archives"
cp -L /etc/resolv.conf "$root/etc/resolv.conf" 2>/dev/null || true

in_root() { chroot "$root" /usr/bin/env -i HOME=/root TERM=dumb \
    PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin "$@"; }

# ---- the commit under test, cloned inside the root by the root's own git
# Cloned from the repository's own git folder, so that a worktree (whose
# .git names a folder outside it) serves as well as a clone.
gitdir=$(git -C "$here" -c safe.directory='*' rev-parse --path-format=absolute --git-common-dir)
mkdir -p "$root/mnt/origin"
mount --bind -o ro "$gitdir" "$root/mnt/origin"
mount -o remount,bind,ro "$root/mnt/origin"
log "cloning $commit into the root"
in_root git -c safe.directory='*' clone -q --no-checkout /mnt/origin /root/marrowby \
    >"$logs/clone.log" 2>&1 || { cat "$logs/clone.log" >&2; die "git clone failed"; }
in_root git -C /root/marrowby -c advice.detachedHead=false checkout -q "$commit" \
    >>"$logs/clone.log" 2>&1 || { cat "$logs/clone.log" >&2; die "git checkout failed"; }
umount "$root/mnt/origin"

run_check() {
    log "./dev.sh run on a private Xvfb (log: $logs/run.log)"
    # Xvfb takes the first free display itself and says which (-displayfd):
    # tries running at the same time never pick the same one.
    local display= fifo
    fifo=$(mktemp -u "$work/displayfd-XXXXXX")
    mkfifo "$fifo"
    Xvfb -displayfd 3 -noreset -screen 0 1280x1024x24 -nolisten tcp 3>"$fifo" \
        >"$logs/xvfb.log" 2>&1 &
    xvfb_pid=$!
    read -r -t 30 display <"$fifo" || true
    rm -f "$fifo"
    [[ -n $display ]] && kill -0 "$xvfb_pid" 2>/dev/null ||
        { cat "$logs/xvfb.log" >&2; die "Xvfb did not start"; }
    mkdir -p "$root/tmp/.X11-unix"
    mount --bind /tmp/.X11-unix "$root/tmp/.X11-unix"

    local start=$SECONDS
    in_root bash -c "cd /root/marrowby && DISPLAY=:$display exec ./dev.sh run </dev/null" \
        >"$logs/run.log" 2>&1 &
    local run_pid=$!
    # The program itself is the process whose executable is the built binary.
    local app= exe=$root/root/marrowby/build/app/marrowby p
    while [[ -z $app ]]; do
        if ! kill -0 "$run_pid" 2>/dev/null; then
            tail -n 40 "$logs/run.log" >&2
            die "./dev.sh run ended before the program started"
        fi
        for p in /proc/[0-9]*; do
            [[ $(readlink "$p/exe" 2>/dev/null) == "$exe" ]] && app=${p#/proc/}
        done
        ((SECONDS - start < 1500)) || die "the program did not start within 25 minutes"
        sleep 1
    done
    log "the program runs after $((SECONDS - start)) s (pid $app); closing its window"
    # The closer is built here from the project's own source, with the X
    # headers the toolkit's packages brought along.
    in_root g++ -std=c++17 -O1 -o /tmp/wm_close -I/root/marrowby/tests/support \
        /root/marrowby/tests/install/wm_close.cpp /root/marrowby/tests/support/x11_windows.cpp -lX11 \
        >"$logs/wm_close-build.log" 2>&1 ||
        { cat "$logs/wm_close-build.log" >&2; die "could not build the window closer"; }
    in_root env DISPLAY=":$display" /tmp/wm_close "$app" \
        "Marrowby - File Inventory and Disk Usage Analyzer" 60 >"$logs/wm_close.log" 2>&1 ||
        { cat "$logs/wm_close.log" "$logs/run.log" >&2; die "the main window did not appear"; }
    cat "$logs/wm_close.log"
    local rc=0
    for i in $(seq 600); do
        kill -0 "$run_pid" 2>/dev/null || break
        sleep 0.1
    done
    kill -0 "$run_pid" 2>/dev/null && die "the program still runs 60 s after its window was closed"
    wait "$run_pid" || rc=$?
    [[ $rc == 255 ]] || { tail -n 40 "$logs/run.log" >&2; die "./dev.sh run exited with $rc, expected 255"; }
    log "run: the window appeared and closing it ended the program with status 255"
    umount "$root/tmp/.X11-unix"
    kill "$xvfb_pid" 2>/dev/null || true
    wait "$xvfb_pid" 2>/dev/null || true
    xvfb_pid=
}

test_check() {
    log "./dev.sh test (log: $logs/test.log)"
    local rc
    set +e
    in_root bash -c 'cd /root/marrowby && exec ./dev.sh test </dev/null' 2>&1 |
        tee "$logs/test.log" |
        grep --line-buffered -E '^(==>|[0-9]+% tests|Total Test time|The following tests|.*\*\*\*Failed)'
    rc=${PIPESTATUS[0]}
    set -e
    if [[ $rc != 0 ]]; then
        tail -n 80 "$logs/test.log" >&2
        die "./dev.sh test failed with status $rc"
    fi
    log "test: passed"
}

t0=$SECONDS
case "$mode" in
run) run_check ;;
test) test_check ;;
all)
    run_check
    test_check
    ;;
esac
log "done in $((SECONDS - t0)) s after the root was made"
