// The folder scan on the real window while the tree changes under it: folders
// that vanish, and folders swapped for links (or moved and linked back) between
// the listing and the entering, which a scan never walks through.
#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <wx/listctrl.h>

#include "filenames.h"
#include "fixture_tree.h"
#include "modal_hook.h"
#include "scan_test_fixture.h"
#include "units.h"

namespace {

// A folder that vanished after its parent listed it: the box, the ".." row
// alone, its size 0 and still not scanned.
TEST_F(ScanTest, DrillDownIntoAFolderThatVanished) {
    fixture::TempTree tree;
    tree.MakeFolder("gone");
    tree.MakeFile("gone/f", 5000);
    tree.MakeFile("stays", 1);

    EXPECT_EQ(Start(WxPath(tree)), 0);
    const long gone = IndexOf("gone");
    ASSERT_EQ(At(gone)->size, 5000u);
    const int count = Access(window).ItemCount();
    const wxString before = Summary();
    tree.Remove("gone");

    RecordedBox box;
    int result = 0;
    wxTEST_DIALOG(result = Access(window).GetContent(At(gone)->path, At(gone)->parent, gone),
                  ExpectBox(box));
    EXPECT_EQ(result, -1);
    EXPECT_EQ(box.message, "Unable to opet directory " + WxPath(tree, "gone"));
    EXPECT_EQ(box.caption, "Message");
    EXPECT_EQ(box.style & ~wxICON_MASK, wxOK | wxCENTRE);

    const std::vector<Row> rows = Listed();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].name, "..");
    EXPECT_EQ(rows[0].data, 0);
    EXPECT_EQ(At(gone)->size, 0u);
    EXPECT_FALSE(At(gone)->scanned);
    EXPECT_TRUE(At(gone)->children.IsEmpty());
    EXPECT_EQ(Access(window).ItemCount(), count);
    EXPECT_EQ(Summary(), before);
}

// Sub-folders swapped for links after the listing read them and before their
// totals are taken (the moment the first sub-folder's row is inserted): each
// is never walked into and is listed as what it now is, a link, by the file
// pass (a link to a file with its target's size); activating its row shows
// its details instead of entering it.
TEST_F(ScanTest, SubFolderSwappedForALinkWhileTheScanRuns) {
    fixture::TempTree outside;
    outside.MakeFile("bigdir/big", 5 * GiB);
    outside.MakeFile("bigfile", 3 * GiB);
    fixture::TempTree tree;
    for (const char* name : {"s0", "s1", "s2", "s3"}) tree.MakeFile(std::string(name) + "/f", 1);
    tree.MakeFile("file", 10);
    const std::vector<wxString> order = OsListing(tree.Root(), false);
    ASSERT_EQ(order.size(), 5u);
    // Listed after the first, so sized after the swap.
    const std::string toFolder = filenames::ToBytes(order[1]);
    const std::string toFile = filenames::ToBytes(order[2]);
    const std::string toProc = filenames::ToBytes(order[3]);

    bool swapped = false;
    auto swap = [&](wxListEvent& event) {
        event.Skip();
        if (swapped) return;
        swapped = true;
        for (const std::string& name : {toFolder, toFile, toProc}) tree.Remove(name);
        tree.MakeSymlink(toFolder, outside.Path("bigdir"));
        tree.MakeSymlink(toFile, outside.Path("bigfile"));
        tree.MakeSymlink(toProc, "/proc");
    };
    Access(window).ListCtrl()->Bind(wxEVT_LIST_INSERT_ITEM, swap);
    EXPECT_EQ(Start(WxPath(tree)), 0);
    Access(window).ListCtrl()->Unbind(wxEVT_LIST_INSERT_ITEM, swap);
    ASSERT_TRUE(swapped) << "no row was inserted";

    const std::vector<Row> rows = Listed();
    ASSERT_EQ(rows.size(), order.size());
    // The first sub-folder's row first, then the file rows in the listing's
    // order (the swapped entries among them).
    EXPECT_EQ(rows[0].name, order[0]);
    std::vector<wxString> fileRows, expectedFiles(order.begin() + 1, order.end());
    for (size_t i = 1; i < rows.size(); ++i) fileRows.push_back(rows[i].name);
    std::sort(fileRows.begin(), fileRows.end());
    std::sort(expectedFiles.begin(), expectedFiles.end());
    EXPECT_EQ(fileRows, expectedFiles);
    const std::map<wxString, std::uint64_t> sizes = {
        {order[0], 1}, {order[1], 0}, {order[2], 3 * GiB}, {order[3], 0}, {"file", 10}};
    for (size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(Utf8(rows[i].name));
        EXPECT_EQ(rows[i].image, i == 0 ? 0 : 1);
        EXPECT_EQ(At(rows[i].data)->isFolder, i == 0);
        EXPECT_EQ(At(rows[i].data)->size, sizes.at(rows[i].name));
    }
    EXPECT_EQ(At(0)->size, 1 + 3 * GiB + 10);

    for (size_t i = 1; i < rows.size(); ++i) {
        SCOPED_TRACE(Utf8(rows[i].name));
        RecordedBox box;
        wxTEST_DIALOG(ActivateEvent(static_cast<long>(i)), ExpectBox(box));
        ASSERT_TRUE(box.shown);
        EXPECT_EQ(box.message.rfind("File: ", 0), 0u) << Utf8(box.message);
        EXPECT_EQ(Names(Listed()), Names(rows));
    }
    EXPECT_EQ(Enter(rows[0].data), rows[0].data);
    EXPECT_EQ(Names(Listed(), 1), std::vector<wxString>{"f"});
}

