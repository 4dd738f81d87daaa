// The walk on a slow file system: slowfs (bench/slowfs.cpp), a FUSE
// passthrough that waits before each answer, mounted over a fixture tree.
// Both walks give the backing tree's totals and reports there, with the same
// requests, none of them a getattr (statx with AT_STATX_DONT_SYNC uses what
// the lookup brought); the walk chooses the in-flight path there by itself.
// Skipped where FUSE cannot be mounted.

#include "disk.h"
#include "fixture_tree.h"
#include "forked_child.h"
#include "open_descriptors.h"
#include "slowfs_mount.h"
#include "shown.h"
#include "walk_path.h"
#include "watchdog.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

using disk::walk::Path;
using disk::walk::Taken;
using fixture::TempTree;

class Watchdog : public testing::Environment {
public:
    void SetUp() override {
        watchdog::Arm(240, "slowfs_test: watchdog: still running after 240 s, giving up");
    }
};

[[maybe_unused]] testing::Environment* const kWatchdog =
    testing::AddGlobalTestEnvironment(new Watchdog);

// The reports of a walk: how many, the last, and whether each count stayed
// at or above the one before.
class Recorder : public disk::WalkObserver {
public:
    void Progress(std::uint64_t files, std::uint64_t bytes) override {
        if (files < m_Files || bytes < m_Bytes) monotonic = false;
        m_Files = files;
        m_Bytes = bytes;
        ++count;
    }
    std::string Summary() const {
        return std::to_string(count) + " reports, the last (" + std::to_string(m_Files) + ", " +
               std::to_string(m_Bytes) + ")" + (monotonic ? "" : ", going down");
    }
    int count = 0;
    bool monotonic = true;

private:
    std::uint64_t m_Files = 0, m_Bytes = 0;
};

// About 300 entries: folders two levels deep with files of every size
// class, hidden entries, links to a file inside and outside the tree, a link
// to a folder, a dangling link and an empty folder.
void BuildTree(TempTree& tree) {
    for (int i = 0; i < 6; ++i) {
        const std::string top = "t/d" + std::to_string(i);
        for (int f = 0; f < 12; ++f)
            tree.MakeFile(top + "/f" + std::to_string(f), static_cast<std::uint64_t>(1000 * i + f));
        for (int j = 0; j < 3; ++j)
            for (int f = 0; f < 10; ++f)
                tree.MakeFile(top + "/e" + std::to_string(j) + "/g" + std::to_string(f),
                              (std::uint64_t{1} << (3 * i + j)) + static_cast<std::uint64_t>(f));
    }
    for (int f = 0; f < 40; ++f)
        tree.MakeFile("t/top" + std::to_string(f), static_cast<std::uint64_t>(7 * f));
    tree.MakeFile("t/.hidden/.h", 12345);
    tree.MakeFile("outside", 999);
    tree.MakeSymlink("t/link-in", "top3");
    tree.MakeSymlink("t/d1/link-out", "../../outside");
    tree.MakeSymlink("t/to-folder", "d2");
    tree.MakeSymlink("t/dangling", "missing");
    tree.MakeFolder("t/empty");
}

class SlowFsTest : public ::testing::Test {
protected:
    void SetUp() override {
        BuildTree(m_Tree);
        m_Mount.reset(new slowfs::Mount(m_Tree.Root(), 200));
        if (!m_Mount->IsMounted())
            GTEST_SKIP() << "FUSE cannot be mounted here: " << m_Mount->Why();
    }
    void TearDown() override {
        disk::walk::Force(Path::Chosen);
        m_Mount.reset();  // unmounted before the tree goes
    }

    TempTree m_Tree;
    std::unique_ptr<slowfs::Mount> m_Mount;
};

