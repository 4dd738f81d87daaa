// The main window's layout on screen: its size and place when it opens, the
// borders and alignment of its controls, which of them grow when it is
// enlarged. (How small it may be made: appearance_test, at both text sizes.)
#include <gtest/gtest.h>

#include <wx/display.h>
#include <wx/sizer.h>

#include "window_controls.h"
#include "window_fixture.h"

TEST(WindowLayout, CentredAtTheLayoutSizeBeforeShowing) {
    MainWindow* window = CreateMainWindow();
    const wxSize size = window->GetSize();
    EXPECT_NE(size, wxSize(640, 480));
    EXPECT_EQ(size, window->GetMinSize());
    EXPECT_EQ(window->GetClientSize(), window->GetSizer()->GetMinSize());

    const wxRect area = wxDisplay(wxDisplay::GetFromWindow(window) == wxNOT_FOUND
                                      ? 0u
                                      : static_cast<unsigned>(wxDisplay::GetFromWindow(window)))
                            .GetClientArea();
    const wxPoint pos = window->GetPosition();
    EXPECT_NEAR(pos.x, area.x + (area.width - size.x) / 2, 1);
    EXPECT_NEAR(pos.y, area.y + (area.height - size.y) / 2, 1);
    DestroyAndWait(window);
}

TEST_F(WindowTest, ShownAtTheLayoutSizeCentred) {
    const wxSize size = window->GetSize();
    EXPECT_NE(size, wxSize(640, 480));
    // Once shown it may be made smaller than it opened.
    WaitFor("the window to allow a smaller size",
            [&] { return window->GetMinSize().x <= size.x && window->GetMinSize().y < size.y; });

    const wxRect area = wxDisplay(0u).GetClientArea();
    const wxRect screen = window->GetScreenRect();
    // Once shown, some texts measure a few pixels taller than before (fonts
    // are only fully resolved then); the window keeps its centred position.
    EXPECT_NEAR(screen.x, area.x + (area.width - size.x) / 2, 2);
    EXPECT_NEAR(screen.y, area.y + (area.height - size.y) / 2, 2);
}

TEST_F(WindowTest, EnlargingGrowsTheListAndPickerOnly) {
    Controls c;
    ASSERT_TRUE(FindControls(window, c));
    const wxSize client = window->GetClientSize();
    const wxRect list = c.list->GetRect(), picker = c.picker->GetRect(), start = c.start->GetRect(),
                 quit = c.quit->GetRect(), panel = c.panel->GetRect(), maker = c.maker->GetRect(),
                 summary = c.summary->GetRect();

    // Sanity of the starting layout: no gap between list and legend, buttons
    // share the top row, the version sits at the right edge.
    EXPECT_EQ(list.GetRight() + 1, panel.x);
    EXPECT_EQ(start.height, quit.height);
    EXPECT_EQ(c.versionNumber->GetRect().GetRight() + 1, client.x - 5);

    const int dx = 200, dy = 150;
    window->SetSize(window->GetSize() + wxSize(dx, dy));
    window->Layout();
    WaitFor("the window to take its new size",
            [&] { return window->GetClientSize() == client + wxSize(dx, dy); });
    ASSERT_EQ(window->GetClientSize(), client + wxSize(dx, dy));

    EXPECT_EQ(c.list->GetSize(), list.GetSize() + wxSize(dx, dy));
    EXPECT_EQ(c.list->GetPosition(), list.GetPosition());
    EXPECT_EQ(c.picker->GetSize().x, picker.width + dx);
    EXPECT_EQ(c.start->GetSize(), start.GetSize());
    EXPECT_EQ(c.quit->GetSize(), quit.GetSize());
    EXPECT_EQ(c.start->GetPosition().x, start.x + dx);
    EXPECT_EQ(c.panel->GetSize().x, panel.width);
    EXPECT_EQ(c.panel->GetSize().y, panel.height + dy);
    EXPECT_EQ(c.list->GetRect().GetRight() + 1, c.panel->GetPosition().x);
    EXPECT_EQ(c.maker->GetPosition().x, maker.x);
    EXPECT_EQ(c.maker->GetPosition().y, maker.y + dy);
    EXPECT_EQ(c.versionNumber->GetRect().GetRight() + 1, client.x + dx - 5);
    EXPECT_EQ(c.summary->GetSize().x, summary.width + dx);
}

