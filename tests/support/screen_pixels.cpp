#include "screen_pixels.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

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

// The pixels of `rect` (in screen coordinates) on a Wayland compositor, read
// back with grim (from the compositor's output, so what the program has
// committed to it).
wxImage WaylandPixels(const wxRect& rect) {
    const std::string command = "grim -g '" + std::to_string(rect.x) + "," +
                                std::to_string(rect.y) + " " + std::to_string(rect.width) + "x" +
                                std::to_string(rect.height) + "' -t ppm - 2>/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return wxImage();
    int width = 0, height = 0, max = 0;
    const bool header = std::fscanf(pipe, "P6 %d %d %d", &width, &height, &max) == 3 &&
                        std::fgetc(pipe) != EOF && max == 255;
    std::vector<unsigned char> data;
    if (header && width == rect.width && height == rect.height) {
        data.resize(static_cast<size_t>(width) * static_cast<size_t>(height) * 3);
        if (std::fread(data.data(), 1, data.size(), pipe) != data.size()) data.clear();
    }
    pclose(pipe);
    if (data.empty()) return wxImage();
    wxImage image(width, height);
    std::copy(data.begin(), data.end(), image.GetData());
    return image;
}

}  // namespace

bool OnWayland() {
    // (The toolkit's X display call must not be made on Wayland: it takes
    // any display for an X one.)
    const char* backend = std::getenv("GDK_BACKEND");
    if (backend) return std::string(backend) == "wayland";
    return std::getenv("WAYLAND_DISPLAY") && !std::getenv("DISPLAY");
}

wxImage ScreenPixels(wxWindow* window, const wxRect& rect) {
    if (!window || rect.width <= 0 || rect.height <= 0) return wxImage();
    if (OnWayland()) {
        // The window is tiled at the output's top left corner (the Wayland
        // test set-up's compositor), and the toolkit places its client
        // area relative to the window.
        return WaylandPixels(wxRect(window->ClientToScreen(rect.GetPosition()), rect.GetSize()));
    }
    Display* display = wxGetX11Display();
    if (!display) return wxImage();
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
