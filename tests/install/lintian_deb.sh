#!/usr/bin/env bash
# lintian_deb.sh BUILD_DIR SOURCE_DIR MARROWBY_BINARY
# Runs lintian, the check a distribution runs before it takes a package, on
# the Debian package: any error or warning fails; informational tags are shown.
set -euo pipefail
. "$(dirname "$0")/common.sh"

build=$1 src=$2 binary=$3
command -v lintian >/dev/null || fail "lintian not found (Debian package lintian)"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

deb=$(built_deb "$build" "$src" "$binary" "$tmp")
echo "lintian --fail-on error,warning --display-info $(basename "$deb")"
rc=0
lintian --fail-on error,warning --display-info "$deb" || rc=$?
case $rc in
0) echo "ok: lintian reports no errors or warnings" ;;
2) fail "lintian reports errors or warnings (above)" ;;
*) fail "lintian could not check the package (exit status $rc)" ;;
esac
