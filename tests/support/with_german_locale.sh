#!/bin/sh
# with_german_locale.sh DIR PROGRAM ARGS...: runs PROGRAM in the de_DE.UTF-8
# locale (decimal comma, "." between thousands), which localedef makes into
# DIR from the locales package's sources, so no system locale is needed.
# Exits 77 (a skip) where it cannot be made.
dir=$1
shift
if [ ! -d "$dir/de_DE.UTF-8" ]; then
    mkdir -p "$dir"
    localedef -i de_DE -f UTF-8 "$dir/de_DE.UTF-8" >/dev/null 2>&1
fi
if [ ! -d "$dir/de_DE.UTF-8" ]; then
    echo "skipped: no de_DE.UTF-8 locale could be made (install the locales package)" >&2
    exit 77
fi
LOCPATH=$dir LC_ALL=de_DE.UTF-8 LANG=de_DE.UTF-8 exec "$@"