TEST_F(SlowFsTest, BothWalksGiveTheBackingTotalsWithTheSameRequests) {
    if (!disk::walk::RingGranted()) GTEST_SKIP() << "the kernel grants no io_uring ring here";
    const std::vector<std::string> folders = {"t", "t/d0", "t/d5/e2", "t/.hidden", "t/empty"};
    std::string backing;
    for (const std::string& rel : folders)
        backing += Show(disk::FolderTotal(m_Tree.Path(rel))) + " ";
    Recorder backingReports;
    disk::FolderTotal(m_Tree.Path("t"), &backingReports);

    struct Run {
        const char* what;
        Path path;
        Taken taken;
    };
    std::vector<slowfs::Counts> requests;
    for (const Run& run :
         {Run{"chosen", Path::Chosen, Taken::InFlight}, Run{"serial", Path::Serial, Taken::Serial},
          Run{"in flight", Path::InFlight, Taken::InFlight}}) {
        SCOPED_TRACE(run.what);
        disk::walk::Force(run.path);
        m_Mount->TakeCounts();
        Recorder reports;
        const std::string top = Show(disk::FolderTotal(m_Mount->Path() + "/t", &reports));
        EXPECT_EQ(disk::walk::LastTaken(), run.taken);
        requests.push_back(m_Mount->TakeCounts());
        std::string totals;
        for (const std::string& rel : folders)
            totals += Show(disk::FolderTotal(m_Mount->Path() + "/" + rel)) + " ";
        EXPECT_EQ(totals, backing);
        EXPECT_EQ(top + " " + reports.Summary(),
                  Show(disk::FolderTotal(m_Tree.Path("t"))) + " " + backingReports.Summary());
    }
    // 323 entries beneath t, each looked up once (and a link's target), 27
    // folders opened and each read to its end in two reads; no getattr.
    for (const slowfs::Counts& counts : requests) {
        SCOPED_TRACE(counts.Show());
        EXPECT_EQ(counts.getattr, 0u);
        EXPECT_EQ(counts.opendir, 27u);
        EXPECT_EQ(counts.readdir, 2 * 27u);
        EXPECT_EQ(counts.lookup, requests[0].lookup);
        EXPECT_GT(counts.lookup, 323u);
    }
}

TEST_F(SlowFsTest, TheFilePassSizesEveryFileAtOnce) {
    const disk::Folder backing = disk::Folder::Open(m_Tree.Path("t"));
    const disk::Folder slow = disk::Folder::Open(m_Mount->Path() + "/t");
    ASSERT_TRUE(slow.IsOpen());
    std::vector<disk::Entry> entries;
    ASSERT_TRUE(disk::ListFolder(slow, entries));
    std::vector<std::string> names;
    for (const disk::Entry& e : entries) names.push_back(e.name);
    ASSERT_GT(names.size(), 40u);
    std::string expected, sized;
    for (const std::string& name : names) expected += Show(disk::FileSizeAt(backing, name)) + " ";
    m_Mount->TakeCounts();
    for (const auto& size : disk::FileSizesAt(slow, names)) sized += Show(size) + " ";
    const slowfs::Counts counts = m_Mount->TakeCounts();
    EXPECT_EQ(sized, expected);
    if (disk::walk::RingGranted()) {
        EXPECT_EQ(disk::walk::LastTaken(), Taken::InFlight);
    }
    EXPECT_EQ(counts.getattr, 0u) << counts.Show();
}

// Names longer than NAME_MAX, as on file systems that count a name's length
// in UTF-16 units: every walk and the file pass count every file and folder,
// though such a name does not fit an io_uring request and is asked about on
// the walk's own thread.
TEST(SlowFsLongNames, EveryWalkCountsEveryEntry) {
    TempTree tree;
    tree.MakeFile("t/a", 7);
    tree.MakeFile("t/b", 5000);
    tree.MakeFile("t/sub/c", 11);
    tree.MakeFile("t/sub/deeper/d", 300);
    slowfs::Mount mount(tree.Root(), 0, slowfs::Mode::LongNames);
    if (!mount.IsMounted()) GTEST_SKIP() << "FUSE cannot be mounted here: " << mount.Why();
    const std::string suffix(300, '~');  // what slowfs shows after each name
    const std::string top = mount.Path() + "/t" + suffix;
    const disk::Folder folder = disk::Folder::Open(top);
    std::vector<disk::Entry> entries;
    ASSERT_TRUE(disk::ListFolder(folder, entries));
    std::vector<std::string> names;
    for (const disk::Entry& e : entries) {
        EXPECT_GT(e.name.size(), 255u) << e.name;
        if (!e.isFolder) names.push_back(e.name);
    }
    ASSERT_EQ(names.size(), 2u);
    const std::string sub = top + "/sub" + suffix;

    std::vector<Path> paths = {Path::Serial, Path::Chosen};
    if (disk::walk::RingGranted()) paths.push_back(Path::InFlight);
    for (const Path path : paths) {
        SCOPED_TRACE(path == Path::Serial   ? "serial"
                     : path == Path::Chosen ? "chosen"
                                            : "in flight");
        disk::walk::Force(path);
        EXPECT_EQ(Show(disk::FolderTotal(top)), "5318");
        EXPECT_EQ(Show(disk::FolderTotal(sub)), "311");
        std::uint64_t files = 0;
        for (const auto& size : disk::FileSizesAt(folder, names)) files += size.value_or(0);
        EXPECT_EQ(files, 5007u);
    }
    disk::walk::Force(Path::Chosen);
}

