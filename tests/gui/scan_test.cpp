// The folder scan on the real window: GetContent on small trees built in fresh
// temp folders, checked through the rows of the list control, the summary line
// and the inventory the scan fills.
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <wx/checkbox.h>
#include <wx/filename.h>
#include <wx/listctrl.h>
#include <wx/stattext.h>

#include "filenames.h"
#include "fixture_tree.h"
#include "list_rows.h"
#include "modal_hook.h"
#include "window_fixture.h"
#include "units.h"

namespace {

// The value the toolkit's size functions use for "no size"; a real size here.
constexpr std::uint64_t kAllLowBits = 4294967295ull;

const wxColour kFolderColour(65, 131, 106);
const wxColour kBigFolderColour(160, 0, 0);
const wxColour kParentRowColour(128, 0, 0);
const wxColour kSmallFileColour(138, 138, 138);
const wxColour kKiBFileColour(63, 63, 63);
const wxColour GiBFileColour(0, 0, 255);

// The entries of `dir` in the order the system lists them, sub-folders (links
// excluded) first and then everything else, each group in readdir's order;
// names beginning with "." only when `hidden`.
std::vector<wxString> OsListing(const std::string& dir, bool hidden) {
    std::vector<wxString> folders, others;
    DIR* d = opendir(dir.c_str());
    if (!d) {
        ADD_FAILURE() << "cannot list " << dir;
        return {};
    }
    while (const dirent* e = readdir(d)) {
        const std::string name = e->d_name;
        if (name == "." || name == "..") continue;
        if (!hidden && name[0] == '.') continue;
        struct stat st;
        const bool isDir = lstat((dir + "/" + name).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
        (isDir ? folders : others).push_back(filenames::FromBytes(name));
    }
    closedir(d);
    folders.insert(folders.end(), others.begin(), others.end());
    return folders;
}

class ScanTest : public WindowTest {
protected:
    // A scan as the Start button runs it.
    int Start(const wxString& path) {
        Access(window).ClearContent();
        int result = 0;
        NO_BOX(result = Access(window).GetContent(path, Access(window).ItemCount(), 0));
        return result;
    }

    // The first visit of the folder stored under `index`, as a double-click
    // on its row runs it.
    int Enter(long index) {
        Item* folder = Find(index);
        if (!folder) {
            ADD_FAILURE() << "no item " << index;
            return -2;
        }
        int result = 0;
        NO_BOX(result = Access(window).GetContent(folder->path, folder->parent, index));
        return result;
    }

    std::vector<Row> Listed() { return Rows(Access(window).ListCtrl()); }

    // The item index the row called `name` carries.
    long IndexOf(const wxString& name) {
        for (const Row& row : Listed())
            if (row.name == name) return row.data;
        ADD_FAILURE() << "no row " << Utf8(name);
        return -1;
    }

    // Every index up to m_ItemCount - 1 has an item, and there is nothing else.
    void ExpectStoreComplete() {
        EXPECT_EQ(Access(window).Items().size(), static_cast<size_t>(Access(window).ItemCount()));
        for (long i = 0; i < Access(window).ItemCount(); ++i)
            EXPECT_NE(Find(i), nullptr) << "index " << i;
    }

    static std::vector<int> Children(const Item* folder) {
        return std::vector<int>(folder->children.begin(), folder->children.end());
    }
};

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
// stays a folder row, counted as what it now is, and is never walked into; a
// swapped one cannot be entered.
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
    ASSERT_EQ(Names(rows), order);
    const std::map<wxString, std::uint64_t> sizes = {
        {order[0], 1}, {order[1], 0}, {order[2], 3 * GiB}, {order[3], 0}, {"file", 10}};
    for (size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(Utf8(rows[i].name));
        EXPECT_EQ(rows[i].image, 0);
        EXPECT_TRUE(At(rows[i].data)->isFolder);
        EXPECT_EQ(At(rows[i].data)->size, sizes.at(rows[i].name));
    }
    EXPECT_EQ(At(0)->size, 1 + 3 * GiB + 10);

    for (size_t i = 1; i < 4; ++i) {
        const long index = rows[i].data;
        SCOPED_TRACE(Utf8(rows[i].name));
        RecordedBox box;
        int result = 0;
        wxTEST_DIALOG(result = Access(window).GetContent(At(index)->path, At(index)->parent, index),
                      ExpectBox(box));
        EXPECT_EQ(result, -1);
        EXPECT_EQ(box.message, "Unable to opet directory " + At(index)->path);
        EXPECT_EQ(Names(Listed()), std::vector<wxString>{".."});
        EXPECT_FALSE(At(index)->scanned);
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

// Kernel interface file systems hold no disk space: a scan started inside one
// lists its entries, each with 0, and so does a folder entered there.
TEST_F(ScanTest, KernelFileSystemsListEveryEntryWithZero) {
    for (const char* start : {"/proc", "/sys"}) {
        SCOPED_TRACE(start);
        EXPECT_EQ(Start(start), 0);
        const std::vector<Row> rows = Listed();
        ASSERT_FALSE(rows.empty());
        for (const Row& row : rows) {
            SCOPED_TRACE(Utf8(row.name));
            EXPECT_EQ(At(row.data)->size, 0u);
            EXPECT_EQ(row.size, At(row.data)->isFolder ? "0.00 MB" : "   0 B");
        }
        EXPECT_EQ(At(0)->size, 0u);
        EXPECT_TRUE(Summary().EndsWith(" items,    0 B total")) << Utf8(Summary());
    }

    EXPECT_EQ(Start("/proc"), 0);
    const long sys = IndexOf("sys");
    ASSERT_GT(sys, 0);
    EXPECT_EQ(Enter(sys), sys);
    const std::vector<Row> inside = Listed();
    ASSERT_GT(inside.size(), 1u);
    for (size_t i = 1; i < inside.size(); ++i)
        EXPECT_EQ(At(inside[i].data)->size, 0u) << Utf8(inside[i].name);
    EXPECT_EQ(Summary(),
              "/proc/sys: " + wxString::Format("%d", static_cast<int>(inside.size() - 1)) +
                  " items,    0 B total");
}

// The sizes the toolkit's own functions could not tell from "no size", and
// names that are not valid UTF-8.
TEST_F(ScanTest, AllLowBitsSizesAndUndecodableNames) {
    fixture::TempTree tree;
    tree.MakeFile("exact", kAllLowBits);
    tree.MakeFolder("fourgig");
    tree.MakeFile("fourgig/f", kAllLowBits);
    tree.MakeFolder("split");
    tree.MakeFile("split/p", kAllLowBits - 295);
    tree.MakeFile("split/q", 295);
    const std::string badFile = "bad\xff\xfename";
    const std::string badFolder = "dir\xfe\xff";
    tree.MakeFile(badFile, 1234);
    tree.MakeFolder(badFolder);
    tree.MakeFile(badFolder + "/inner", 77);
    tree.MakeFile(badFolder + "/in\xffner2", 5);

    EXPECT_EQ(Start(WxPath(tree)), 0);
    const std::vector<Row> rows = Listed();
    ASSERT_EQ(Names(rows), OsListing(tree.Root(), false));
    ASSERT_EQ(rows.size(), 5u);

    const Item* exact = At(IndexOf("exact"));
    EXPECT_EQ(exact->size, kAllLowBits);
    const Item* fourgig = At(IndexOf("fourgig"));
    EXPECT_EQ(fourgig->size, kAllLowBits);
    const Item* split = At(IndexOf("split"));
    EXPECT_EQ(split->size, kAllLowBits);
    for (const Row& row : rows) {
        if (row.name == "exact") {
            EXPECT_EQ(row.size, "4.00 GB");
            EXPECT_EQ(row.colour, GiBFileColour);
        } else if (row.name == "fourgig" || row.name == "split") {
            EXPECT_EQ(row.size, "4.00 GB") << Utf8(row.name);
            EXPECT_EQ(row.colour, kBigFolderColour) << Utf8(row.name);
        }
    }

    // The undecodable names: shown as something, sized, and mapped back to
    // the very bytes on disk.
    const Item* file = nullptr;
    long folderIndex = -1;
    for (const Row& row : rows) {
        const Item* item = At(row.data);
        if (filenames::ToBytes(item->name) == badFile) file = item;
        if (filenames::ToBytes(item->name) == badFolder) folderIndex = row.data;
    }
    ASSERT_NE(file, nullptr) << "no row maps back to the undecodable file name";
    ASSERT_NE(folderIndex, -1) << "no row maps back to the undecodable folder name";
    EXPECT_FALSE(file->name.empty());
    EXPECT_EQ(file->size, 1234u);
    EXPECT_EQ(filenames::ToBytes(file->path), tree.Path(badFile));
    EXPECT_FALSE(At(folderIndex)->name.empty());
    EXPECT_EQ(At(folderIndex)->size, 82u);

    EXPECT_EQ(At(0)->size, 3 * kAllLowBits + 1234 + 82);
    EXPECT_EQ(Summary(), WxPath(tree) + ": 5 items, 12.00 GB total");

    EXPECT_EQ(Enter(folderIndex), folderIndex);
    const std::vector<Row> inside = Listed();
    ASSERT_EQ(inside.size(), 3u);
    EXPECT_EQ(Names(inside, 1), OsListing(tree.Path(badFolder), false));
    for (size_t i = 1; i < inside.size(); ++i) {
        const Item* item = At(inside[i].data);
        EXPECT_FALSE(item->name.empty());
        EXPECT_EQ(item->size, filenames::ToBytes(item->name) == "inner" ? 77u : 5u);
    }
    EXPECT_TRUE(At(folderIndex)->scanned);
    EXPECT_EQ(At(folderIndex)->size, 82u);
}

// A FIFO is listed as a file without a size and never opened, so it cannot
// hold up the scan.
TEST_F(ScanTest, FifoDoesNotBlock) {
    fixture::TempTree tree;
    tree.MakeFifo("pipe");
    tree.MakeFolder("sub");
    tree.MakeFifo("sub/p2");
    tree.MakeFile("sub/f", 40);

    EXPECT_EQ(Start(WxPath(tree)), 0);
    const std::vector<Row> rows = Listed();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].name, "sub");
    EXPECT_EQ(At(rows[0].data)->size, 40u);
    EXPECT_EQ(rows[1].name, "pipe");
    EXPECT_EQ(rows[1].image, 1);
    EXPECT_FALSE(At(rows[1].data)->isFolder);
    EXPECT_EQ(At(rows[1].data)->size, 0u);
    EXPECT_EQ(rows[1].size, "   0 B");

    const long sub = IndexOf("sub");
    EXPECT_EQ(Enter(sub), sub);
    EXPECT_EQ(Names(Listed(), 1), OsListing(tree.Path("sub"), false));
    EXPECT_EQ(At(IndexOf("p2"))->size, 0u);
    EXPECT_EQ(At(sub)->size, 40u);
}

// Folders this process may not read. Root reads everything, so as root this
// runs in a second process as an unprivileged user (the _unprivileged test).
TEST_F(ScanTest, UnreadableFoldersCountNothingAndTheScanGoesOn) {
    if (geteuid() == 0)
        GTEST_SKIP() << "root ignores permission bits; scan_test_unprivileged runs this as "
                        "uid 65534";

    // No permissions at all, read without search, search without read.
    struct Locked {
        const char* name;
        mode_t mode;
    };
    const Locked locked[] = {{"none", 0}, {"readonly", 0400}, {"searchonly", 0100}};

    fixture::TempTree tree;
    tree.MakeFolder("ok");
    tree.MakeFile("ok/f", 100);
    tree.MakeFile("f", 10);
    for (const Locked& l : locked) {
        tree.MakeFolder(l.name);
        tree.MakeFile(std::string(l.name) + "/secret", 5000);
        tree.MakeFolder(std::string(l.name) + "/inner");
        tree.MakeFile(std::string(l.name) + "/inner/more", 6000);
    }

    // "outer" mixes locked and readable sub-folders, named so that the system
    // lists a readable one after a locked one: the walk has to go on past a
    // folder it cannot read.
    bool mixed = false;
    for (int attempt = 0; attempt < 50 && !mixed; ++attempt) {
        if (attempt > 0) tree.Remove("outer");
        tree.MakeFolder("outer");
        tree.MakeFile("outer/g", 30);
        for (const Locked& l : locked)
            tree.MakeFile(std::string("outer/") + l.name + std::to_string(attempt) + "/secret",
                          7000);
        for (int r = 0; r < 3; ++r)
            tree.MakeFile("outer/r" + std::to_string(r) + "_" + std::to_string(attempt) + "/x", 40);
        bool lockedSeen = false;
        for (const wxString& name : OsListing(tree.Path("outer"), false)) {
            if (name.StartsWith("r") && lockedSeen) mixed = true;
            if (!name.StartsWith("r") && name != "g") lockedSeen = true;
        }
        if (mixed)
            for (const Locked& l : locked)
                tree.Chmod(std::string("outer/") + l.name + std::to_string(attempt), l.mode);
    }
    ASSERT_TRUE(mixed) << "no naming put a readable folder after a locked one";
    for (const Locked& l : locked) tree.Chmod(l.name, l.mode);

    EXPECT_EQ(Start(WxPath(tree)), 0);
    const std::vector<Row> rows = Listed();
    EXPECT_EQ(Names(rows), OsListing(tree.Root(), false));
    ASSERT_EQ(rows.size(), 6u);
    const std::map<wxString, std::uint64_t> sizes = {{"ok", 100},     {"outer", 30 + 3 * 40},
                                                     {"f", 10},       {"none", 0},
                                                     {"readonly", 0}, {"searchonly", 0}};
    for (const Row& row : rows) EXPECT_EQ(At(row.data)->size, sizes.at(row.name)) << Utf8(row.name);
    EXPECT_EQ(At(0)->size, 100u + 150u + 10u);

    const long readonly = IndexOf("readonly");
    const long none = IndexOf("none");
    const long searchonly = IndexOf("searchonly");
    ASSERT_TRUE(readonly > 0 && none > 0 && searchonly > 0);

    // One that cannot be opened for listing is reported when entered.
    for (const long index : {none, searchonly}) {
        const wxString name = At(index)->name;
        SCOPED_TRACE(Utf8(name));
        RecordedBox box;
        int result = 0;
        wxTEST_DIALOG(result = Access(window).GetContent(At(index)->path, 0, index),
                      ExpectBox(box));
        EXPECT_EQ(result, -1);
        EXPECT_EQ(box.message, "Unable to opet directory " + WxPath(tree) + "/" + name);
        EXPECT_FALSE(At(index)->scanned);
        ASSERT_EQ(Listed().size(), 1u);
    }

    // One whose names can be read but whose entries cannot be looked at
    // lists its names, with no sizes.
    EXPECT_EQ(Enter(readonly), readonly);
    const std::vector<Row> inside = Listed();
    EXPECT_EQ(inside.size(), 3u);
    for (size_t i = 1; i < inside.size(); ++i) {
        EXPECT_EQ(At(inside[i].data)->isFolder, inside[i].name == "inner");
        EXPECT_EQ(At(inside[i].data)->size, 0u) << Utf8(inside[i].name);
    }
    EXPECT_TRUE(At(readonly)->scanned);
    EXPECT_EQ(Summary(), WxPath(tree, "readonly") + ": 2 items,    0 B total");
}

}  // namespace
