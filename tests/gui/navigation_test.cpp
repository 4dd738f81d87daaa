// Start, row activation and column clicks on the real window, sent as the
// controls send them, so that the dialog's event table dispatches them to its
// handlers. Fixture trees are built in fresh temp folders.
#include <cstdint>
#include <string>
#include <vector>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/filepicker.h>
#include <wx/listctrl.h>
#include <wx/stattext.h>
#include <wx/uiaction.h>

#include "filenames.h"
#include "fixture_tree.h"
#include "list_rows.h"
#include "modal_hook.h"
#include "window_fixture.h"
#include "units.h"

namespace {

bool Has(const std::vector<Row>& rows, const wxString& name) {
    for (const Row& row : rows)
        if (row.name == name) return true;
    return false;
}

class NavigationTest : public WindowTest {
protected:
    std::vector<Row> Listed() { return Rows(List()); }
    wxString Picker() { return Access(window).DirPicker()->GetPath(); }
};

// Every Start reads the disk again and builds the inventory anew: indices
// from 0, no row of the listing before.
TEST_F(NavigationTest, StartTwiceRereadsTheFolder) {
    fixture::TempTree tree;
    tree.MakeFolder("A");
    tree.MakeFile("A/a", 10);
    tree.MakeFile("A/b", 1);
    tree.MakeFolder("A/A2");
    tree.MakeFile("f", 100);

    PressStart(WxPath(tree));
    const std::vector<Row> first = Listed();
    ASSERT_EQ(first.size(), 2u);
    ActivateNamed("A");  // the inventory grows
    ASSERT_EQ(Access(window).ItemCount(), 6);

    tree.MakeFile("later", 3000);
    tree.MakeFolder("laterdir");
    tree.Remove("A/a");
    tree.MakeFile("A/a", 20);  // A's total changes too
    PressStart(WxPath(tree));

    const std::vector<Row> second = Listed();
    ASSERT_EQ(second.size(), 4u);
    EXPECT_TRUE(Has(second, "later"));
    EXPECT_TRUE(Has(second, "laterdir"));
    EXPECT_FALSE(Has(second, ".."));
    for (size_t i = 0; i < second.size(); ++i) EXPECT_EQ(second[i].data, long(i + 1));
    EXPECT_EQ(Access(window).ItemCount(), 5);
    EXPECT_EQ(Access(window).Items().size(), 5u);
    ASSERT_NE(Find(0), nullptr);
    EXPECT_EQ(At(0)->path, WxPath(tree));
    EXPECT_EQ(At(0)->parent, 0);
    EXPECT_TRUE(At(0)->scanned);
    EXPECT_EQ(At(second[static_cast<size_t>(RowOf("A"))].data)->size, 21u);
    EXPECT_FALSE(At(second[static_cast<size_t>(RowOf("A"))].data)->scanned);
    EXPECT_EQ(At(0)->size, 3121u);
    EXPECT_EQ(Summary(), WxPath(tree) + ": 4 items, 3 KB total");
}

// Start after going down two levels takes the folder on screen as the new
// root.
TEST_F(NavigationTest, StartAfterGoingDownTwoLevels) {
    fixture::TempTree tree;
    tree.MakeFolder("A");
    tree.MakeFolder("A/B");
    tree.MakeFile("A/B/b1", 2048);
    tree.MakeFolder("A/B/C");
    tree.MakeFile("A/B/C/c", 1);
    tree.MakeFile("top", 5);

    PressStart(WxPath(tree));
    ActivateNamed("A");
    EXPECT_EQ(Picker(), WxPath(tree, "A"));
    ActivateNamed("B");
    EXPECT_EQ(Picker(), WxPath(tree, "A/B"));
    ASSERT_EQ(Listed().front().name, "..");

    PressStart();
    const std::vector<Row> rows = Listed();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_FALSE(Has(rows, ".."));
    EXPECT_EQ(rows[0].name, "C");
    EXPECT_EQ(rows[0].data, 1);
    EXPECT_EQ(rows[1].name, "b1");
    EXPECT_EQ(rows[1].data, 2);
    EXPECT_EQ(Access(window).ItemCount(), 3);
    EXPECT_EQ(At(0)->path, WxPath(tree, "A/B"));
    EXPECT_EQ(At(0)->parent, 0);
    EXPECT_EQ(Picker(), WxPath(tree, "A/B"));
    EXPECT_EQ(Summary(), WxPath(tree, "A/B") + ": 2 items, 2 KB total");
}

// ".." from a folder under the root shows the root again from memory: no
// ".." row, the picker back at the root, and the entered folder's row with the
// size its own scan gave it.
TEST_F(NavigationTest, ParentRowLeadsBackToTheRoot) {
    fixture::TempTree tree;
    tree.MakeFolder("A");
    tree.MakeFile("A/seen", 1000);
    tree.MakeFile("A/.unseen", 4000);  // in A's total, not in A's own listing
    tree.MakeFolder("B");
    tree.MakeFile("B/b", 3);
    tree.MakeFile("f", 24);

    PressStart(WxPath(tree));
    const std::vector<Row> rootRows = Listed();
    const int count = Access(window).ItemCount();
    ASSERT_EQ(rootRows.size(), 3u);
    EXPECT_EQ(Summary(), WxPath(tree) + ": 3 items, 5 KB total");

    ActivateNamed("A");
    const std::vector<Row> inA = Listed();
    ASSERT_EQ(inA.size(), 2u);
    EXPECT_EQ(inA[0].name, "..");
    EXPECT_EQ(inA[0].data, 0);
    const int countInA = Access(window).ItemCount();
    EXPECT_EQ(countInA, count + 1);

    ActivateRow(0);
    const std::vector<Row> back = Listed();
    EXPECT_EQ(Names(back), Names(rootRows));
    EXPECT_FALSE(Has(back, ".."));
    EXPECT_EQ(Picker(), WxPath(tree));
    EXPECT_EQ(Access(window).ItemCount(), countInA) << "shown from memory";
    for (size_t i = 0; i < back.size(); ++i) {
        EXPECT_EQ(back[i].data, rootRows[i].data);
        if (back[i].name != "A") {
            EXPECT_EQ(back[i], rootRows[i]);
        }
    }
    // A now counts what its own listing held; the summary adds up the rows.
    EXPECT_EQ(At(back[static_cast<size_t>(RowOf("A"))].data)->size, 1000u);
    EXPECT_EQ(Summary(), WxPath(tree) + ": 3 items, 1 KB total");
}

// The keyboard alone, with real key presses: after each listing (Start, a
// drill-down, "..") the first row is the current one, so Down moves along
// the rows and Enter enters the current row's folder; Enter never presses
// Start (which would make the folder shown the new root, without a ".."
// row), not even in an empty listing.
TEST_F(NavigationTest, KeyboardMovesThroughRowsAndEntersFolders) {
    fixture::TempTree tree;
    tree.MakeFolder("top/first");
    tree.MakeFolder("top/second/inner");
    PressStart(WxPath(tree));
    ActivateNamed("top");  // a drill-down read from disk
    ASSERT_EQ(Listed().size(), 3u);
    const wxString next = Listed()[1].name;  // the row below ".."

    auto current = [&] { return List()->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_FOCUSED); };
    EXPECT_EQ(current(), 0) << "no current row after the drill-down";

