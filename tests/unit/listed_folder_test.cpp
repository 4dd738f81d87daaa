// Entries sized relative to the folder that listed them, and folders entered
// again only when they are still the folder that was sized: the listing is
// taken, the tree is changed, and only then is the entry sized or opened.

#include "forked_child.h"
#include "open_descriptors.h"
#include "disk.h"
#include "fixture_tree.h"
#include "shown.h"
#include "walk_paths.h"
#include "units.h"

#include <dirent.h>
#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

// Opens and lists a folder from a freshly built tree, then changes the tree, and only then sizes
// or reopens an entry of that listing. The checks are that a size follows what the entry is now,
// resolved from the folder handle that stays open, not from a fresh path lookup. They also check
// that a folder is entered again only when its device and inode still match. IdOf and Build set up
// each case on its own TempTree, so no case sees another's changes. The last test counts open
// descriptors to check that Folder handles are released on destruction, move and move-assignment.
ON_BOTH_PATHS(ListedFolder);

using fixture::TempTree;

// Uses stat, so links are followed and the id is that of whatever the path resolves to. It throws
// instead of returning a partial id, so a case whose fixture is missing stops at once.
disk::FolderId IdOf(const std::string& path) {
    struct stat st;
    if (stat(path.c_str(), &st) != 0) throw std::runtime_error("cannot stat " + path);
    return disk::FolderId{st.st_dev, st.st_ino};
}

// A regular file on sysfs that reports a size (attributes show 4,096 bytes),
// or "" when there is none.
std::string KernelFileWithASize() {
    // Tries the three sysfs folders in order and returns the first regular entry reporting a
    // positive size. lstat keeps links out of the search, and a folder that cannot be opened is
    // skipped.
    for (const char* folder : {"/sys/kernel", "/sys/power", "/sys/kernel/mm"}) {
        DIR* dir = opendir(folder);
        if (dir == nullptr) continue;
        std::string found;
        while (const dirent* entry = readdir(dir)) {
            const std::string path = std::string(folder) + "/" + entry->d_name;
            struct stat st;
            if (lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0) {
                found = path;
                break;
            }
        }
        // The break only leaves the inner loop, so the folder is closed here before any return.
        closedir(dir);
        if (!found.empty()) return found;
    }
    // No such file was found: the caller then adds no sysfs cases.
    return "";
}

// The listed folder "walk" holds the sub-folder "victim" (3,000,000 bytes
// beneath it) and the file "vfile" (4,000,000 bytes). "outside" holds what
// the swaps lead to: a folder with a 5 GiB file, a 3 GiB file, and entries of
// the same names as the listed ones but other sizes, so a lookup by path
// after the listed folder moved would find them.
void Build(TempTree& t) {
    // The two files under victim add up to 1,000,000 + 2,000,000 = 3,000,000 over two levels.
    // "other" is one byte so that FileSizesAt's unchanged neighbour reads "1".
    t.MakeFile("walk/victim/inside", 1000000);
    t.MakeFile("walk/victim/deeper/inside", 2000000);
    t.MakeFile("walk/vfile", 4000000);
    t.MakeFile("walk/other", 1);
    t.MakeFile("outside/bigdir/big", 5 * GiB);
    t.MakeFile("outside/bigfile", 3 * GiB);
    // 5 GiB + 1 is a total that no case expects, so a path lookup that reached outside/victim
    // would show up as a wrong size.
    t.MakeFile("outside/victim/elsewhere", 5 * GiB + 1);
    t.MakeFile("outside/vfile", 2 * GiB);
}

// What FolderTotalAt is expected to leave in its walked argument: no value, the id of the listed
// victim, or the id of some other folder now standing at walk/victim.
enum class Walked { kNone, kListed, kOther };

// One change applied after the listing. size is the expected result, with std::nullopt where the
// entry must not be sized at all.
struct SwapCase {
    const char* what;
    const char* entry;  // "victim" (sized as a sub-folder) or "vfile" (as a file)
    std::function<void(TempTree&)> change;
    std::optional<std::uint64_t> size;
    Walked walked = Walked::kNone;  // sub-folders: which folder the size is of
};

