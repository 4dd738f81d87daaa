#include "screen_pixels.h"

#include <wx/utils.h>
#include <wx/window.h>

// Last: Xlib's macros (None, Status, ...) would clash with the headers above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

// The value of `pixel` under `mask`, scaled to 0..255.
unsigned char Channel(unsigned long pixel, unsigned long mask) {
    if (mask == 0) return 0;
    int shift = 0;
    while (!((mask >> shift) & 1)) ++shift;
    const unsigned long max = mask >> shift;
    return static_cast<unsigned char>(((pixel & mask) >> shift) * 255 / max);
}

}  // namespace

wxImage ScreenPixels(wxWindow* window, const wxRect& rect) {
    Display* display = wxGetX11Display();
    if (!display || !window || rect.width <= 0 || rect.height <= 0) return wxImage();
    XSync(display, False);
    const wxPoint at = window->ClientToScreen(rect.GetPosition());
    XImage* shot = XGetImage(display, DefaultRootWindow(display), at.x, at.y,
                             static_cast<unsigned>(rect.width), static_cast<unsigned>(rect.height),
                             AllPlanes, ZPixmap);
    if (!shot) return wxImage();
    wxImage image(rect.width, rect.height);
    for (int y = 0; y < rect.height; ++y) {
        for (int x = 0; x < rect.width; ++x) {
            const unsigned long pixel = XGetPixel(shot, x, y);
            image.SetRGB(x, y, Channel(pixel, shot->red_mask), Channel(pixel, shot->green_mask),
                         Channel(pixel, shot->blue_mask));
        }
    }
    XDestroyImage(shot);
    return image;
}

int CountColour(const wxImage& image, const wxColour& colour) {
    int count = 0;
    for (int y = 0; y < image.GetHeight(); ++y)
        for (int x = 0; x < image.GetWidth(); ++x)
            count += image.GetRed(x, y) == colour.Red() && image.GetGreen(x, y) == colour.Green() &&
                     image.GetBlue(x, y) == colour.Blue();
    return count;
}

std::pair<int, int> InkColumns(const wxImage& image, unsigned char limit) {
    int first = -1, last = -1;
    for (int x = 0; x < image.GetWidth(); ++x) {
        for (int y = 0; y < image.GetHeight(); ++y) {
            if (image.GetRed(x, y) < limit && image.GetGreen(x, y) < limit &&
                image.GetBlue(x, y) < limit) {
                if (first < 0) first = x;
                last = x;
                break;
            }
        }
    }
    return {first, last};
}