    wxUIActionSimulator keys;
    // Without a window manager the keyboard follows the pointer.
    const wxRect area = List()->GetScreenRect();
    keys.MouseMove(area.GetBottomRight() - wxPoint(10, 10));
    List()->SetFocus();
    RunPendingEvents(100);
    auto press = [&](int key, const char* what) {
        SCOPED_TRACE(what);
        NO_BOX(keys.Char(key));
        RunPendingEvents(150);
    };

    press(WXK_DOWN, "Down");
    EXPECT_EQ(current(), 1);
    wxWindow* focus = window->FindFocus();
    EXPECT_TRUE(focus && (focus == List() || List()->IsDescendant(focus)))
        << "Down took the focus out of the list";
    press(WXK_RETURN, "Enter on the row below \"..\"");
    EXPECT_EQ(Utf8(Picker()), Utf8(WxPath(tree, "top/" + Utf8(next))));
    ASSERT_FALSE(Listed().empty());
    EXPECT_EQ(Listed()[0].name, "..");
    EXPECT_EQ(current(), 0);

    press(WXK_RETURN, "Enter on \"..\"");
    EXPECT_EQ(Utf8(Picker()), Utf8(WxPath(tree, "top")));
    ASSERT_EQ(Listed().size(), 3u);
    EXPECT_EQ(Listed()[0].name, "..") << "Enter pressed Start";
    EXPECT_EQ(current(), 0);