// The link target is stored as given, so a relative target resolves from walk, where the link
// stands.
void Replace(TempTree& t, const std::string& rel, const std::string& linkTarget) {
    t.Remove(rel);
    t.MakeSymlink(rel, linkTarget);
}

TEST_P(ListedFolder, EntrySwappedAfterTheListingCountsAsWhatItIsNow) {
    const std::string kernelFile = KernelFileWithASize();
    std::vector<SwapCase> cases = {
        {"sub-folder unchanged", "victim", [](TempTree&) {}, 3000000, Walked::kListed},
        {"sub-folder swapped for a link to a folder outside", "victim",
         [](TempTree& t) { Replace(t, "walk/victim", t.Path("outside/bigdir")); }, std::nullopt},
        {"sub-folder swapped for a relative link to a folder", "victim",
         [](TempTree& t) { Replace(t, "walk/victim", "../outside/bigdir"); }, std::nullopt},
        {"sub-folder swapped for a link to its own parent", "victim",
         [](TempTree& t) { Replace(t, "walk/victim", "."); }, std::nullopt},
        {"sub-folder swapped for a link to /proc", "victim",
         [](TempTree& t) { Replace(t, "walk/victim", "/proc"); }, std::nullopt},
        {"sub-folder swapped for a link to a file outside", "victim",
         [](TempTree& t) { Replace(t, "walk/victim", t.Path("outside/bigfile")); }, 3 * GiB},
        {"sub-folder swapped for a dangling link", "victim",
         [](TempTree& t) { Replace(t, "walk/victim", "nowhere"); }, std::nullopt},
        {"sub-folder swapped for a file", "victim",
         [](TempTree& t) {
             // A five-byte file takes the sub-folder's name, and sizing it as a sub-folder is
             // expected to give the file's 5 bytes.
             t.Remove("walk/victim");
             t.MakeFile("walk/victim", 5);
         },
         5},
        {"sub-folder swapped for a FIFO", "victim",
         [](TempTree& t) {
             t.Remove("walk/victim");
             t.MakeFifo("walk/victim");
         },
         std::nullopt},
        {"sub-folder removed", "victim", [](TempTree& t) { t.Remove("walk/victim"); },
         std::nullopt},
        {"sub-folder swapped for another folder", "victim",
         [](TempTree& t) {
             // The listed folder leaves walk and a fresh folder with 333 bytes takes its name. The
             // expected walked id is therefore the new folder's (kOther), not listedId.
             t.Rename("walk/victim", "moved-victim");
             t.MakeFile("walk/victim/new", 333);
         },
         333, Walked::kOther},
        {"listed folder moved and a link to another put in its place", "victim",
         [](TempTree& t) {
             // The open handle still refers to moved-walk, so victim is expected at 3,000,000. A
             // path lookup through the new link would reach outside/victim and its 5 GiB + 1.
             t.Rename("walk", "moved-walk");
             t.MakeSymlink("walk", "outside");
         },
         3000000, Walked::kListed},
        {"file unchanged", "vfile", [](TempTree&) {}, 4000000},
        {"file swapped for a link to a file outside", "vfile",
         [](TempTree& t) { Replace(t, "walk/vfile", t.Path("outside/bigfile")); }, 3 * GiB},
        {"file swapped for a link to a folder", "vfile",
         [](TempTree& t) { Replace(t, "walk/vfile", t.Path("outside/bigdir")); }, std::nullopt},
        {"file swapped for a folder", "vfile",
         [](TempTree& t) {
             // vfile turns into a folder holding 444 bytes. Sized as a file it is expected to give
             // no value, not that total.
             t.Remove("walk/vfile");
             t.MakeFile("walk/vfile/inside", 444);
         },
         std::nullopt},
        {"file removed", "vfile", [](TempTree& t) { t.Remove("walk/vfile"); }, std::nullopt},
        {"listed folder moved and a link to another put in its place, file", "vfile",
         [](TempTree& t) {
             // Same swap as the sub-folder case: 4,000,000 from moved-walk is expected, not the 2
             // GiB of outside/vfile.
             t.Rename("walk", "moved-walk");
             t.MakeSymlink("walk", "outside");
         },
         4000000},
    };
    // Both sysfs cases expect 0 for the found file. The lambdas capture kernelFile by reference,
    // which is alive for the whole loop below.
    if (!kernelFile.empty()) {
        cases.push_back({"sub-folder swapped for a link to a sysfs file", "victim",
                         [&](TempTree& t) { Replace(t, "walk/victim", kernelFile); }, 0});
        cases.push_back({"file swapped for a link to a sysfs file", "vfile",
                         [&](TempTree& t) { Replace(t, "walk/vfile", kernelFile); }, 0});
    }

    // Every case builds its own tree, so a change never carries into the next case.
    for (const SwapCase& c : cases) {
        SCOPED_TRACE(c.what);
        TempTree tree;
        Build(tree);
        // Taken before the change. kListed cases compare against this id, kOther cases against
        // anything but it.
        const disk::FolderId listedId = IdOf(tree.Path("walk/victim"));
        const disk::Folder folder = disk::Folder::Open(tree.Path("walk"));
        ASSERT_TRUE(folder.IsOpen());
        std::vector<disk::Entry> entries;
        // The listing must see victim as a folder before the change. Otherwise the swap would not
        // be a swap after the listing.
        ASSERT_TRUE(disk::ListFolder(folder, entries));
        bool listedAsFolder = false;
        for (const disk::Entry& e : entries) {
            if (e.name == "victim") listedAsFolder = e.isFolder;
        }
        ASSERT_TRUE(listedAsFolder);

        // The change happens strictly after ListFolder and before any sizing call, which is the
        // order every case depends on.
        c.change(tree);

        if (std::string(c.entry) == "victim") {
            // kNone cases then check that has_value() is false, so the seed shows that the call
            // clears walked rather than leaving it.
            std::optional<disk::FolderId> walked = disk::FolderId{1, 1};  // reset when none
            bool notAFolder = false;
            EXPECT_EQ(Show(disk::FolderTotalAt(folder, c.entry, &walked, nullptr, &notAFolder)),
                      Show(c.size));
            // Told so where something that is no folder stands there now.
            struct stat now;
            // lstat does not follow links, so a link at walk/victim counts as something other than
            // a folder, and a removed entry counts as nothing there.
            const bool there = lstat(tree.Path("walk/victim").c_str(), &now) == 0;
            EXPECT_EQ(notAFolder, there && !S_ISDIR(now.st_mode));
            switch (c.walked) {
                case Walked::kNone:
                    EXPECT_FALSE(walked.has_value());
                    break;
                case Walked::kListed:
                    ASSERT_TRUE(walked.has_value());
                    EXPECT_TRUE(*walked == listedId);
                    break;
                case Walked::kOther:
                    ASSERT_TRUE(walked.has_value());
                    // kOther needs both checks: unlike the listed folder, and the very folder now
                    // at the path.
                    EXPECT_TRUE(*walked != listedId);
                    EXPECT_TRUE(*walked == IdOf(tree.Path("walk/victim")));
                    break;
            }
        } else {
            EXPECT_EQ(Show(disk::FileSizeAt(folder, c.entry)), Show(c.size));
            // The file pass, all its files at once, beside the unchanged one.
            const auto sizes = disk::FileSizesAt(folder, {"other", c.entry});
            ASSERT_EQ(sizes.size(), 2u);
            // Results come back in the order of the names asked for: "other" first at 1 byte, then
            // the case's entry. A missing size shows as "none", the same as in the single call.
            EXPECT_EQ(Show(sizes[0]) + " " + Show(sizes[1]), "1 " + Show(c.size));
        }
    }
}

