// Input put straight into the toolkit's native (GDK) event queue, where the
// display server's input arrives, on X and on Wayland alike: for tests of
// what happens to input that comes while the program is busy.
#pragma once

class wxWindow;

// A press and release of the key "a" for the window that has the focus in
// `topLevel`.
void PutKeyPress(wxWindow* topLevel);
// A press and release of the left mouse button at `window`'s client point
// (x, y).
void PutClick(wxWindow* window, int x, int y);
// The window manager's (the compositor's) request to close `topLevel`.
void PutCloseRequest(wxWindow* topLevel);
