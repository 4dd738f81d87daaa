// What the X server shows on screen, read back pixel for pixel, for tests
// that check what was really drawn (not what the controls hold).
#pragma once

#include <utility>

#include <wx/colour.h>
#include <wx/gdicmn.h>
#include <wx/image.h>

class wxWindow;

// The pixels of `rect` (in `window`'s client coordinates) as they are on
// the screen now. On X: read from the root window on the toolkit's own X
// connection after everything it sent is processed, so every drawing
// request made before the call is in. On Wayland (the tests' headless
// compositor, the window tiled at its top left corner): read from the
// compositor's output with grim, so what the program has shown. Works
// without an event loop (from inside a scan). When the area cannot be read,
// an invalid image, and a test failure saying why in one line (the X
// server's error, or grim's own message): once per test and reason, so that a
// wait that reads the screen again and again reports it once.
wxImage ScreenPixels(wxWindow* window, const wxRect& rect);

// Whether the toolkit runs natively on Wayland.
bool OnWayland();

// The number of pixels of `image` in exactly `colour` (0 in an invalid image).
int CountColour(const wxImage& image, const wxColour& colour);

// The leftmost and rightmost columns of `image` holding a pixel darker than
// `limit` in every channel (text ink on a light background); {-1, -1} when
// there is none (or the image is invalid).
std::pair<int, int> InkColumns(const wxImage& image, unsigned char limit = 150);
