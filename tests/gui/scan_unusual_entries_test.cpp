// The folder scan on the real window over entries out of the ordinary: kernel
// interface file systems, sizes the toolkit's own functions take for "no
// size", names that are not valid UTF-8, FIFOs, and folders this process may
// not read.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include <wx/colour.h>
#include <wx/listctrl.h>

#include "filenames.h"
#include "fixture_tree.h"
#include "modal_hook.h"
#include "scan_test_fixture.h"

namespace {

// The value the toolkit's size functions use for "no size"; a real size here.
constexpr std::uint64_t kAllLowBits = 4294967295ull;

const wxColour kBigFolderColour(160, 0, 0);
const wxColour GiBFileColour(0, 0, 255);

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
