/*
 * Turns user actions into input for the end-to-end driver. Clicks and double-clicks go through
 * wxUIActionSimulator; raw key presses and clicks go through XTEST on a given X Display, for the
 * moments when the simulator must not be used. Each action returns an empty string on success, or
 * a sentence saying why it could not act, which the driver reports as the step's failure. Points
 * are the centre of a control or a spot inside a row's label, in screen coordinates.
 */
#include "user_input.h"

#include <unistd.h>

#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <wx/listctrl.h>
#include <wx/uiaction.h>
#include <wx/utils.h>

#include "driver_log.h"
#include "list_rows.h"
#include "mainwindow.h"
#include "window_access.h"
#include "x11_windows.h"

namespace e2e {

namespace {

// Integer division: x 10 and width 31 give 25.
wxPoint Centre(const wxRect& r) { return wxPoint(r.x + r.width / 2, r.y + r.height / 2); }

}  // namespace

MainWindow* FindMainWindow() {
    // Null if no window has that id or if it is not a MainWindow.
    return wxDynamicCast(wxWindow::FindWindowById(ID_MAINWINDOW), MainWindow);
}

std::string ClickOn(wxWindow* control, const char* what) {
    // A hidden control is refused, so the click cannot land on whatever lies beneath it.
    if (!control || !control->IsShownOnScreen()) return std::string(what) + " is not on screen";
    const wxPoint at = Centre(control->GetScreenRect());
    wxUIActionSimulator sim;
    if (!sim.MouseMove(at)) return "the simulator cannot move the pointer";
    sim.MouseClick();
    return {};
}

std::string DoubleClickRow(MainWindow* window, const std::string& name) {
    wxListCtrl* list = Access(window).ListCtrl();
    // Searching from -1 starts at the first item and matches the whole name.
    const long row = list->FindItem(-1, wxString::FromUTF8(name));
    if (row < 0) return "no row " + Quote(wxString::FromUTF8(name)) + " to double-click";
    // The rectangle is relative to the list's client area, headings included.
    wxRect rect;
    if (!list->GetItemRect(row, rect, wxLIST_RECT_LABEL))
        return "no rectangle for row " + std::to_string(row);
    // In the name, a little right of where it starts.
    const wxPoint at = list->ClientToScreen(wxPoint(rect.x + 8, rect.y + rect.height / 2));
    // The hit test makes sure the point falls on the list's own body window, not a row that is
    // scrolled away or covered.
    if (!ListBody(list) || wxFindWindowAtPoint(at) != ListBody(list))
        return "row " + std::to_string(row) + " (" + name + ") is not visible in the list";
    wxUIActionSimulator sim;
    sim.MouseMove(at);
    sim.MouseDblClick();
    return {};
}

std::string AnswerBoxWithEnter(Display* display) {
    const auto box = e2e::FindTopLevel(display, kBoxTitle, getpid());
    if (!box) return std::string("no window titled \"") + kBoxTitle + "\" on the screen";
    XTestFakeMotionEvent(display, DefaultScreen(display), box->x + box->width / 2,
                         box->y + box->height / 2, CurrentTime);
    // The focus goes to the box so that the Return key reaches it.
    XSetInputFocus(display, box->id, RevertToPointerRoot, CurrentTime);
    const KeyCode enter = XKeysymToKeycode(display, XK_Return);
    if (!enter) return "the keyboard has no Return key";
    XTestFakeKeyEvent(display, enter, True, CurrentTime);
    XTestFakeKeyEvent(display, enter, False, CurrentTime);
    // XSync waits until the server has handled the fake events before returning.
    XSync(display, False);
    return {};
}

std::string PressKey(Display* display, KeySym keysym) {
    const KeyCode code = XKeysymToKeycode(display, keysym);
    if (!code) return "the keyboard has no key for keysym " + std::to_string(keysym);
    XTestFakeKeyEvent(display, code, True, CurrentTime);
    XTestFakeKeyEvent(display, code, False, CurrentTime);
    XSync(display, False);
    return {};
}

std::string ClickWithXTest(Display* display, const wxPoint& at) {
    XTestFakeMotionEvent(display, DefaultScreen(display), at.x, at.y, CurrentTime);
    // Pressing and releasing button 1 makes a left click at the given point.
    XTestFakeButtonEvent(display, 1, True, CurrentTime);
    XTestFakeButtonEvent(display, 1, False, CurrentTime);
    XSync(display, False);
    return {};
}

}  // namespace e2e
