/*
 * Finds and closes top-level X windows over a given Display. FindTopLevel walks the root's direct
 * children and keeps viewable ones whose _NET_WM_PID, read by CardinalProperty, equals the pid and
 * whose WindowTitle matches. It returns the first with its geometry on the root. SendDeleteWindow
 * checks the window's WM_PROTOCOLS before posting WM_DELETE_WINDOW.
 */
#include "x11_windows.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>

namespace e2e {

// XOpenDisplay gives null when no display can be opened; the destructor and operator bool both
// check for that.
XConnection::XConnection() : m_Display(XOpenDisplay(nullptr)) {}

XConnection::~XConnection() {
    if (m_Display) XCloseDisplay(m_Display);
}

namespace {

// The first CARDINAL of a 32-bit property, if the window has it.
std::optional<unsigned long> CardinalProperty(Display* display, Window window, Atom property) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0, remaining = 0;
    unsigned char* data = nullptr;
    std::optional<unsigned long> value;
    // Asks for one 32-bit CARDINAL item; a missing property, another type or format, or no item
    // leaves value empty.
    if (XGetWindowProperty(display, window, property, 0, 1, False, XA_CARDINAL, &type, &format,
                           &count, &remaining, &data) == Success &&
        type == XA_CARDINAL && format == 32 && count == 1)
        value = *reinterpret_cast<unsigned long*>(data);  // format 32 is stored as long
    // Freed whenever Xlib returned a buffer, whether or not the value was taken.
    if (data) XFree(data);
    return value;
}

}  // namespace

std::string WindowTitle(Display* display, Window window) {
    const Atom netName = XInternAtom(display, "_NET_WM_NAME", False);
    const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
    Atom type = None;
    int format = 0;
    unsigned long count = 0, remaining = 0;
    unsigned char* data = nullptr;
    std::string title;
    // Reads at most 1024 32-bit units (4096 bytes) of the UTF-8 name, so a longer title is cut.
    if (XGetWindowProperty(display, window, netName, 0, 1024, False, utf8, &type, &format, &count,
                           &remaining, &data) == Success &&
        type == utf8 && format == 8 && data)
        title.assign(reinterpret_cast<const char*>(data), count);
    if (data) XFree(data);
    // An absent or empty _NET_WM_NAME falls back to WM_NAME as XFetchName gives it.
    if (!title.empty()) return title;

    char* name = nullptr;
    if (XFetchName(display, window, &name) && name) {
        title = name;
        XFree(name);
    }
    return title;
}

std::optional<TopLevel> FindTopLevel(Display* display, const std::string& title, pid_t pid) {
    const Window root = DefaultRootWindow(display);
    const Atom pidAtom = XInternAtom(display, "_NET_WM_PID", False);

    Window rootReturn = 0, parentReturn = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(display, root, &rootReturn, &parentReturn, &children, &count)) return {};

    std::optional<TopLevel> found;
    // Stops at the first match; XQueryTree lists children in stacking order, bottom first.
    for (unsigned int i = 0; i < count && !found; ++i) {
        const Window window = children[i];
        XWindowAttributes attributes;
        if (!XGetWindowAttributes(display, window, &attributes) ||
            attributes.map_state != IsViewable)
            continue;
        const auto owner = CardinalProperty(display, window, pidAtom);
        if (!owner || *owner != static_cast<unsigned long>(pid)) continue;
        if (WindowTitle(display, window) != title) continue;

        TopLevel top;
        top.id = window;
        top.width = attributes.width;
        top.height = attributes.height;
        Window unused = 0;
        // The window origin's place on the root; with no frame around it, this is the window's own
        // position.
        XTranslateCoordinates(display, window, root, 0, 0, &top.x, &top.y, &unused);
        found = top;
    }
    if (children) XFree(children);
    return found;
}

bool SendDeleteWindow(Display* display, Window window) {
    const Atom protocols = XInternAtom(display, "WM_PROTOCOLS", False);
    const Atom deleteWindow = XInternAtom(display, "WM_DELETE_WINDOW", False);

    Atom* supported = nullptr;
    int count = 0;
    bool takesPart = false;
    if (XGetWMProtocols(display, window, &supported, &count)) {
        for (int i = 0; i < count; ++i) takesPart = takesPart || supported[i] == deleteWindow;
        XFree(supported);
    }
    if (!takesPart) return false;

    XEvent event = {};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = protocols;
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(deleteWindow);
    // data.l[0] carries the protocol atom and data.l[1] a timestamp, as the WM_PROTOCOLS
    // convention lays them out.
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, window, False, NoEventMask, &event);
    // Flushed so the message leaves now rather than when the output buffer next goes out.
    XFlush(display);
    return true;
}

}  // namespace e2e
