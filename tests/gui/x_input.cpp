#include "x_input.h"

#include <wx/window.h>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace {
Display* Of(void* display) { return static_cast<Display*>(display); }
}  // namespace

XInput::XInput() : m_Display(XOpenDisplay(nullptr)) {}

XInput::~XInput() {
    if (m_Display) XCloseDisplay(Of(m_Display));
}

void XInput::Click(wxWindow* window) {
    const wxPoint at = window->ClientToScreen(wxPoint(0, 0)) + window->GetClientSize() / 2;
    XTestFakeMotionEvent(Of(m_Display), -1, at.x, at.y, CurrentTime);
    XTestFakeButtonEvent(Of(m_Display), 1, True, CurrentTime);
    XTestFakeButtonEvent(Of(m_Display), 1, False, CurrentTime);
    XSync(Of(m_Display), False);
}

void XInput::Enter() {
    const KeyCode code = XKeysymToKeycode(Of(m_Display), XK_Return);
    XTestFakeKeyEvent(Of(m_Display), code, True, CurrentTime);
    XTestFakeKeyEvent(Of(m_Display), code, False, CurrentTime);
    XSync(Of(m_Display), False);
}
