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
// and with 1, after saying which step failed and why, otherwise. Any dialog
// other than the main window and the expected details box or folder dialog,
// and any error or
// warning that the toolkit logs (which the user would see in an error box), is
// a failure of the step during which it came. A watchdog ends the process if
// anything hangs.
//
// About wxUIActionSimulator: every simulated event ends with a wxYield(), so
// the program handles the event inside the simulator call (a click on Start
// runs the whole scan there), and timer ticks can arrive inside it too. A tick
// that comes while the event loop is yielding never uses the simulator (a
// nested wxYield is an error); it only checks whether the current step is
// done. A message box opened by a double-click is shown inside such a yield,
// so the step that answers it sends its key press with XTEST directly.
#include <unistd.h>

#include <chrono>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <X11/Xlib.h>
#include <X11/keysym.h>
#include <X11/extensions/XTest.h>

#include <wx/app.h>
#include <wx/button.h>
#include <wx/clipbrd.h>
#include <wx/dirctrl.h>
#include <wx/dataobj.h>
#include <wx/evtloop.h>
#include <wx/filename.h>
#include <wx/filepicker.h>
#include <wx/init.h>
#include <wx/listctrl.h>
#include <wx/log.h>
#include <wx/modalhook.h>
#include <wx/msgdlg.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/treectrl.h>
#include <wx/timer.h>
#include <wx/uiaction.h>

#include "app.h"
#include "fixture_tree.h"
#include "mainwindow.h"
#include "text.h"
#include "watchdog.h"
#include "window_access.h"
#include "x11_windows.h"

