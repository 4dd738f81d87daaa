#!/usr/bin/env bash
# deb_roundtrip.sh BUILD_DIR SOURCE_DIR VERSION MARROWBY_BINARY WM_CLOSE_HELPER
# The Debian package end to end, on this machine: its control fields and
# contents, installed with apt (which resolves its Depends: from this
# release's packages), the installed program opening its window and exiting
# with status 255 when the window is closed, then purged with apt leaving
# nothing behind: the system's file list after the purge is the one before
# the install. Needs root (skipped otherwise) and an X display (re-runs itself under
# xvfb-run when DISPLAY is unset). It leaves a copy the user has alone: when a
# marrowby package is known to dpkg, or any file the package would bring is
# already there, it changes nothing and skips.
set -euo pipefail
. "$(dirname "$0")/common.sh"

build=$1 src=$2 version=$3 binary=$4 wm_close=$5

[ "$(id -u)" = 0 ] || skip "installing a package needs root (apt-get install / purge)"
command -v dpkg >/dev/null || skip "dpkg not found: not a Debian system"
command -v apt-get >/dev/null || skip "apt-get not found: not a Debian system"
if [ -z "${DISPLAY:-}" ]; then
    command -v xvfb-run >/dev/null || fail "no DISPLAY and no xvfb-run (Debian package xvfb)"
    exec xvfb-run -a -s '-screen 0 1280x1024x24 -nolisten tcp -noreset' bash "$0" "$@"
fi

tmp=$(mktemp -d)
app=
installed=
cleanup() {
    if [ -n "$app" ] && kill -0 "$app" 2>/dev/null; then kill -KILL "$app" || true; fi
    if [ -n "$installed" ]; then dpkg --purge marrowby >/dev/null 2>&1 || true; fi
    rm -rf "$tmp"
}
trap cleanup EXIT

# ---- a copy the user has is left alone, before anything else is done
status() { dpkg-query -W -f='${db:Status-Abbrev}' marrowby 2>/dev/null || true; }
if [ -n "$(status | tr -d ' ')" ] && [ "$(status | cut -c1-2)" != un ]; then
    skip "a marrowby package is installed on this machine" \
        "(version $(dpkg-query -W -f='${Version}' marrowby), status $(status | tr -d ' '));" \
        "the round trip would replace and then remove it (remove it first to run this test)"
fi
expected_files "$src" /usr deb >"$tmp/expected"
while read -r f; do
    if [ -e "$f" ] || [ -L "$f" ]; then
        owner=$(dpkg -S "$f" 2>/dev/null | cut -d: -f1 || true)
        skip "$f is already there (${owner:+from the package }${owner:-not from a package});" \
            "the round trip would overwrite and then remove it"
    fi
done < <(cat "$tmp/expected"; echo /usr/share/doc/marrowby)

deb=$(built_deb "$build" "$src" "$binary" "$tmp")
deb_name=$(basename "$deb")

# ---- control fields
field() { dpkg-deb --field "$deb" "$1"; }
[ "$(field Package)" = marrowby ] || fail "Package is '$(field Package)'"
[ "$(field Version)" = "$version-1" ] || fail "Version is '$(field Version)', expected $version-1"
[ "$(field Section)" = utils ] || fail "Section is '$(field Section)'"
[[ "$(field Maintainer)" =~ ^Marrowby\ developers\ \<[^@\>]+@[^\>]+\>$ ]] ||
    fail "Maintainer is '$(field Maintainer)'"
[ "$(field Architecture)" = "$(dpkg --print-architecture)" ] ||
    fail "Architecture is '$(field Architecture)'"
desc=$(field Description)
[ "$(wc -l <<<"$desc")" -ge 2 ] || fail "Description has no long part: '$desc'"
# dpkg-shlibdeps has run: the toolkit, C++ and C runtimes are dependencies.
depends=$(field Depends)
for lib in libc6 'libstdc\+\+6' 'libwx[a-z]*3\.2'; do
    grep -Eq "(^|, )$lib" <<<"$depends" || fail "Depends lacks $lib: '$depends'"
done

# ---- contents: exactly the installed files and the package's own, owned by
# root, the binary stripped
dpkg-deb --contents "$deb" >"$tmp/contents"
grep -v '^d' "$tmp/contents" | awk '{ print substr($6, 2) }' | LC_ALL=C sort >"$tmp/in-deb"
same_list "the package's contents" "$tmp/expected" "$tmp/in-deb"
awk '$2 != "root/root" { bad = 1; print } END { exit bad }' "$tmp/contents" ||
    fail "package files not owned by root/root"
dpkg-deb --fsys-tarfile "$deb" | tar -xOf - ./usr/bin/marrowby >"$tmp/marrowby"
readelf -S -W "$tmp/marrowby" >"$tmp/sections" || fail "the packaged marrowby is not an ELF file"
if grep -Eq ' \.(debug_[a-z]+|comment|symtab) ' "$tmp/sections"; then
    fail "the packaged binary is not fully stripped:" \
        "$(grep -Eo ' \.(debug_[a-z]+|comment|symtab) ' "$tmp/sections" | tr -d '\n')"