// Entering a listed sub-folder never follows a link: one swapped since for a
// link (even a link to that same folder) is refused like a folder that cannot
// be opened. The folder that was listed is entered, also when renamed away
// and back, and so is a real folder that has taken its place since (reached
// from the Start folder without a link); likewise below a starting path that
// is itself a link.
TEST_F(ScanTest, DrillDownOnlyIntoTheFolderThatWasListed) {
    struct Case {
        const char* what;
        std::function<void(fixture::TempTree&)> change;
        bool enters;
        // When it enters: the one entry listed and the folder's new size.
        const char* entry = "inner";
        std::uint64_t size = 70;
    };
    const Case cases[] = {
        {"unchanged", [](fixture::TempTree&) {}, true},
        {"renamed away and back",
         [](fixture::TempTree& t) {
             t.Rename("root/sub", "root/away");
             t.Rename("root/away", "root/sub");
         },
         true},
        {"swapped for a link to a folder outside",
         [](fixture::TempTree& t) {
             t.Remove("root/sub");
             t.MakeSymlink("root/sub", t.Path("outside"));
         },
         false},
        {"swapped for a link to itself",
         [](fixture::TempTree& t) {
             t.Rename("root/sub", "root/real");
             t.MakeSymlink("root/sub", "real");
         },
         false},
        {"the folder above moved and a link to it put in its place",
         [](fixture::TempTree& t) {
             t.Rename("root", "moved");
             t.MakeSymlink("root", "moved");
         },
         true},
        {"the folder above swapped for a link to another tree",
         [](fixture::TempTree& t) {
             t.Rename("root", "moved");
             t.MakeFile("other/sub/theirs", 9);
             t.MakeSymlink("root", "other");
         },
         false},
        {"swapped for another folder of the same name",
         [](fixture::TempTree& t) {
             t.Rename("root/sub", "elsewhere");
             t.MakeFile("root/sub/own", 3);
         },
         true, "own", 3},
    };
    for (const char* start : {"root", "via"}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(start) + ": " + c.what);
            fixture::TempTree tree;
            tree.MakeFile("root/sub/inner", 70);
            tree.MakeFile("outside/secret", 5 * GiB);
            tree.MakeSymlink("via", "root");
            EXPECT_EQ(Start(WxPath(tree, start)), 0);
            const long sub = IndexOf("sub");
            ASSERT_GT(sub, 0);
            ASSERT_EQ(At(sub)->size, 70u);
            c.change(tree);

            if (c.enters) {
                EXPECT_EQ(Enter(sub), sub);
                EXPECT_EQ(Names(Listed(), 1), std::vector<wxString>{c.entry});
                EXPECT_EQ(At(sub)->size, c.size);
                EXPECT_TRUE(At(sub)->scanned);
            } else {
                RecordedBox box;
                int result = 0;
                wxTEST_DIALOG(
                    result = Access(window).GetContent(At(sub)->path, At(sub)->parent, sub),
                    ExpectBox(box));
                EXPECT_EQ(result, -1);
                EXPECT_EQ(box.message, "Unable to opet directory " + WxPath(tree, start) + "/sub");
                EXPECT_EQ(Names(Listed()), std::vector<wxString>{".."});
                EXPECT_EQ(At(sub)->size, 0u);
                EXPECT_FALSE(At(sub)->scanned);
            }
        }
    }
}