// The walks to run a test on: both, the one chosen and (where the kernel
// grants a ring) the serial walk handed over to the in-flight one, each
// forced in turn.
std::vector<Path> EveryPath() {
    std::vector<Path> paths = {Path::Serial, Path::Chosen};
    if (disk::walk::RingGranted()) {
        paths.push_back(Path::InFlight);
        paths.push_back(Path::HandOver);
    }
    return paths;
}

const char* PathName(Path path) {
    switch (path) {
        case Path::Serial:
            return "serial";
        case Path::Chosen:
            return "chosen";
        case Path::InFlight:
            return "in flight";
        case Path::HandOver:
            return "handed over";
    }
    return "";
}

// Where each listing request is a round trip, a folder of 5,000 entries
// (about 200 KB of listing) is read in one request and the one that finds its
// end, by the listing and by every walk.
TEST(SlowFsListing, ALargeFolderIsReadInTwoRequests) {
    TempTree tree;
    for (int f = 0; f < 5000; ++f)
        tree.MakeFile("t/a-rather-long-file-name-" + std::to_string(f), 1);
    slowfs::Mount mount(tree.Root(), 0);
    if (!mount.IsMounted()) GTEST_SKIP() << "FUSE cannot be mounted here: " << mount.Why();
    const std::string top = mount.Path() + "/t";
    mount.TakeCounts();
    std::vector<disk::Entry> entries;
    ASSERT_TRUE(disk::ListFolder(top, entries));
    EXPECT_EQ(entries.size(), 5000u);
    EXPECT_EQ(mount.TakeCounts().readdir, 2u) << "the listing";
    for (const Path path : EveryPath()) {
        SCOPED_TRACE(PathName(path));
        disk::walk::Force(path);
        EXPECT_EQ(Show(disk::FolderTotal(top)), "5000");
        EXPECT_EQ(mount.TakeCounts().readdir, 2u);
    }
    disk::walk::Force(Path::Chosen);
}

// A file system that lies (slowfs --hostile): a folder that holds itself
// with one inode number at every depth, entries whose listed kind is not
// their kind, an entry listed with inode 0. Every walk gives the same
// totals: the loop is not entered, each entry counts as its status says,
// the entry of inode 0 is left out (as ls leaves it out).
TEST(SlowFsHostile, EveryWalkEndsLoopsAndFollowsTheStatus) {
    TempTree tree;
    tree.MakeFile("t/loopA/f", 5);
    tree.MakeFile("t/loopA/sub/g", 7);
    tree.MakeFile("t/asfile-folder/x/y", 1000);
    tree.MakeFile("t/aslink-folder/z", 10);
    tree.MakeFile("t/asdir-file", 100);
    tree.MakeFile("t/ino0-file", 77777);
    tree.MakeFile("t/plain/p", 3);
    tree.MakeSymlink("t/to-plain", "plain");
    slowfs::Mount mount(tree.Root(), 0, slowfs::Mode::Hostile);
    if (!mount.IsMounted()) GTEST_SKIP() << "FUSE cannot be mounted here: " << mount.Why();
    const std::string top = mount.Path() + "/t";

    struct Case {
        const char* folder;
        const char* total;
    };
    const Case cases[] = {
        {"", "1125"},           {"/loopA", "12"},  // "again" (loopA itself, without end) counts 0
        {"/loopA/again", "12"}, {"/asfile-folder", "1000"}, {"/aslink-folder", "10"},
    };
    for (const Path path : EveryPath()) {
        SCOPED_TRACE(PathName(path));
        disk::walk::Force(path);
        for (const Case& c : cases) {
            Recorder reports;
            EXPECT_EQ(Show(disk::FolderTotal(top + c.folder, &reports)), c.total) << c.folder;
            EXPECT_TRUE(reports.monotonic) << c.folder << ": " << reports.Summary();
        }
        const disk::Folder folder = disk::Folder::Open(top);
        EXPECT_EQ(Show(disk::FolderTotalAt(folder, "loopA")), "12");
        std::optional<disk::FolderId> walked = disk::FolderId{1, 1};
        bool notAFolder = false;
        EXPECT_EQ(Show(disk::FolderTotalAt(folder, "asdir-file", &walked, nullptr, &notAFolder)),
                  "100");
        EXPECT_FALSE(walked.has_value()) << "a file listed as a folder";
        EXPECT_TRUE(notAFolder) << "a file listed as a folder";
        EXPECT_EQ(Show(disk::FolderTotalAt(folder, "plain", &walked, nullptr, &notAFolder)), "3");
        EXPECT_FALSE(notAFolder) << "a folder";
        // The file pass tells which of its entries are folders, as their
        // status (not the listing) says; a link to a folder is none.
        std::vector<bool> folders;
        const auto sizes = disk::FileSizesAt(
            folder, {"asfile-folder", "aslink-folder", "asdir-file", "plain", "to-plain"},
            &folders);
        std::string kinds;
        for (std::size_t i = 0; i < sizes.size(); ++i)
            kinds += (folders[i] ? "folder:" : "file:") + Show(sizes[i]) + " ";
        EXPECT_EQ(kinds, "folder:none folder:none file:100 folder:none file:none ");
        std::vector<disk::Entry> entries;
        ASSERT_TRUE(disk::ListFolder(folder, entries));
        std::string names;
        for (const disk::Entry& e : entries) {
            if (e.name.rfind("ino0", 0) == 0) names += e.name + " ";
        }
        EXPECT_EQ(names, "") << "an entry of inode 0 is listed";
    }
    disk::walk::Force(Path::Chosen);
}

