// What the window looks like on the desktops people use, read back from the
// screen: every text the program colours against what it is drawn on, under
// the default theme, a dark one and the two high-contrast ones (the theme
// chosen by GTK_THEME); the layout under large text (GDK_DPI_SCALE); the
// column headings whole. With MARROWBY_SHOT set, the window with its listing
// is saved there as a PNG image.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include <wx/button.h>
#include <wx/display.h>
#include <wx/listctrl.h>
#include <wx/panel.h>
#include <wx/scrolwin.h>
#include <wx/stattext.h>

#include "appearance.h"
#include "contrast.h"
#include "screen_pixels.h"
#include "sizes.h"
#include "window_fixture.h"
#include "text.h"
#include "units.h"
#include "wait_for.h"

namespace {

// The lowest contrast the default theme gives a coloured text, in the
// design's own colours (the legend's grey on the dialog background).
constexpr double kDesignLeast = 3.1;

double Contrast(const wxColour& a, const wxColour& b) {
    return contrast::Ratio(appearance::ToRgb(a), appearance::ToRgb(b));
}

// The colour most pixels of `image` have: the background text is drawn on.
wxColour Background(const wxImage& image) {
    std::map<std::tuple<int, int, int>, int> counts;
    for (int y = 0; y < image.GetHeight(); ++y)
        for (int x = 0; x < image.GetWidth(); ++x)
            ++counts[{image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y)}];
    auto most = std::max_element(counts.begin(), counts.end(),
                                 [](const auto& a, const auto& b) { return a.second < b.second; });
    if (most == counts.end()) return wxColour();
    return wxColour(static_cast<unsigned char>(std::get<0>(most->first)),
                    static_cast<unsigned char>(std::get<1>(most->first)),
                    static_cast<unsigned char>(std::get<2>(most->first)));
}

std::string Name(const wxColour& c) {
    return std::to_string(c.Red()) + "," + std::to_string(c.Green()) + "," +
           std::to_string(c.Blue());
}

const char* Theme() { return std::getenv("GTK_THEME") ? std::getenv("GTK_THEME") : "default"; }

// The default theme, whose look the design's colours were chosen for.
bool DefaultTheme() {
    const std::string theme = Theme();
    return theme == "default" || theme == "Adwaita" || theme == "Adwaita:light";
}

// The themes whose backgrounds are dark.
bool DarkTheme() {
    const std::string theme = Theme();
    return theme == "Adwaita:dark" || theme == "HighContrastInverse";
}

class AppearanceTest : public WindowTest {
protected:
    // Checks that `colour` is drawn in `pixels`, that it is the design's
    // `design` on the default theme, and that it stands out from what it is
    // drawn on: by the design's contrast on the default theme, by at least
    // contrast::kLeast on every other; prints the contrast.
    void ExpectLegible(const char* what, const wxImage& pixels, const wxColour& colour,
                       sizes::Rgb design) {
        ASSERT_TRUE(pixels.IsOk()) << what;
        EXPECT_GT(CountColour(pixels, colour), 0)
            << what << ": no pixel in " << Name(colour) << " on the screen";
        const wxColour background = Background(pixels);
        const double ratio = Contrast(colour, background);
        std::printf("%-20s %-22s %-12s (design %-11s) on %-12s %5.2f:1\n", Theme(), what,
                    Name(colour).c_str(), Name(appearance::ToColour(design)).c_str(),
                    Name(background).c_str(), ratio);
        if (DefaultTheme()) {
            EXPECT_EQ(Name(colour), Name(appearance::ToColour(design)))
                << what << ": the default theme's colour changed";
            EXPECT_GE(ratio, kDesignLeast)
                << what << ": " << Name(colour) << " on " << Name(background);
        } else {
            EXPECT_GE(ratio, contrast::kLeast)
                << what << ": " << Name(colour) << " on " << Name(background);
        }
        // The theme's own background: dark on a dark theme.
        EXPECT_EQ(contrast::IsDark(appearance::ToRgb(background)), DarkTheme())
            << what << " is drawn on " << Name(background);
    }

    long AddItem(long parent, const wxString& name, bool folder, std::uint64_t size) {
        auto* item = new Item;
        item->isFolder = folder;
        item->name = name;
        item->path = "/t/" + name;
        item->size = size;
        item->parent = parent;
        item->scanned = folder;
        const long index = Access(window).Inventory().Add(item);
        if (index != parent) LinkChild(*Access(window).Inventory().Find(parent), index);
        return index;
    }
};