// The 5-pixel borders around and between the controls, which of them line
// up and which span their column, at the opening size and once enlarged.
TEST_F(WindowTest, BordersAndAlignmentAtTheOpeningSizeAndEnlarged) {
    Controls c;
    ASSERT_TRUE(FindControls(window, c));
    auto centreY = [](wxWindow* w) { return w->GetRect().y + w->GetRect().height / 2; };

    const wxSize enlarged = window->GetSize() + wxSize(200, 150);
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass == 0 ? "opening size" : "enlarged");
        if (pass == 1) {
            window->SetSize(enlarged);
            window->Layout();
            WaitFor("the window to take its new size",
                    [&] { return window->GetSize() == enlarged; });
        }
        const wxSize client = window->GetClientSize();
        const wxRect list = c.list->GetRect(), panel = c.panel->GetRect(),
                     picker = c.picker->GetRect(), label = c.pickerLabel->GetRect(),
                     start = c.start->GetRect(), quit = c.quit->GetRect(),
                     summary = c.summary->GetRect(), rule = c.rule->GetRect();
        struct Check {
            const char* what;
            int got, want;
        };
        const Check checks[] = {
            // Left edges: the grid's border and each control's own.
            {"picker label x", label.x, 10},
            {"check box x", c.hidden->GetPosition().x, 10},
            {"list x", list.x, 10},
            {"summary x", summary.x, 10},
            {"rule x", rule.x, 5},
            {"maker x", c.maker->GetPosition().x, 10},
            // The picker follows its label and ends where the list ends.
            {"picker x", picker.x, label.GetRight() + 1},
            {"picker right edge", picker.GetRight(), list.GetRight()},
            {"check box right edge", c.hidden->GetRect().GetRight() + 1, panel.x - 5},
            // The button column: both buttons alike, one above the other.
            {"Start x", start.x, panel.x + 10},
            {"Start right edge", start.GetRight() + 1, client.x - 15},
            {"Quit x", quit.x, start.x},
            {"Quit width", quit.width, start.width},
            {"Quit y", quit.y, start.GetBottom() + 1 + 10},
            // List and legend share their row, the legend at the right.
            {"legend y", panel.y, list.y},
            {"legend right edge", panel.GetRight() + 1, client.x - 10},
            // The summary line, the rule and the bottom row span the window.
            {"summary right edge", summary.GetRight() + 1, client.x - 10},
            {"rule width", rule.width, client.x - 10},
            {"rule y", rule.y, summary.GetBottom() + 1 + 10},
            {"maker y", c.maker->GetPosition().y, rule.GetBottom() + 1 + 5},
            // Inside the legend: 5 pixels from its edges; the note, the rules
            // and the hint as wide as the column.
            {"note x", c.note->GetPosition().x, 5},
            {"note width", c.note->GetSize().x, panel.width - 10},
            {"top rule width", c.legendRuleTop->GetSize().x, panel.width - 10},
            {"bottom rule width", c.legendRuleBottom->GetSize().x, panel.width - 10},
            {"hint width", c.hint->GetSize().x, panel.width - 10},
            {"legend title x", c.legendTitle->GetPosition().x, 5},
            {"first legend entry x", c.legend.front()->GetPosition().x, 5},
            {"last legend entry x", c.legend.back()->GetPosition().x, 5},
            {"hint x", c.hint->GetPosition().x, 5},
        };
        for (const Check& check : checks) EXPECT_EQ(check.got, check.want) << check.what;
        // Centred on each other, give or take the rounding of an odd height.
        EXPECT_NEAR(centreY(c.picker), centreY(c.pickerLabel), 1) << "picker and label centres";
    }
}
