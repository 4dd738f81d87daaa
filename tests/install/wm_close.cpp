// install_wm_close PID TITLE [TIMEOUT_SECONDS]
//
// Waits for the viewable top-level window titled TITLE of process PID, prints
// "<window id> <title>", and asks it to close the way a window manager's close
// box does: a WM_DELETE_WINDOW client message. Bare Xvfb has no window
// manager, and destroying the X window instead (xdotool windowclose) leaves
// the toolkit hanging.
// Exit status: 0 sent, 1 no such window in time, 2 usage or no display.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "x11_windows.h"

int main(int argc, char** argv) {
    if (argc < 3 || argc > 4) {
        std::fprintf(stderr, "usage: %s PID TITLE [TIMEOUT_SECONDS]\n", argv[0]);
        return 2;
    }
    const pid_t pid = static_cast<pid_t>(std::strtol(argv[1], nullptr, 10));
    const std::string title = argv[2];
    const double timeout = argc == 4 ? std::atof(argv[3]) : 30.0;

    e2e::XConnection x;
    if (!x) {
        std::fprintf(stderr, "cannot open display '%s'\n", XDisplayName(nullptr));
        return 2;
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeout);
    for (;;) {
        if (const auto window = e2e::FindTopLevel(x.display(), title, pid)) {
            if (!e2e::SendDeleteWindow(x.display(), window->id)) {
                std::fprintf(stderr, "window 0x%lx does not take WM_DELETE_WINDOW\n", window->id);
                return 1;
            }
            std::printf("0x%lx %s\n", window->id, title.c_str());
            return 0;
        }
        if (std::chrono::steady_clock::now() > deadline) {
            std::fprintf(stderr, "no window \"%s\" of process %ld within %g s\n", title.c_str(),
                         static_cast<long>(pid), timeout);
            return 1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
}
