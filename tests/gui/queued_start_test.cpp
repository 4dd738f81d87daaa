// Start pressed again while a scan runs: real input from the X server (XTEST)
// that comes during a walk slowed down by the test's hook.
#include <string>

#include <wx/checkbox.h>
#include <wx/filepicker.h>
#include <wx/textctrl.h>
#include <wx/utils.h>

#include "fixture_tree.h"
#include "x_input.h"
#include "window_fixture.h"

namespace {

class QueuedStartTest : public WindowTest {};

// A click on Start made while a scan walks a slow folder is handled once the
// scan has ended and starts no second scan; a click on the check box made
// after it is handled as always. Start clicked once the scan has ended scans
// again.
TEST_F(QueuedStartTest, StartPressedDuringAScanStartsNoSecondScan) {
    XInput input;
    ASSERT_TRUE(input) << "no X display of the test's own";
    fixture::TempTree tree;
    for (int i = 0; i < 640; ++i) tree.MakeFile("top/slow/f" + std::to_string(i), 1);
    Access(window).DirPicker()->SetPath(WxPath(tree, "top"));
    wxWindow* start = window->FindWindow(ID_BUTTON);
    auto* hidden = dynamic_cast<wxCheckBox*>(window->FindWindow(ID_CHECKBOX));
    ASSERT_NE(start, nullptr);
    ASSERT_NE(hidden, nullptr);
    wxTextCtrl* field = Access(window).DirPicker()->GetTextCtrl();

    struct Case {
        const char* what;
        bool enter;
    };
    for (const Case& c : {Case{"a click on Start", false}}) {
        SCOPED_TRACE(c.what);
        // Walk reports, each slowed down; and the presses that reached Start.
        int reports = 0, presses = 0;
        bool pressDuringScan = false;
        auto press = [&] {
            if (c.enter)
                input.Enter();
            else
                input.Click(start);
        };
        Access(window).SetWalkProgressHook([&](const wxString&) {
            if (reports++ == 0 && pressDuringScan) {
                press();
                input.Click(hidden);
            }
            wxMilliSleep(20);
        });
        const auto pressed = [&](wxCommandEvent& event) {
            ++presses;
            event.Skip();
        };
        start->Bind(wxEVT_BUTTON, pressed);

        if (c.enter) {
            field->SetFocus();
            WaitFor("the path field to have the focus",
                    [&] { return wxWindow::FindFocus() == field; });
        }

        // Pressed with no scan running, it scans (the press works at all).
        press();
        WaitFor("the first scan's walk", [&] { return reports > 0; });
        WaitFor("the first scan to end", [&] { return Summary().StartsWith(WxPath(tree, "top")); });
        const int first = reports;

        // Pressed again during the second scan's walk, with a click on the
        // check box after it.
        reports = 0;
        pressDuringScan = true;
        const bool wasTicked = hidden->GetValue();
        const int pressesBefore = presses;
        press();
        WaitFor("the check box clicked during the scan to change",
                [&] { return hidden->GetValue() != wasTicked; });
        RunPendingEvents(200);  // whatever else is queued
        pressDuringScan = false;
        EXPECT_EQ(reports, first) << "the folder was walked again";
        EXPECT_EQ(presses - pressesBefore, 2) << "both presses reached the button";

        // Pressed once the scan has ended, it scans again.
        reports = 0;
        press();
        WaitFor("a scan after the ended one", [&] { return reports == first; });
        RunPendingEvents(100);
        EXPECT_EQ(reports, first);

        start->Unbind(wxEVT_BUTTON, pressed);
        Access(window).SetWalkProgressHook(nullptr);
        hidden->SetValue(false);
    }
}

}  // namespace