// Where a sub-folder answers late (its lookup takes 3 s), the in-flight walk
// tells its observer after a second which folder it waits for, and again
// each second it waits on; every walk gives the whole total.
TEST(SlowFsHostile, TheInFlightWalkTellsWhichFolderItWaitsFor) {
    TempTree tree;
    tree.MakeFile("t/a", 1);
    tree.MakeFile("t/late-folder/q", 4);
    tree.MakeFile("t/late-folder/deeper/r", 20);
    slowfs::Mount mount(tree.Root(), 0, slowfs::Mode::Hostile);
    if (!mount.IsMounted()) GTEST_SKIP() << "FUSE cannot be mounted here: " << mount.Why();

    class Waits : public disk::WalkObserver {
    public:
        void Progress(std::uint64_t, std::uint64_t) override {}
        void Waiting(const std::string& folder, std::uint64_t, std::uint64_t) override {
            if (folders.empty() || folders.back() != folder) folders.push_back(folder);
            ++count;
        }
        std::vector<std::string> folders;
        int count = 0;
    };
    for (const Path path : EveryPath()) {
        SCOPED_TRACE(PathName(path));
        disk::walk::Force(path);
        Waits waits;
        EXPECT_EQ(Show(disk::FolderTotal(mount.Path() + "/t", &waits)), "25");
        if (disk::walk::LastTaken() == Taken::InFlight) {
            ASSERT_EQ(waits.folders.size(), 1u) << waits.count << " reports";
            EXPECT_EQ(waits.folders[0], "late-folder");
            EXPECT_GE(waits.count, 2) << "told once a second while it waits 3";
        } else {
            // The serial walk waits inside the system call: it cannot tell.
            EXPECT_EQ(waits.count, 0);
        }
    }
    disk::walk::Force(Path::Chosen);
}