fi

# Every file and folder a package can bring or make (its own files, its
# maintainer scripts' and triggers' files, dpkg's records of it, the manual
# pages' index), by name; not the places that change whatever is installed
# (apt's lists, downloads and caches, logs, /tmp).
system_files() {
    find /usr /etc /opt /var/lib /var/opt /var/cache/man -xdev \
        \( -path /var/lib/apt -o -path /var/lib/dpkg/updates \) -prune -o \
        -print 2>/dev/null | LC_ALL=C sort
}

# apt waits for the package system's lock (another install on this machine)
# rather than failing at once.
apt=(env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=300 -o Acquire::Retries=3)

# ---- install with apt, from the package file
system_files >"$tmp/before"
installed=yes
cp "$deb" "$tmp/$deb_name"
chmod 644 "$tmp/$deb_name"
chmod 755 "$tmp"
# (apt's download user reads the file: the copy is where it can.)
"${apt[@]}" install -y --no-install-recommends "$tmp/$deb_name" </dev/null ||
    fail "apt-get install $deb_name failed"
[ "$(status)" = "ii " ] || fail "after apt-get install the package status is '$(status)'"
dpkg -L marrowby >"$tmp/owned"
while read -r p; do [ -d "$p" ] || echo "$p"; done <"$tmp/owned" | LC_ALL=C sort >"$tmp/owned-files"
same_list "the installed package" "$tmp/expected" "$tmp/owned-files"
# What the launcher's Exec= runs is the packaged binary.
exec_cmd=$(desktop_key /usr/share/applications/$APP_ID.desktop Exec)
[ "${exec_cmd%% *}" = marrowby ] && [ -x /usr/bin/marrowby ] ||
    fail "Exec= '$exec_cmd' does not run the packaged /usr/bin/marrowby"

# ---- run it: the window opens; closing it (WM_DELETE_WINDOW) ends the program with 255
cd "$tmp"
/usr/bin/marrowby >"$tmp/app.log" 2>&1 &
app=$!
if ! window=$("$wm_close" "$app" "Marrowby - File Inventory and Disk Usage Analyzer" 30); then
    cat "$tmp/app.log"
    fail "no window of /usr/bin/marrowby appeared on $DISPLAY within 30 s"
fi
echo "closed window $window"
[[ "$window" == *Marrowby* ]] || fail "the window's title does not name Marrowby: $window"
for _ in $(seq 600); do
    kill -0 "$app" 2>/dev/null || break
    sleep 0.1
done
if kill -0 "$app" 2>/dev/null; then
    cat "$tmp/app.log"
    fail "the program was still running 60 s after its window was asked to close"
fi
rc=0
wait "$app" || rc=$?
app=
if [ "$rc" != 255 ]; then
    cat "$tmp/app.log"
    fail "the program exited with status $rc, expected 255"
fi

# ---- purge: the package is gone and so is every file it brought
"${apt[@]}" purge -y marrowby </dev/null || fail "apt-get purge marrowby failed"
installed=
[ -z "$(status | tr -d ' ')" ] || [ "$(status | cut -c1-2)" = un ] ||
    fail "after apt-get purge the package status is '$(status)'"
while read -r p; do
    if [ -d "$p" ]; then
        # A folder may stay only when another package owns it or something else lives in it.
        [ -n "$(ls -A "$p")" ] || dpkg -S "$p" >/dev/null 2>&1 ||
            fail "apt-get purge left the empty folder $p"
    elif [ -e "$p" ] || [ -L "$p" ]; then
        fail "apt-get purge left $p"
    fi
done <"$tmp/owned"
[ ! -e /usr/share/doc/marrowby ] || fail "apt-get purge left /usr/share/doc/marrowby"
# Nothing else stays either (a trigger's cache, a maintainer script's file):
# what is there now and was not before the install, less what another
# package installed meanwhile on this machine brought (its files, dpkg's
# records of it).
system_files >"$tmp/after"
LC_ALL=C comm -13 "$tmp/before" "$tmp/after" >"$tmp/new"
left=$(while read -r p; do
    case $p in
    /var/lib/dpkg/info/marrowby.* | /var/lib/dpkg/info/marrowby:*) ;;
    /var/lib/dpkg/info/*) continue ;;
    # man-db marks each of its cache folders the first time its trigger runs
    # (on a machine where no package's trigger has run it before).
    /var/cache/man/CACHEDIR.TAG | /var/cache/man/*/CACHEDIR.TAG) continue ;;
    esac
    dpkg -S "$p" >/dev/null 2>&1 || echo "$p"
done <"$tmp/new")
[ -z "$left" ] || fail "after apt-get purge these are there and were not before the install:" \
    "$(tr '\n' ' ' <<<"$left")"

echo "ok: $deb_name installs with apt, runs (exit 255 on close) and purges without a trace"
