// The listing display on the real list control, fed from an inventory built by
// hand in the window's own store, and the store's ClearContent.
//
// Every test leaves its items in the window; the fixture destroys the window,
// whose destructor frees them. The sanitizer build (LeakSanitizer) reports any
// item left behind.
#include <cstdint>
#include <limits>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include <wx/button.h>
#include <wx/listctrl.h>
#include <wx/stattext.h>
#include <wx/toplevel.h>

#include "fixture_tree.h"
#include "inventory_builder.h"
#include "screen_pixels.h"
#include "window_fixture.h"
#include "units.h"

namespace {

std::tuple<int, int, int, int> Rgba(const wxColour& c) {
    return c.IsOk() ? std::tuple<int, int, int, int>{c.Red(), c.Green(), c.Blue(), c.Alpha()}
                    : std::tuple<int, int, int, int>{-1, -1, -1, -1};
}

const wxColour kGoBack(128, 0, 0);

// The list holds exactly `rows`, field by field; the size column carries no
// image.
void ExpectRows(wxListCtrl* list, const std::vector<Row>& rows) {
    const std::vector<Row> shown = Rows(list);
    ASSERT_EQ(shown.size(), rows.size());
    for (size_t i = 0; i < rows.size(); ++i) {
        const Row& want = rows[i];
        const Row& got = shown[i];
        SCOPED_TRACE(testing::Message() << "row " << i << " (" << Utf8(want.name) << ")");
        EXPECT_EQ(Utf8(got.name), Utf8(want.name));
        EXPECT_EQ(Utf8(got.size), Utf8(want.size));
        EXPECT_EQ(got.image, want.image);
        EXPECT_EQ(got.sizeImage, -1) << "the size column carries no image";
        EXPECT_EQ(got.data, want.data);
        EXPECT_EQ(Rgba(got.colour), Rgba(want.colour));
    }
}

// The two columns every listing has.
void ExpectColumns(wxListCtrl* list) {
    ASSERT_EQ(list->GetColumnCount(), 2);
    wxListItem column;
    column.SetMask(wxLIST_MASK_TEXT | wxLIST_MASK_FORMAT);
    ASSERT_TRUE(list->GetColumn(0, column));
    EXPECT_EQ(Utf8(column.GetText()), "Name");
    EXPECT_EQ(column.GetAlign(), wxLIST_FORMAT_LEFT);
    ASSERT_TRUE(list->GetColumn(1, column));
    EXPECT_EQ(Utf8(column.GetText()), "Size");
    EXPECT_EQ(column.GetAlign(), wxLIST_FORMAT_RIGHT);
    EXPECT_EQ(list->GetColumnWidth(1), 150);
    EXPECT_GT(list->GetColumnWidth(0), 0);
}

class ListingTest : public WindowTest {
protected:
    // Items added by hand to the window's inventory.
    InventoryBuilder Builder() const { return InventoryBuilder(Access(window).Inventory()); }
};

// A root with sub-folders and files of many size classes, in an order that is
// neither by name nor by size, and a scanned sub-folder with children of its
// own. Both folders carry a size that is not the sum of their entries.
struct Inventory {
    long root, big, sub, small, iso, empty, movie, bin, log, dat, txt, deeper, inner;
};

}  // namespace

class ListingDisplay : public ListingTest {
protected:
    void SetUp() override {
        ListingTest::SetUp();
        inv.root = Builder().AddRoot("/srv/listing", 7);
        inv.big = Builder().AddFolder(inv.root, "big", 20 * GiB);
        inv.sub = Builder().AddFolder(inv.root, "sub", 2 * GiB, true);
        inv.small = Builder().AddFolder(inv.root, "small", 5 * MiB);
        inv.iso = Builder().AddFile(inv.root, "c.iso", 3 * GiB);
        inv.empty = Builder().AddFile(inv.root, "a.txt", 0);
        inv.movie = Builder().AddFile(inv.root, "d.mov", 200 * MiB);
        inv.bin = Builder().AddFile(inv.root, "b.bin", 20 * KiB);
        inv.log = Builder().AddFile(inv.root, "e.log", 50 * MiB);
        inv.dat = Builder().AddFile(inv.root, "f.dat", 2 * MiB);
        inv.txt = Builder().AddFile(inv.root, "g.txt", 1600);
        inv.deeper = Builder().AddFolder(inv.sub, "deeper", 0);
        inv.inner = Builder().AddFile(inv.sub, "inner.dat", 1600);
    }

