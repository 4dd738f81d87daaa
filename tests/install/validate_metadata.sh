#!/usr/bin/env bash
# validate_metadata.sh desktop|metainfo FILE
# Runs the freedesktop validator for the launcher or the AppStream metainfo.
# Errors, warnings and AppStream infos fail; desktop-file hints and AppStream
# pedantic notes are only shown.
set -euo pipefail
. "$(dirname "$0")/common.sh"

kind=$1 file=$2
[ -f "$file" ] || fail "$file does not exist"
case "$kind" in
desktop)
    command -v desktop-file-validate >/dev/null ||
        fail "desktop-file-validate not found (Debian package desktop-file-utils)"
    rc=0
    out=$(desktop-file-validate "$file" 2>&1) || rc=$?
    [ -z "$out" ] || echo "$out"
    [ "$rc" = 0 ] || fail "desktop-file-validate exited with $rc"
    if grep -E ': (error|warning): ' <<<"$out" >/dev/null; then
        fail "desktop-file-validate reports warnings"
    fi
    ;;
metainfo)
    command -v appstreamcli >/dev/null ||
        fail "appstreamcli not found (Debian package appstream)"
    # --no-net: the screenshot and home page addresses are not fetched.
    # --strict: infos (a missing content rating, say) fail too; pedantic notes
    # (such as the upper-case letters of the reverse-DNS id) do not.
    appstreamcli validate --no-net --strict --explain "$file" ||
        fail "appstreamcli validate rejects $file"
    ;;
*)
    fail "unknown kind '$kind'"
    ;;
esac
echo "ok: $file"
