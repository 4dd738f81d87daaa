// A scan of a tree on slowfs (bench/slowfs.cpp), the latency-injecting FUSE
// file system, through the real window: the rows, their sizes, icons, colours
// and item data, and the summary line, are those of the same scan of the
// backing tree, at the Start folder and after a drill-down; the walk took the
// in-flight path there by itself. Skipped where FUSE cannot be mounted.

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <wx/stattext.h>

#include "filenames.h"
#include "fixture_tree.h"
#include "list_rows.h"
#include "modal_hook.h"
#include "slowfs_mount.h"
#include "walk_path.h"
#include "window_fixture.h"

namespace {

using fixture::TempTree;

class SlowFsScanTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        // Sub-folders with files and folders beneath, a folder of 200 files
        // (the file pass in flight), hidden entries, links.
        for (int i = 0; i < 5; ++i) {
            const std::string sub = "t/sub" + std::to_string(i);
            for (int f = 0; f < 8; ++f)
                m_Tree.MakeFile(sub + "/f" + std::to_string(f),
                                (1u << (4 * i)) * static_cast<unsigned>(f + 1));
            m_Tree.MakeFile(sub + "/deeper/g", 100000u * static_cast<unsigned>(i));
        }
        for (int f = 0; f < 200; ++f)
            m_Tree.MakeFile("t/file" + std::to_string(f), 3000u * static_cast<unsigned>(f));
        m_Tree.MakeFile("t/.hidden", 5);
        m_Tree.MakeSymlink("t/link", "file7");
        m_Tree.MakeSymlink("t/to-folder", "sub1");
        m_Mount.reset(new slowfs::Mount(m_Tree.Root(), 300));
    }
    void TearDown() override {
        WindowTest::TearDown();
        m_Mount.reset();
    }

    // The rows and summary of a Start scan of `path`, then of entering the
    // row `enter`.
    struct Seen {
        std::vector<Row> start, entered;
        wxString startSummary, enteredSummary;
    };
    Seen Scan(const std::string& path, const wxString& enter) {
        Seen seen;
        Access(window).ClearContent();
        NO_BOX(
            Access(window).GetContent(filenames::FromBytes(path), Access(window).ItemCount(), 0));
        seen.start = Rows(List());
        seen.startSummary = Summary();
        long index = -1;
        for (const Row& row : seen.start)
            if (row.name == enter) index = row.data;
        if (Item* folder = Find(index)) {
            NO_BOX(Access(window).GetContent(folder->path, folder->parent, index));
            seen.entered = Rows(List());
            seen.enteredSummary = Summary();
        } else {
            ADD_FAILURE() << "no row " << Utf8(enter);
        }
        return seen;
    }

    TempTree m_Tree;
    std::unique_ptr<slowfs::Mount> m_Mount;
};

TEST_F(SlowFsScanTest, RowsAreThoseOfTheBackingTree) {
    if (!m_Mount->IsMounted()) GTEST_SKIP() << "FUSE cannot be mounted here: " << m_Mount->Why();
    const Seen backing = Scan(m_Tree.Path("t"), "sub3");
    ASSERT_EQ(backing.start.size(), 5u + 200u + 2u);  // hidden entries not listed
    ASSERT_EQ(backing.entered.size(), 1u + 9u);

    disk::walk::NoteTaken(disk::walk::Taken::None);
    const Seen slow = Scan(m_Mount->Path() + "/t", "sub3");
    if (disk::walk::RingGranted()) {
        EXPECT_EQ(disk::walk::LastTaken(), disk::walk::Taken::InFlight);
    }
    EXPECT_EQ(slow.start, backing.start);
    EXPECT_EQ(slow.entered, backing.entered);
    // The summaries differ only in the folder's path.
    const wxString from = filenames::FromBytes(m_Tree.Path("t"));
    const wxString to = filenames::FromBytes(m_Mount->Path() + "/t");
    wxString expected = backing.startSummary;
    expected.Replace(from, to);
    EXPECT_EQ(Utf8(slow.startSummary), Utf8(expected));
    expected = backing.enteredSummary;
    expected.Replace(from, to);
    EXPECT_EQ(Utf8(slow.enteredSummary), Utf8(expected));
}

