// The real program, driven end to end by real input.
//
// This is the program's own application class, MarrowbyApp, run by wxEntry
// exactly as the executable runs it, with a driver added: a timer that walks
// through the steps a user takes, generating real XTEST input with
// wxUIActionSimulator, and checks what the window shows after each step.
// The timer keeps firing inside the window's modal loop, and also inside the
// nested loop of a message box.
//
//   marrowby_e2e_driver
//       Builds a fixture tree in a fresh temp folder and walks it: pastes the
//       tree's path into the picker's text field (Ctrl+A, Ctrl+V), clicks
//       Start, double-clicks a sub-folder, "..", a file (and answers its
//       details box with Enter), then clicks Quit.
//
//   marrowby_e2e_driver --typing
//       The same tree; types its path into the text field key by key, as a
//       person does, clicks Start, checks the listing, clicks Quit.
//
//   marrowby_e2e_driver --browse-cancel
//       Clicks the picker's Browse button, answers the folder dialog with
//       Escape, checks that the picker kept its path, clicks Quit.
//
//   marrowby_e2e_driver --browse-choose
//       Builds a folder with two sub-folders, pastes its path into the
//       picker's field, clicks Browse, clicks one of the two in the dialog's
//       folder tree and then OK, checks that the chosen folder is the
//       picker's path, clicks Start, checks its listing, clicks Quit.
//       (tests/e2e/empty_home.sh runs both with an empty home folder and
//       checks that it stays empty.)
//
//   marrowby_e2e_driver --show FOLDER DONE_FILE
//       For screenshots: pastes FOLDER and clicks Start the same way, moves
//       the pointer off the window, prints "READY <X window id>" and waits for
//       DONE_FILE to exist; then clicks Quit.
//
// All but --show exit with what wxEntry returns, 255, when every step passed,
// and with 1, after saying which step failed and why, otherwise (what fails a
// step: step_driver.h). A watchdog ends the process if anything hangs.
//
// The driver's parts: driver_log (the log and the way out on failure),
// listing_check (the list read back and compared), box_watcher (dialogs),
// step_driver (the step machine), user_input (clicks and keys), walk_plan
// (fixture trees and the listings they should show) and steps and
// browse_steps (the walks' step lists).
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <string>
#include <utility>

#include <wx/app.h>
#include <wx/init.h>

#include "app.h"
#include "driver_log.h"
#include "fixture_tree.h"
#include "step_driver.h"
#include "steps.h"
#include "walk_plan.h"
#include "watchdog.h"
#include "x11_windows.h"

namespace e2e {
namespace {

constexpr unsigned kWatchdogSeconds = 90;

// The program's application class with the driver attached.
class DrivenApp : public MarrowbyApp {
public:
    explicit DrivenApp(Plan plan) : m_Plan(std::move(plan)) {}

    bool OnInit() override {
        e2e::XConnection x;
        if (!x) FailAndExit("start-up", "cannot open the X display");
        Driver driver;
        AddSteps(driver, m_Plan, x.display());
        driver.Start();
        const bool result = MarrowbyApp::OnInit();  // the program's whole run
        driver.ModalRunEnded();
        return result;
    }

private:
    Plan m_Plan;
};

}  // namespace
}  // namespace e2e

int main(int argc, char** argv) {
    using namespace e2e;
    Plan plan;
    if (argc == 4 && std::string(argv[1]) == "--show") {
        plan.walk = Plan::Walk::Show;
        plan.folder = argv[2];
        while (plan.folder.size() > 1 && plan.folder.back() == '/') plan.folder.pop_back();
        plan.doneFile = argv[3];
    } else if (argc == 2 && std::string(argv[1]) == "--typing") {
        plan.walk = Plan::Walk::Typing;
    } else if (argc == 2 && std::string(argv[1]) == "--browse-cancel") {
        plan.walk = Plan::Walk::BrowseCancel;
    } else if (argc == 2 && std::string(argv[1]) == "--browse-choose") {
        plan.walk = Plan::Walk::BrowseChoose;
    } else if (argc != 1) {
        std::fprintf(stderr,
                     "usage: %s [--typing | --browse-cancel | --browse-choose | --show FOLDER "
                     "DONE_FILE]\n",
                     argv[0]);
        return 2;
    }

    watchdog::Arm(plan.walk == Plan::Walk::Show ? 2 * kWatchdogSeconds : kWatchdogSeconds,
                  "[e2e] FAILED: watchdog: the walk hung, giving up", STDOUT_FILENO);
    if (!e2e::XConnection()) {
        Log("FAILED: cannot open the X display (DISPLAY=%s); run under xvfb-run",
            std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "(unset)");
        return 1;
    }
    wxSetAssertHandler(OnToolkitAssert);

    if (plan.walk != Plan::Walk::Show) {
        // Under /tmp with a typable name: the typing walk types the path.
        const bool browse =
            plan.walk == Plan::Walk::BrowseCancel || plan.walk == Plan::Walk::BrowseChoose;
        try {
            g_fixture = std::make_unique<fixture::TempTree>("/tmp", fixture::TempName::Typable);
            const std::string root = browse ? "pick" : "walk";
            plan.folder = g_fixture->Path(root);
            if (browse)
                BuildBrowseTree(*g_fixture, root);
            else
                BuildWalkTree(*g_fixture, root);
        } catch (const std::exception& e) {
            FailAndExit("start-up", std::string("cannot build the fixture tree: ") + e.what());
        }
        Log("fixture tree in %s", plan.folder.c_str());
    }

    wxApp::SetInstance(new DrivenApp(plan));
    int entryArgc = 1;
    char* entryArgv[] = {argv[0], nullptr};
    const int status = wxEntry(entryArgc, entryArgv);

    g_fixture.reset();
    if (!g_walkDone) {
        // wxEntry gives the same -1 when the toolkit cannot start at all.
        Log("FAILED: the program never ran (wxEntry returned %d; DISPLAY=%s)", status,
            std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "(unset)");
        return 1;
    }
    Log("wxEntry returned %d: the process exits with status %d", status, status & 0xff);
    return status;
}