namespace {

using Clock = std::chrono::steady_clock;

const char* const kTitle = "Marrowby - File Inventory and Disk Usage Analyzer";
const char* const kBoxTitle = "File Details";
constexpr int kTickMs = 20;
constexpr unsigned kWatchdogSeconds = 90;

// ---------------------------------------------------------------------------
// Log and failure

const Clock::time_point g_started = Clock::now();
std::unique_ptr<fixture::TempTree> g_fixture;  // removed on every way out
bool g_walkDone = false;                       // every step passed and the modal run ended

void Log(const char* format, ...) {
    const double seconds = std::chrono::duration<double>(Clock::now() - g_started).count();
    std::printf("[e2e %6.2fs] ", seconds);
    va_list args;
    va_start(args, format);
    std::vprintf(format, args);
    va_end(args);
    std::printf("\n");
    std::fflush(stdout);
}

[[noreturn]] void FailAndExit(const std::string& where, const std::string& why) {
    Log("FAILED at %s: %s", where.c_str(), why.c_str());
    // _exit runs no destructor: the tree goes here.
    if (g_fixture) fixture::RemoveTree(g_fixture->Root());
    std::fflush(stdout);
    _exit(1);
}

void OnToolkitAssert(const wxString& file, int line, const wxString& func, const wxString& cond,
                     const wxString& message) {
    FailAndExit("a toolkit assertion", (file + ":" + wxString::Format("%d", line) + " in " + func +
                                        ": " + cond + " " + message)
                                           .utf8_string());
}

// Errors and warnings that the toolkit logs. They still go on to the usual
// log target, which shows them to the user in a box.
class LogRecorder : public wxLogInterposer {
public:
    std::vector<std::string> messages;

protected:
    void DoLogRecord(wxLogLevel level, const wxString& message,
                     const wxLogRecordInfo& info) override {
        if (level <= wxLOG_Warning) {
            std::string text = (level == wxLOG_Warning ? "warning: " : "error: ") + Utf8(message);
            // What the picker's text field held then says which input caused it.
            if (auto* window = wxDynamicCast(wxWindow::FindWindowById(ID_MAINWINDOW), MainWindow))
                text += " [the picker's text field held \"" +
                        Utf8(Access(window).DirPicker()->GetTextCtrl()->GetValue()) + "\"]";
            messages.push_back(text);
        }
        if (wxLog* shown = GetOldLog()) shown->LogRecord(level, message, info);
    }
};

std::string Quote(const wxString& text) {
    std::string quoted = "\"";
    for (char c : Utf8(text)) {
        if (c == '\r')
            quoted += "\\r";
        else if (c == '\n')
            quoted += "\\n";
        else
            quoted += c;
    }
    return quoted + "\"";
}

// The first few of `lines`, one per line, and how many more there were.
std::string ListLines(const std::vector<std::string>& lines, const std::string& prefix = "") {
    constexpr size_t kShown = 6;
    std::string all;
    for (size_t i = 0; i < lines.size() && i < kShown; ++i) all += "\n    - " + prefix + lines[i];
    if (lines.size() > kShown)
        all += "\n    ... and " + std::to_string(lines.size() - kShown) + " more";
    return all;
}

// ---------------------------------------------------------------------------
// What the list shows

struct Rgb {
    int r, g, b;
};

std::string ToString(const Rgb& c) {
    return "(" + std::to_string(c.r) + ", " + std::to_string(c.g) + ", " + std::to_string(c.b) +
           ")";
}

constexpr int kFolderImage = 0;
constexpr int kFileImage = 1;

struct Row {
    std::string name;
    std::string size;
    Rgb colour;
    int image;
};

std::string ToString(const Row& row) {
    return "{" + row.name + " | " + row.size + " | " + ToString(row.colour) + " | " +
           (row.image == kFolderImage ? "folder"
            : row.image == kFileImage ? "file"
                                      : "?") +
           "}";
}

std::vector<Row> ReadRows(wxListCtrl* list) {
    std::vector<Row> rows;
    for (long i = 0; i < list->GetItemCount(); ++i) {
        wxListItem item;
        item.SetId(i);
        item.SetMask(wxLIST_MASK_IMAGE);
        list->GetItem(item);
        const wxColour colour = list->GetItemTextColour(i);
        rows.push_back({Utf8(list->GetItemText(i, 0)),
                        Utf8(list->GetItemText(i, 1)),
                        {colour.Red(), colour.Green(), colour.Blue()},
                        item.GetImage()});
    }
    return rows;
}

// A listing as the user should see it: the summary line, the ".." row or
// none, and the entries (in any order, but folders before files: the order
// within each kind is the file system's).
struct Listing {
    std::string folder;  // also what the picker shows
    bool parentRow;
    std::vector<Row> entries;
    std::string summaryTail;  // after the folder path
};

// Every way in which the window differs from `expected`; empty if none.
std::vector<std::string> Compare(MainWindow* window, const Listing& expected) {
    std::vector<std::string> problems;
    const std::string summary = Utf8(Access(window).StatusText()->GetLabelText());
    if (summary != expected.folder + expected.summaryTail)
        problems.push_back("summary line is " + Quote(summary) + ", expected " +
                           Quote(expected.folder + expected.summaryTail));

    const std::string picker = Utf8(Access(window).DirPicker()->GetPath());
    if (picker != expected.folder)
        problems.push_back("picker shows " + Quote(picker) + ", expected " +
                           Quote(expected.folder));

    wxListCtrl* list = Access(window).ListCtrl();
    wxListItem heading;
    heading.SetMask(wxLIST_MASK_TEXT);
    std::string headings;
    for (int c = 0; c < list->GetColumnCount(); ++c) {
        list->GetColumn(c, heading);
        headings += (c ? "|" : "") + Utf8(heading.GetText());
    }
    if (headings != "Name|Size") problems.push_back("column headings are " + Quote(headings));

    std::vector<Row> rows = ReadRows(list);
    const size_t wanted = expected.entries.size() + (expected.parentRow ? 1 : 0);
    if (rows.size() != wanted)
        problems.push_back("the list has " + std::to_string(rows.size()) + " rows, expected " +
                           std::to_string(wanted));

    size_t first = 0;
    if (expected.parentRow) {
        const Row parent{"..", "go back", {128, 0, 0}, kFolderImage};
        if (rows.empty() || ToString(rows[0]) != ToString(parent))
            problems.push_back("row 0 is " + (rows.empty() ? "missing" : ToString(rows[0])) +
                               ", expected " + ToString(parent));
        first = 1;
    }
    bool seenFile = false;
    for (size_t i = first; i < rows.size(); ++i) {
        if (rows[i].image == kFileImage) seenFile = true;
        if (rows[i].image == kFolderImage && seenFile)
            problems.push_back("folder row " + ToString(rows[i]) + " comes after a file row");
    }
    for (const Row& want : expected.entries) {
        int found = 0;
        for (size_t i = first; i < rows.size(); ++i) {
            if (rows[i].name != want.name) continue;
            ++found;
            if (ToString(rows[i]) != ToString(want))
                problems.push_back("row " + std::to_string(i) + " is " + ToString(rows[i]) +
                                   ", expected " + ToString(want));
        }
        if (found != 1)
            problems.push_back(Quote(want.name) + " is listed " + std::to_string(found) +
                               " times, expected once");
    }
    for (size_t i = first; i < rows.size(); ++i) {
        bool known = false;
        for (const Row& want : expected.entries) known = known || want.name == rows[i].name;
        if (!known) problems.push_back("unexpected row " + ToString(rows[i]));
    }
    return problems;
}

// ---------------------------------------------------------------------------
// Message boxes, seen through the toolkit's modal-dialog hook (which lets
// them show as usual)

class BoxWatcher : public wxModalDialogHook {
public:
    int entered = 0;
    int exited = 0;
    wxString message;
    wxString caption;
    long style = 0;
    // Whether the current step expects a message box.
    bool expected = false;
    // Whether the current step expects the picker's folder dialog (any
    // dialog that is not a message box), and the one that opened.
    bool folderDialogExpected = false;
    wxDialog* folderDialog = nullptr;
    int folderDialogsEntered = 0;
    int folderDialogsExited = 0;
    // Called for any other dialog, with what is known of it.
    std::function<void(const std::string&)> onUnexpected;

protected:
    int Enter(wxDialog* dialog) override {
        if (dialog == wxWindow::FindWindowById(ID_MAINWINDOW)) return wxID_NONE;
        auto* box = dynamic_cast<wxMessageDialogBase*>(dialog);
        if (!box && folderDialogExpected) {
            ++folderDialogsEntered;
            folderDialog = dialog;
            Log("  folder dialog opens: %s titled %s",
                Utf8(dialog->GetClassInfo()->GetClassName()).c_str(),
                Quote(dialog->GetTitle()).c_str());
            return wxID_NONE;  // show it for real
        }
        if (!box || !expected) {
            std::string what =
                "an unexpected dialog opened: " + Utf8(dialog->GetClassInfo()->GetClassName()) +
                " titled \"" + Utf8(dialog->GetTitle()) + "\"";
            if (box) what += ", saying \"" + Utf8(box->GetMessage()) + "\"";
            if (onUnexpected) onUnexpected(what);
            return wxID_CANCEL;
        }
        ++entered;
        message = box->GetMessage();
        caption = box->GetCaption();
        style = box->GetMessageDialogStyle();
        Log("  message box opens: caption %s, message %s", Quote(caption).c_str(),
            Quote(message).c_str());
        return wxID_NONE;  // show it for real
    }