// A folder that cannot be read is listed with 0 and still known by its
// identity, so entering it later fails as an unreadable folder does. Root
// reads every folder, so this runs as user 65534.
TEST_P(ListedFolder, UnreadableSubFolderIsKnownByItsIdentity) {
    TempTree tree;
    tree.MakeFile("walk/locked/f", 100);
    tree.MakeFile("walk/open/f", 10);
    // Mode 0 is set while the test still runs as root, and the id is taken before the fork, so the
    // child only reads it.
    tree.Chmod("walk/locked", 0);
    const disk::FolderId id = IdOf(tree.Path("walk/locked"));
    const forked::ChildOutcome outcome = forked::RunInChild([&](int& status) {
        // Groups are dropped first, then the gid, then the uid, because once the uid is no longer
        // root the gid could not be changed. Any failure marks the child as skipped instead of
        // failed.
        if (setgroups(0, nullptr) != 0 || setresgid(65534, 65534, 65534) != 0 ||
            setresuid(65534, 65534, 65534) != 0) {
            status = forked::kChildSkip;
            return std::string("cannot become uid/gid 65534: ") + std::strerror(errno);
        }
        const disk::Folder folder = disk::Folder::Open(tree.Path("walk"));
        std::optional<disk::FolderId> walked;
        // locked cannot be listed by this user, so its total is 0, but walked must still carry its
        // id for the report to say "known".
        std::string report = "locked=" + Show(disk::FolderTotalAt(folder, "locked", &walked));
        report += walked && *walked == id ? " known" : " unknown";
        report += " open=" + Show(disk::FolderTotalAt(folder, "open"));
        // OpenListed gets the matching id here, so a refusal comes from the folder being
        // unreadable, not from a mismatch.
        report += disk::Folder::OpenListed(tree.Path("walk/locked"), id).IsOpen() ? " enters"
                                                                                  : " refused";
        return report;
    });
    if (outcome.Skipped()) GTEST_SKIP() << outcome.output;
    ASSERT_TRUE(outcome.Succeeded()) << outcome.Describe();
    EXPECT_EQ(outcome.output, "locked=0 known open=10 refused");
}