// A sub-folder whose own sub-folder answers 3 s late (slowfs --hostile):
// while its walk waits, the summary line says which folder it waits for, and
// the row's size is whole once it has answered.
TEST_F(WindowTest, TheSummaryLineSaysWhichFolderTheWalkWaitsFor) {
    TempTree tree;
    tree.MakeFile("t/w/a", 1);
    tree.MakeFile("t/w/late-folder/q", 5000000);
    slowfs::Mount mount(tree.Root(), 0, slowfs::Mode::Hostile);
    if (!mount.IsMounted()) GTEST_SKIP() << "FUSE cannot be mounted here: " << mount.Why();
    if (!disk::walk::RingGranted()) GTEST_SKIP() << "the kernel grants no io_uring ring here";
    std::vector<std::string> lines;
    Access(window).SetWalkProgressHook([&](const wxString&) { lines.push_back(Utf8(Summary())); });
    Access(window).ClearContent();
    NO_BOX(Access(window).GetContent(filenames::FromBytes(mount.Path() + "/t"),
                                     Access(window).ItemCount(), 0));
    Access(window).SetWalkProgressHook({});
    std::string waiting;
    for (const std::string& line : lines) {
        if (line.rfind("Waiting for", 0) == 0) waiting = line;
    }
    // The one file beside the late folder counts once its status has come
    // back, which on a busy machine may be after the wait has begun.
    EXPECT_TRUE(waiting == "Waiting for w/late-folder: 1 file, 0.00 MB so far" ||
                waiting == "Waiting for w/late-folder: 0 files, 0.00 MB so far")
        << "\"" << waiting << "\", of " << lines.size() << " lines";
    const std::vector<Row> slow = Rows(List());
    Access(window).ClearContent();
    NO_BOX(Access(window).GetContent(filenames::FromBytes(tree.Path("t")),
                                     Access(window).ItemCount(), 0));
    EXPECT_EQ(slow, Rows(List()));
}

// A file system whose listing gives entries a kind their status denies
// (slowfs --hostile: asfile* listed as a file, asdir* as a folder, aslink*
// as a link): on either walk, each row is a folder row or a file row as the
// entry's status says, with the size the backing tree gives it, every folder
// row above every file row, and the summary's count and total those of the
// backing tree; a folder listed as a file is entered like any other, and the
// Start folder shown again after ".." has the same rows.
TEST_F(WindowTest, RowsFollowTheStatusWhereTheListingLies) {
    TempTree tree;
    tree.MakeFile("t/asfile-folder/x/y", 1000);
    tree.MakeFile("t/asfile-folder/w", 20);
    tree.MakeFile("t/aslink-folder/z", 10);
    tree.MakeFile("t/asdir-file", 100);
    tree.MakeFile("t/asdir-other", 5000000);
    tree.MakeFile("t/plain/p", 3);
    tree.MakeFile("t/f", 7);
    slowfs::Mount mount(tree.Root(), 0, slowfs::Mode::Hostile);
    if (!mount.IsMounted()) GTEST_SKIP() << "FUSE cannot be mounted here: " << mount.Why();

    // Rows by name (their item indices aside), folder rows first.
    auto rowsNow = [&] {
        std::vector<Row> rows = Rows(List());
        for (Row& row : rows) row.data = -1;
        return rows;
    };
    auto byName = [](std::vector<Row> rows) {
        std::sort(rows.begin(), rows.end(),
                  [](const Row& a, const Row& b) { return a.name < b.name; });
        return rows;
    };
    auto foldersFirst = [](const std::vector<Row>& rows) {
        return std::is_partitioned(rows.begin(), rows.end(),
                                   [](const Row& row) { return row.image == 0; });
    };
    PressStart(filenames::FromBytes(tree.Path("t")));
    const std::vector<Row> backing = rowsNow();
    ASSERT_EQ(backing.size(), 6u);
    const wxString backingSummary = Summary();
    ActivateNamed("asfile-folder");
    const std::vector<Row> backingInside = rowsNow();
    ASSERT_EQ(backingInside.size(), 3u);  // "..", x, w

    for (const disk::walk::Path path : {disk::walk::Path::Serial, disk::walk::Path::InFlight}) {
        const bool inFlight = path == disk::walk::Path::InFlight;
        SCOPED_TRACE(inFlight ? "in flight" : "serial");
        if (inFlight && !disk::walk::RingGranted()) continue;
        disk::walk::Force(path);
        disk::walk::NoteTaken(disk::walk::Taken::None);
        PressStart(filenames::FromBytes(mount.Path() + "/t"));
        EXPECT_EQ(disk::walk::LastTaken() == disk::walk::Taken::InFlight, inFlight);
        const std::vector<Row> slow = rowsNow();
        EXPECT_EQ(byName(slow), byName(backing));
        EXPECT_TRUE(foldersFirst(slow)) << testing::PrintToString(slow);
        wxString expected = backingSummary;
        expected.Replace(filenames::FromBytes(tree.Path("t")),
                         filenames::FromBytes(mount.Path() + "/t"));
        EXPECT_EQ(Utf8(Summary()), Utf8(expected));

        ActivateNamed("asfile-folder");
        EXPECT_EQ(rowsNow(), backingInside);
        ActivateNamed("..");
        EXPECT_EQ(rowsNow(), slow) << "shown again after \"..\"";
    }
    disk::walk::Force(disk::walk::Path::Chosen);
}

}  // namespace