// One row of every size class and the ".." row, each read from the screen,
// the legend's entries and the Start label too.
TEST_F(AppearanceTest, EveryColouredTextStandsOutFromWhatItIsDrawnOn) {
    const long root = AddItem(0, "root", true, 0);
    const long folder = AddItem(root, "folder", true, 0);
    struct Class {
        const char* name;
        bool folder;
        std::uint64_t size;
    };
    const Class classes[] = {
        {"Folder > 10GB", true, 20 * GiB},      {"Folder 1GB - 10GB", true, 2 * GiB},
        {"Folder < 1GB", true, 5 * MiB},        {"File > 1GB", false, 3 * GiB},
        {"File 100MB - 1GB", false, 300 * MiB}, {"File 10MB - 100MB", false, 30 * MiB},
        {"File 1MB - 10MB", false, 3 * MiB},    {"File 10KB - 1MB", false, 50 * KiB},
        {"File < 10KB", false, 5 * KiB},
    };
    for (const Class& c : classes)
        AddItem(folder, wxString::Format("%s-entry", c.name), c.folder, c.size);
    Access(window).DisplayList(folder);
    ASSERT_EQ(List()->GetItemCount(), 10);

    // What is read from the screen: an area of a window, the colour its text
    // is drawn in and the design's colour for it.
    struct Read {
        std::string what;
        wxWindow* part;
        wxRect area;
        wxColour colour;
        sizes::Rgb design;
    };
    std::vector<Read> reads;
    auto rowArea = [&](long row) {
        wxRect rect;
        EXPECT_TRUE(List()->GetItemRect(row, rect));
        return rect;
    };
    reads.push_back(
        {"row ..", List(), rowArea(0), List()->GetItemTextColour(0), appearance::kAccent});
    for (long i = 0; i < 9; ++i) {
        const Class& c = classes[i];
        const sizes::Rgb rgb =
            sizes::ClassOf(c.size, c.folder ? sizes::Kind::Folder : sizes::Kind::File).colour;
        reads.push_back({std::string("row ") + c.name, List(), rowArea(i + 1),
                         List()->GetItemTextColour(i + 1), rgb});
    }
    int entries = 0;
    for (wxWindow* child : Access(window).LegendPanel()->GetChildren()) {
        auto* text = dynamic_cast<wxStaticText*>(child);
        if (!text) continue;
        for (const sizes::LegendEntry& entry : sizes::Legend()) {
            if (text->GetLabel() != entry.text) continue;
            ++entries;
            reads.push_back({std::string("legend ") + entry.text, text,
                             wxRect(wxPoint(0, 0), text->GetClientSize()),
                             text->GetForegroundColour(), entry.colour});
        }
    }
    EXPECT_EQ(entries, 9);
    wxWindow* start = window->FindWindow(ID_BUTTON);
    ASSERT_NE(start, nullptr);
    reads.push_back({"Start", start, wxRect(wxPoint(0, 0), start->GetClientSize()),
                     start->GetForegroundColour(), appearance::kAccent});

    // Checked once the screen shows every one of them in its colour (a
    // compositor may show a repaint late), or the wait's deadline has passed.
    WaitFor("every coloured text drawn on the screen", [&] {
        for (const Read& r : reads)
            if (CountColour(ScreenPixels(r.part, r.area), r.colour) == 0) return false;
        return true;
    });
    for (const Read& r : reads)
        ExpectLegible(r.what.c_str(), ScreenPixels(r.part, r.area), r.colour, r.design);

    if (const char* shot = std::getenv("MARROWBY_SHOT")) {
        const wxImage whole = ScreenPixels(window, wxRect(wxPoint(0, 0), window->GetClientSize()));
        EXPECT_TRUE(whole.IsOk() && whole.SaveFile(shot, wxBITMAP_TYPE_PNG)) << shot;
    }
}

const char* TextScale() {
    return std::getenv("GDK_DPI_SCALE") ? std::getenv("GDK_DPI_SCALE") : "1";
}
bool LargeText() { return std::string(TextScale()) != "1"; }

// Whether `inner` (in `window`'s client coordinates) lies wholly inside
// `window`'s client area.
bool Inside(wxWindow* window, const wxRect& inner) {
    return wxRect(wxPoint(0, 0), window->GetClientSize()).Contains(inner);
}