    void Exit(wxDialog* dialog) override {
        if (dynamic_cast<wxMessageDialogBase*>(dialog)) {
            ++exited;
            Log("  message box closed");
        } else if (dialog == folderDialog) {
            ++folderDialogsExited;
            folderDialog = nullptr;
            Log("  folder dialog closed");
        }
    }
};

// ---------------------------------------------------------------------------
// The step machine

struct Step {
    std::string name;
    // What `done` waits for, for the timeout message.
    std::string waitingFor;
    // The act calls wxUIActionSimulator, so it must not run inside a yield.
    bool usesSimulator = true;
    // Runs once; returns an empty string on success, else why it failed.
    std::function<std::string()> act;
    // Polled on every tick after the act until it holds.
    std::function<bool()> done;
    // Once done: every mismatch between what is shown and what should be.
    std::function<std::vector<std::string>()> verify;
    int timeoutMs = 5000;
    // The act ends the window's modal run, after which no tick comes.
    bool endsRun = false;
    // A message box may open during this step.
    bool expectsBox = false;
    // The picker's folder dialog may be open during this step.
    bool expectsFolderDialog = false;
};

class Driver : public wxEvtHandler {
public:
    Driver() {
        m_Boxes.onUnexpected = [this](const std::string& what) {
            FailAndExit(Where(), what + ListLines(m_Log.messages, "the toolkit logged "));
        };
        m_Boxes.Register();
        m_Timer.SetOwner(this);
        Bind(wxEVT_TIMER, &Driver::OnTick, this);
    }

    void Add(Step step) { m_Steps.push_back(std::move(step)); }
    BoxWatcher& boxes() { return m_Boxes; }

    void Start() {
        m_StepSince = Clock::now();
        m_Timer.Start(kTickMs);
    }

    // Called once ShowModal has returned.
    void ModalRunEnded() {
        m_Timer.Stop();
        if (!m_Log.messages.empty())
            FailAndExit(Where(),
                        "the toolkit reported, and showed the user:" + ListLines(m_Log.messages));
        if (m_Index >= m_Steps.size() || !m_Steps[m_Index].endsRun || !m_Acted)
            FailAndExit(Where(), "the window's modal run ended before the walk was over");
        Log("step %zu/%zu ok: the window's modal run ended", m_Index + 1, m_Steps.size());
        g_walkDone = true;
    }

private:
    std::string Where() const {
        if (m_Index >= m_Steps.size()) return "the end of the walk";
        return "step " + std::to_string(m_Index + 1) + "/" + std::to_string(m_Steps.size()) + " (" +
               m_Steps[m_Index].name + ")";
    }

    void OnTick(wxTimerEvent&) {
        if (m_Index >= m_Steps.size()) return;
        const Step& step = m_Steps[m_Index];
        m_Boxes.expected = step.expectsBox;
        m_Boxes.folderDialogExpected = step.expectsFolderDialog;
        if (!m_Log.messages.empty())
            FailAndExit(Where(),
                        "the toolkit reported, and showed the user:" + ListLines(m_Log.messages));
        const wxEventLoopBase* loop = wxEventLoopBase::GetActive();
        const bool yielding = loop && loop->IsYielding();
        const int elapsedMs = static_cast<int>(
            std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - m_StepSince)
                .count());

