#include "screen_pixels.h"

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <wx/utils.h>
#include <wx/window.h>

// Last: Xlib's macros (None, Status, ...) would clash with the headers above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

// Reports that a screen read (of the area `where` names) failed and why,
// once per test and reason (whatever the area).
wxImage Unread(const std::string& why, const std::string& where = std::string()) {
    static std::string last;
    const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
    const std::string key =
        (test ? std::string(test->test_suite_name()) + "." + test->name() : "") + "\n" + why;
    if (key != last) {
        last = key;
        ADD_FAILURE() << "the screen could not be read" << (where.empty() ? "" : " (" + where + ")")
                      << ": " << why;
    }
    return wxImage();
}

// The value of `pixel` under `mask`, scaled to 0..255.
unsigned char Channel(unsigned long pixel, unsigned long mask) {
    if (mask == 0) return 0;
    int shift = 0;
    while (!((mask >> shift) & 1)) ++shift;
    const unsigned long max = mask >> shift;
    return static_cast<unsigned char>(((pixel & mask) >> shift) * 255 / max);
}

// The first line of the file at `path` (empty when there is none), the file removed.
std::string FirstLineOf(const std::string& path) {
    std::string line;
    if (FILE* f = std::fopen(path.c_str(), "r")) {
        int c;
        while ((c = std::fgetc(f)) != EOF && c != '\n') line += static_cast<char>(c);
        std::fclose(f);
    }
    std::remove(path.c_str());
    return line;
}

// The pixels of `rect` (in screen coordinates) on a Wayland compositor, read
// back with grim (from the compositor's output, so what the program has
// committed to it). grim's messages go to a file of their own, so that a
// failed read can say what grim said.
wxImage WaylandPixels(const wxRect& rect) {
    const char* tmp = std::getenv("TMPDIR");
    std::string messages = std::string(tmp && *tmp ? tmp : "/tmp") + "/grim-XXXXXX";
    const int fd = mkstemp(messages.data());
    if (fd < 0) return Unread(std::string("no file for grim's messages: ") + std::strerror(errno));
    close(fd);
    const std::string geometry = std::to_string(rect.x) + "," + std::to_string(rect.y) + " " +
                                 std::to_string(rect.width) + "x" + std::to_string(rect.height);
    const std::string command = "grim -g '" + geometry + "' -t ppm - 2>'" + messages + "'";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) {
        std::remove(messages.c_str());
        return Unread(std::string("grim could not be started: ") + std::strerror(errno));
    }
    int width = 0, height = 0, max = 0;
    const bool header = std::fscanf(pipe, "P6 %d %d %d", &width, &height, &max) == 3 &&
                        std::fgetc(pipe) != EOF && max == 255;
    std::vector<unsigned char> data;
    bool whole = false;
    if (header && width == rect.width && height == rect.height) {
        data.resize(static_cast<size_t>(width) * static_cast<size_t>(height) * 3);
        whole = std::fread(data.data(), 1, data.size(), pipe) == data.size();
    }
    const int status = pclose(pipe);
    const std::string said = FirstLineOf(messages);
    if (whole && status == 0) {
        wxImage image(width, height);
        std::copy(data.begin(), data.end(), image.GetData());
        return image;
    }
    std::string why;
    if (!said.empty())
        why = "grim: " + said;
    else if (status != 0)
        why = "grim exited with status " +
              std::to_string(WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status));
    else if (!header)
        why = "grim gave no PPM image";
    else if (width != rect.width || height != rect.height)
        why = "grim gave an image of " + std::to_string(width) + "x" + std::to_string(height);
    else
        why = "grim gave a short image";
    return Unread(why, "grim -g '" + geometry + "'");
}

// The first X error raised while a read is made, as the server names it.
std::string g_xError;

int NoteXError(Display* display, XErrorEvent* event) {
    if (g_xError.empty()) {
        char text[256] = "";
        XGetErrorText(display, event->error_code, text, sizeof text);
        g_xError = std::string(text) + " (X error " + std::to_string(event->error_code) +
                   ", request " + std::to_string(event->request_code) + ")";
    }
    return 0;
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
    if (!window) return Unread("no window");
    if (rect.width <= 0 || rect.height <= 0)
        return Unread("an empty area (" + std::to_string(rect.width) + "x" +
                      std::to_string(rect.height) + ")");
    if (OnWayland()) {
        // The window is tiled at the output's top left corner (the Wayland
        // test set-up's compositor), and the toolkit places its client
        // area relative to the window.
        return WaylandPixels(wxRect(window->ClientToScreen(rect.GetPosition()), rect.GetSize()));
    }
    Display* display = wxGetX11Display();
    if (!display) return Unread("the toolkit has no X display");
    XSync(display, False);
    const wxPoint at = window->ClientToScreen(rect.GetPosition());
    // The server's error, if any, is noted here instead of going to the
    // toolkit's handler (which would only print it).
    g_xError.clear();
    XErrorHandler before = XSetErrorHandler(NoteXError);
    XImage* shot = XGetImage(display, DefaultRootWindow(display), at.x, at.y,
                             static_cast<unsigned>(rect.width), static_cast<unsigned>(rect.height),
                             AllPlanes, ZPixmap);
    XSync(display, False);
    XSetErrorHandler(before);
    if (!shot) {
        const std::string area = std::to_string(rect.width) + "x" + std::to_string(rect.height) +
                                 " at " + std::to_string(at.x) + "," + std::to_string(at.y);
        return Unread(g_xError.empty() ? std::string("XGetImage gave no image and no error")
                                       : "XGetImage: " + g_xError,
                      "the root window, " + area);
    }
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
    if (!image.IsOk()) return count;
    for (int y = 0; y < image.GetHeight(); ++y)
        for (int x = 0; x < image.GetWidth(); ++x)
            count += image.GetRed(x, y) == colour.Red() && image.GetGreen(x, y) == colour.Green() &&
                     image.GetBlue(x, y) == colour.Blue();
    return count;
}

std::pair<int, int> InkColumns(const wxImage& image, unsigned char limit) {
    int first = -1, last = -1;
    if (!image.IsOk()) return {first, last};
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
