// The real program, started as a user starts it, ended as a user ends it.
//
// Each case starts the built `marrowby` executable on the test's X display,
// waits for its window, ends it with a real XTEST click on Quit or with the
// WM_DELETE_WINDOW message that a window manager sends for the close box, and
// checks the process's exit status and what it printed. Command-line
// arguments of every kind must change nothing.
//
// Where Quit is on the screen: this test program creates the same window
// in-process (same toolkit, fonts, theme and layout) and reads the button's
// place inside it; the place is then mapped through the real window's position
// on the screen. The real window must have the same size as the in-process one,
// or the place could not be trusted.
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <wx/button.h>

#include "app.h"
#include "child_process.h"
#include "mainwindow.h"
#include "wait_for.h"
#include "watchdog.h"
#include "window_fixture.h"
#include "x11_windows.h"

namespace {

using namespace std::chrono_literals;

const char* const kTitle = "Marrowby - File Inventory and Disk Usage Analyzer";

// Generous for a sanitized build, whose start-up is several times slower.
constexpr auto kWindowTimeout = 20s;
constexpr auto kExitTimeout = 10s;
// The whole program: nothing here may run longer (the cases take about a
// second each).
constexpr unsigned kWatchdogSeconds = 120;

// What the in-process window tells about the layout.
struct Layout {
    bool known = false;
    int width = 0;
    int height = 0;
    // Centre of the Quit button, relative to the window's top-left corner.
    int quitX = 0;
    int quitY = 0;
};

Layout MeasureLayout() {
    Layout layout;
    MainWindow* window = CreateMainWindow();
    window->Show();
    auto* quit = wxDynamicCast(window->FindWindow(ID_BUTTON_QUIT), wxButton);
    WaitFor("the window on screen", [quit] { return quit && quit->IsShownOnScreen(); });
    RunPendingEvents(200);  // its sizes once the fonts are resolved
    if (quit && quit->IsShownOnScreen()) {
        const wxRect button = quit->GetScreenRect();
        const wxPoint origin = window->GetScreenPosition();
        const wxSize size = window->GetSize();
        layout.known = true;
        layout.width = size.x;
        layout.height = size.y;
        layout.quitX = button.x + button.width / 2 - origin.x;
        layout.quitY = button.y + button.height / 2 - origin.y;
    }
    DestroyAndWait(window);  // gone before the real program opens its own
    return layout;
}

enum class Ending { QuitClick, CloseBox };

struct Case {
    const char* name;
    std::vector<std::string> args;
    Ending ending;
};

std::ostream& operator<<(std::ostream& out, const Case& c) { return out << c.name; }

// A line of stderr that the toolkit's libraries may write on some machines
// (GLib-style "(prog:pid): Domain-WARNING" lines, the accessibility bridge);
// anything else on stderr comes from the program.
bool IsToolkitNoise(const std::string& line) {
    return line.empty() || line.find("-WARNING **") != std::string::npos ||
           line.find("-CRITICAL **") != std::string::npos ||
           line.find("-Message:") != std::string::npos ||
           line.find("dbind-WARNING") != std::string::npos;
}

class RealProgram : public ::testing::TestWithParam<Case> {
protected:
    static void SetUpTestSuite() {
        // Tighter than the GUI test default.
        watchdog::Arm(kWatchdogSeconds, "e2e_binary watchdog: no progress, giving up");
        s_layout = MeasureLayout();
        char dirTemplate[] = "/tmp/marrowby-e2e-binary-XXXXXX";
        if (mkdtemp(dirTemplate)) s_outputDir = dirTemplate;
    }

    static void TearDownTestSuite() {
        if (!s_outputDir.empty()) std::filesystem::remove_all(s_outputDir);
    }

    void SetUp() override {
        ASSERT_TRUE(s_layout.known) << "could not measure the Quit button in-process";
        ASSERT_FALSE(s_outputDir.empty()) << "could not make a temp folder";
        ASSERT_TRUE(x) << "cannot open the X display (DISPLAY unset?)";
    }

