// The main window's reactions to the user: the actions that must change
// nothing (Escape, the check box, the picker, a column heading) and the ways
// that end the modal run (Quit, closing).
#include <functional>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include "inventory_builder.h"
#include "units.h"
#include "window_controls.h"
#include "window_fixture.h"

namespace {

wxPoint CentreOnScreen(wxWindow* w) {
    const wxRect r = w->GetScreenRect();
    return {r.x + r.width / 2, r.y + r.height / 2};
}

// Everything the list shows, for before/after comparisons: its columns and
// its rows.
struct ListSnapshot {
    int columns = 0;
    std::vector<Row> rows;
    bool operator==(const ListSnapshot& o) const { return columns == o.columns && rows == o.rows; }
};

ListSnapshot Snapshot(wxListCtrl* list) { return {list->GetColumnCount(), Rows(list)}; }

// A small listed inventory: a root folder with one sub-folder and one file,
// shown with DisplayList. The window frees the items.
void ShowSmallInventory(MainWindow* window) {
    InventoryBuilder inventory(Access(window).Inventory());
    const long root = inventory.AddRoot("/inventory");
    inventory.AddFolder(root, "sub", 5 * MiB);
    inventory.AddFile(root, "file.txt", 2048);
    Access(window).DisplayList(root);
}

// Runs the window modally; `during` runs inside the modal loop and should end
// it. Returns what ShowModal returned.
int RunModal(MainWindow* window, std::function<void()> during) {
    window->CallAfter([during] { during(); });
    return window->ShowModal();
}

}  // namespace

// ---------------------------------------------------------------------------
// Actions that must change nothing.

TEST_F(WindowTest, EscapeDoesNotEndTheModalRun) {
    Controls c;
    ASSERT_TRUE(FindControls(window, c));
    ShowSmallInventory(window);
    const ListSnapshot before = Snapshot(c.list);

    auto escapes = std::make_shared<int>(0);
    window->Bind(wxEVT_CHAR_HOOK, [escapes](wxKeyEvent& event) {
        if (event.GetKeyCode() == WXK_ESCAPE) ++*escapes;
        event.Skip();  // on to the dialog's own key handling
    });

    bool modalAfterEscape = false, shownAfterEscape = false;
    const int code = RunModal(window, [&] {
        wxUIActionSimulator sim;
        // Without a window manager the keyboard follows the pointer.
        sim.MouseMove(CentreOnScreen(c.list));
        c.list->SetFocus();
        RunPendingEvents(100);  // the pointer's move
        sim.Char(WXK_ESCAPE);
        WaitFor("the Escape key to reach the window", [&] { return *escapes == 1; });
        RunPendingEvents(300);  // whatever the key leads to
        modalAfterEscape = window->IsModal();
        shownAfterEscape = window->IsShown();
        if (window->IsModal()) window->EndModal(4242);
    });

    ASSERT_EQ(*escapes, 1) << "the Escape key never reached the window";
    EXPECT_TRUE(modalAfterEscape);
    EXPECT_TRUE(shownAfterEscape);
    EXPECT_EQ(code, 4242);
    EXPECT_FALSE(c.hidden->GetValue());
    EXPECT_EQ(Snapshot(c.list), before);
}

