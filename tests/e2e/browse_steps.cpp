// The folder dialog's walks, after the window opened. The dialog is opened
// by a simulated click, so it shows inside the simulator's yield: every step
// until it closes sends plain XTEST input.
#include <unistd.h>

#include <string>
#include <vector>

#include <X11/keysym.h>
#include <X11/extensions/XTest.h>

#include <wx/dialog.h>
#include <wx/dirctrl.h>
#include <wx/filename.h>
#include <wx/filepicker.h>
#include <wx/listctrl.h>
#include <wx/textctrl.h>
#include <wx/treectrl.h>

#include "mainwindow.h"
#include "steps.h"
#include "text.h"
#include "user_input.h"
#include "window_access.h"
#include "x11_windows.h"

namespace e2e {

namespace {

// A click on the picker's Browse button, until its folder dialog is on the
// screen.
void AddOpenFolderDialog(Driver& driver, Display* display) {
    // The steps' lambdas capture `boxes` by reference, so the driver's watcher must outlive every
    // step added here.
    BoxWatcher& boxes = driver.boxes();
    Step browse;
    browse.name = "click Browse";
    browse.waitingFor = "the folder dialog to be on the screen";
    browse.act = [] {
        return ClickOn(Access(FindMainWindow()).DirPicker()->GetPickerCtrl(), "the Browse button");
    };
    // The step expects the folder dialog and not a message box.
    browse.expectsFolderDialog = true;
    // The watcher records the dialog when it opens, which alone does not mean it is mapped; the
    // step is done once a top-level window with its title, owned by this process, is on the X
    // display.
    browse.done = [&boxes, display] {
        return boxes.folderDialog &&
               e2e::FindTopLevel(display, Utf8(boxes.folderDialog->GetTitle()), getpid());
    };
    browse.timeoutMs = 10000;
    driver.Add(browse);
}

// Escape in the folder dialog: the picker keeps `start` and nothing is
// listed.
void AddCancelFolderDialog(Driver& driver, const std::string& start, Display* display) {
    BoxWatcher& boxes = driver.boxes();
    Step escape;
    escape.name = "press Escape in the folder dialog";
    escape.waitingFor = "the dialog to close";
    // The dialog runs inside the simulator's yield, so the key goes out as raw XTEST input.
    escape.usesSimulator = false;
    escape.expectsFolderDialog = true;
    escape.act = [&boxes, display] {
        // Relies on the Browse step having left a folder dialog recorded in the watcher.
        const auto dialog =
            e2e::FindTopLevel(display, Utf8(boxes.folderDialog->GetTitle()), getpid());
        if (!dialog) return std::string("the folder dialog is not on the screen");
        // The pointer is moved onto the dialog's centre and the X focus set to its window, so that
        // Escape reaches the dialog and not the main window.
        XTestFakeMotionEvent(display, DefaultScreen(display), dialog->x + dialog->width / 2,
                             dialog->y + dialog->height / 2, CurrentTime);
        XSetInputFocus(display, dialog->id, RevertToPointerRoot, CurrentTime);
        return PressKey(display, XK_Escape);
    };
    // Each walk opens the folder dialog once, so one recorded close means this one; Exit counts it
    // only for the recorded dialog.
    escape.done = [&boxes] { return boxes.folderDialogsExited == 1; };
    escape.verify = [start] {
        std::vector<std::string> problems;
        MainWindow* w = FindMainWindow();
        // Compared as UTF-8 text, so `start` must be given in UTF-8.
        if (Utf8(Access(w).DirPicker()->GetPath()) != start)
            problems.push_back("cancelling changed the picker to " +
                               Quote(Access(w).DirPicker()->GetPath()));
        if (Access(w).ListCtrl()->GetItemCount() != 0)
            problems.push_back("cancelling started a listing");
        return problems;
    };
    driver.Add(escape);
}

// In the folder dialog opened on `start`, a click on the folder target in
// its tree and then on OK: the picker holds `chosen` and nothing is listed.
void AddChooseInFolderDialog(Driver& driver, const std::string& start, const std::string& chosen,
                             Display* display) {
    BoxWatcher& boxes = driver.boxes();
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
        // The dialog must open on `start`, or the row named target below would lead to some other
        // folder than `chosen`.
        if (Utf8(dirs->GetPath()) != start)
            return "the dialog opened on " + Quote(dirs->GetPath()) + ", not on " +
                   Quote(wxString::FromUTF8(start));
        wxTreeCtrl* rows = dirs->GetTreeCtrl();
        // The tree's selection is the folder it opened on; only that row's direct children are
        // scanned for the label target.
        const wxTreeItemId opened = rows->GetSelection();
        wxTreeItemIdValue cookie;
        for (wxTreeItemId item = rows->GetFirstChild(opened, cookie); item.IsOk();
             item = rows->GetNextChild(opened, cookie)) {
            if (rows->GetItemText(item) != "target") continue;
            wxRect rect;
            // With textOnly set, the rectangle is the label's, in the tree's client coordinates;
            // its centre is checked against the visible client area because a row scrolled out of
            // view cannot be hit by a real click.
            if (!rows->GetBoundingRect(item, rect, true))
                return std::string("the tree has no place for the row of target");
            const wxPoint at(rect.x + rect.width / 2, rect.y + rect.height / 2);
            if (!wxRect(rows->GetClientSize()).Contains(at))
                return std::string("the row of target is not in view in the tree");
            // Returns right after the first row labelled target, whatever the click reports.
            return ClickWithXTest(display, rows->ClientToScreen(at));
        }
        return std::string("the tree shows no folder target under the folder it opened on");
    };
    // `chosen` is the plan's folder plus "/target": a folder of "/tmp/x" gives "/tmp/x/target",
    // which the tree's path must equal.
    pick.done = [tree, chosen] { return tree() && Utf8(tree()->GetPath()) == chosen; };
    driver.Add(pick);

