// Moving through the window with Tab, real key presses from the X server:
// every stop is a control that shows it has the focus.
#include <string>
#include <vector>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/filepicker.h>
#include <wx/hyperlink.h>
#include <wx/listctrl.h>
#include <wx/textctrl.h>

#include "window_fixture.h"
#include "x_input.h"

namespace {

class KeyboardFocusTest : public WindowTest {
protected:
    // The control that holds the focus now, by name ("" for none of them).
    std::string FocusedControl() {
        wxWindow* focus = wxWindow::FindFocus();
        if (!focus) return "";
        auto is = [focus](wxWindow* control) {
            return control && (focus == control || control->IsDescendant(focus));
        };
        wxDirPickerCtrl* picker = Access(window).DirPicker();
        if (is(picker->GetTextCtrl())) return "path field";
        if (is(picker->GetPickerCtrl())) return "Browse";
        if (is(window->FindWindow(ID_CHECKBOX))) return "check box";
        if (is(window->FindWindow(ID_BUTTON))) return "Start";
        if (is(window->FindWindow(ID_BUTTON_QUIT))) return "Quit";
        if (is(List())) return "list";
        if (is(Access(window).LegendPanel())) return "legend";
        if (is(window->FindWindow(ID_HYPERLINKCTRL))) return "maker link";
        return "another window";
    }

    // The stops Tab makes from the path field round to it again.
    std::vector<std::string> TabStops(XInput& input) {
        wxTextCtrl* field = Access(window).DirPicker()->GetTextCtrl();
        field->SetFocus();
        WaitFor("the path field to have the focus",
                [&] { return FocusedControl() == "path field"; });
        std::vector<std::string> stops;
        for (int i = 0; i < 12; ++i) {
            const std::string before = FocusedControl();
            input.Tab();
            WaitFor("Tab to move the focus", [&] { return FocusedControl() != before; });
            const std::string now = FocusedControl();
            if (now == before || now == "path field") break;
            stops.push_back(now);
        }
        return stops;
    }

    // Lists a folder "/root" holding one file: the list has one row.
    void ListOneRow() {
        auto* root = new Item;
        root->isFolder = true;
        root->name = "root";
        root->path = "/root";
        root->scanned = true;
        const long rootIndex = Access(window).Inventory().Add(root);
        auto* file = new Item;
        file->name = "file";
        file->path = "/root/file";
        file->parent = rootIndex;
        const long fileIndex = Access(window).Inventory().Add(file);
        LinkChild(*root, fileIndex);
        Access(window).DisplayList(rootIndex);
        RunPendingEvents(50);
        ASSERT_EQ(List()->GetItemCount(), 1);
    }
};

std::string Joined(const std::vector<std::string>& names) {
    std::string all;
    for (const std::string& name : names) all += (all.empty() ? "" : ", ") + name;
    return all;
}

// The legend (nothing in it to act on) is never a Tab stop, nor the list
// while it has no rows (no row to draw as the current one); with rows the
// list is one, its current row drawn with the focus.
TEST_F(KeyboardFocusTest, TabStopsAreTheControlsThatShowTheFocus) {
    XInput input;
    ASSERT_TRUE(input) << "no X display of the test's own";
    input.MoveTo(window);

    EXPECT_EQ(Joined(TabStops(input)), "Browse, check box, Start, Quit, maker link")
        << "with the list empty";

    ListOneRow();
    EXPECT_EQ(Joined(TabStops(input)), "Browse, check box, Start, Quit, list, maker link")
        << "with a row in the list";
    // The list with the focus has a current row, drawn with the focus.
    EXPECT_EQ(List()->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_FOCUSED), 0);
}

// A click on the list while it is empty leaves the focus where it was (the
// list could not show it); with rows, a click gives the list the focus.
TEST_F(KeyboardFocusTest, AClickGivesTheListTheFocusOnlyWithRows) {
    XInput input;
    ASSERT_TRUE(input) << "no X display of the test's own";
    // Clicks that reached the list's parts (its rows' window, its heading).
    int clicks = 0;
    const auto clicked = [&](wxMouseEvent& event) {
        ++clicks;
        event.Skip();
    };
    for (wxWindow* part : List()->GetChildren()) part->Bind(wxEVT_LEFT_DOWN, clicked);
    wxTextCtrl* field = Access(window).DirPicker()->GetTextCtrl();
    field->SetFocus();
    WaitFor("the path field to have the focus", [&] { return FocusedControl() == "path field"; });

    ASSERT_EQ(List()->GetItemCount(), 0);
    // The rows' window (the middle of the list), then the heading.
    for (wxWindow* part : List()->GetChildren()) {
        const int before = clicks;
        input.Click(part);
        WaitFor("the click to reach the list", [&] { return clicks > before; });
        RunPendingEvents(200);  // a change of focus it may have set off
        EXPECT_EQ(FocusedControl(), "path field") << "a click on the empty list";
    }

    ListOneRow();
    input.Click(List());
    WaitFor("the list to take the focus", [&] { return FocusedControl() == "list"; });

    for (wxWindow* part : List()->GetChildren()) part->Unbind(wxEVT_LEFT_DOWN, clicked);
}

}  // namespace
