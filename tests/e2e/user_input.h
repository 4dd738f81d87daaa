// Input as a person gives it: clicks and double-clicks on the program's
// controls through wxUIActionSimulator, and key presses and clicks with plain
// XTEST for dialogs that show inside one of the simulator's yields.
//
// Each returns an empty string when the input was sent, else why it could
// not be.
#pragma once

#include <string>

#include <X11/Xlib.h>

#include <wx/gdicmn.h>

class MainWindow;
class wxWindow;

namespace e2e {

// The titles of the windows the walks look for on the screen.
inline constexpr const char* kTitle = "Marrowby - File Inventory and Disk Usage Analyzer";
inline constexpr const char* kBoxTitle = "File Details";

// The program's main window, or null while there is none.
MainWindow* FindMainWindow();

// A click in the middle of `control`, called `what` in the message.
std::string ClickOn(wxWindow* control, const char* what);

// A double-click on the name in the list's row `name`.
std::string DoubleClickRow(MainWindow* window, const std::string& name);

// Answers the details box as a person would: the box gets the keyboard focus
// (as a window manager gives it to a new dialog), the pointer goes over it and
// Enter is pressed, which the box's OK button takes. Plain XTEST, no
// simulator: the box may be showing inside one of the simulator's yields.
std::string AnswerBoxWithEnter(Display* display);

// Presses and releases the key `keysym` with plain XTEST.
std::string PressKey(Display* display, KeySym keysym);

// A click of the left button at `at` (screen coordinates) with plain XTEST.
std::string ClickWithXTest(Display* display, const wxPoint& at);

}  // namespace e2e
