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

// Start pressed while a scan walks a slow folder, by a click, by Enter in the
// path field (which presses the default button, Start), or by the space bar
// or Enter on Start with the focus, is handled once the scan has ended and starts no
// second scan; a click on the check box made after it is handled as always.
// Start pressed once the scan has ended scans again.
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

    enum class How { Click, EnterInField, SpaceOnStart, EnterOnStart };
    struct Case {
        const char* what;
        How how;
    };
    for (const Case& c :
         {Case{"a click on Start", How::Click}, Case{"Enter in the path field", How::EnterInField},
          Case{"the space bar on Start", How::SpaceOnStart},
          Case{"Enter on Start", How::EnterOnStart}}) {
        SCOPED_TRACE(c.what);
        // Walk reports, each slowed down; and the presses that reached Start.
        int reports = 0, presses = 0;
        bool pressDuringScan = false;
        // The control a key press goes to gets the focus, with the pointer
        // over it (without a window manager the keyboard's input goes to the
        // window under the pointer); a click on the check box moves the
        // focus there.
        wxWindow* const target = c.how == How::EnterInField ? field : start;
        auto aim = [&] {
            if (c.how == How::Click) return;
            input.MoveTo(target);
            target->SetFocus();
            WaitFor("the pressed control to have the focus",
                    [&] { return wxWindow::FindFocus() == target; });
        };
        auto press = [&] {
            switch (c.how) {
                case How::Click:
                    input.Click(start);
                    break;
                case How::EnterInField:
                case How::EnterOnStart:
                    input.Enter();
                    break;
                case How::SpaceOnStart:
                    input.Space();
                    break;
            }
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

        // Pressed with no scan running, it scans (the press works at all).
        aim();
        press();
        WaitFor("the first scan's walk", [&] { return reports > 0; });
        WaitFor("the first scan to end", [&] { return Summary().StartsWith(WxPath(tree, "top")); });
        const int first = reports;

        // Pressed again during the second scan's walk, with a click on the
        // check box after it.
        reports = 0;
        const bool wasTicked = hidden->GetValue();
        const int pressesBefore = presses;
        aim();
        pressDuringScan = true;
        press();
        WaitFor("the check box clicked during the scan to change",
                [&] { return hidden->GetValue() != wasTicked; });
        RunPendingEvents(500);  // whatever else is queued
        pressDuringScan = false;
        EXPECT_EQ(reports, first) << "the folder was walked again";
        EXPECT_EQ(presses - pressesBefore, 2) << "both presses reached the button";

        // Pressed once the scan has ended, it scans again.
        reports = 0;
        aim();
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