    // An empty listing: Enter does nothing at all.
    ActivateNamed("first");
    ASSERT_EQ(Listed().size(), 1u);
    List()->SetItemState(0, 0, wxLIST_STATE_FOCUSED);
    List()->DeleteItem(0);
    const int items = Access(window).ItemCount();
    press(WXK_RETURN, "Enter in an empty list");
    EXPECT_EQ(Access(window).ItemCount(), items) << "Enter pressed Start";
    EXPECT_EQ(Picker(), WxPath(tree, "top/first"));
}

// A folder already visited is shown from memory even when the disk changed
// meanwhile.
TEST_F(NavigationTest, RevisitShowsTheStoredListing) {
    fixture::TempTree tree;
    tree.MakeFolder("A");
    tree.MakeFile("A/one", 1);
    tree.MakeFile("A/two", 2);

    PressStart(WxPath(tree));
    ActivateNamed("A");
    const std::vector<Row> firstVisit = Listed();
    const wxString firstSummary = Summary();
    const int count = Access(window).ItemCount();
    ActivateRow(0);  // ".."

    tree.MakeFile("A/three", 3);
    tree.Remove("A/one");
    ActivateNamed("A");
    EXPECT_EQ(Listed(), firstVisit);
    EXPECT_EQ(Summary(), firstSummary);
    EXPECT_EQ(Access(window).ItemCount(), count);
    EXPECT_EQ(Picker(), WxPath(tree, "A"));
}

// The hidden-entries box counts only for folders read after it changed.
TEST_F(NavigationTest, HiddenBoxAppliesToFirstVisitsOnly) {
    fixture::TempTree tree;
    tree.MakeFolder("A");
    tree.MakeFile("A/a", 1);
    tree.MakeFile("A/.ha", 2);
    tree.MakeFolder("B");
    tree.MakeFile("B/b", 3);
    tree.MakeFile("B/.hb", 4);
    tree.MakeFile(".hroot", 5);

    PressStart(WxPath(tree));
    const std::vector<Row> rootRows = Listed();
    EXPECT_FALSE(Has(rootRows, ".hroot"));
    ActivateNamed("A");
    const std::vector<Row> inA = Listed();
    EXPECT_FALSE(Has(inA, ".ha"));
    ActivateRow(0);

    Access(window).HiddenCheckBox()->SetValue(true);
    ActivateNamed("A");
    EXPECT_EQ(Listed(), inA);
    ActivateRow(0);
    EXPECT_EQ(Names(Listed()), Names(rootRows)) << "the root is shown as stored";

    ActivateNamed("B");
    const std::vector<Row> inB = Listed();
    EXPECT_TRUE(Has(inB, ".hb"));
    EXPECT_TRUE(Has(inB, "b"));
    EXPECT_EQ(inB.size(), 3u);

    // Start reads with the new setting.
    PressStart(WxPath(tree));
    EXPECT_TRUE(Has(Listed(), ".hroot"));
}