    Inventory inv{};
};

TEST_F(ListingDisplay, RootListsItsChildrenInOrderWithoutParentRow) {
    wxListCtrl* list = Access(window).ListCtrl();
    list->Hide();
    Access(window).DisplayList(inv.root);

    ExpectColumns(list);
    ExpectRows(list, {
                         {"big", "20.00 GB", 0, inv.big, {255, 0, 0}},
                         {"sub", "2.00 GB", 0, inv.sub, {160, 0, 0}},
                         {"small", "5.00 MB", 0, inv.small, {65, 131, 106}},
                         {"c.iso", "3.00 GB", 1, inv.iso, {0, 0, 255}},
                         {"a.txt", "   0 B", 1, inv.empty, {138, 138, 138}},
                         {"d.mov", "200.00 MB", 1, inv.movie, {0, 0, 192}},
                         {"b.bin", "20.00 KB", 1, inv.bin, {63, 63, 63}},
                         {"e.log", "50.00 MB", 1, inv.log, {0, 0, 96}},
                         {"f.dat", "2.00 MB", 1, inv.dat, {0, 0, 32}},
                         {"g.txt", "1.56 KB", 1, inv.txt, {138, 138, 138}},
                     });
    // The name column is sized to its contents.
    EXPECT_GE(list->GetColumnWidth(0), list->GetTextExtent("small").x);
    // Recomputed from the ten children (25 GiB + 257 MiB + 22080 bytes), not
    // the root's own size field (7).
    EXPECT_EQ(Utf8(Summary()), "/srv/listing: 10 items, 25.25 GB total");
    EXPECT_TRUE(list->IsShown());
    EXPECT_EQ(Rgba(list->GetTextColour()), Rgba(*wxBLACK));
    // Showing reads the store and changes nothing in it.
    EXPECT_EQ(Access(window).ItemCount(), 13);
    EXPECT_EQ(Builder().Get(inv.root).size, 7u);
}

TEST_F(ListingDisplay, SubFolderGetsParentRowFirst) {
    wxListCtrl* list = Access(window).ListCtrl();
    Access(window).DisplayList(inv.sub);

    ExpectColumns(list);
    ExpectRows(list, {
                         {"..", "go back", 0, inv.root, kGoBack},
                         {"deeper", "0.00 MB", 0, inv.deeper, {65, 131, 106}},
                         {"inner.dat", "1.56 KB", 1, inv.inner, {138, 138, 138}},
                     });
    // 1600 bytes, not the folder's own 2 GiB; the ".." row is not counted.
    EXPECT_EQ(Utf8(Summary()), "/srv/listing/sub: 2 items, 2 KB total");
    EXPECT_TRUE(list->IsShown());
}

// Hiding the list while it is filled must not leave the window without
// focus: the next Enter would then press the default button (Start).
TEST_F(ListingDisplay, ListKeepsKeyboardFocusWhenShownAgain) {
    wxListCtrl* list = Access(window).ListCtrl();
    const auto focusInList = [list] {
        wxWindow* focus = wxWindow::FindFocus();
        return focus && (focus == list || list->IsDescendant(focus));
    };
    Access(window).DisplayList(inv.sub);
    list->SetFocus();
    WaitFor("the list to take the focus", focusInList);
    ASSERT_TRUE(focusInList()) << "the test could not focus the list";

    Access(window).DisplayList(inv.root);  // as ".." does
    RunPendingEvents();
    EXPECT_TRUE(focusInList());
}

