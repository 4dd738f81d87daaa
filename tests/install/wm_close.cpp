// install_wm_close PID [TIMEOUT_SECONDS]
//
// Waits for a viewable top-level window of process PID (by _NET_WM_PID) that
// takes WM_DELETE_WINDOW, prints "<window id> <title>", and asks it to close
// the way a window manager's close box does: a WM_PROTOCOLS client message.
// Bare Xvfb has no window manager, and destroying the X window instead
// (xdotool windowclose) leaves the toolkit hanging.
// Exit status: 0 sent, 1 no such window in time, 2 usage or no display.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

namespace {

Atom g_wmPid, g_wmProtocols, g_wmDelete, g_netWmName, g_utf8;

bool HasPid(Display* dpy, Window w, unsigned long pid) {
    Atom type;
    int format;
    unsigned long count, after;
    unsigned char* data = nullptr;
    bool match = false;
    if (XGetWindowProperty(dpy, w, g_wmPid, 0, 1, False, XA_CARDINAL, &type, &format, &count,
                           &after, &data) == Success &&
        data && format == 32 && count == 1)
        match = *reinterpret_cast<unsigned long*>(data) == pid;
    if (data) XFree(data);
    return match;
}

bool TakesDelete(Display* dpy, Window w) {
    Atom* protocols = nullptr;
    int count = 0;
    bool found = false;
    if (XGetWMProtocols(dpy, w, &protocols, &count)) {
        for (int i = 0; i < count; ++i) found = found || protocols[i] == g_wmDelete;
        XFree(protocols);
    }
    return found;
}

bool Viewable(Display* dpy, Window w) {
    XWindowAttributes attrs;
    return XGetWindowAttributes(dpy, w, &attrs) && attrs.map_state == IsViewable;
}

std::string Title(Display* dpy, Window w) {
    Atom type;
    int format;
    unsigned long count, after;
    unsigned char* data = nullptr;
    std::string title;
    if (XGetWindowProperty(dpy, w, g_netWmName, 0, 1024, False, g_utf8, &type, &format, &count,
                           &after, &data) == Success &&
        data && format == 8)
        title.assign(reinterpret_cast<char*>(data), count);
    if (data) XFree(data);
    return title;
}

// Depth-first over the whole tree: with a window manager running, the client
// window sits inside the manager's frame rather than directly under the root.
Window Find(Display* dpy, Window w, unsigned long pid) {
    if (HasPid(dpy, w, pid) && TakesDelete(dpy, w) && Viewable(dpy, w)) return w;
    Window root, parent, *children = nullptr;
    unsigned int count = 0;
    Window found = None;
    if (XQueryTree(dpy, w, &root, &parent, &children, &count)) {
        for (unsigned int i = 0; i < count && found == None; ++i)
            found = Find(dpy, children[i], pid);
        if (children) XFree(children);
    }
    return found;
}

int IgnoreErrors(Display*, XErrorEvent*) { return 0; }  // windows may vanish mid-walk

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: %s PID [TIMEOUT_SECONDS]\n", argv[0]);
        return 2;
    }
    const unsigned long pid = std::strtoul(argv[1], nullptr, 10);
    const double timeout = argc == 3 ? std::atof(argv[2]) : 30.0;

    Display* dpy = XOpenDisplay(nullptr);
    if (!dpy) {
        std::fprintf(stderr, "cannot open display '%s'\n", XDisplayName(nullptr));
        return 2;
    }
    XSetErrorHandler(IgnoreErrors);
    g_wmPid = XInternAtom(dpy, "_NET_WM_PID", False);
    g_wmProtocols = XInternAtom(dpy, "WM_PROTOCOLS", False);
    g_wmDelete = XInternAtom(dpy, "WM_DELETE_WINDOW", False);
    g_netWmName = XInternAtom(dpy, "_NET_WM_NAME", False);
    g_utf8 = XInternAtom(dpy, "UTF8_STRING", False);

    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::duration<double>(timeout);
    Window w = None;
    while ((w = Find(dpy, DefaultRootWindow(dpy), pid)) == None) {
        if (std::chrono::steady_clock::now() > deadline) {
            std::fprintf(stderr, "no viewable window of process %lu within %g s\n", pid, timeout);
            XCloseDisplay(dpy);
            return 1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    std::printf("0x%lx %s\n", w, Title(dpy, w).c_str());
    std::fflush(stdout);

    XEvent ev{};
    ev.xclient.type = ClientMessage;
    ev.xclient.window = w;
    ev.xclient.message_type = g_wmProtocols;
    ev.xclient.format = 32;
    ev.xclient.data.l[0] = static_cast<long>(g_wmDelete);
    ev.xclient.data.l[1] = CurrentTime;
    XSendEvent(dpy, w, False, NoEventMask, &ev);
    XSync(dpy, False);
    XCloseDisplay(dpy);
    return 0;
}