        if (!m_Acted) {
            if (elapsedMs > step.timeoutMs)
                FailAndExit(Where(),
                            "could not start within " + std::to_string(step.timeoutMs) + " ms");
            if (step.usesSimulator && yielding) return;
            m_Acted = true;
            Log("step %zu/%zu: %s", m_Index + 1, m_Steps.size(), step.name.c_str());
            // Ticks that come during the act (inside the simulator's yields,
            // or a message box's loop) may finish this step and go on.
            if (step.act) {
                const std::string error = step.act();
                if (!error.empty()) FailAndExit(Where(), error);
            }
            return;
        }

        if (step.done && step.done()) {
            if (step.verify) {
                const std::vector<std::string> problems = step.verify();
                if (!problems.empty())
                    FailAndExit(Where(), "the window is not as expected:" + ListLines(problems));
            }
            Log("step %zu/%zu ok (%d ms)", m_Index + 1, m_Steps.size(), elapsedMs);
            ++m_Index;
            m_Acted = false;
            m_StepSince = Clock::now();
            return;
        }

        if (elapsedMs > step.timeoutMs)
            FailAndExit(Where(), "timed out after " + std::to_string(step.timeoutMs) +
                                     " ms waiting for " + step.waitingFor);
    }

    std::vector<Step> m_Steps;
    size_t m_Index = 0;
    bool m_Acted = false;
    Clock::time_point m_StepSince;
    wxTimer m_Timer;
    BoxWatcher m_Boxes;
    LogRecorder m_Log;
};

// ---------------------------------------------------------------------------
// Input

MainWindow* FindMainWindow() {
    return wxDynamicCast(wxWindow::FindWindowById(ID_MAINWINDOW), MainWindow);
}

wxPoint Centre(const wxRect& r) { return wxPoint(r.x + r.width / 2, r.y + r.height / 2); }

std::string ClickOn(wxWindow* control, const char* what) {
    if (!control || !control->IsShownOnScreen()) return std::string(what) + " is not on screen";
    const wxPoint at = Centre(control->GetScreenRect());
    wxUIActionSimulator sim;
    if (!sim.MouseMove(at)) return "the simulator cannot move the pointer";
    sim.MouseClick();
    return {};
}

// The list's rows live in a child window below the column headings (the
// generic list control on GTK): the tallest child of the list.
wxWindow* ListBody(wxListCtrl* list) {
    wxWindow* body = nullptr;
    for (wxWindow* child : list->GetChildren())
        if (!body || child->GetSize().y > body->GetSize().y) body = child;
    return body;
}

std::string DoubleClickRow(MainWindow* window, const std::string& name) {
    wxListCtrl* list = Access(window).ListCtrl();
    const long row = list->FindItem(-1, wxString::FromUTF8(name));
    if (row < 0) return "no row " + Quote(wxString::FromUTF8(name)) + " to double-click";
    // The rectangle is relative to the list's client area, headings included.
    wxRect rect;
    if (!list->GetItemRect(row, rect, wxLIST_RECT_LABEL))
        return "no rectangle for row " + std::to_string(row);
    // In the name, a little right of where it starts.
    const wxPoint at = list->ClientToScreen(wxPoint(rect.x + 8, rect.y + rect.height / 2));
    if (!ListBody(list) || wxFindWindowAtPoint(at) != ListBody(list))
        return "row " + std::to_string(row) + " (" + name + ") is not visible in the list";
    wxUIActionSimulator sim;
    sim.MouseMove(at);
    sim.MouseDblClick();
    return {};
}

// Answers the details box as a person would: the box gets the keyboard focus
// (as a window manager gives it to a new dialog), the pointer goes over it and
// Enter is pressed, which the box's OK button takes. Plain XTEST, no
// simulator: the box may be showing inside one of the simulator's yields.
std::string AnswerBoxWithEnter(Display* display) {
    const auto box = e2e::FindTopLevel(display, kBoxTitle, getpid());
    if (!box) return std::string("no window titled \"") + kBoxTitle + "\" on the screen";
    XTestFakeMotionEvent(display, DefaultScreen(display), box->x + box->width / 2,
                         box->y + box->height / 2, CurrentTime);
    XSetInputFocus(display, box->id, RevertToPointerRoot, CurrentTime);
    const KeyCode enter = XKeysymToKeycode(display, XK_Return);
    if (!enter) return "the keyboard has no Return key";
    XTestFakeKeyEvent(display, enter, True, CurrentTime);
    XTestFakeKeyEvent(display, enter, False, CurrentTime);
    XSync(display, False);
    return {};
}

