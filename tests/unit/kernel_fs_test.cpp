// Kernel interface file systems hold no disk space: folders on them total 0
// unwalked, files on them (also as a link's target) count 0, and a listing
// inside one sizes every entry 0. Memory-backed and disk file systems count
// as before, also where a walk crosses into them.

#include "forked_child.h"
#include "disk.h"
#include "fixture_tree.h"
#include "shown.h"
#include "walk_paths.h"
#include "units.h"

#include <dirent.h>
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

ON_EVERY_WALK_PATH(KernelFileSystems);

using fixture::TempTree;

bool IsFolder(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// A regular file on sysfs that reports a size (attributes show 4,096 bytes),
// or "" when there is none.
std::string KernelFileWithASize() {
    DIR* dir = opendir("/sys/kernel");
    if (dir == nullptr) return "";
    std::string found;
    while (const dirent* entry = readdir(dir)) {
        const std::string path = std::string("/sys/kernel/") + entry->d_name;
        struct stat st;
        if (lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0) {
            found = path;
            break;
        }
    }
    closedir(dir);
    return found;
}

// /proc and /sys as the system has them: everything on them totals 0, though
// /proc's pid folders hold links to the programs' files and sysfs attributes
// report 4,096 bytes each.
TEST_P(KernelFileSystems, FoldersOnThemTotalZero) {
    for (const char* path : {"/proc", "/sys", "/proc/self", "/proc/self/fd", "/proc/1",
                             "/sys/kernel", "/sys/fs/cgroup", "/sys/kernel/debug"}) {
        if (!IsFolder(path)) continue;
        SCOPED_TRACE(path);
        EXPECT_EQ(Show(disk::FolderTotal(path)), "0");
    }
    const std::string attribute = KernelFileWithASize();
    if (attribute.empty()) GTEST_SKIP() << "no sysfs file reports a size here";
    EXPECT_EQ(Show(disk::FileSize(attribute)), "0") << attribute;
}

// Listing /proc and sizing its entries relative to it, as a scan started
// there does: every entry 0; its sub-folders are still known by identity.
TEST_P(KernelFileSystems, EntriesOfAListingInsideOneCountZero) {
    const disk::Folder proc = disk::Folder::Open("/proc");
    ASSERT_TRUE(proc.IsOpen());
    EXPECT_TRUE(proc.OnKernelFileSystem());
    std::vector<disk::Entry> entries;
    ASSERT_TRUE(disk::ListFolder(proc, entries));
    int folders = 0, files = 0;
    for (const disk::Entry& e : entries) {
        SCOPED_TRACE(e.name);
        if (e.isFolder) {
            std::optional<disk::FolderId> walked;
            const auto total = disk::FolderTotalAt(proc, e.name, &walked);
            if (!total) continue;  // a process that ended meanwhile
            EXPECT_EQ(*total, 0u);
            EXPECT_TRUE(walked.has_value());
            ++folders;
        } else {
            EXPECT_EQ(Show(disk::FileSizeAt(proc, e.name)), "0");
            ++files;
        }
    }
    EXPECT_GT(folders, 0);
    EXPECT_GT(files, 0);
    // The file pass asks for all of them at once: 0 each, also where a link
    // leads off /proc.
    std::vector<std::string> names;
    for (const disk::Entry& e : entries) names.push_back(e.name);
    for (const auto& size : disk::FileSizesAt(proc, names)) EXPECT_EQ(Show(size), "0");

    // Reached from the file-system root, as a scan of "/" lists it.
    const disk::Folder root = disk::Folder::Open("/");
    ASSERT_TRUE(root.IsOpen());
    EXPECT_FALSE(root.OnKernelFileSystem());
    for (const char* name : {"proc", "sys"}) {
        SCOPED_TRACE(name);
        std::optional<disk::FolderId> walked;
        EXPECT_EQ(Show(disk::FolderTotalAt(root, name, &walked)), "0");
        ASSERT_TRUE(walked.has_value());
        struct stat st;
        ASSERT_EQ(stat((std::string("/") + name).c_str(), &st), 0);
        EXPECT_TRUE(*walked == (disk::FolderId{st.st_dev, st.st_ino}));
    }
}

// Links from a real tree into kernel file systems: a link to a sysfs file
// counts 0 instead of the 4,096 bytes it reports; links to their folders are
// never walked anyway.
TEST_P(KernelFileSystems, LinksIntoThemCountZero) {
    const std::string attribute = KernelFileWithASize();
    if (attribute.empty()) GTEST_SKIP() << "no sysfs file reports a size here";
    TempTree tree;
    tree.MakeFile("t/own", 5);
    tree.MakeSymlink("t/attribute", attribute);
    tree.MakeSymlink("t/sub/attribute-again", attribute);
    tree.MakeSymlink("t/sub/proc", "/proc");
    tree.MakeSymlink("t/sub/status", "/proc/self/status");
    EXPECT_EQ(Show(disk::FolderTotal(tree.Path("t"))), "5");
    EXPECT_EQ(Show(disk::FileSize(tree.Path("t/attribute"))), "0");
    const disk::Folder folder = disk::Folder::Open(tree.Path("t"));
    EXPECT_EQ(Show(disk::FileSizeAt(folder, "attribute")), "0");
    const auto sizes = disk::FileSizesAt(folder, {"own", "attribute"});
    ASSERT_EQ(sizes.size(), 2u);
    EXPECT_EQ(Show(sizes[0]) + " " + Show(sizes[1]), "5 0");
    EXPECT_EQ(Show(disk::FolderTotalAt(folder, "sub")), "0");
}

// A tree on tmpfs counts like one on disk.
TEST_P(KernelFileSystems, TmpfsCounts) {
    const std::string parent = fixture::MemoryTempParent();
    if (parent.empty()) GTEST_SKIP() << "no writable tmpfs (/dev/shm) here";
    TempTree tree(parent);
    tree.MakeFile("t/a", 1000);
    tree.MakeFile("t/only/folders/here/f", 5 * GiB);
    tree.MakeSymlink("t/link", "a");
    EXPECT_EQ(Show(disk::FolderTotal(tree.Path("t"))), std::to_string(5 * GiB + 2000));
    const disk::Folder folder = disk::Folder::Open(tree.Path("t"));
    EXPECT_FALSE(folder.OnKernelFileSystem());
    EXPECT_EQ(Show(disk::FolderTotalAt(folder, "only")), std::to_string(5 * GiB));
}

// Makes this (child) process's mounts its own, so that what it mounts goes
// when it ends. False, with the reason in `why`, when that is not allowed.
bool OwnMountNamespace(std::string& why) {
    if (unshare(CLONE_NEWNS) != 0) {
        // Not privileged: a user namespace of our own may allow it.
        const uid_t uid = getuid();
        const gid_t gid = getgid();
        if (unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) {
            why = std::string("unshare: ") + std::strerror(errno);
            return false;
        }
        auto write = [](const char* file, const std::string& text) {
            const int fd = open(file, O_WRONLY);
            const bool ok = fd >= 0 && ::write(fd, text.data(), text.size()) ==
                                           static_cast<ssize_t>(text.size());
            if (fd >= 0) close(fd);
            return ok;
        };
        write("/proc/self/setgroups", "deny");
        if (!write("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1") ||
            !write("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1")) {
            why = "cannot map the user namespace";
            return false;
        }
    }
    if (mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
        why = std::string("making mounts private: ") + std::strerror(errno);
        return false;
    }
    return true;
}

// A tree with file systems mounted inside it, in a mount namespace of a
// child's own: tmpfs folders (one holding files at its top, one holding only
// folders there) count; /proc, one process's /proc folder (whose "exe" link
// leads to a program file on the tree's own disk), /sys and a fresh procfs are
// 0; a sysfs file mounted over a file of the tree counts 0.
TEST_P(KernelFileSystems, MountsInsideATree) {
    const std::string attribute = KernelFileWithASize();
    TempTree tree;
    tree.MakeFile("t/disk/f", 100);
    tree.MakeFile("t/top", 20);
    tree.MakeFolder("t/mem");
    tree.MakeFolder("t/memfolders");
    tree.MakeFolder("t/proc");
    tree.MakeFolder("t/self");
    tree.MakeFolder("t/sys");
    tree.MakeFolder("t/freshproc");
    tree.MakeFile("t/attribute", 0);

    const forked::ChildOutcome outcome = forked::RunInChild([&](int& status) {
        std::string why;
        auto skip = [&](const std::string& text) {
            status = forked::kChildSkip;
            return text;
        };
        if (!OwnMountNamespace(why)) return skip(why);
        auto bind = [&](const std::string& from, const char* rel) {
            return mount(from.c_str(), tree.Path(rel).c_str(), nullptr, MS_BIND | MS_REC,
                         nullptr) == 0;
        };
        if (mount("tmpfs", tree.Path("t/mem").c_str(), "tmpfs", 0, "size=1m") != 0 ||
            mount("tmpfs", tree.Path("t/memfolders").c_str(), "tmpfs", 0, "size=1m") != 0)
            return skip(std::string("cannot mount tmpfs: ") + std::strerror(errno));
        if (!bind("/proc", "t/proc") || !bind("/proc/self", "t/self") || !bind("/sys", "t/sys"))
            return skip(std::string("cannot bind /proc or /sys: ") + std::strerror(errno));
        const bool fresh = mount("proc", tree.Path("t/freshproc").c_str(), "proc", 0, nullptr) == 0;
        const bool boundAttribute = !attribute.empty() && bind(attribute, "t/attribute");
        tree.MakeFile("t/mem/g", 7);
        tree.MakeFile("t/mem/deeper/big", 5 * GiB);
        tree.MakeFile("t/memfolders/a/b/f", 11);

        std::string report = "t=" + Show(disk::FolderTotal(tree.Path("t")));
        const disk::Folder folder = disk::Folder::Open(tree.Path("t"));
        for (const char* name : {"mem", "memfolders", "proc", "self", "sys", "freshproc", "disk"})
            report += std::string(" ") + name + "=" + Show(disk::FolderTotalAt(folder, name));
        report += " attribute=" + Show(disk::FileSizeAt(folder, "attribute"));
        report += " self-alone=" + Show(disk::FolderTotal(tree.Path("t/self")));
        report += fresh ? "" : " (no fresh procfs)";
        report += boundAttribute ? "" : " (no sysfs file bound)";
        return report;
    });
    if (outcome.Skipped()) GTEST_SKIP() << outcome.output;
    ASSERT_TRUE(outcome.Succeeded()) << outcome.Describe();
    const std::string mem = std::to_string(5 * GiB + 7);
    std::string expected = "t=" + std::to_string(5 * GiB + 7 + 11 + 100 + 20) + " mem=" + mem +
                           " memfolders=11 proc=0 self=0 sys=0 freshproc=0 disk=100 attribute=0 "
                           "self-alone=0";
    if (outcome.output.find("(no fresh procfs)") != std::string::npos)
        expected += " (no fresh procfs)";
    if (attribute.empty() || outcome.output.find("(no sysfs file bound)") != std::string::npos)
        expected += " (no sysfs file bound)";
    EXPECT_EQ(outcome.output, expected);
}

}  // namespace