// While the in-flight walk waits for a sub-folder that answers late, it reads
// the sub-folders whose opens have come back, and opens theirs ahead. The
// observer's first report of the wait (after a second, by when those are
// read) removes one and makes a new folder in its place. Each counts once,
// as it was when it was read: the new folder is not walked, and the walk goes
// on into what was opened ahead in the others; a loop folder read ahead is
// not entered. The late folder lies one level down, in
// a folder of its own (FUSE looks names up in one folder one at a time, so
// its siblings would wait behind it). Which sub-folders are listed after
// that folder is the backing file system's order (of the folders made for
// it, the first listed is kept); the totals are the same whatever it is.
TEST(SlowFsHostile, FoldersReadAheadCountOnceAsTheyWereRead) {
    for (const Path path : EveryPath()) {
        SCOPED_TRACE(PathName(path));
        TempTree tree;
        tree.MakeFile("t/kept/f", 100);
        tree.MakeFile("t/kept/deep/g", 1000);
        tree.MakeFile("t/removed/f", 10000);
        tree.MakeFile("t/loopA/f", 5);
        tree.MakeFile("t/loopA/sub/g", 7);
        for (int i = 0; i < 8; ++i) tree.MakeFile("t/w" + std::to_string(i) + "/late/q", 4);
        std::vector<disk::Entry> entries;
        ASSERT_TRUE(disk::ListFolder(tree.Path("t"), entries));
        bool kept = false;
        for (const disk::Entry& e : entries) {
            if (e.name[0] != 'w') continue;
            if (kept) tree.Remove("t/" + e.name);
            kept = true;
        }
        slowfs::Mount mount(tree.Root(), 0, slowfs::Mode::Hostile);
        if (!mount.IsMounted()) GTEST_SKIP() << "FUSE cannot be mounted here: " << mount.Why();

        class ChangeOnWait : public disk::WalkObserver {
        public:
            void Progress(std::uint64_t, std::uint64_t) override {}
            void Waiting(const std::string&, std::uint64_t, std::uint64_t) override {
                if (changed) return;
                changed = true;
                change();
            }
            std::function<void()> change;
            bool changed = false;
        } observer;
        observer.change = [&] {
            tree.Remove("t/removed");
            tree.MakeFile("t/removed/new", 20000000);
        };
        disk::walk::Force(path);
        EXPECT_EQ(Show(disk::FolderTotal(mount.Path() + "/t", &observer)), "11116");
        if (disk::walk::LastTaken() == Taken::InFlight) {
            EXPECT_TRUE(observer.changed) << "the walk never waited for the late folder";
        }
    }
    disk::walk::Force(Path::Chosen);
}

// A comb on the slow file system: every level of 40 holds four files and
// five sub-folders, the middle one going on down, the others holding four
// files and a sub-folder of one. The in-flight walk waits for an open at
// nearly every level, and reads the sub-folders opened ahead meanwhile, so
// the handles of folders read ahead are given up as the process runs short
// of them, and those folders reached again. Under a soft
// limit of 256 at most 64 handles are open at once; with a dozen or eight
// descriptors to spare the walk still gives the whole total; none is left
// open.
TEST(SlowFsReadAhead, WholeUnderLowOpenFilesLimits) {
    TempTree tree;
    std::uint64_t expected = 0;
    std::string level = "comb";
    for (int depth = 0; depth < 40; ++depth) {
        for (const char* sub : {"", "/a", "/b", "/d", "/e"}) {
            for (std::uint64_t f = 0; f < 4; ++f) {
                tree.MakeFile(level + sub + "/f" + std::to_string(f), 100 + f);
                expected += 100 + f;
            }
            if (*sub != '\0') {
                tree.MakeFile(level + sub + "/x/g", 1000);
                expected += 1000;
            }
        }
        level += "/c";
    }
    tree.MakeFolder(level);
    slowfs::Mount mount(tree.Root(), 500);
    if (!mount.IsMounted()) GTEST_SKIP() << "FUSE cannot be mounted here: " << mount.Why();
    const std::string top = mount.Path() + "/comb";

    class HandleSampler : public disk::WalkObserver {
    public:
        explicit HandleSampler(int before) : m_Before(before) {}
        void Progress(std::uint64_t, std::uint64_t) override {
            most = std::max(most, OpenDescriptors() - m_Before);
        }
        int most = 0;

    private:
        int m_Before;
    };
    for (const Path path : EveryPath()) {
        for (const int spare : {-1, 12, 8}) {
            SCOPED_TRACE(PathName(path) +
                         (spare < 0 ? ", limit 256" : ", " + std::to_string(spare) + " to spare"));
            const forked::ChildOutcome outcome = forked::RunInChild([&](int&) {
                disk::walk::Force(path);
                const std::string limited = LimitDescriptors(spare);
                if (!limited.empty()) return limited;
                const int before = OpenDescriptors();
                // Sampled only with handles to spare: the sampler counts them
                // through a handle of its own.
                HandleSampler sampler(before);
                const std::string total =
                    Show(disk::FolderTotal(top, spare < 0 ? &sampler : nullptr));
                std::string said = total + " leaked " + std::to_string(OpenDescriptors() - before);
                if (sampler.most > 64)
                    said += " with " + std::to_string(sampler.most) + " handles open at once";
                return said;
            });
            ASSERT_TRUE(outcome.exited && outcome.status == 0) << outcome.Describe();
            EXPECT_EQ(outcome.output, Show(expected) + " leaked 0");
        }
    }
    disk::walk::Force(Path::Chosen);
}

}  // namespace
