#!/usr/bin/env bash
# Set-up, build, run and test Marrowby on Debian 12 (bookworm) or 13 (trixie).
#
#   ./dev.sh run     install what the program needs, build it (not the tests), start it
#   ./dev.sh test    install what the tests need, build (plain and sanitized), run every test
#   ./dev.sh bench   build and run the benchmarks (uses a private Xvfb)
#   ./dev.sh deb     build the Debian package into build/
#   ./dev.sh screenshot   render docs/screenshot.png from the real window
#   ./dev.sh format  rewrite every C++ source in the style of .clang-format
#
# Packages are installed with apt-get (through sudo when not root), and only
# when one is missing.
set -euo pipefail
cd "$(dirname "$0")"

JOBS=${JOBS:-2}
BUILD=${BUILD:-build}
BUILD_SAN=${BUILD_SAN:-build-sanitize}

# What the program's build needs: compiler, CMake, the toolkit, GTK's headers
# (for the settings the toolkit has no call for) and liburing.
BUILD_PACKAGES=(build-essential cmake pkg-config libwxgtk3.2-dev libgtk-3-dev liburing-dev)
# What the tests need beyond that: GoogleTest, a virtual X display (xvfb-run
# needs xauth), Xlib and XTEST for real input, the desktop-file, manual-page
# and packaging checks, the code-style check, git (the package's times come
# from the commit), a session bus with the accessibility registry for the
# session-bus test, libatspi (at-spi2-core's client library) to read the
# list's accessible table through it and Python's AT-SPI bindings to read the
# program's accessible names, a headless Wayland compositor (sway) and its
# screen reader (grim), xprop and xwininfo (x11-utils) for the window's
# identity, and the locales' sources
# (a test makes de_DE.UTF-8 of them); FUSE for the latency-injecting file
# system of the walk's tests and benchmark, and du's peers for its figures.
TEST_PACKAGES=(libgtest-dev xvfb xauth libx11-dev libxtst-dev desktop-file-utils appstream
               dpkg-dev file lintian man-db groff-base python3-debian clang-format git
               dbus-daemon dbus-bin dbus-x11 at-spi2-core libatspi2.0-dev sway grim locales
               python3-gi gir1.2-atspi-2.0 libfuse3-dev fuse3 ncdu gdu x11-utils)
# The benchmarks' network share: sshfs mounted from a loopback sshd that the
# field benchmark starts and stops.
BENCH_PACKAGES=(sshfs openssh-server)
# The screenshot script finds the window and grabs it.
SCREENSHOT_PACKAGES=(xdotool x11-utils imagemagick)

log() { printf '\n==> %s\n' "$*"; }

install_missing() {
    local missing=()
    for p in "$@"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" ||
            missing+=("$p")
    done
    ((${#missing[@]})) || return 0
    log "installing: ${missing[*]}"
    local sudo=()
    ((EUID == 0)) || sudo=(sudo)
    # A download that fails part way is tried again rather than ending the set-up.
    local apt=("${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get -o Acquire::Retries=3)
    "${apt[@]}" update -qq
    "${apt[@]}" install -y -qq --no-install-recommends "${missing[@]}" </dev/null
}

configure_and_build() {  # dir, cmake options...
    local dir=$1
    shift
    log "building in $dir"
    cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
    cmake --build "$dir" -j"$JOBS"
}

# Runs a command on a private X display (a fresh Xvfb) so nothing depends on
# the caller's display. -noreset: by default Xvfb resets when its last client
# leaves and drops any client that connects during the reset, so a test
# starting just as the one before it ends would find no display. The search
# for a free display starts at a random number: xvfb-run sees only the lock
# files of its own /tmp, and a second root (a chroot, a container) on the
# same network namespace already holding :99 would make Xvfb fail to listen.
on_xvfb() {
    xvfb-run -a -n $((RANDOM % 900 + 100)) -s '-screen 0 1280x1024x24 -nolisten tcp -noreset' "$@"
}

# Every C++ source of the project, as git knows them.
sources() { git ls-files -z '*.cpp' '*.h'; }

# Fails, naming the files, when a source is not in the style of .clang-format.
check_format() {
    log "checking the code style (.clang-format)"
    if ! sources | xargs -0 clang-format --dry-run --Werror; then
        echo "some sources are not formatted; run ./dev.sh format" >&2
        return 1
    fi
}

run_tests() {  # build dir, extra ctest options...
    local dir=$1
    shift
    log "testing in $dir"
    (cd "$dir" && on_xvfb ctest --output-on-failure --timeout 900 "$@")
}

cmd=${1:-}
case "$cmd" in
run)
    install_missing "${BUILD_PACKAGES[@]}"
    configure_and_build "$BUILD" -DMARROWBY_BUILD_TESTS=OFF -DMARROWBY_BUILD_BENCH=OFF
    exec "$BUILD/app/marrowby"
    ;;
test)
    install_missing "${BUILD_PACKAGES[@]}" "${TEST_PACKAGES[@]}"
    check_format
    # Warnings are errors here: the code is kept clean of them.
    configure_and_build "$BUILD" -DMARROWBY_BUILD_TESTS=ON -DMARROWBY_BUILD_BENCH=ON \
        -DMARROWBY_WERROR=ON
    configure_and_build "$BUILD_SAN" -DMARROWBY_SANITIZE=ON -DMARROWBY_BUILD_TESTS=ON \
        -DMARROWBY_BUILD_BENCH=OFF -DMARROWBY_WERROR=ON
    export LC_ALL=C.UTF-8
    run_tests "$BUILD"
    ASAN_OPTIONS=detect_leaks=1:abort_on_error=0 \
        LSAN_OPTIONS="suppressions='$PWD/tests/lsan.supp':print_suppressions=0" \
        UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
        run_tests "$BUILD_SAN" -LE install
    ;;
bench)
    install_missing "${BUILD_PACKAGES[@]}" "${TEST_PACKAGES[@]}" "${BENCH_PACKAGES[@]}"
    configure_and_build "$BUILD" -DMARROWBY_BUILD_BENCH=ON
    for b in "$BUILD"/bench/*_bench; do
        [[ -x $b ]] || continue
        log "$b"
        on_xvfb "$b"
    done
    ;;
deb)
    install_missing "${BUILD_PACKAGES[@]}" dpkg-dev file git
    configure_and_build "$BUILD"
    (cd "$BUILD" && cpack -G DEB)
    ;;
screenshot)
    install_missing "${BUILD_PACKAGES[@]}" "${TEST_PACKAGES[@]}" "${SCREENSHOT_PACKAGES[@]}"
    configure_and_build "$BUILD" -DMARROWBY_BUILD_TESTS=ON
    bash tools/screenshot.sh "$BUILD"
    ;;
format)
    install_missing clang-format
    sources | xargs -0 clang-format -i
    ;;
*)
    sed -n '2,10p' "$0" | sed 's/^# \{0,1\}//'
    exit 2
    ;;
esac