    // Waits for the child's window to be on the screen at the size of the
    // in-process one (right after mapping, the toolkit may still resize it
    // once); fails the test if that does not happen.
    std::optional<e2e::TopLevel> WaitForWindow(e2e::ChildProcess& child, const std::string& err) {
        const auto until = std::chrono::steady_clock::now() + kWindowTimeout;
        std::optional<e2e::TopLevel> seen;
        while (std::chrono::steady_clock::now() < until) {
            if (auto status = child.Poll()) {
                ADD_FAILURE() << "the program ended before its window opened: "
                              << e2e::DescribeStatus(*status) << "; stderr:\n"
                              << e2e::ReadWholeFile(err);
                return {};
            }
            seen = e2e::FindTopLevel(x.display(), kTitle, child.pid());
            if (seen && seen->width == s_layout.width && seen->height == s_layout.height)
                return seen;
            std::this_thread::sleep_for(20ms);
        }
        const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(kWindowTimeout);
        if (seen)
            ADD_FAILURE() << "the real window stayed at " << seen->width << " x " << seen->height
                          << ", the in-process one is " << s_layout.width << " x "
                          << s_layout.height << ": the place of Quit cannot be trusted";
        else
            ADD_FAILURE() << "no window titled \"" << kTitle << "\" appeared within "
                          << seconds.count() << " s";
        return {};
    }

    void ClickAt(int x0, int y0) {
        Display* display = x.display();
        XTestFakeMotionEvent(display, DefaultScreen(display), x0, y0, CurrentTime);
        XSync(display, False);
        std::this_thread::sleep_for(50ms);  // let the button see the pointer arrive
        XTestFakeButtonEvent(display, 1, True, CurrentTime);
        XTestFakeButtonEvent(display, 1, False, CurrentTime);
        XSync(display, False);
    }

    static Layout s_layout;
    static std::string s_outputDir;
    e2e::XConnection x;
};

Layout RealProgram::s_layout;
std::string RealProgram::s_outputDir;

TEST_P(RealProgram, OpensItsWindowAndEndsWithStatus255) {
    const Case& c = GetParam();
    const std::string out = s_outputDir + "/" + c.name + ".out";
    const std::string err = s_outputDir + "/" + c.name + ".err";

    int xtestEvent = 0, xtestError = 0, major = 0, minor = 0;
    if (c.ending == Ending::QuitClick) {
        ASSERT_TRUE(XTestQueryExtension(x.display(), &xtestEvent, &xtestError, &major, &minor))
            << "the X server has no XTEST extension";
    }

    e2e::ChildProcess child;
    ASSERT_TRUE(child.Start(MARROWBY_BINARY, c.args, out, err))
        << "cannot start " << MARROWBY_BINARY;

    const auto window = WaitForWindow(child, err);
    ASSERT_TRUE(window);

    if (c.ending == Ending::QuitClick) {
        ClickAt(window->x + s_layout.quitX, window->y + s_layout.quitY);
    } else {
        ASSERT_TRUE(e2e::SendDeleteWindow(x.display(), window->id))
            << "the window does not take WM_DELETE_WINDOW";
    }

    const auto status = child.WaitFor(kExitTimeout);
    ASSERT_TRUE(status) << "the program did not end within "
                        << std::chrono::duration_cast<std::chrono::seconds>(kExitTimeout).count()
                        << " s of being "
                        << (c.ending == Ending::QuitClick ? "clicked on Quit" : "closed");
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 255)
        << "expected exit status 255, the program " << e2e::DescribeStatus(*status) << "; stderr:\n"
        << e2e::ReadWholeFile(err);

    EXPECT_EQ(e2e::ReadWholeFile(out), "") << "the program wrote to standard output";
    std::istringstream errLines(e2e::ReadWholeFile(err));
    for (std::string line; std::getline(errLines, line);)
        EXPECT_TRUE(IsToolkitNoise(line)) << "the program wrote to standard error: " << line;
}

const Case kCases[] = {
    {"NoArgumentsQuit", {}, Ending::QuitClick},
    {"NoArgumentsCloseBox", {}, Ending::CloseBox},
    {"HelpSwitch", {"--help"}, Ending::CloseBox},
    {"ShortHelpSwitch", {"-h"}, Ending::QuitClick},
    {"VerboseSwitch", {"-v"}, Ending::QuitClick},
    {"UnknownOption", {"--bogus"}, Ending::CloseBox},
    {"FolderPath", {"/usr"}, Ending::QuitClick},
    {"MissingPath", {"/nonexistent/folder"}, Ending::CloseBox},
    {"AllTogether", {"--help", "-v", "--bogus", "--verbose", "/usr", "--", "x"}, Ending::QuitClick},
};

INSTANTIATE_TEST_SUITE_P(E2E, RealProgram, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& param) {
                             return std::string(param.param.name);
                         });

}  // namespace