// Presses and releases the key `keysym` with plain XTEST.
std::string PressKey(Display* display, KeySym keysym) {
    const KeyCode code = XKeysymToKeycode(display, keysym);
    if (!code) return "the keyboard has no key for keysym " + std::to_string(keysym);
    XTestFakeKeyEvent(display, code, True, CurrentTime);
    XTestFakeKeyEvent(display, code, False, CurrentTime);
    XSync(display, False);
    return {};
}

// A click of the left button at `at` (screen coordinates) with plain XTEST.
std::string ClickWithXTest(Display* display, const wxPoint& at) {
    XTestFakeMotionEvent(display, DefaultScreen(display), at.x, at.y, CurrentTime);
    XTestFakeButtonEvent(display, 1, True, CurrentTime);
    XTestFakeButtonEvent(display, 1, False, CurrentTime);
    XSync(display, False);
    return {};
}

// ---------------------------------------------------------------------------
// The walks

constexpr std::uint64_t KiB = 1024, MiB = 1024 * KiB, GiB = 1024 * MiB;

// The tree of the full walk. Sizes are chosen so that every listing shows
// different size classes, and so that going back shows the stored listing,
// not a new scan: "alpha" holds a hidden 600 MiB file that its row in the
// first listing counts (a folder's total includes hidden entries) but that
// entering it does not list (the check box is clear), so after ".." its row
// shows the sum of what was listed inside it.
// Throws std::runtime_error when a part cannot be made.
void BuildWalkTree(fixture::TempTree& tree, const std::string& root) {
    tree.MakeFolder(root + "/alpha/deep");
    tree.MakeFile(root + "/alpha/a.bin", 5000);
    tree.MakeFile(root + "/alpha/deep/b.bin", 3 * MiB);
    tree.MakeFile(root + "/alpha/.secret", 600 * MiB);
    tree.MakeFolder(root + "/beta");
    tree.MakeFile(root + "/beta/big.img", 2 * GiB + 1);
    tree.MakeFolder(root + "/empty");
    tree.MakeFolder(root + "/.cache");
    tree.MakeFile(root + "/.cache/cache.db", 1000);
    tree.MakeFile(root + "/notes.txt", 700);
    tree.MakeFile(root + "/photo.jpg", 20000);
    tree.MakeFile(root + "/huge.iso", 5 * GiB);
    tree.MakeFile(root + "/.hidden", 100);
}

const Rgb kSmallFolder{65, 131, 106}, kLargeFolder{160, 0, 0};
const Rgb kHugeFile{0, 0, 255}, kKiloFile{63, 63, 63}, kTinyFile{138, 138, 138};
const Rgb kMegaFile{0, 0, 32};

Listing RootBeforeVisit(const std::string& root) {
    return {root,
            false,
            {{"alpha", "603.00 MB", kSmallFolder, kFolderImage},
             {"beta", "2.00 GB", kLargeFolder, kFolderImage},
             {"empty", "0.00 MB", kSmallFolder, kFolderImage},
             {"notes.txt", " 700 B", kTinyFile, kFileImage},
             {"photo.jpg", "19.53 KB", kKiloFile, kFileImage},
             {"huge.iso", "5.00 GB", kHugeFile, kFileImage}},
            ": 6 items, 7.59 GB total"};
}

Listing Alpha(const std::string& root) {
    return {root + "/alpha",
            true,
            {{"deep", "3.00 MB", kSmallFolder, kFolderImage},
             {"a.bin", "4.88 KB", kTinyFile, kFileImage}},
            ": 2 items, 3.00 MB total"};
}

Listing RootAfterVisit(const std::string& root) {
    Listing listing = RootBeforeVisit(root);
    listing.entries[0].size = "3.00 MB";
    listing.summaryTail = ": 6 items, 7.00 GB total";
    return listing;
}

bool SummaryIs(MainWindow* window, const std::string& folder) {
    return Utf8(Access(window).StatusText()->GetLabelText()).rfind(folder + ": ", 0) == 0;
}

bool HasParentRow(MainWindow* window) {
    return Access(window).ListCtrl()->GetItemCount() > 0 &&
           Access(window).ListCtrl()->GetItemText(0) == "..";
}

struct Plan {
    enum class Walk { Full, Typing, Show, BrowseCancel, BrowseChoose };
    Walk walk = Walk::Full;
    std::string folder;    // entered into the picker, then scanned
    std::string doneFile;  // Show: Quit once this file exists
};

Step QuitStep() {
    Step quit;
    quit.name = "click Quit";
    quit.waitingFor = "the window's modal run to end";
    quit.act = [] { return ClickOn(FindMainWindow()->FindWindow(ID_BUTTON_QUIT), "Quit"); };
    quit.done = [] { return false; };  // ShowModal returns; no tick comes after it
    quit.endsRun = true;
    return quit;
}

void AddBrowseSteps(Driver& driver, const Plan& plan, Display* display);

