// The folder scan on the real window: GetContent on small trees built in fresh
// temp folders, checked through the rows of the list control, the summary line
// and the inventory the scan fills. Here: what a scan lists and the sizes it
// gives, hidden entries, links, empty folders, spellings of the starting path,
// and a starting point that cannot be opened.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include <wx/checkbox.h>
#include <wx/filename.h>
#include <wx/listctrl.h>

#include "fixture_tree.h"
#include "modal_hook.h"
#include "scan_test_fixture.h"
#include "units.h"

namespace {

const wxColour kFolderColour(65, 131, 106);
const wxColour kParentRowColour(128, 0, 0);
const wxColour kSmallFileColour(138, 138, 138);
const wxColour kKiBFileColour(63, 63, 63);

// Sub-folders first, then files, each pass in the system's order; the rows
// carry the indices issued in row order; every item records its folder, path
// and size; the root's size is the sum of its rows. Entering a sub-folder
// continues the indices and replaces its size by the sum of what it lists.
TEST_F(ScanTest, StartScanThenDrillDownTwoLevels) {
    fixture::TempTree tree;
    tree.MakeFolder("A");
    tree.MakeFile("A/a1", 1500);
    tree.MakeFile("A/.ha", 300);
    tree.MakeFolder("A/deep");
    tree.MakeFile("A/deep/d1", 70000);
    tree.MakeFolder("A/deep/.hdeep");
    tree.MakeFile("A/deep/.hdeep/h", 5);
    tree.MakeFolder("B");
    tree.MakeFolder("C");
    tree.MakeFile("C/c1", 2 * MiB);
    tree.MakeFile("x", 2000);
    tree.MakeFile("y", 0);
    tree.MakeFile("z", 10241);

    struct Expected {
        bool folder;
        std::uint64_t size;
        const char* text;
        wxColour colour;
    };
    const std::map<wxString, Expected> expected = {
        {"A", {true, 1500 + 300 + 70000 + 5, "0.07 MB", kFolderColour}},
        {"B", {true, 0, "0.00 MB", kFolderColour}},
        {"C", {true, 2097152, "2.00 MB", kFolderColour}},
        {"x", {false, 2000, "1.95 KB", kSmallFileColour}},
        {"y", {false, 0, "   0 B", kSmallFileColour}},
        {"z", {false, 10241, "10.00 KB", kKiBFileColour}},
    };
    const wxString root = WxPath(tree);

    EXPECT_EQ(Start(root), 0);
    const std::vector<Row> rows = Listed();
    ASSERT_EQ(Names(rows), OsListing(tree.Root(), false));
    ASSERT_EQ(rows.size(), expected.size());
    EXPECT_EQ(Access(window).ItemCount(), 7);
    ExpectStoreComplete();

    std::uint64_t sum = 0;
    for (size_t i = 0; i < rows.size(); ++i) {
        const Row& row = rows[i];
        SCOPED_TRACE(Utf8(row.name));
        const Expected& want = expected.at(row.name);
        EXPECT_EQ(row.data, static_cast<long>(i + 1));
        EXPECT_EQ(row.image, want.folder ? 0 : 1);
        EXPECT_EQ(row.size, want.text);
        EXPECT_EQ(row.colour, want.colour);
        const Item* item = At(row.data);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->isFolder, want.folder);
        EXPECT_EQ(item->name, row.name);
        EXPECT_EQ(item->path, root + "/" + row.name);
        EXPECT_EQ(item->size, want.size);
        EXPECT_EQ(item->parent, 0);
        EXPECT_FALSE(item->scanned);
        EXPECT_TRUE(item->children.IsEmpty());
        sum += want.size;
    }