TEST_F(ListingDisplay, EachListingReplacesTheLastOne) {
    wxListCtrl* list = Access(window).ListCtrl();
    Access(window).DisplayList(inv.root);
    Access(window).DisplayList(inv.sub);
    Access(window).DisplayList(inv.root);
    Access(window).DisplayList(inv.sub);

    ExpectColumns(list);  // still two columns, not eight
    ASSERT_EQ(list->GetItemCount(), 3);
    EXPECT_EQ(Utf8(list->GetItemText(0)), "..");
    EXPECT_EQ(Utf8(Summary()), "/srv/listing/sub: 2 items, 2 KB total");

    Access(window).DisplayList(inv.root);
    ASSERT_EQ(list->GetItemCount(), 10);
    EXPECT_EQ(Utf8(list->GetItemText(0)), "big");
    EXPECT_EQ(Utf8(Summary()), "/srv/listing: 10 items, 25.25 GB total");
}

TEST_F(ListingTest, EmptyFolders) {
    const long root = Builder().AddRoot("/srv/empty");
    Access(window).DisplayList(root);
    ExpectColumns(Access(window).ListCtrl());
    ExpectRows(Access(window).ListCtrl(), {});
    EXPECT_EQ(Utf8(Summary()), "/srv/empty: 0 items,    0 B total");

    const long hollow = Builder().AddFolder(root, "hollow", 12345, true);
    Access(window).DisplayList(hollow);
    ExpectColumns(Access(window).ListCtrl());
    ExpectRows(Access(window).ListCtrl(), {{"..", "go back", 0, root, kGoBack}});
    EXPECT_EQ(Utf8(Summary()), "/srv/empty/hollow: 0 items,    0 B total");
}

TEST_F(ListingTest, TotalIsTheSumOfTheChildren) {
    struct Case {
        std::vector<std::uint64_t> sizes;
        const char* tail;
    };
    const Case cases[] = {
        {{1024}, ": 1 items, 1024 B total"},
        {{1024, 1}, ": 2 items, 1 KB total"},
        {{512 * KiB, 512 * KiB}, ": 2 items, 1024 KB total"},
        {{1 * GiB, 0}, ": 2 items, 1024.00 MB total"},
        // More than 32 bits can hold.
        {{4 * GiB, 4 * GiB, 1 * MiB}, ": 3 items, 8.00 GB total"},
        // The running total is unsigned 64-bit and wraps.
        {{std::numeric_limits<std::uint64_t>::max(), 2}, ": 2 items,    1 B total"},
    };
    const long root = Builder().AddRoot("/r");
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.tail);
        // Each case lists its own folder whose size field says 999 bytes.
        const long folder = Builder().AddFolder(root, wxString::Format("f%zu", i), 999, true);
        for (size_t k = 0; k < c.sizes.size(); ++k)
            Builder().AddFile(folder, wxString::Format("x%zu", k), c.sizes[k]);
        Access(window).DisplayList(folder);
        EXPECT_EQ(Utf8(Summary()), Utf8(Builder().Get(folder).path) + c.tail);
        EXPECT_EQ(Access(window).ListCtrl()->GetItemCount(), static_cast<int>(c.sizes.size()) + 1);
    }
}

TEST_F(ListingTest, PercentAndAmpersandShownLiterally) {
    const wxString path = "/srv/50% & more/%s%d";
    const long root = Builder().AddRoot(path);
    const long file = Builder().AddFile(root, "100% & co", 1025);
    const long folder = Builder().AddFolder(root, "%s%n&&", 0);
    Access(window).DisplayList(root);

    ExpectRows(Access(window).ListCtrl(), {
                                              {"100% & co", "1.00 KB", 1, file, {138, 138, 138}},
                                              {"%s%n&&", "0.00 MB", 0, folder, {65, 131, 106}},
                                          });
    EXPECT_EQ(Utf8(Summary()), Utf8(path) + ": 2 items, 1 KB total");
}