// The window opens as designed at the standard text size (the legend whole,
// the list at least as large as the design's) and within 1366 x 690 with
// large text (1.5 times), the legend's notes wrapped to the legend's width;
// and a column is never narrower than its heading, however short the names.
TEST_F(AppearanceTest, LayoutFitsAndHeadingsAreWhole) {
    const wxSize size = window->GetSize();
    std::printf("%s, text scale %s: window opens %d x %d, list %d x %d\n", Theme(), TextScale(),
                size.x, size.y, List()->GetSize().x, List()->GetSize().y);
    EXPECT_LE(size.x, 1366);
    EXPECT_LE(size.y, LargeText() ? 690 : 768);
    if (!LargeText()) {
        EXPECT_GE(List()->GetSize().x, 480);
        EXPECT_GE(List()->GetSize().y, 340);
        // The legend whole, exactly: nothing to scroll, no room to spare.
        wxWindow* legend = Access(window).LegendPanel();
        EXPECT_EQ(legend->GetClientSize().y, legend->GetSizer()->GetMinSize().y);
    }

    // The notes (the legend's longest texts) are wrapped onto several lines,
    // each narrower than half the window.
    for (wxWindow* child : Access(window).LegendPanel()->GetChildren()) {
        auto* text = dynamic_cast<wxStaticText*>(child);
        if (!text || text->GetLabelText().length() < 40) continue;
        SCOPED_TRACE(Utf8(text->GetLabelText()));
        EXPECT_GE(text->GetSize().y, 2 * text->GetCharHeight()) << "not wrapped";
        EXPECT_LE(text->GetSize().x, size.x / 2);
    }

    // Names shorter than the heading: column 0 still shows "Name" whole.
    const long root = AddItem(0, "root", true, 0);
    AddItem(root, "a", false, 1);
    Access(window).DisplayList(root);
    RunPendingEvents(50);
    const int heading = List()->GetTextExtent("Name").x;
    EXPECT_GE(List()->GetColumnWidth(0), heading + 12) << "the \"Name\" heading is cut";
    EXPECT_EQ(List()->GetColumnWidth(1), 150);
}

// Made as small as it goes, the window is at most 600 pixels high, so that a
// window manager fits it on a 1366 x 768 screen under a top bar and a title
// bar, and every control is still inside it: the list has given up its room,
// the legend scrolls, and scrolled to its end it shows the hint whole.
TEST_F(AppearanceTest, SmallestWindowFitsASmallScreenWithEveryControlInside) {
    const wxSize opening = window->GetSize();
    const wxSize listOpening = List()->GetSize();
    WaitFor("the window to take its least size", [&] {
        window->SetSize(wxSize(100, 100));
        return window->GetSize() == window->GetMinSize();
    });
    const wxSize least = window->GetSize();
    window->Layout();
    RunPendingEvents(100);
    std::printf("%s, text scale %s: opens %d x %d, least %d x %d, list %d x %d\n", Theme(),
                TextScale(), opening.x, opening.y, least.x, least.y, List()->GetSize().x,
                List()->GetSize().y);
    EXPECT_LE(least.y, 600);
    EXPECT_LT(List()->GetSize().y, listOpening.y) << "the list kept its room";
    EXPECT_GE(List()->GetSize().y, 3 * List()->GetCharHeight()) << "the list has no rows left";

    // Every direct control of the window inside its client area.
    for (wxWindow* child : window->GetChildren()) {
        SCOPED_TRACE(Utf8(child->GetClassInfo()->GetClassName()) + " " + Utf8(child->GetLabel()));
        EXPECT_TRUE(Inside(window, child->GetRect()));
        EXPECT_GT(child->GetSize().y, 0);
    }
    // The legend scrolls: lower than its content, and scrolled to its end
    // the hint (its last text) shows whole.
    auto* legend = dynamic_cast<wxScrolledWindow*>(Access(window).LegendPanel());
    ASSERT_NE(legend, nullptr) << "the legend does not scroll";
    EXPECT_LT(legend->GetClientSize().y, legend->GetVirtualSize().y);
    wxWindow* hint = legend->GetChildren().GetLast()->GetData();
    EXPECT_FALSE(Inside(legend, hint->GetRect())) << "the hint shows before scrolling";
    int unitX = 0, unitY = 0;
    legend->GetScrollPixelsPerUnit(&unitX, &unitY);
    ASSERT_GT(unitY, 0);
    legend->Scroll(0, legend->GetVirtualSize().y / unitY + 1);
    RunPendingEvents(50);
    EXPECT_TRUE(Inside(legend, hint->GetRect())) << "the hint cannot be scrolled into view";

    // And it can be made as large as it opened again, the legend whole.
    window->SetSize(opening);
    WaitFor("the window to take its opening size", [&] { return window->GetSize() == opening; });
    window->Layout();
    EXPECT_GE(List()->GetSize().y, listOpening.y);
}

}  // namespace
