# Sourced by the wrappers that run a test program as user 65534
# (run_unprivileged.sh, run_on_wayland.sh).
#
# copy_program WORK PROGRAM: the build tree may sit where that user cannot
# reach it (a clone in a 0700 temp folder), so the program is copied to
# WORK/program, and the leak suppressions LSAN_OPTIONS names to
# WORK/lsan.supp; sets `lsan` to LSAN_OPTIONS naming the copy.
copy_program() {
    cp "$2" "$1/program" && chmod 755 "$1/program" || return 1
    lsan=$LSAN_OPTIONS
    # The suppressions file as the sanitizers read it: the value of
    # suppressions=, in single quotes (a path with spaces or colons) or up to
    # the next colon.
    supp=$(printf '%s' "$lsan" | sed -nE "s#^(.*:)?suppressions=('([^']*)'|([^:]*)).*#\3\4#p")
    [ -n "$supp" ] || return 0
    cp "$supp" "$1/lsan.supp" && chmod 644 "$1/lsan.supp" || return 1
    lsan=$(printf '%s' "$lsan" |
        sed -E "s#^(.*:)?suppressions=('[^']*'|[^:]*)#\1suppressions=$1/lsan.supp#")
}