// ---------------------------------------------------------------------------
// ClearContent.

TEST_F(ListingTest, ClearOnEmptyStore) {
    Access(window).ClearContent();
    EXPECT_EQ(Access(window).ItemCount(), 0);
    EXPECT_TRUE(Access(window).Items().empty());
    Access(window).ClearContent();
    EXPECT_EQ(Access(window).ItemCount(), 0);
    EXPECT_TRUE(Access(window).Items().empty());
}

TEST_F(ListingTest, ClearSkipsNullEntries) {
    const long root = Builder().AddRoot("/r");
    Builder().AddFile(root, "a", 1);
    Builder().AddFile(root, "b", 2);
    // Fetching indices under which nothing was stored leaves null entries:
    // one inside the issued range, one beyond it.
    delete Access(window).Items()[1];
    Access(window).Items()[1] = nullptr;
    EXPECT_EQ(Access(window).Items()[99], nullptr);
    EXPECT_EQ(Access(window).Items().size(), 4u);

    Access(window).ClearContent();
    EXPECT_EQ(Access(window).ItemCount(), 0);
    EXPECT_TRUE(Access(window).Items().empty());
    EXPECT_EQ(Access(window).Items().count(99), 0u);
}

TEST_F(ListingDisplay, StartAfterAFillIssuesIndicesFromZero) {
    Access(window).DisplayList(inv.root);
    ASSERT_EQ(Access(window).ItemCount(), 13);

    Access(window).ClearContent();
    EXPECT_EQ(Access(window).ItemCount(), 0);
    EXPECT_TRUE(Access(window).Items().empty());

    // The next Start lists its folder from index 0 again.
    fixture::TempTree tree;
    tree.MakeFile("sub/inside", 100);
    tree.MakeFile("a.bin", 300);
    PressStart(WxPath(tree));

    EXPECT_EQ(Access(window).ItemCount(), 3);
    ASSERT_NE(Access(window).Items()[0], nullptr);
    EXPECT_EQ(Utf8(Access(window).Items()[0]->path), Utf8(WxPath(tree)));
    EXPECT_EQ(Access(window).Items()[0]->parent, 0);
    ExpectRows(Access(window).ListCtrl(), {
                                              {"sub", "0.00 MB", 0, 1, {65, 131, 106}},
                                              {"a.bin", " 300 B", 1, 2, {138, 138, 138}},
                                          });
    EXPECT_EQ(Utf8(Summary()), Utf8(WxPath(tree)) + ": 2 items,  400 B total");
}

// How many pixels of `image` are strongly blue, the colour of a file over
// 1 GiB on white.
int BluePixels(const wxImage& image) {
    int blue = 0;
    for (int y = 0; y < image.GetHeight(); ++y)
        for (int x = 0; x < image.GetWidth(); ++x)
            blue +=
                image.GetBlue(x, y) > 150 && image.GetRed(x, y) < 100 && image.GetGreen(x, y) < 100;
    return blue;
}

// Moves the window to the screen's left edge (so that it fits on the screen
// when widened) at `width` x `height`, and waits for the new layout.
void Resize(wxWindow* window, int width, int height) {
    window->SetSize(0, window->GetPosition().y, width, height);
    WaitFor(
        "the window's new size", [&] { return window->GetSize() == wxSize(width, height); }, 3000);
    RunPendingEvents(150);  // the repaint after the new layout: nothing tells when it is done
}

