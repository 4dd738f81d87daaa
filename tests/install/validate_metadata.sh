#!/usr/bin/env bash
# validate_metadata.sh desktop|metainfo|manpage FILE
# validate_metadata.sh copyright FILE LICENSE
# Runs the validator for the launcher, the AppStream metainfo, the manual page
# or the machine-readable copyright file. Errors, warnings and AppStream infos
# fail; desktop-file hints and AppStream pedantic notes are only shown.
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
    # --pedantic shows the pedantic notes too, which do not fail; --strict:
    # infos (a missing content rating, say) fail as errors and warnings do.
    overrides=()
    version=$(appstreamcli --version | sed -n 's/^AppStream version: *//p')
    if [[ $version == 0.* ]]; then
        # Validators before 1.0 do not know the <developer> element, which
        # 1.0 asks for in place of <developer_name>: their note that it is an
        # unknown tag is shown as a pedantic one. Any other unknown tag fails.
        others=$(appstreamcli validate --pedantic --no-net --format=yaml "$file" |
            awk '/^- tag: / { tag = $3 } /^  hint: / && tag == "unknown-tag" && $2 != "developer" { print $2 }') ||
            true
        [ -z "$others" ] || fail "unknown tags in $file: $others"
        overrides=(--override=unknown-tag=pedantic)
    fi
    appstreamcli validate --pedantic --no-net --strict --explain "${overrides[@]}" "$file" ||
        fail "appstreamcli $version validate rejects $file"
    ;;
manpage)
    command -v man >/dev/null || fail "man not found (Debian packages man-db, groff-base)"
    # As lintian renders pages: any message of man or groff is a fault.
    rc=0
    msgs=$(LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=80 \
        man --warnings -E UTF-8 -l -Tutf8 -Z "$file" 2>&1 >/dev/null) || rc=$?
    [ -z "$msgs" ] || echo "$msgs"
    [ "$rc" = 0 ] || fail "man -l exited with $rc"
    [ -z "$msgs" ] || fail "man --warnings reports problems in $file"
    # The NAME section must give apropos and whatis their "name - summary" line.
    whatis=$(lexgrog "$file" 2>&1) || fail "lexgrog finds no NAME line: $whatis"
    echo "$whatis"
    ;;
copyright)
    license=${3:?"copyright needs the LICENSE file as well"}
    [ -x /usr/bin/python3 ] && /usr/bin/python3 -c 'import debian.copyright' 2>/dev/null ||
        fail "the Python module debian.copyright not found (Debian package python3-debian)"
    # The Debian Python library parses the machine-readable format strictly;
    # every file must be under the MIT licence (Expat, as the format calls
    # it), with the holder and the very text of LICENSE.
    /usr/bin/python3 - "$file" "$license" <<'PY' || fail "$file is not the expected DEP-5 copyright file"
import re
import sys

from debian import copyright

path, license_path = sys.argv[1:]
try:
    with open(path, encoding="utf-8") as f:
        c = copyright.Copyright(f, strict=True)
except (copyright.Error, ValueError) as e:
    sys.exit(f"{path}: not machine-readable: {e}")
problems = []
if not c.header.upstream_name:
    problems.append("no Upstream-Name")
license_text = open(license_path, encoding="utf-8").read()
holder = re.search(r"^Copyright \(c\) (.+)$", license_text, re.M).group(1)
grant = license_text[license_text.index("Permission is hereby granted"):].strip()
texts = {p.license.synopsis: p.license.text for p in c.all_license_paragraphs()}
files = list(c.all_files_paragraphs())
if not any(p.files == ("*",) for p in files):
    problems.append("no Files: * paragraph")
for p in files:
    name = p.license.synopsis
    if name not in ("Expat", "MIT"):
        problems.append(f"Files: {' '.join(p.files)} is under {name!r}, not the MIT licence")
    if holder not in (p.copyright or ""):
        problems.append(f"Files: {' '.join(p.files)} does not name {holder!r}")
    text = p.license.text or texts.get(name, "")
    if text.strip() != grant:
        problems.append(f"the {name} text differs from {license_path}")
for problem in problems:
    print(f"{path}: {problem}", file=sys.stderr)
sys.exit(1 if problems else 0)
PY
    ;;
*)
    fail "unknown kind '$kind'"
    ;;
esac
echo "ok: $file"
