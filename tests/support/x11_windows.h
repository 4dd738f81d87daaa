// Finding and closing the program's top-level windows through Xlib, the way a
// window manager or a person at the screen sees them.
//
// Bare Xvfb has no window manager, so the program's top-level windows are
// direct children of the root window and nothing adds a frame around them.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>

#include <X11/Xlib.h>

namespace e2e {

// A connection of our own to the display named by DISPLAY.
class XConnection {
public:
    XConnection();
    ~XConnection();
    XConnection(const XConnection&) = delete;
    XConnection& operator=(const XConnection&) = delete;

    explicit operator bool() const { return m_Display != nullptr; }
    Display* display() const { return m_Display; }

private:
    Display* m_Display;
};

// A mapped top-level window, its geometry in root (screen) coordinates.
struct TopLevel {
    Window id = 0;
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

// The viewable top-level window titled `title` that process `pid` owns
// (_NET_WM_PID), if there is one right now.
std::optional<TopLevel> FindTopLevel(Display* display, const std::string& title, pid_t pid);

// The window's title (_NET_WM_NAME, else WM_NAME); empty when it has none.
std::string WindowTitle(Display* display, Window window);

// Sends the WM_DELETE_WINDOW client message that a window manager sends when
// the user clicks a window's close box. False (and nothing sent) when the
// window does not take part in that protocol.
bool SendDeleteWindow(Display* display, Window window);

}  // namespace e2e
