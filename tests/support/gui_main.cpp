// main() of every GUI test program: starts the toolkit on the X display named
// by DISPLAY, runs the tests and shuts the toolkit down again.
//
// A watchdog ends the process if the tests hang (a modal loop nobody ends, a
// box that was really shown), so a stuck GUI test fails instead of blocking
// the run. Toolkit asserts become test failures.
#include <clocale>
#include <cstdio>
#include <cstdlib>

#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/image.h>
#include <wx/init.h>

#include "filenames.h"
#include "session_bus.h"
#include "watchdog.h"

namespace {

constexpr unsigned kWatchdogSeconds = 300;

void OnToolkitAssert(const wxString& file, int line, const wxString& func, const wxString& cond,
                     const wxString& message) {
    ADD_FAILURE_AT(file.utf8_str().data(), line)
        << "toolkit assert in " << func.utf8_str().data() << ": " << cond.utf8_str().data() << " "
        << message.utf8_str().data();
}

}  // namespace

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);

    watchdog::Arm(kWatchdogSeconds, "GUI test watchdog: no progress, giving up");

    // As the program does before GTK starts: where no session bus can be
    // found, none is autolaunched (it would outlive the test program).
    session::KeepOffAbsentBus();
    wxApp::SetInstance(new wxApp);
    if (!wxEntryStart(argc, argv)) {
        std::fprintf(stderr,
                     "GUI tests need an X display: could not initialise the toolkit "
                     "(DISPLAY=%s). Run them under xvfb-run.\n",
                     std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "(unset)");
        return 1;
    }
    // As the program does once the toolkit has started (which sets a
    // file-name conversion of its own): the program's decoder of names.
    filenames::UseRoundTripFileNames();
    // The toolkit keeps GTK from setting the locale, so the program runs in
    // the C locale. The tests take the environment's instead: the numbers
    // they check to the character must read the same in any locale.
    std::setlocale(LC_ALL, "");
    wxSetAssertHandler(OnToolkitAssert);

    wxImage::AddHandler(new wxXPMHandler);
    wxImage::AddHandler(new wxPNGHandler);

    const int result = RUN_ALL_TESTS();
    wxEntryCleanup();
    return result;
}