// A folder made anew in the place of one that was listed is read afresh when
// entered, and from then on it is the folder recorded there: its own
// sub-folders can be entered in turn, for the Start folder given as it is and
// through a link.
TEST_F(ScanTest, FolderMadeAnewIsEnteredAndSoAreItsSubFolders) {
    for (const char* start : {"root", "via"}) {
        SCOPED_TRACE(start);
        fixture::TempTree tree;
        tree.MakeFile("root/sub/old/f", 70);
        tree.MakeSymlink("via", "root");
        EXPECT_EQ(Start(WxPath(tree, start)), 0);
        const long sub = IndexOf("sub");
        ASSERT_GT(sub, 0);
        tree.Rename("root/sub", "elsewhere");
        tree.MakeFile("root/sub/inner/deeper/g", 9);

        EXPECT_EQ(Enter(sub), sub);
        ASSERT_EQ(Names(Listed(), 1), std::vector<wxString>{"inner"});
        const long inner = IndexOf("inner");
        EXPECT_EQ(Enter(inner), inner);
        ASSERT_EQ(Names(Listed(), 1), std::vector<wxString>{"deeper"});
        const long deeper = IndexOf("deeper");
        EXPECT_EQ(Enter(deeper), deeper);
        EXPECT_EQ(Names(Listed(), 1), std::vector<wxString>{"g"});
    }
}

// The inode a new folder made right after `freed` was removed gets: the file
// system hands `freed`'s inode on at once (ext4 does) when they are equal.
ino_t InodeOf(const std::string& path) {
    struct stat status;
    return ::lstat(path.c_str(), &status) == 0 ? status.st_ino : 0;
}

// Two levels down, a folder on the way to the one entered is moved out of the
// tree and a link put in its place: start/A moved to outside/A, start/A a
// link to it. B (inside A) is refused like a folder that cannot be opened,
// even though it is the very folder that was listed, and nothing made
// outside the tree shows. Likewise when A is removed and a folder made
// outside takes over A's freed inode, and its B takes over B's (the device
// and inode of B check out), which only the link brings back into the tree.
TEST_F(ScanTest, DrillDownNeverPassesThroughALinkOnTheWay) {
    struct Case {
        const char* what;
        // Changes the tree after A was entered; false when this file system
        // does not hand freed inodes on, so the case cannot be made.
        std::function<bool(fixture::TempTree&)> change;
    };
    const Case cases[] = {
        {"A moved outside the tree and a link put in its place",
         [](fixture::TempTree& t) {
             t.Rename("start/A", "outside/A");
             t.MakeSymlink("start/A", t.Path("outside/A"));
             t.MakeFile("outside/A/B/planted", 5 * GiB);
             return true;
         }},
        {"A removed and a folder outside given its inode, linked in its place",
         [](fixture::TempTree& t) {
             const ino_t a = InodeOf(t.Path("start/A"));
             const ino_t b = InodeOf(t.Path("start/A/B"));
             t.Remove("start/A");
             t.MakeFolder("outside/A2");
             t.MakeFolder("outside/A2/B");
             if (InodeOf(t.Path("outside/A2")) != a || InodeOf(t.Path("outside/A2/B")) != b)
                 return false;
             t.MakeFile("outside/A2/B/planted", 5 * GiB);
             t.MakeSymlink("start/A", t.Path("outside/A2"));
             return true;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fixture::TempTree tree;
        tree.MakeFile("start/A/B/inner", 70);
        tree.MakeFolder("outside");
        EXPECT_EQ(Start(WxPath(tree, "start")), 0);
        const long a = IndexOf("A");
        ASSERT_GT(a, 0);
        EXPECT_EQ(Enter(a), a);
        const long b = IndexOf("B");
        ASSERT_GT(b, 0);
        if (!c.change(tree)) {
            std::printf("[  SKIPPED ] %s: this file system does not hand a freed inode on\n",
                        c.what);
            continue;
        }

        RecordedBox box;
        int result = 0;
        wxTEST_DIALOG(result = Access(window).GetContent(At(b)->path, At(b)->parent, b),
                      ExpectBox(box));
        EXPECT_EQ(result, -1);
        EXPECT_EQ(box.message, "Unable to opet directory " + WxPath(tree, "start/A/B"));
        EXPECT_EQ(Names(Listed()), std::vector<wxString>{".."});
        EXPECT_EQ(At(b)->size, 0u);
        EXPECT_FALSE(At(b)->scanned);
    }
}

}  // namespace