    Step ok;
    ok.name = "click OK in the folder dialog";
    ok.waitingFor = "the dialog to close";
    ok.usesSimulator = false;
    ok.expectsFolderDialog = true;
    ok.act = [&boxes, display] {
        // OK is found by the standard wxID_OK among the dialog's windows, and clicked at its
        // on-screen centre.
        wxWindow* button = boxes.folderDialog->FindWindow(wxID_OK);
        if (!button || !button->IsShownOnScreen())
            return std::string("the dialog has no OK button");
        const wxRect rect = button->GetScreenRect();
        return ClickWithXTest(display, wxPoint(rect.x + rect.width / 2, rect.y + rect.height / 2));
    };
    // As with Escape, the one folder dialog of the walk has closed.
    ok.done = [&boxes] { return boxes.folderDialogsExited == 1; };
    ok.verify = [chosen] {
        std::vector<std::string> problems;
        MainWindow* w = FindMainWindow();
        if (Utf8(Access(w).DirPicker()->GetPath()) != chosen)
            problems.push_back("the picker holds " + Quote(Access(w).DirPicker()->GetPath()) +
                               ", not the chosen " + Quote(wxString::FromUTF8(chosen)));
        // The picker's path and its text field are both checked, since either could lag behind the
        // other.
        if (Utf8(Access(w).DirPicker()->GetTextCtrl()->GetValue()) != chosen)
            problems.push_back("the picker's field shows " +
                               Quote(Access(w).DirPicker()->GetTextCtrl()->GetValue()));
        if (Access(w).ListCtrl()->GetItemCount() != 0)
            problems.push_back("choosing a folder started a listing by itself");
        return problems;
    };
    driver.Add(ok);
}

// A click on Start lists the chosen folder: its one file.
void AddStartOnChosen(Driver& driver, const std::string& chosen) {
    Step scan;
    scan.name = "click Start";
    scan.waitingFor = "the summary line of " + chosen;
    // Unlike the dialog steps, Start is clicked through the simulator, as the folder dialog has
    // closed by now.
    scan.act = [] { return ClickOn(FindMainWindow()->FindWindow(ID_BUTTON), "Start"); };
    scan.done = [chosen] { return SummaryIs(FindMainWindow(), chosen); };
    scan.verify = [chosen] {
        // The chosen folder must list its single file, inside.bin at 3.00 MB, and a summary of one
        // item.
        return Compare(FindMainWindow(), {chosen,
                                          false,
                                          {{"inside.bin", "3.00 MB", kMegaFile, kFileImage}},
                                          ": 1 items, 3.00 MB total"});
    };
    driver.Add(scan);
}

}  // namespace

void AddBrowseSteps(Driver& driver, const Plan& plan, Display* display) {
    // Choosing first enters the plan's folder, so the dialog opens on it; cancelling starts from
    // the home folder, which the picker is expected to keep.
    const bool choose = plan.walk == Plan::Walk::BrowseChoose;
    const std::string start = choose ? plan.folder : Utf8(wxFileName::GetHomeDir());
    const std::string chosen = plan.folder + "/target";

    if (choose) AddEnterFolder(driver, start, false);
    AddOpenFolderDialog(driver, display);
    if (choose) {
        AddChooseInFolderDialog(driver, start, chosen, display);
        AddStartOnChosen(driver, chosen);
    } else {
        AddCancelFolderDialog(driver, start, display);
    }
    // Both walks end with the same quit step.
    driver.Add(QuitStep());
}

}  // namespace e2e