    const Item* top = At(0);
    ASSERT_NE(top, nullptr);
    EXPECT_TRUE(top->isFolder);
    EXPECT_TRUE(top->scanned);
    EXPECT_TRUE(top->name.empty());
    EXPECT_EQ(top->path, root);
    EXPECT_EQ(top->parent, 0);
    EXPECT_EQ(Children(top), (std::vector<int>{1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(top->size, sum);
    EXPECT_EQ(Summary(), root + ": 6 items, 2.08 MB total");

    // Into A: ".." first, the hidden file left out, indices from 7 on.
    const long a = IndexOf("A");
    EXPECT_EQ(Enter(a), a);
    const std::vector<Row> inA = Listed();
    ASSERT_EQ(inA.size(), 3u);
    EXPECT_EQ(inA[0].name, "..");
    EXPECT_EQ(inA[0].size, "go back");
    EXPECT_EQ(inA[0].image, 0);
    EXPECT_EQ(inA[0].data, 0);
    EXPECT_EQ(inA[0].colour, kParentRowColour);
    EXPECT_EQ(Names(inA, 1), OsListing(tree.Path("A"), false));
    EXPECT_EQ(inA[1].data, 7);
    EXPECT_EQ(inA[2].data, 8);
    EXPECT_EQ(Access(window).ItemCount(), 9);
    ExpectStoreComplete();

    const Item* itemA = At(a);
    EXPECT_TRUE(itemA->scanned);
    EXPECT_EQ(Children(itemA), (std::vector<int>{7, 8}));
    EXPECT_EQ(itemA->size, 70000u + 5u + 1500u) << "deep's full total plus a1, without .ha";
    EXPECT_EQ(top->size, sum) << "the parent's own size stays";
    const Item* deep = At(IndexOf("deep"));
    ASSERT_NE(deep, nullptr);
    EXPECT_TRUE(deep->isFolder);
    EXPECT_EQ(deep->parent, a);
    EXPECT_EQ(deep->path, root + "/A/deep");
    EXPECT_EQ(deep->size, 70005u);
    EXPECT_EQ(Summary(), root + "/A: 2 items, 70 KB total");

    // One level further: ".." leads to A; the hidden folder is left out.
    const long deepIndex = IndexOf("deep");
    EXPECT_EQ(Enter(deepIndex), deepIndex);
    const std::vector<Row> inDeep = Listed();
    ASSERT_EQ(inDeep.size(), 2u);
    EXPECT_EQ(inDeep[0].name, "..");
    EXPECT_EQ(inDeep[0].data, a);
    EXPECT_EQ(inDeep[1].name, "d1");
    EXPECT_EQ(inDeep[1].data, 9);
    EXPECT_EQ(At(9)->parent, deepIndex);
    EXPECT_EQ(At(9)->path, root + "/A/deep/d1");
    EXPECT_EQ(At(deepIndex)->size, 70000u);
    EXPECT_EQ(Access(window).ItemCount(), 10);
    ExpectStoreComplete();
}

// Hidden entries are listed only with the box ticked; the totals of the
// sub-folders count hidden entries either way.
TEST_F(ScanTest, HiddenEntriesFollowTheBoxButFolderTotalsDoNot) {
    fixture::TempTree tree;
    tree.MakeFolder(".hdir");
    tree.MakeFile(".hdir/hf", 400);
    tree.MakeFile(".hfile", 50);
    tree.MakeFolder("vis");
    tree.MakeFile("vis/f", 10);
    tree.MakeFile("vis/.inner", 300);
    tree.MakeFolder("onlyhidden");
    tree.MakeFile("onlyhidden/.a", 700);
    tree.MakeFolder("onlyhidden/.b");
    tree.MakeFile("onlyhidden/.b/c", 5);
    tree.MakeFile("plain", 20);
    const std::map<wxString, std::uint64_t> sizes = {
        {".hdir", 400}, {".hfile", 50}, {"vis", 310}, {"onlyhidden", 705}, {"plain", 20}};

    for (const bool hidden : {false, true}) {
        SCOPED_TRACE(hidden ? "box ticked" : "box clear");
        Access(window).HiddenCheckBox()->SetValue(hidden);
        EXPECT_EQ(Start(WxPath(tree)), 0);
        const std::vector<Row> rows = Listed();
        EXPECT_EQ(Names(rows), OsListing(tree.Root(), hidden));
        EXPECT_EQ(rows.size(), hidden ? 5u : 3u);
        std::uint64_t sum = 0;
        for (const Row& row : rows) {
            EXPECT_EQ(At(row.data)->size, sizes.at(row.name)) << Utf8(row.name);
            sum += sizes.at(row.name);
        }
        EXPECT_EQ(At(0)->size, sum);

        // A folder of hidden entries only: its row showed their total.
        const long only = IndexOf("onlyhidden");
        EXPECT_EQ(Enter(only), only);
        const std::vector<Row> inside = Listed();
        ASSERT_FALSE(inside.empty());
        EXPECT_EQ(inside[0].name, "..");
        EXPECT_EQ(Names(inside, 1), OsListing(tree.Path("onlyhidden"), hidden));
        EXPECT_TRUE(At(only)->scanned);
        if (hidden) {
            EXPECT_EQ(inside.size(), 3u);
            EXPECT_EQ(At(only)->size, 705u);
        } else {
            EXPECT_EQ(inside.size(), 1u);
            EXPECT_EQ(At(only)->size, 0u) << "replaced by the sum of nothing";
            EXPECT_EQ(Summary(), WxPath(tree, "onlyhidden") + ": 0 items,    0 B total");
        }
    }
}

// Links are never folders: each is listed by the file pass, with its target's
// size when that is a regular file and 0 otherwise; a folder's total counts a
// link to a file by its target and never walks into a link to a folder, not
// even one that leads back up the tree.
TEST_F(ScanTest, SymbolicLinks) {
    fixture::TempTree tree;
    tree.MakeFolder("target_dir");
    tree.MakeFile("target_dir/t", 1000);
    tree.MakeFile("target_file", 3000);
    tree.MakeSymlink("to_dir", "target_dir");
    tree.MakeSymlink("to_file", "target_file");
    tree.MakeSymlink("dangling", "nowhere");
    tree.MakeFolder("loop");
    tree.MakeFile("loop/inner", 7);
    tree.MakeSymlink("loop/back", "..");
    tree.MakeSymlink("loop/lf", "../target_file");

    struct Expected {
        bool folder;
        std::uint64_t size;
    };
    const std::map<wxString, Expected> expected = {
        {"target_dir", {true, 1000}}, {"loop", {true, 3007}},     {"target_file", {false, 3000}},
        {"to_dir", {false, 0}},       {"to_file", {false, 3000}}, {"dangling", {false, 0}},
    };

    EXPECT_EQ(Start(WxPath(tree)), 0);
    const std::vector<Row> rows = Listed();
    ASSERT_EQ(Names(rows), OsListing(tree.Root(), false));
    ASSERT_EQ(rows.size(), expected.size());
    EXPECT_EQ(rows[0].image, 0);
    EXPECT_EQ(rows[1].image, 0);
    std::uint64_t sum = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(Utf8(row.name));
        const Expected& want = expected.at(row.name);
        EXPECT_EQ(At(row.data)->isFolder, want.folder);
        EXPECT_EQ(row.image, want.folder ? 0 : 1);
        EXPECT_EQ(At(row.data)->size, want.size);
        sum += want.size;
    }
    EXPECT_EQ(At(0)->size, sum);

    const long loop = IndexOf("loop");
    EXPECT_EQ(Enter(loop), loop);
    const std::vector<Row> inLoop = Listed();
    ASSERT_EQ(inLoop.size(), 4u);
    EXPECT_EQ(Names(inLoop, 1), OsListing(tree.Path("loop"), false));
    for (size_t i = 1; i < inLoop.size(); ++i) {
        const Item* item = At(inLoop[i].data);
        EXPECT_FALSE(item->isFolder) << Utf8(inLoop[i].name);
        EXPECT_EQ(item->size, inLoop[i].name == "back" ? 0u
                              : inLoop[i].name == "lf" ? 3000u
                                                       : 7u)
            << Utf8(inLoop[i].name);
    }
    EXPECT_EQ(At(loop)->size, 3007u);
}

// Empty folders and folders of empty files are listed at 0.00 MB, and their
// listings sum to 0 bytes.
TEST_F(ScanTest, EmptyFoldersAndEmptyFiles) {
    fixture::TempTree tree;
    tree.MakeFolder("empty");
    tree.MakeFolder("zeros");
    tree.MakeFile("zeros/e1", 0);
    tree.MakeFile("zeros/e2", 0);
    tree.MakeFolder("zeros/sub");

    EXPECT_EQ(Start(WxPath(tree)), 0);
    const std::vector<Row> rows = Listed();
    ASSERT_EQ(rows.size(), 2u);
    for (const Row& row : rows) {
        EXPECT_EQ(row.size, "0.00 MB") << Utf8(row.name);
        EXPECT_EQ(row.colour, kFolderColour) << Utf8(row.name);
        EXPECT_EQ(At(row.data)->size, 0u);
    }
    EXPECT_EQ(Summary(), WxPath(tree) + ": 2 items,    0 B total");

    const long empty = IndexOf("empty");
    EXPECT_EQ(Enter(empty), empty);
    ASSERT_EQ(Listed().size(), 1u);
    EXPECT_EQ(Listed()[0].name, "..");
    EXPECT_TRUE(At(empty)->scanned);
    EXPECT_EQ(Summary(), WxPath(tree, "empty") + ": 0 items,    0 B total");

    // A fresh inventory, then into the folder of empty files.
    EXPECT_EQ(Start(WxPath(tree)), 0);
    const long zeros = IndexOf("zeros");
    EXPECT_EQ(Enter(zeros), zeros);
    const std::vector<Row> inZeros = Listed();
    ASSERT_EQ(inZeros.size(), 4u);
    EXPECT_EQ(Names(inZeros, 1), OsListing(tree.Path("zeros"), false));
    EXPECT_EQ(inZeros[1].size, "0.00 MB");
    EXPECT_EQ(inZeros[2].size, "   0 B");
    EXPECT_EQ(inZeros[3].size, "   0 B");
    EXPECT_EQ(Summary(), WxPath(tree, "zeros") + ": 3 items,    0 B total");

    // An empty folder as the root: no rows at all.
    EXPECT_EQ(Start(WxPath(tree, "empty")), 0);
    EXPECT_EQ(Access(window).ListCtrl()->GetItemCount(), 0);
    EXPECT_EQ(Access(window).ListCtrl()->GetColumnCount(), 2);
    EXPECT_TRUE(At(0)->scanned);
    EXPECT_EQ(Summary(), WxPath(tree, "empty") + ": 0 items,    0 B total");
}

// Extra separators in the path make no difference to anything the scan
// stores or shows; a link to a folder as the starting point lists the folder.
TEST_F(ScanTest, PathSpellingsOfOneFolder) {
    fixture::TempTree tree;
    tree.MakeFolder("dir");
    tree.MakeFolder("dir/sub");
    tree.MakeFolder("dir/sub/k");
    tree.MakeFile("dir/sub/k/kf", 9);
    tree.MakeFile("dir/sub/m", 4);
    tree.MakeSymlink("via", "dir/sub");
    const wxString plain = WxPath(tree, "dir/sub");

    EXPECT_EQ(Start(plain), 0);
    const std::vector<Row> reference = Listed();
    const wxString referenceSummary = Summary();
    ASSERT_EQ(reference.size(), 2u);

    const wxString spellings[] = {
        WxPath(tree) + "/dir//sub/",
        WxPath(tree) + "/dir/sub/",
        WxPath(tree) + "//dir//sub//",
        WxPath(tree) + "/dir/sub///",
    };
    for (const wxString& spelling : spellings) {
        SCOPED_TRACE(Utf8(spelling));
        EXPECT_EQ(Start(spelling), 0);
        EXPECT_EQ(At(0)->path, plain);
        const std::vector<Row> rows = Listed();
        ASSERT_EQ(rows.size(), reference.size());
        for (size_t i = 0; i < rows.size(); ++i) {
            EXPECT_EQ(rows[i].name, reference[i].name);
            EXPECT_EQ(rows[i].size, reference[i].size);
            EXPECT_EQ(rows[i].data, reference[i].data);
            EXPECT_EQ(At(rows[i].data)->path, plain + "/" + rows[i].name);
        }
        EXPECT_EQ(Summary(), referenceSummary);
        // The entries' own paths lead on without doubled separators.
        const long k = IndexOf("k");
        EXPECT_EQ(Enter(k), k);
        EXPECT_EQ(Summary(), plain + "/k: 1 items,    9 B total");
    }

    EXPECT_EQ(Start(WxPath(tree, "via")), 0);
    EXPECT_EQ(Names(Listed()), Names(reference));
    EXPECT_EQ(At(IndexOf("m"))->size, 4u);
    EXPECT_EQ(At(IndexOf("k"))->size, 9u);

    // The file-system root keeps its one separator, so entries under it are
    // reached as "/" + "/" + name. (Not scanned here: that would walk the
    // whole disk.)
    const wxFileName top = wxFileName::DirName("/");
    EXPECT_EQ(top.GetPath(wxPATH_GET_VOLUME), "/");
    EXPECT_EQ(top.GetFullPath(), "/");
    EXPECT_EQ(top.GetPath(wxPATH_GET_VOLUME) + wxFileName::GetPathSeparators()[0] + "name",
              "//name");
}

// Printf directives and mnemonic markers in names and paths are shown as they
// are, in the rows and in the summary line.
TEST_F(ScanTest, PercentAndAmpersandInPaths) {
    fixture::TempTree tree;
    const std::string top = "50% off & more %s %d";
    tree.MakeFolder(top);
    tree.MakeFolder(top + "/a&b");
    tree.MakeFile(top + "/a&b/x", 2000);
    tree.MakeFile(top + "/c%n&&", 3);

    EXPECT_EQ(Start(WxPath(tree, top)), 0);
    const std::vector<Row> rows = Listed();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].name, "a&b");
    EXPECT_EQ(rows[1].name, "c%n&&");
    EXPECT_EQ(At(0)->path, WxPath(tree, top));
    EXPECT_EQ(Summary(), WxPath(tree, top) + ": 2 items, 2 KB total");