void AddSteps(Driver& driver, const Plan& plan, Display* display) {
    const std::string root = plan.folder;
    auto window = [] { return FindMainWindow(); };

    // The window may still change its size once right after it is shown;
    // input waits until it has kept one size for a moment.
    struct Settle {
        wxSize size;
        Clock::time_point since;
    };
    auto settle = std::make_shared<Settle>();
    Step open;
    open.name = "the window opens";
    open.waitingFor = "the main window to be shown and keep its size";
    open.usesSimulator = false;
    open.done = [window, settle] {
        MainWindow* w = window();
        if (!w || !w->IsShownOnScreen() || !Access(w).DirPicker()->GetTextCtrl()->IsShownOnScreen())
            return false;
        if (w->GetSize() != settle->size) {
            settle->size = w->GetSize();
            settle->since = Clock::now();
            return false;
        }
        return Clock::now() - settle->since > std::chrono::milliseconds(150);
    };
    open.verify = [window] {
        std::vector<std::string> problems;
        MainWindow* w = window();
        if (Utf8(w->GetTitle()) != kTitle) problems.push_back("title is " + Quote(w->GetTitle()));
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
    if (plan.walk == Plan::Walk::BrowseCancel || plan.walk == Plan::Walk::BrowseChoose) {
        AddBrowseSteps(driver, plan, display);
        return;
    }

    Step focus;
    focus.name = "click into the picker's text field";
    focus.waitingFor = "the text field to have the keyboard focus";
    focus.act = [window] {
        return ClickOn(Access(window()).DirPicker()->GetTextCtrl(), "the picker");
    };
    focus.done = [window] {
        return wxWindow::FindFocus() == Access(window()).DirPicker()->GetTextCtrl();
    };
    driver.Add(focus);

    const bool typing = plan.walk == Plan::Walk::Typing;
    Step type;
    type.name = (typing ? "select all and type " : "select all and paste ") + root;
    type.waitingFor = "the text field and the picker to hold " + root;
    type.act = [root, typing] {
        wxUIActionSimulator sim;
        sim.Char('a', wxMOD_CONTROL);
        if (typing) {
            if (!sim.Text(root.c_str())) return std::string("the simulator cannot type the path");
            return std::string();
        }
        // The path as a person pastes it: one change of the field's text.
        if (!wxTheClipboard->Open()) return std::string("cannot open the clipboard");
        wxTheClipboard->SetData(new wxTextDataObject(wxString::FromUTF8(root)));
        wxTheClipboard->Close();
        sim.Char('v', wxMOD_CONTROL);
        return std::string();
    };
    type.done = [window, root] {
        MainWindow* w = window();
        return Utf8(Access(w).DirPicker()->GetTextCtrl()->GetValue()) == root &&
               Utf8(Access(w).DirPicker()->GetPath()) == root;
    };
    type.verify = [window] {
        std::vector<std::string> problems;
        if (Access(window()).ListCtrl()->GetItemCount() != 0)
            problems.push_back("choosing a folder started a listing by itself");
        return problems;
    };
    driver.Add(type);

    Step start;
    start.name = "click Start";
    start.waitingFor = "the summary line of " + root;
    start.act = [window] { return ClickOn(window()->FindWindow(ID_BUTTON), "Start"); };
    start.done = [window, root] { return SummaryIs(window(), root); };
    if (plan.walk != Plan::Walk::Show)
        start.verify = [window, root] { return Compare(window(), RootBeforeVisit(root)); };
    start.timeoutMs = 10000;
    driver.Add(start);

    if (plan.walk == Plan::Walk::Full) {
        Step down;
        down.name = "double-click the folder alpha";
        down.waitingFor = "the listing of " + root + "/alpha";
        down.act = [window] { return DoubleClickRow(window(), "alpha"); };
        down.done = [window, root] { return SummaryIs(window(), root + "/alpha"); };
        down.verify = [window, root] { return Compare(window(), Alpha(root)); };
        driver.Add(down);

        Step up;
        up.name = "double-click ..";
        up.waitingFor = "the listing of " + root + " again";
        up.act = [window] { return DoubleClickRow(window(), ".."); };
        up.done = [window, root] { return SummaryIs(window(), root) && !HasParentRow(window()); };
        up.verify = [window, root] { return Compare(window(), RootAfterVisit(root)); };
        driver.Add(up);

        BoxWatcher& boxes = driver.boxes();
        const std::string expectedMessage = "File: " + root + "/huge.iso\r\nSize: 5368709120 bytes";
        Step file;
        file.name = "double-click the file huge.iso";
        file.waitingFor = "its details box to be on the screen";
        file.act = [window] { return DoubleClickRow(window(), "huge.iso"); };
        file.expectsBox = true;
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
        answer.usesSimulator = false;
        answer.act = [display] { return AnswerBoxWithEnter(display); };
        answer.expectsBox = true;
        answer.done = [&boxes] { return boxes.exited == 1; };
        answer.verify = [window, root] { return Compare(window(), RootAfterVisit(root)); };
        driver.Add(answer);
    } else if (plan.walk == Plan::Walk::Show) {
        auto since = std::make_shared<Clock::time_point>();
        Step away;
        away.name = "move the pointer off the window";
        away.waitingFor = "the window to settle";
        away.act = [since] {
            wxUIActionSimulator sim;
            sim.MouseMove(0, 0);
            *since = Clock::now();
            return std::string();
        };
        // Long enough for a tool tip to go and the last repaint to land.
        away.done = [since] { return Clock::now() - *since > std::chrono::milliseconds(700); };
        driver.Add(away);

        Step ready;
        ready.name = "wait for the screenshot";
        ready.waitingFor = plan.doneFile + " to exist";
        ready.usesSimulator = false;
        ready.act = [display] {
            const auto top = e2e::FindTopLevel(display, kTitle, getpid());
            if (!top) return std::string("the main window is not on the screen");
            std::printf("READY 0x%lx\n", static_cast<unsigned long>(top->id));
            std::fflush(stdout);
            return std::string();
        };
        const std::string doneFile = plan.doneFile;
        ready.done = [doneFile] { return access(doneFile.c_str(), F_OK) == 0; };
        ready.timeoutMs = 120000;
        driver.Add(ready);
    }

    driver.Add(QuitStep());
}

// The folder dialog's walks, after the window opened. The dialog is opened
// by a simulated click, so it shows inside the simulator's yield: every step
// until it closes sends plain XTEST input.
void AddBrowseSteps(Driver& driver, const Plan& plan, Display* display) {
    BoxWatcher& boxes = driver.boxes();
    const bool choose = plan.walk == Plan::Walk::BrowseChoose;
    const std::string start = choose ? plan.folder : Utf8(wxFileName::GetHomeDir());
    const std::string chosen = plan.folder + "/target";

    if (choose) {
        Step focus;
        focus.name = "click into the picker's text field";
        focus.waitingFor = "the text field to have the keyboard focus";
        focus.act = [] {
            return ClickOn(Access(FindMainWindow()).DirPicker()->GetTextCtrl(), "the picker");
        };
        focus.done = [] {
            return wxWindow::FindFocus() == Access(FindMainWindow()).DirPicker()->GetTextCtrl();
        };
        driver.Add(focus);

        Step paste;
        paste.name = "select all and paste " + start;
        paste.waitingFor = "the picker to hold " + start;
        paste.act = [start] {
            wxUIActionSimulator sim;
            sim.Char('a', wxMOD_CONTROL);
            if (!wxTheClipboard->Open()) return std::string("cannot open the clipboard");
            wxTheClipboard->SetData(new wxTextDataObject(wxString::FromUTF8(start)));
            wxTheClipboard->Close();
            sim.Char('v', wxMOD_CONTROL);
            return std::string();
        };
        paste.done = [start] {
            return Utf8(Access(FindMainWindow()).DirPicker()->GetPath()) == start;
        };
        driver.Add(paste);
    }

    Step browse;
    browse.name = "click Browse";
    browse.waitingFor = "the folder dialog to be on the screen";
    browse.act = [] {
        return ClickOn(Access(FindMainWindow()).DirPicker()->GetPickerCtrl(), "the Browse button");
    };
    browse.expectsFolderDialog = true;
    browse.done = [&boxes, display] {
        return boxes.folderDialog &&
               e2e::FindTopLevel(display, Utf8(boxes.folderDialog->GetTitle()), getpid());
    };
    browse.timeoutMs = 10000;
    driver.Add(browse);

    if (!choose) {
        Step escape;
        escape.name = "press Escape in the folder dialog";
        escape.waitingFor = "the dialog to close";
        escape.usesSimulator = false;
        escape.expectsFolderDialog = true;
        escape.act = [&boxes, display] {
            const auto dialog =
                e2e::FindTopLevel(display, Utf8(boxes.folderDialog->GetTitle()), getpid());
            if (!dialog) return std::string("the folder dialog is not on the screen");
            XTestFakeMotionEvent(display, DefaultScreen(display), dialog->x + dialog->width / 2,
                                 dialog->y + dialog->height / 2, CurrentTime);
            XSetInputFocus(display, dialog->id, RevertToPointerRoot, CurrentTime);
            return PressKey(display, XK_Escape);
        };
        escape.done = [&boxes] { return boxes.folderDialogsExited == 1; };
        escape.verify = [start] {
            std::vector<std::string> problems;
            MainWindow* w = FindMainWindow();
            if (Utf8(Access(w).DirPicker()->GetPath()) != start)
                problems.push_back("cancelling changed the picker to " +
                                   Quote(Access(w).DirPicker()->GetPath()));
            if (Access(w).ListCtrl()->GetItemCount() != 0)
                problems.push_back("cancelling started a listing");
            return problems;
        };
        driver.Add(escape);
        driver.Add(QuitStep());
        return;
    }

    // The dialog's folder tree: the toolkit's generic one, whose rows are
    // the toolkit's own windows (GTK's file chooser has none).
    auto tree = [&boxes]() -> wxGenericDirCtrl* {
        if (!boxes.folderDialog) return nullptr;
        for (wxWindow* child : boxes.folderDialog->GetChildren())
            if (auto* dirs = dynamic_cast<wxGenericDirCtrl*>(child)) return dirs;
        return nullptr;
    };
    Step pick;
    pick.name = "click the folder target in the dialog's tree";
    pick.waitingFor = "the tree to select " + chosen;
    pick.usesSimulator = false;
    pick.expectsFolderDialog = true;
    pick.act = [tree, start, display] {
        wxGenericDirCtrl* dirs = tree();
        if (!dirs) return std::string("the folder dialog has no folder tree of the toolkit's");
        if (Utf8(dirs->GetPath()) != start)
            return "the dialog opened on " + Quote(dirs->GetPath()) + ", not on " +
                   Quote(wxString::FromUTF8(start));
        wxTreeCtrl* rows = dirs->GetTreeCtrl();
        const wxTreeItemId opened = rows->GetSelection();
        wxTreeItemIdValue cookie;
        for (wxTreeItemId item = rows->GetFirstChild(opened, cookie); item.IsOk();
             item = rows->GetNextChild(opened, cookie)) {
            if (rows->GetItemText(item) != "target") continue;
            wxRect rect;
            if (!rows->GetBoundingRect(item, rect, true))
                return std::string("the tree has no place for the row of target");
            const wxPoint at(rect.x + rect.width / 2, rect.y + rect.height / 2);
            if (!wxRect(rows->GetClientSize()).Contains(at))
                return std::string("the row of target is not in view in the tree");
            return ClickWithXTest(display, rows->ClientToScreen(at));
        }
        return std::string("the tree shows no folder target under the folder it opened on");
    };
    pick.done = [tree, chosen] { return tree() && Utf8(tree()->GetPath()) == chosen; };
    driver.Add(pick);

    Step ok;
    ok.name = "click OK in the folder dialog";
    ok.waitingFor = "the dialog to close";
    ok.usesSimulator = false;
    ok.expectsFolderDialog = true;
    ok.act = [&boxes, display] {
        wxWindow* button = boxes.folderDialog->FindWindow(wxID_OK);
        if (!button || !button->IsShownOnScreen())
            return std::string("the dialog has no OK button");
        const wxRect rect = button->GetScreenRect();
        return ClickWithXTest(display, wxPoint(rect.x + rect.width / 2, rect.y + rect.height / 2));
    };
    ok.done = [&boxes] { return boxes.folderDialogsExited == 1; };
    ok.verify = [chosen] {
        std::vector<std::string> problems;
        MainWindow* w = FindMainWindow();
        if (Utf8(Access(w).DirPicker()->GetPath()) != chosen)
            problems.push_back("the picker holds " + Quote(Access(w).DirPicker()->GetPath()) +
                               ", not the chosen " + Quote(wxString::FromUTF8(chosen)));
        if (Utf8(Access(w).DirPicker()->GetTextCtrl()->GetValue()) != chosen)
            problems.push_back("the picker's field shows " +
                               Quote(Access(w).DirPicker()->GetTextCtrl()->GetValue()));
        if (Access(w).ListCtrl()->GetItemCount() != 0)
            problems.push_back("choosing a folder started a listing by itself");
        return problems;
    };
    driver.Add(ok);

    Step scan;
    scan.name = "click Start";
    scan.waitingFor = "the summary line of " + chosen;
    scan.act = [] { return ClickOn(FindMainWindow()->FindWindow(ID_BUTTON), "Start"); };
    scan.done = [chosen] { return SummaryIs(FindMainWindow(), chosen); };
    scan.verify = [chosen] {
        return Compare(FindMainWindow(), {chosen,
                                          false,
                                          {{"inside.bin", "3.00 MB", kMegaFile, kFileImage}},
                                          ": 1 items, 3.00 MB total"});
    };
    driver.Add(scan);
    driver.Add(QuitStep());
}

// The folder the Browse walk chooses from: "target" (holding one file) and
// "other" side by side.
void BuildBrowseTree(fixture::TempTree& tree, const std::string& root) {
    tree.MakeFolder(root + "/other");
    tree.MakeFile(root + "/target/inside.bin", 3 * MiB);
}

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

int main(int argc, char** argv) {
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
