/*
 * Wraps a private X connection around the XTEST extension. Each action fakes its events and then
 * calls XSync, which flushes them and waits until the server has processed them, so the input has
 * reached the server when the call returns. Click builds on MoveTo, and the three keys share
 * PressKey.
 */
#include "x_input.h"

#include <wx/window.h>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace {
// Casts the untyped handle stored in the class back to the Xlib type.
Display* Of(void* display) { return static_cast<Display*>(display); }
}  // namespace

XInput::XInput() : m_Display(XOpenDisplay(nullptr)) {}

XInput::~XInput() {
    if (m_Display) XCloseDisplay(Of(m_Display));
}

void XInput::MoveTo(wxWindow* window) {
    const wxPoint at = window->ClientToScreen(wxPoint(0, 0)) + window->GetClientSize() / 2;
    // A screen number of -1 moves the pointer on the screen it is already on.
    XTestFakeMotionEvent(Of(m_Display), -1, at.x, at.y, CurrentTime);
    XSync(Of(m_Display), False);
}

void XInput::Click(wxWindow* window) {
    MoveTo(window);
    XTestFakeButtonEvent(Of(m_Display), 1, True, CurrentTime);
    XTestFakeButtonEvent(Of(m_Display), 1, False, CurrentTime);
    XSync(Of(m_Display), False);
}

namespace {
void PressKey(Display* display, KeySym key) {
    // Keys are sent by key code, so the key symbol is first looked up in the server's current
    // keyboard mapping.
    const KeyCode code = XKeysymToKeycode(display, key);
    XTestFakeKeyEvent(display, code, True, CurrentTime);
    XTestFakeKeyEvent(display, code, False, CurrentTime);
    XSync(display, False);
}
}  // namespace

void XInput::Enter() { PressKey(Of(m_Display), XK_Return); }

void XInput::Tab() { PressKey(Of(m_Display), XK_Tab); }

void XInput::Space() { PressKey(Of(m_Display), XK_space); }