    const long ab = IndexOf("a&b");
    EXPECT_EQ(Enter(ab), ab);
    EXPECT_EQ(Summary(), WxPath(tree, top + "/a&b") + ": 1 items, 2 KB total");
}

// A starting point that cannot be opened: the box names the path as typed,
// the list keeps its columns and nothing else, the summary line its old text,
// and the store the root alone, not scanned.
TEST_F(ScanTest, StartScanOfAFolderThatCannotBeOpened) {
    fixture::TempTree tree;
    tree.MakeFolder("ok");
    tree.MakeFile("ok/f", 100);
    tree.MakeFile("regular", 10);
    tree.MakeSymlink("dangling", "nowhere");

    const wxString failing[] = {
        WxPath(tree) + "/missing//deeper/",
        WxPath(tree, "regular"),
        WxPath(tree, "dangling"),
    };
    for (const wxString& path : failing) {
        SCOPED_TRACE(Utf8(path));
        EXPECT_EQ(Start(WxPath(tree, "ok")), 0);
        const wxString before = Summary();
        ASSERT_EQ(Access(window).ListCtrl()->GetItemCount(), 1);

        Access(window).ClearContent();
        RecordedBox box;
        int result = 0;
        wxTEST_DIALOG(result = Access(window).GetContent(path, Access(window).ItemCount(), 0),
                      ExpectBox(box));
        EXPECT_EQ(result, -1);
        EXPECT_TRUE(box.shown);
        EXPECT_EQ(box.message, "Unable to opet directory " + path);
        EXPECT_EQ(box.caption, "Message");
        // wxMessageBox adds the information icon to a style that names none.
        EXPECT_EQ(box.style & ~wxICON_MASK, wxOK | wxCENTRE);

        EXPECT_EQ(Access(window).ListCtrl()->GetItemCount(), 0);
        ASSERT_EQ(Access(window).ListCtrl()->GetColumnCount(), 2);
        wxListItem heading;
        heading.SetMask(wxLIST_MASK_TEXT);
        Access(window).ListCtrl()->GetColumn(0, heading);
        EXPECT_EQ(heading.GetText(), "Name");
        Access(window).ListCtrl()->GetColumn(1, heading);
        EXPECT_EQ(heading.GetText(), "Size");
        EXPECT_EQ(Summary(), before);

        EXPECT_EQ(Access(window).ItemCount(), 1);
        ExpectStoreComplete();
        const Item* top = At(0);
        ASSERT_NE(top, nullptr);
        EXPECT_TRUE(top->isFolder);
        EXPECT_FALSE(top->scanned);
        EXPECT_EQ(top->parent, 0);
        EXPECT_EQ(top->size, 0u);
        EXPECT_TRUE(top->children.IsEmpty());
    }
}

}  // namespace