// A name of 150 characters is cut to the room the list has beside the Size
// column, which stays whole inside the visible width, its text on the screen,
// at the window's first size and after growing and shrinking it; the row
// keeps the whole name.
TEST_F(ListingTest, LongNameLeavesTheSizeColumnInView) {
    const wxString longName = wxString(150, 'w');
    const long root = Builder().AddRoot("/srv/long");
    Builder().AddFile(root, "short", 10);
    const long huge = Builder().AddFile(root, longName, 3 * GiB);
    Access(window).DisplayList(root);
    wxListCtrl* list = Access(window).ListCtrl();

    // Icon, margins and text: the name needs far more than the list has.
    ASSERT_GT(list->GetTextExtent(longName).x + 150, list->GetClientSize().x)
        << "the name is not long enough to test";

    const wxSize start = window->GetSize();
    for (const int dx : {0, 400, 150, 0}) {
        SCOPED_TRACE(testing::Message() << "window " << dx << " px wider than at first");
        Resize(window, start.x + dx, start.y);
        ASSERT_EQ(window->GetSize(), start + wxSize(dx, 0));
        const int client = list->GetClientSize().x;
        EXPECT_EQ(list->GetColumnWidth(1), 150);
        EXPECT_EQ(list->GetColumnWidth(0) + list->GetColumnWidth(1), client)
            << "the name column takes what the Size column leaves";
        EXPECT_EQ(Utf8(list->GetItemText(1, 0)), Utf8(longName));
        EXPECT_EQ(Utf8(list->GetItemText(1, 1)), "3.00 GB");
        EXPECT_EQ(static_cast<long>(list->GetItemData(1)), huge);

        // The size text's own pixels: the blue of the row, right of the name
        // column and inside the part of the list that shows.
        wxRect row;
        ASSERT_TRUE(list->GetItemRect(1, row));
        // Read from the X server, as a screenshot would be (the toolkit's
        // screen DC can hand back an older picture).
        wxRect sizeCell(list->GetColumnWidth(0), row.y, 150, row.height);
        const wxRect body = ListBody(list)->GetScreenRect();
        sizeCell.Intersect(wxRect(list->ScreenToClient(body.GetPosition()), body.GetSize()));
        // Waited for: a compositor may show the repaint late.
        WaitFor("the size text on the screen",
                [&] { return BluePixels(ScreenPixels(list, sizeCell)) > 20; });
    }
}

// Short names look as they always did: the name column as wide as its widest
// text, the Size column 150 px, whatever the window's width.
TEST_F(ListingDisplay, ShortNamesKeepTheNaturalWidth) {
    wxListCtrl* list = Access(window).ListCtrl();
    Access(window).DisplayList(inv.root);
    RunPendingEvents(50);
    const int shown = list->GetColumnWidth(0);
    list->SetColumnWidth(0, wxLIST_AUTOSIZE);
    EXPECT_EQ(list->GetColumnWidth(0), shown) << "the name column is not at its natural width";

    const wxSize start = window->GetSize();
    for (const int dx : {300, 0}) {
        SCOPED_TRACE(testing::Message() << "window " << dx << " px wider than at first");
        Resize(window, start.x + dx, start.y);
        ASSERT_EQ(window->GetSize(), start + wxSize(dx, 0));
        EXPECT_EQ(list->GetColumnWidth(0), shown);
        EXPECT_EQ(list->GetColumnWidth(1), 150);
    }
}

// The window's destruction frees a full store; LeakSanitizer checks that
// nothing is left. Here: the window really goes away when destroyed.
TEST(ListingLifetime, WindowHoldingItemsIsDeleted) {
    MainWindow* window = CreateMainWindow();
    window->Show();
    for (long i = 0; i < 50; ++i) {
        auto* item = new Item;
        item->isFolder = i % 2 == 0;
        item->name = wxString::Format("entry%ld", i);
        item->path = "/x/" + item->name;
        item->parent = 0;
        item->scanned = i == 0;
        const long index = Access(window).Inventory().Add(item);
        if (index > 0) LinkChild(*Access(window).Inventory().Find(0), index);
    }
    Access(window).DisplayList(0);
    ASSERT_EQ(Access(window).ListCtrl()->GetItemCount(), 49);
    DestroyAndWait(window);
    EXPECT_EQ(wxTopLevelWindows.Find(window), nullptr);
}