TEST_F(WindowTest, CheckBoxAndPickerStartNothing) {
    Controls c;
    ASSERT_TRUE(FindControls(window, c));
    ShowSmallInventory(window);
    const ListSnapshot before = Snapshot(c.list);
    const int items = Access(window).ItemCount();
    const wxString summary = c.summary->GetLabelText();
    const wxString cwd = wxGetCwd();

    EventCounter toggles(c.hidden, wxEVT_CHECKBOX);
    EventCounter pathChanges(c.picker, wxEVT_DIRPICKER_CHANGED);

    // A real click on the check box.
    wxUIActionSimulator sim;
    const wxRect box = c.hidden->GetScreenRect();
    sim.MouseMove(box.x + 8, box.y + box.height / 2);
    RunPendingEvents(50);  // the pointer's move
    sim.MouseClick();
    toggles.WaitFor(1);
    RunPendingEvents(50);  // whatever the click leads to
    ASSERT_EQ(toggles.GetCount(), 1) << "the click did not reach the check box";
    EXPECT_TRUE(c.hidden->GetValue());

    // A new path typed into the picker's field, and one set from code.
    const wxString folder = wxFileName::GetTempDir();
    c.picker->GetTextCtrl()->SetValue(folder);
    pathChanges.WaitFor(1);
    EXPECT_GE(pathChanges.GetCount(), 1) << "typing a folder did not change the picker's path";
    EXPECT_EQ(Utf8(c.picker->GetPath()), Utf8(folder));
    c.picker->SetPath("/");
    RunPendingEvents(100);  // whatever the new path leads to

    EXPECT_EQ(Snapshot(c.list), before);
    EXPECT_EQ(Access(window).ItemCount(), items);
    EXPECT_EQ(c.summary->GetLabelText(), summary);
    wxSetWorkingDirectory(cwd);
}

TEST_F(WindowTest, ColumnHeadingClickChangesNothing) {
    Controls c;
    ASSERT_TRUE(FindControls(window, c));
    ShowSmallInventory(window);
    const ListSnapshot before = Snapshot(c.list);
    ASSERT_EQ(before.columns, 2);
    ASSERT_EQ(before.rows.size(), 2u);

    EventCounter clicks(c.list, wxEVT_LIST_COL_CLICK);

    for (int col = 0; col < 2; ++col) {
        wxListEvent event(wxEVT_LIST_COL_CLICK, ID_LISTCTRL);
        event.SetEventObject(c.list);
        event.SetColumn(col);
        c.list->GetEventHandler()->ProcessEvent(event);
    }
    // And a real click on each heading.
    wxUIActionSimulator sim;
    for (int col = 0; col < 2; ++col) {
        const int x = col == 0 ? 10 : c.list->GetColumnWidth(0) + 10;
        sim.MouseMove(c.list->ClientToScreen(wxPoint(x, 8)));
        RunPendingEvents(50);  // the pointer's move
        sim.MouseClick();
        clicks.WaitFor(3 + col);
    }
    RunPendingEvents(100);  // whatever the clicks lead to
    EXPECT_EQ(clicks.GetCount(), 4) << "not every heading click reached the list";
    EXPECT_EQ(Snapshot(c.list), before);
    EXPECT_EQ(Access(window).ItemCount(), 3);
}

// ---------------------------------------------------------------------------
// Ending the modal run.

TEST_F(WindowTest, ModalRunEnds) {
    Controls c;
    ASSERT_TRUE(FindControls(window, c));
    struct Way {
        const char* what;
        std::function<void()> action;
        int code;
    };
    wxButton* quit = c.quit;
    const Way ways[] = {
        {"Quit button command event",
         [quit] {
             wxCommandEvent event(wxEVT_BUTTON, ID_BUTTON_QUIT);
             event.SetEventObject(quit);
             quit->ProcessWindowEvent(event);
         },
         10003},
        {"mouse click on Quit",
         [quit] {
             wxUIActionSimulator sim;
             sim.MouseMove(CentreOnScreen(quit));
             RunPendingEvents(50);  // the pointer's move
             sim.MouseClick();
         },
         10003},
        {"closing the window", [this] { window->Close(); }, wxID_CANCEL},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.what);
        bool ended = false;
        const int code = RunModal(window, [&] {
            way.action();
            WaitFor("the modal run to end", [&] { return !window->IsModal(); });
            ended = !window->IsModal();
            if (!ended) window->EndModal(-4242);  // keep the test from hanging
        });
        EXPECT_TRUE(ended);
        EXPECT_EQ(code, way.code);
        EXPECT_FALSE(window->IsShown());
        window->Show();
        WaitFor("the window shown again", [&] { return window->IsShownOnScreen(); });
        RunPendingEvents();  // its sizes and paints
    }
}