// The details box gives the whole 64-bit size in bytes.
TEST_F(NavigationTest, FileDetailsBox) {
    fixture::TempTree tree;
    tree.MakeFile("huge", 5 * GiB);
    tree.MakeFile("lowbits", 4294967295ull);
    tree.MakeFile("empty", 0);
    tree.MakeSymlink("dangling", "nowhere");

    struct Case {
        const char* name;
        const char* bytes;
    };
    const Case cases[] = {
        {"huge", "5368709120"}, {"lowbits", "4294967295"}, {"empty", "0"}, {"dangling", "0"}};

    PressStart(WxPath(tree));
    const std::vector<Row> rows = Listed();
    const int count = Access(window).ItemCount();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const long row = RowOf(c.name);
        ASSERT_GE(row, 0);
        RecordedBox box;
        bool handled = false;
        wxTEST_DIALOG(handled = ActivateEvent(row), ExpectBox(box));
        EXPECT_TRUE(handled);
        EXPECT_TRUE(box.shown);
        EXPECT_EQ(box.caption, "File Details");
        EXPECT_EQ(box.style, wxOK | wxICON_INFORMATION);
        EXPECT_EQ(box.message,
                  "File: " + WxPath(tree, c.name) + "\r\nSize: " + wxString(c.bytes) + " bytes");
        EXPECT_EQ(Listed(), rows);
        EXPECT_EQ(Picker(), WxPath(tree));
    }
    EXPECT_EQ(Access(window).ItemCount(), count);
}

// A click on either column heading changes nothing.
TEST_F(NavigationTest, ColumnClickChangesNothing) {
    fixture::TempTree tree;
    tree.MakeFile("b", 1);
    tree.MakeFile("a", 2000);
    tree.MakeFile("c", 30);
    tree.MakeFolder("z");

    PressStart(WxPath(tree));
    const std::vector<Row> rows = Listed();
    const wxString summary = Summary();
    for (int column : {0, 1, 1}) {
        wxListEvent event(wxEVT_LIST_COL_CLICK, ID_LISTCTRL);
        event.SetEventObject(List());
        event.SetColumn(column);
        bool handled = false;
        NO_BOX(handled = List()->GetEventHandler()->ProcessEvent(event));
        EXPECT_TRUE(handled) << "the window's table takes column clicks";
        RunPendingEvents(10);
        EXPECT_EQ(Listed(), rows) << "column " << column;
        EXPECT_EQ(Summary(), summary);
        EXPECT_EQ(Access(window).ItemCount(), 5);
    }
}

// A folder that cannot be opened is reported, still becomes the picker's
// path, and is tried again on its next activation.
TEST_F(NavigationTest, FolderThatFailsIsTriedAgain) {
    fixture::TempTree tree;
    tree.MakeFolder("A");
    tree.MakeFile("A/old", 3 * MiB);
    tree.MakeFile("f", 2);

    PressStart(WxPath(tree));
    const long aIndex = Listed()[static_cast<size_t>(RowOf("A"))].data;
    ASSERT_EQ(Listed()[static_cast<size_t>(RowOf("A"))].size, "3.00 MB");
    tree.Remove("A");

    RecordedBox box;
    bool handled = false;
    wxTEST_DIALOG(handled = ActivateEvent(RowOf("A")), ExpectBox(box));
    EXPECT_TRUE(handled);
    EXPECT_EQ(box.message, "Unable to opet directory " + WxPath(tree, "A"));
    EXPECT_EQ(box.caption, "Message");
    EXPECT_EQ(Picker(), WxPath(tree, "A"));
    ASSERT_EQ(Listed().size(), 1u);
    EXPECT_EQ(Listed()[0].name, "..");
    EXPECT_FALSE(At(aIndex)->scanned);
    const int count = Access(window).ItemCount();

    tree.MakeFolder("A");
    tree.MakeFile("A/new", 7);
    ActivateRow(0);  // ".." back to the root, from memory
    EXPECT_EQ(Picker(), WxPath(tree));
    EXPECT_EQ(Listed()[static_cast<size_t>(RowOf("A"))].size, "0.00 MB");
    ActivateNamed("A");
    const std::vector<Row> inA = Listed();
    ASSERT_EQ(inA.size(), 2u);
    EXPECT_EQ(inA[1].name, "new");
    EXPECT_EQ(inA[1].data, count);
    EXPECT_TRUE(At(aIndex)->scanned);
    EXPECT_EQ(At(aIndex)->size, 7u);
    EXPECT_EQ(Picker(), WxPath(tree, "A"));
}

}  // namespace