TEST_P(ListedFolder, NothingWithoutAnOpenFolder) {
    const disk::Folder none;
    // The vector starts with two elements so that the emptiness check shows ListFolder clears it
    // even when it fails.
    std::vector<disk::Entry> entries(2);
    EXPECT_FALSE(none.IsOpen());
    EXPECT_FALSE(disk::ListFolder(none, entries));
    EXPECT_TRUE(entries.empty());
    // Seeded so that the following check proves a closed Folder clears walked.
    std::optional<disk::FolderId> walked = disk::FolderId{1, 1};
    EXPECT_EQ(Show(disk::FolderTotalAt(none, "x", &walked)), "none");
    EXPECT_FALSE(walked.has_value());
    EXPECT_EQ(Show(disk::FileSizeAt(none, "x")), "none");
    const auto sizes = disk::FileSizesAt(none, {"x", "y"});
    ASSERT_EQ(sizes.size(), 2u);
    // Both names give no size, and the result still has one slot per name asked for.
    EXPECT_FALSE(sizes[0] || sizes[1]);
}

// Opening a listed folder again by path: only the very folder that was
// sized, never one reached through a link as the last component; earlier
// components may be links.
TEST_P(ListedFolder, OpenedAgainOnlyWhenStillTheSameFolder) {
    struct Case {
        const char* what;
        const char* path;
        std::function<void(TempTree&)> change;
        bool opens;
    };
    const Case cases[] = {
        {"unchanged", "walk/victim", [](TempTree&) {}, true},
        {"renamed away and back", "walk/victim",
         [](TempTree& t) {
             // A rename within one filesystem keeps the inode, so the folder is still the one that
             // was sized and it opens.
             t.Rename("walk/victim", "walk/tmp");
             t.Rename("walk/tmp", "walk/victim");
         },
         true},
        {"reached through a linked parent", "via/victim",
         [](TempTree& t) { t.MakeSymlink("via", "walk"); }, true},
        {"its parent moved and linked in its place", "walk/victim",
         [](TempTree& t) {
             t.Rename("walk", "moved-walk");
             t.MakeSymlink("walk", "moved-walk");
         },
         true},
        {"swapped for a link to itself", "walk/victim",
         [](TempTree& t) {
             // Same inode reached through a link as the last component: refused even though the id
             // would match.
             t.Rename("walk/victim", "walk/real");
             t.MakeSymlink("walk/victim", "real");
         },
         false},
        {"swapped for a link to a folder outside", "walk/victim",
         [](TempTree& t) { Replace(t, "walk/victim", t.Path("outside/bigdir")); }, false},
        {"swapped for another folder", "walk/victim",
         [](TempTree& t) {
             // An empty folder made under the same name has another inode, so the id check refuses
             // it.
             t.Rename("walk/victim", "moved-victim");
             t.MakeFolder("walk/victim");
         },
         false},
        {"swapped for a file", "walk/victim",
         [](TempTree& t) {
             t.Remove("walk/victim");
             t.MakeFile("walk/victim", 1);
         },
         false},
        {"removed", "walk/victim", [](TempTree& t) { t.Remove("walk/victim"); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempTree tree;
        Build(tree);
        // The id is taken from the tree before each change, as a listing would have recorded it.
        const disk::FolderId id = IdOf(tree.Path("walk/victim"));
        c.change(tree);
        const disk::Folder folder = disk::Folder::OpenListed(tree.Path(c.path), id);
        EXPECT_EQ(folder.IsOpen(), c.opens);
        std::vector<disk::Entry> entries;
        EXPECT_EQ(disk::ListFolder(folder, entries), c.opens);
        // Only an opened folder is checked for its id and its two entries.
        if (c.opens) {
            EXPECT_TRUE(folder.Id() == id);
            EXPECT_EQ(entries.size(), 2u);  // "inside" and "deeper"
        }
    }
}

// Every handle is closed once its Folder is gone, moved or not, and the
// sizing calls keep none; a listing can be read again from its start.
TEST_P(ListedFolder, HandlesAreClosedAndListingsRepeat) {
    TempTree tree;
    Build(tree);
    tree.MakeFile("walk/victim/a/b/c/d", 7);
    // Every later count is taken relative to this one, so descriptors held elsewhere in the
    // process do not matter.
    const int before = OpenDescriptors();
    ASSERT_GE(before, 0);
    {
        disk::Folder first = disk::Folder::Open(tree.Path("walk"));
        ASSERT_TRUE(first.IsOpen());
        // One open Folder holds exactly one descriptor, and listing twice from it gives the same
        // three entries, victim, vfile and other.
        EXPECT_EQ(OpenDescriptors(), before + 1);
        std::vector<disk::Entry> once, twice;
        ASSERT_TRUE(disk::ListFolder(first, once));
        ASSERT_TRUE(disk::ListFolder(first, twice));
        EXPECT_EQ(once.size(), 3u);
        EXPECT_EQ(twice.size(), once.size());

        // Moving takes the handle over without opening another, and leaves first closed.
        disk::Folder moved(std::move(first));
        EXPECT_FALSE(first.IsOpen());
        EXPECT_TRUE(moved.IsOpen());
        disk::Folder other = disk::Folder::Open(tree.Path("outside"));
        EXPECT_EQ(OpenDescriptors(), before + 2);
        // Move-assignment closes the handle of the target before taking the moved one.
        other = std::move(moved);  // closes the handle on "outside"
        EXPECT_EQ(OpenDescriptors(), before + 1);

        std::optional<disk::FolderId> walked;
        // 3,000,000 plus the 7 bytes under a/b/c/d gives 3,000,007. Asking a folder total of the
        // file vfile gives its 4,000,000.
        EXPECT_EQ(Show(disk::FolderTotalAt(other, "victim", &walked)), "3000007");
        EXPECT_EQ(Show(disk::FolderTotalAt(other, "vfile")), "4000000");
        EXPECT_EQ(Show(disk::FileSizeAt(other, "vfile")), "4000000");
        EXPECT_EQ(Show(disk::FileSizesAt(other, {"vfile"}).at(0)), "4000000");
        // The id walked from walk/victim does not match outside/victim, so this is refused and
        // holds no descriptor.
        const disk::Folder mismatch =
            disk::Folder::OpenListed(tree.Path("outside/victim"), *walked);
        EXPECT_FALSE(mismatch.IsOpen());
        EXPECT_EQ(OpenDescriptors(), before + 1);
    }
    // Leaving the scope closes the remaining handle, and the sizing calls above left none open.
    EXPECT_EQ(OpenDescriptors(), before);
}

}  // namespace
