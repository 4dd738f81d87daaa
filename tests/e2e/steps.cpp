/*
 * Builds the walks' step lists for the Driver. In each Step, the act drives the interface through
 * wxUIActionSimulator or XTEST, done polls the live window, and verify compares the window with an
 * expected listing. AddSteps chooses the groups by the plan's walk. Every walk starts with the
 * window opening, and the Browse walks then hand over to AddBrowseSteps. The other walks enter the
 * folder and click Start. A Full walk then goes down and back and opens a file's details, a Show
 * walk waits for a screenshot, and every one of these walks ends with Quit. The lambdas capture
 * copies, except for the driver's BoxWatcher, which they capture by reference.
 */
#include "steps.h"

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include <wx/clipbrd.h>
#include <wx/dataobj.h>
#include <wx/filename.h>
#include <wx/filepicker.h>
#include <wx/listctrl.h>
#include <wx/msgdlg.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include "mainwindow.h"
#include "text.h"
#include "user_input.h"
#include "window_access.h"
#include "x11_windows.h"

namespace e2e {

namespace {

using Clock = std::chrono::steady_clock;

// The window may still change its size once right after it is shown; input
// waits until it has kept one size for a moment. Then the window must be as
// it opens: its title, an empty list and summary line, the picker at home.
void AddWindowOpens(Driver& driver) {
    // This record is kept between polls: the last size seen and when it was first seen.
    struct Settle {
        wxSize size;
        Clock::time_point since;
    };
    // The shared pointer lets every copy of the done lambda update one record. The default size
    // never matches a shown window, so the first visible poll always records the size and returns
    // false.
    auto settle = std::make_shared<Settle>();
    Step open;
    open.name = "the window opens";
    open.waitingFor = "the main window to be shown and keep its size";
    // The step has no act, so it may complete even on a tick that comes inside a yield.
    open.usesSimulator = false;
    open.done = [settle] {
        MainWindow* w = FindMainWindow();
        if (!w || !w->IsShownOnScreen() || !Access(w).DirPicker()->GetTextCtrl()->IsShownOnScreen())
            return false;
        // Any change of size restarts the wait, so done holds only after 150 ms with no change in
        // size.
        if (w->GetSize() != settle->size) {
            settle->size = w->GetSize();
            settle->since = Clock::now();
            return false;
        }
        return Clock::now() - settle->since > std::chrono::milliseconds(150);
    };
    open.verify = [] {
        std::vector<std::string> problems;
        MainWindow* w = FindMainWindow();
        if (Utf8(w->GetTitle()) != kTitle) problems.push_back("title is " + Quote(w->GetTitle()));
        // No columns yet means that no headings have been set before Start.
        if (Access(w).ListCtrl()->GetItemCount() != 0 ||
            Access(w).ListCtrl()->GetColumnCount() != 0)
            problems.push_back("the list is not empty before Start");
        if (!Access(w).StatusText()->GetLabelText().empty())
            problems.push_back("the summary line is " +
                               Quote(Access(w).StatusText()->GetLabelText()));
        if (Access(w).DirPicker()->GetPath() != wxFileName::GetHomeDir())
            problems.push_back("the picker starts at " + Quote(Access(w).DirPicker()->GetPath()) +
                               ", not the home directory " + Quote(wxFileName::GetHomeDir()));
        return problems;
    };
    open.timeoutMs = 20000;  // a sanitized build starts slowly
    driver.Add(open);
}

// A click on Start; when `check` is set, the listing must be the walk tree's
// first one.
void AddStart(Driver& driver, const std::string& root, bool check) {
    Step start;
    start.name = "click Start";
    start.waitingFor = "the summary line of " + root;
    start.act = [] { return ClickOn(FindMainWindow()->FindWindow(ID_BUTTON), "Start"); };
    start.done = [root] { return SummaryIs(FindMainWindow(), root); };
    // Without check, as in the Show walk, only the summary line is awaited and nothing is
    // compared.
    if (check) start.verify = [root] { return Compare(FindMainWindow(), RootBeforeVisit(root)); };
    start.timeoutMs = 10000;
    driver.Add(start);
}

// Down into "alpha" and back up with "..": the root shows its stored
// listing, with alpha's row the sum of what was listed inside it.
void AddDownAndBack(Driver& driver, const std::string& root) {
    Step down;
    down.name = "double-click the folder alpha";
    down.waitingFor = "the listing of " + root + "/alpha";
    down.act = [] { return DoubleClickRow(FindMainWindow(), "alpha"); };
    down.done = [root] { return SummaryIs(FindMainWindow(), root + "/alpha"); };
    down.verify = [root] { return Compare(FindMainWindow(), Alpha(root)); };
    driver.Add(down);

    Step up;
    up.name = "double-click ..";
    up.waitingFor = "the listing of " + root + " again";
    up.act = [] { return DoubleClickRow(FindMainWindow(), ".."); };
    // Waiting for the ".." row to go as well ensures that the list, and not only the summary,
    // shows the root again.
    up.done = [root] {
        return SummaryIs(FindMainWindow(), root) && !HasParentRow(FindMainWindow());
    };
    up.verify = [root] { return Compare(FindMainWindow(), RootAfterVisit(root)); };
    driver.Add(up);
}

// A double-click on the file huge.iso opens its details box (caption,
// message, one OK button and the information icon), answered with Enter;
// the listing stays.
void AddFileDetails(Driver& driver, const std::string& root, Display* display) {
    BoxWatcher& boxes = driver.boxes();
    // The message must show the exact byte count, with "\r\n" between the two lines.
    const std::string expectedMessage = "File: " + root + "/huge.iso\r\nSize: 5368709120 bytes";
    Step file;
    file.name = "double-click the file huge.iso";
    file.waitingFor = "its details box to be on the screen";
    file.act = [] { return DoubleClickRow(FindMainWindow(), "huge.iso"); };
    file.expectsBox = true;
    // entered == 1 means exactly one box has started. The X11 lookup also requires the box to be
    // on the screen before the next step sends Enter to it.
    file.done = [&boxes, display] {
        return boxes.entered == 1 && e2e::FindTopLevel(display, kBoxTitle, getpid());
    };
    file.verify = [&boxes, expectedMessage] {
        std::vector<std::string> problems;
        if (Utf8(boxes.caption) != kBoxTitle)
            problems.push_back("the box's caption is " + Quote(boxes.caption));
        if (Utf8(boxes.message) != expectedMessage)
            problems.push_back("the box says " + Quote(boxes.message) + ", expected " +
                               Quote(wxString::FromUTF8(expectedMessage)));
        // Both the OK and the information flags must be set, and neither Cancel nor Yes/No may be.
        if ((boxes.style & (wxOK | wxICON_INFORMATION)) != (wxOK | wxICON_INFORMATION) ||
            (boxes.style & (wxCANCEL | wxYES_NO)))
            problems.push_back("the box's style is " + std::to_string(boxes.style) +
                               ", expected one OK button and the information icon");
        return problems;
    };
    driver.Add(file);

    Step answer;
    answer.name = "answer the details box with Enter";
    answer.waitingFor = "the box to close";
    // This step acts while the box's loop is yielding, so it must be allowed to act inside a yield
    // and sends its input through XTEST.
    answer.usesSimulator = false;
    answer.act = [display] { return AnswerBoxWithEnter(display); };
    answer.expectsBox = true;
    answer.done = [&boxes] { return boxes.exited == 1; };
    // After the box closes, the listing must be the same as before the double-click.
    answer.verify = [root] { return Compare(FindMainWindow(), RootAfterVisit(root)); };
    driver.Add(answer);
}

// For screenshots: the pointer off the window, "READY <X window id>" on
// stdout, then a wait until `doneFile` exists.
void AddWaitForScreenshot(Driver& driver, const std::string& doneFile, Display* display) {
    // The act sets this shared time point and done reads it, so the 700 ms count from the moment
    // the pointer moves.
    auto since = std::make_shared<Clock::time_point>();
    Step away;
    away.name = "move the pointer off the window";
    away.waitingFor = "the window to settle";
    away.act = [since] {
        wxUIActionSimulator sim;
        // The pointer goes to the screen's top-left corner.
        sim.MouseMove(0, 0);
        *since = Clock::now();
        return std::string();
    };
    // Long enough for a tool tip to go and the last repaint to land.
    away.done = [since] { return Clock::now() - *since > std::chrono::milliseconds(700); };
    driver.Add(away);

    Step ready;
    ready.name = "wait for the screenshot";
    ready.waitingFor = doneFile + " to exist";
    ready.usesSimulator = false;
    ready.act = [display] {
        const auto top = e2e::FindTopLevel(display, kTitle, getpid());
        if (!top) return std::string("the main window is not on the screen");
        // The X window id is printed in hex and flushed at once, so a process reading the pipe
        // sees it without buffering delay.
        std::printf("READY 0x%lx\n", static_cast<unsigned long>(top->id));
        std::fflush(stdout);
        return std::string();
    };
    // Only existence is tested; the file's contents do not matter. The two-minute timeout leaves
    // room for the screenshot to be taken.
    ready.done = [doneFile] { return access(doneFile.c_str(), F_OK) == 0; };
    ready.timeoutMs = 120000;
    driver.Add(ready);
}

}  // namespace

void AddEnterFolder(Driver& driver, const std::string& root, bool typing) {
    Step focus;
    focus.name = "click into the picker's text field";
    focus.waitingFor = "the text field to have the keyboard focus";
    focus.act = [] {
        return ClickOn(Access(FindMainWindow()).DirPicker()->GetTextCtrl(), "the picker");
    };
    // The field must have the focus before Ctrl+A, or the keys would go to another control.
    focus.done = [] {
        return wxWindow::FindFocus() == Access(FindMainWindow()).DirPicker()->GetTextCtrl();
    };
    driver.Add(focus);

    Step type;
    type.name = (typing ? "select all and type " : "select all and paste ") + root;
    type.waitingFor = "the text field and the picker to hold " + root;
    type.act = [root, typing] {
        wxUIActionSimulator sim;
        // Ctrl+A selects any text already there, so the typed or pasted path replaces it.
        sim.Char('a', wxMOD_CONTROL);
        if (typing) {
            if (!sim.Text(root.c_str())) return std::string("the simulator cannot type the path");
            return std::string();
        }
        // The path as a person pastes it: one change of the field's text.
        if (!wxTheClipboard->Open()) return std::string("cannot open the clipboard");
        // The clipboard takes ownership of the data object.
        wxTheClipboard->SetData(new wxTextDataObject(wxString::FromUTF8(root)));
        wxTheClipboard->Close();
        sim.Char('v', wxMOD_CONTROL);
        return std::string();
    };
    type.done = [root] {
        MainWindow* w = FindMainWindow();
        // Both the field's text and the picker's path must equal the root, so the picker must have
        // taken over what was entered.
        return Utf8(Access(w).DirPicker()->GetTextCtrl()->GetValue()) == root &&
               Utf8(Access(w).DirPicker()->GetPath()) == root;
    };
    type.verify = [] {
        std::vector<std::string> problems;
        // Entering a path must not fill the list; only Start should do that.
        if (Access(FindMainWindow()).ListCtrl()->GetItemCount() != 0)
            problems.push_back("choosing a folder started a listing by itself");
        return problems;
    };
    driver.Add(type);
}

Step QuitStep() {
    Step quit;
    quit.name = "click Quit";
    quit.waitingFor = "the window's modal run to end";
    quit.act = [] { return ClickOn(FindMainWindow()->FindWindow(ID_BUTTON_QUIT), "Quit"); };
    // done never holds; the walk finishes through ModalRunEnded, which accepts the end because
    // this step is marked endsRun.
    quit.done = [] { return false; };  // ShowModal returns; no tick comes after it
    quit.endsRun = true;
    return quit;
}

void AddSteps(Driver& driver, const Plan& plan, Display* display) {
    AddWindowOpens(driver);
    // The Browse walks return here, because AddBrowseSteps adds its own steps through Quit.
    if (plan.walk == Plan::Walk::BrowseCancel || plan.walk == Plan::Walk::BrowseChoose) {
        AddBrowseSteps(driver, plan, display);
        return;
    }
    AddEnterFolder(driver, plan.folder, plan.walk == Plan::Walk::Typing);
    // The Show walk clicks Start without comparing the listing.
    AddStart(driver, plan.folder, plan.walk != Plan::Walk::Show);
    if (plan.walk == Plan::Walk::Full) {
        AddDownAndBack(driver, plan.folder);
        AddFileDetails(driver, plan.folder, display);
    } else if (plan.walk == Plan::Walk::Show) {
        AddWaitForScreenshot(driver, plan.doneFile, display);
    }
    driver.Add(QuitStep());
}

}  // namespace e2e
