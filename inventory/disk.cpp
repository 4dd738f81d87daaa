// Folder listing, file sizes and folder totals straight on the Linux system
// calls.
//
// Both the listing and the walk read entries with raw getdents64 in large
// batches and take each entry's kind from d_type, so a folder costs a few
// system calls and a file one fstatat. The walk never builds a path: every
// entry is reached relative to an open folder handle.
//
// Kernel interface file systems are told by their statfs type. Entries on
// their folder's device share its file system, so the type is looked at only
// where the device number changes, once per device.

#include "disk.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstring>
#include <deque>
#include <memory>
#include <utility>

namespace disk {

namespace {

// Room for about 2,000 entries with short names per getdents64 call.
constexpr std::size_t kBatchBytes = 64 * 1024;

// Folder handles the walk keeps open at once, its starting folder included.
// Deeper trees close the handles of shallower folders and reach them again
// later; a process with a soft open-files limit of 256 has room to spare.
constexpr std::size_t kMaxOpenFolders = 32;

// Layout of the records getdents64 fills in (struct linux_dirent64): the
// record length at byte 16, the entry type at byte 18, the name from byte 19.
constexpr std::size_t kReclenOffset = offsetof(struct dirent64, d_reclen);
constexpr std::size_t kTypeOffset = offsetof(struct dirent64, d_type);
constexpr std::size_t kNameOffset = offsetof(struct dirent64, d_name);
static_assert(kReclenOffset == 16 && kTypeOffset == 18 && kNameOffset == 19,
              "unexpected linux_dirent64 layout");

// A batch buffer, aligned like the records in it.
class Batch {
public:
    Batch() : m_Words(new std::uint64_t[kBatchBytes / sizeof(std::uint64_t)]) {}
    char* data() { return reinterpret_cast<char*>(m_Words.get()); }

    // Reads the next batch of entries of `fd`: the number of bytes filled in,
    // 0 at the end of the folder, negative when reading fails.
    long Read(int fd) {
        for (;;) {
            long n = syscall(SYS_getdents64, fd, data(), kBatchBytes);
            if (n >= 0 || errno != EINTR) return n;
        }
    }

private:
    std::unique_ptr<std::uint64_t[]> m_Words;
};

// Calls visit(name, d_type) for each entry in the `bytes` bytes of a batch,
// "." and ".." left out.
template <typename Visit>
void ForEachEntry(char* batch, long bytes, Visit&& visit) {
    for (long at = 0; at < bytes;) {
        char* record = batch + at;
        unsigned short reclen;
        std::memcpy(&reclen, record + kReclenOffset, sizeof reclen);
        if (reclen == 0) break;  // never filled in by the kernel; guards against a loop
        at += reclen;
        const char* name = record + kNameOffset;
        if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'))) continue;
        visit(name, static_cast<unsigned char>(record[kTypeOffset]));
    }
}

// File systems whose files are the kernel's interface, not stored data, by
// statfs type. They hold no disk space: their sizes are made up (a sysfs
// attribute shows 4,096 bytes, /proc/kcore the whole address space) and their
// links lead anywhere. Left out on purpose, and so counted: tmpfs, ramfs and
// hugetlbfs (files kept in memory are data), devtmpfs (tmpfs's type), FUSE
// and network file systems, overlayfs, and autofs (it holds nothing itself;
// what it mounts on demand is the storage being asked about).
constexpr unsigned long kKernelFileSystems[] = {
    0x9fa0,      // proc
    0x62656572,  // sysfs
    0x27e0eb,    // cgroup
    0x63677270,  // cgroup2
    0x64626720,  // debugfs
    0x74726163,  // tracefs
    0x73636673,  // securityfs
    0x6165676c,  // pstore
    0xcafe4a11,  // bpf
    0x62656570,  // configfs
    0xde5e81e4,  // efivarfs
    0x1cd1,      // devpts
    0x19800202,  // mqueue
    0x42494e4d,  // binfmt_misc
    0x65735543,  // fusectl
    0xf97cff8c,  // selinuxfs
    0x43415d53,  // smackfs
    0x5a3c69f0,  // apparmorfs
    0x7655821,   // resctrl
    0x6e736673,  // nsfs (namespace files bound to a path)
    0x6c6f6f70,  // binder
    0xabba1974,  // xenfs
    0x9fa1,      // openpromfs
    0x9fa2,      // usbfs
    0x67596969,  // rpc_pipefs
    0x6e667364,  // nfsd
};

// The file that `fd` is open on (any handle, O_PATH too) lies on a kernel
// interface file system. False when its file system cannot be told.
bool HandleOnKernelFileSystem(int fd) {
    struct statfs fs;
    if (fstatfs(fd, &fs) != 0) return false;
    // f_type is a signed word; the types are 32-bit patterns.
    const unsigned long type = static_cast<unsigned long>(fs.f_type) & 0xffffffffUL;
    for (const unsigned long kernel : kKernelFileSystems) {
        if (type == kernel) return true;
    }
    return false;
}

// The devices a walk has met and whether each holds a kernel interface file
// system. A tree spans few devices, so a short list is searched.
class Devices {
public:
    // What is known of `dev`; nothing when it was not met before.
    std::optional<bool> Known(dev_t dev) const {
        for (const auto& seen : m_Seen) {
            if (seen.first == dev) return seen.second;
        }
        return std::nullopt;
    }

    // Whether `dev` holds a kernel interface file system, learnt from `fd`
    // (a handle on something on `dev`) the first time `dev` is met.
    bool IsKernel(dev_t dev, int fd) {
        if (const std::optional<bool> known = Known(dev)) return *known;
        const bool kernel = HandleOnKernelFileSystem(fd);
        m_Seen.emplace_back(dev, kernel);
        return kernel;
    }

private:
    std::vector<std::pair<dev_t, bool>> m_Seen;
};

// Whether the entry `name` of the folder open as `folderFd` (which lies on
// `folderDev`, not on a kernel interface file system), whose status `st` was
// read with links followed or not as `follow` says, lies on a kernel
// interface file system. Only an entry on another device is looked into: it
// is opened with O_PATH (nothing is read and nothing can block) once per
// device. An entry that is gone or changed meanwhile counts as lying on one,
// so that it adds nothing.
bool EntryOnKernelFileSystem(Devices& devices, int folderFd, dev_t folderDev, const char* name,
                             const struct stat& st, bool follow) {
    if (st.st_dev == folderDev) return false;
    if (const std::optional<bool> known = devices.Known(st.st_dev)) return *known;
    const UniqueFd fd(openat(folderFd, name, O_PATH | O_CLOEXEC | (follow ? 0 : O_NOFOLLOW)));
    if (!fd) return true;
    struct stat now;
    return fstat(fd.Get(), &now) != 0 || now.st_dev != st.st_dev ||
           devices.IsKernel(st.st_dev, fd.Get());
}

// The size the entry `name` of the folder open as `fd` (on `dev`) contributes,
// links followed: the size of the regular file it names, 0 when that lies on
// a kernel interface file system; nothing when it names anything else.
std::optional<std::uint64_t> FollowedSize(Devices& devices, int fd, dev_t dev, const char* name) {
    struct stat st;
    if (fstatat(fd, name, &st, 0) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
    if (EntryOnKernelFileSystem(devices, fd, dev, name, st, true)) return 0;
    return static_cast<std::uint64_t>(st.st_size);
}

// The size the entry `name` of the folder open as `fd` (on `dev`), whose own
// status (links not followed) is `st`, contributes as it is: a regular file
// its size, a link its FollowedSize, anything else nothing. Folders are the
// caller's business.
std::optional<std::uint64_t> SizeAsItIs(Devices& devices, int fd, dev_t dev, const char* name,
                                        const struct stat& st) {
    if (S_ISLNK(st.st_mode)) return FollowedSize(devices, fd, dev, name);
    if (!S_ISREG(st.st_mode)) return std::nullopt;
    if (EntryOnKernelFileSystem(devices, fd, dev, name, st, false)) return 0;
    return static_cast<std::uint64_t>(st.st_size);
}

// Opening a sub-folder by name. O_NOFOLLOW: a symbolic link is never walked
// into. O_DIRECTORY: anything but a folder fails before it is opened, so a
// FIFO or a device can never block the walk.
constexpr int kSubFolderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
// Climbing through "..", which is never a link.
constexpr int kParentFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;

// The walk beneath one folder. Each folder is read completely, its files
// sized on its handle, and the names of its sub-folders kept until they are
// visited; a sub-folder on a kernel interface file system is not visited. The stack of levels runs
// from the starting folder down to the current one; each level holds the names still to visit in
// its folder.
//
// Handles: the starting folder's stays open throughout; a level is closed as
// soon as it has nothing left to visit and is not the current one; when more
// than kMaxOpenFolders would be open, the shallowest level loses its handle
// (its identity noted) and gets it back once the walk returns to it: by ".."
// from the level being left, else by name from the nearest open level above
// it, and in both cases only when it is still the same folder.
class Walker {
public:
    // `observer` (null for none) is told the progress as the walk goes.
    explicit Walker(WalkObserver* observer) : m_Observer(observer) {}

    // The total beneath the folder open as `rootFd`, whose status is `root`.
    // Takes the handle over; it stays open until the Walker is destroyed.
    // Run once per Walker.
    std::uint64_t Run(UniqueFd rootFd, const struct stat& root) {
        m_Levels.emplace_back();
        Level& start = m_Levels[0];
        start.fd = std::move(rootFd);
        start.dev = root.st_dev;
        m_FolderDev = root.st_dev;
        ReadFolder(start.fd.Get(), start.pending);
        while (Step()) {}
        if (m_Observer) m_Observer->Progress(m_Files, m_Total);
        return m_Total;
    }

private:
    struct Level {
        // The folder's handle; not open while the level is closed. Whatever
        // is still open when the walk ends (also by an exception) is closed
        // with the Walker.
        UniqueFd fd;
        // The folder's name in its parent (empty for the starting folder).
        std::string name;
        // Names of the sub-folders still to visit, each ending in '\0'; the
        // next one starts at `next`.
        std::string pending;
        std::size_t next = 0;
        // Identity: the device is known from the start (see ReadSubFolder);
        // device and inode are noted when the handle is closed while names
        // are pending.
        dev_t dev = 0;
        ino_t ino = 0;
        bool identified = false;

        bool HasPending() const { return next < pending.size(); }
    };

    // One move: into the next sub-folder of the current level, or out of the
    // level once it has none left. False when the walk is over.
    bool Step() {
        if (m_Levels.size() <= m_Depth + 1) m_Levels.emplace_back();
        Level& top = m_Levels[m_Depth];
        if (!top.HasPending()) return Leave();

        const char* name = top.pending.data() + top.next;
        const std::size_t length = std::strlen(name);
        top.next += length + 1;

        if (m_OpenCount >= kMaxOpenFolders) CloseShallowest();
        m_Starved = false;
        UniqueFd fd = OpenAt(top.fd.Get(), name, kSubFolderFlags);
        while (!fd && m_Starved && CloseShallowest()) {
            m_Starved = false;
            fd = OpenAt(top.fd.Get(), name, kSubFolderFlags);
        }
        if (!fd) return true;  // gone, no longer a folder, or not ours to read: skipped

        Level& child = m_Levels[m_Depth + 1];
        child.fd = std::move(fd);
        child.pending.clear();
        child.next = 0;
        ReadSubFolder(top.dev, child);
        if (!child.HasPending()) {
            child.fd.Reset();
            return true;
        }
        child.name.assign(name, length);
        child.identified = false;
        if (!top.HasPending() && m_Depth > 0) {
            CloseLevel(m_Depth);
            top.pending.clear();
            top.next = 0;
        }
        ++m_Depth;
        AddOpen(m_Depth);
        return true;
    }

    // Leaves the current level, whose names are all visited, for the deepest
    // level that still has names to visit. False when there is none.
    bool Leave() {
        if (m_Depth == 0) return false;
        const std::size_t from = m_Depth;
        // Kept open until the level to go on with is found: the way back up
        // may start from it. Closed on return.
        const UniqueFd fromFd = std::move(m_Levels[from].fd);
        DropOpen(from);

        bool found = false;
        while (m_Depth > 0) {
            --m_Depth;
            Level& level = m_Levels[m_Depth];
            if (!level.HasPending()) continue;  // closed already (the starting folder stays open)
            if (level.fd || Reopen(m_Depth, fromFd.Get(), from - m_Depth)) {
                found = true;
                break;
            }
            // Not reachable again as the same folder: the rest of its
            // sub-folders is skipped.
            level.next = level.pending.size();
        }
        return found;
    }

    // Gives the level at `depth` its handle back (see ReachAgain), closing
    // shallower handles when the process has none to spare.
    bool Reopen(std::size_t depth, int fromFd, std::size_t hops) {
        Level& level = m_Levels[depth];
        if (!level.identified) return false;
        if (m_OpenCount >= kMaxOpenFolders) CloseShallowest();
        for (;;) {
            m_Starved = false;
            UniqueFd fd = ReachAgain(level, depth, fromFd, hops);
            if (fd) {
                level.fd = std::move(fd);
                AddOpen(depth);
                return true;
            }
            if (!m_Starved || !CloseShallowest()) return false;
        }
    }

    // A new handle on the folder of `level`: `hops` levels up from `fromFd`
    // (a folder beneath it), else by name from the nearest open level above
    // it; either only when the folder reached is the one that was left.
    // Not open when neither way reaches it.
    UniqueFd ReachAgain(const Level& level, std::size_t depth, int fromFd, std::size_t hops) {
        UniqueFd fd;
        if (fromFd >= 0) fd = Climb(fromFd, hops);
        if (fd && !IsSame(fd.Get(), level)) fd.Reset();
        if (!fd) {
            fd = Descend(depth);
            if (fd && !IsSame(fd.Get(), level)) fd.Reset();
        }
        return fd;
    }

    // openat, noting when it fails for want of handles.
    UniqueFd OpenAt(int at, const char* path, int flags) {
        UniqueFd fd(openat(at, path, flags));
        if (!fd && (errno == EMFILE || errno == ENFILE)) m_Starved = true;
        return fd;
    }

    // The folder `hops` (at least 1) levels above the folder open as `fd`,
    // through "..", at most kClimbChunk components per call; not open when
    // that fails. `fd` stays the caller's.
    UniqueFd Climb(int fd, std::size_t hops) {
        static constexpr std::size_t kClimbChunk = 1000;  // 3,000 bytes, below PATH_MAX
        static const std::string ups = [] {
            std::string s;
            for (std::size_t i = 0; i < kClimbChunk; ++i) s += "../";
            return s;
        }();
        // The folder reached so far above `fd`; each step up closes the one
        // below.
        UniqueFd current;
        while (hops > 0) {
            const std::size_t n = hops < kClimbChunk ? hops : kClimbChunk;
            const std::string path = ups.substr(0, 3 * n - 1);
            current = OpenAt(current ? current.Get() : fd, path.c_str(), kParentFlags);
            if (!current) return current;
            hops -= n;
        }
        return current;
    }

    // The folder at `depth` reached by name, one component at a time, from
    // the nearest open level above it; not open when that fails.
    UniqueFd Descend(std::size_t depth) {
        std::size_t anchor = depth;
        while (anchor > 0 && !m_Levels[anchor - 1].fd) --anchor;
        if (anchor == 0) return UniqueFd();
        const int anchorFd = m_Levels[anchor - 1].fd.Get();
        // The folder reached so far below the anchor; each step down closes
        // the one above.
        UniqueFd current;
        for (std::size_t d = anchor; d <= depth; ++d) {
            current = OpenAt(current ? current.Get() : anchorFd, m_Levels[d].name.c_str(),
                             kSubFolderFlags);
            if (!current) return current;
        }
        return current;
    }

    static bool IsSame(int fd, const Level& level) {
        struct stat st;
        return fstat(fd, &st) == 0 && st.st_dev == level.dev && st.st_ino == level.ino;
    }

    // Closes the handle of the shallowest open level between the starting
    // folder and the current one, noting its identity. False when none is.
    bool CloseShallowest() {
        if (m_Open.empty() || m_Open.front() >= m_Depth) return false;
        const std::size_t depth = m_Open.front();
        Level& level = m_Levels[depth];
        struct stat st;
        if (fstat(level.fd.Get(), &st) == 0) {
            level.dev = st.st_dev;
            level.ino = st.st_ino;
            level.identified = true;
        }
        CloseLevel(depth);
        return true;
    }

    // Bookkeeping of the open levels below the starting folder. They are
    // opened deepest-last and closed from either end, so a deque in depth
    // order holds them.
    void AddOpen(std::size_t depth) {
        m_Open.push_back(depth);
        ++m_OpenCount;
    }

    void DropOpen(std::size_t depth) {
        if (!m_Open.empty() && m_Open.back() == depth)
            m_Open.pop_back();
        else if (!m_Open.empty() && m_Open.front() == depth)
            m_Open.pop_front();
        else
            return;
        --m_OpenCount;
    }

    void CloseLevel(std::size_t depth) {
        DropOpen(depth);
        m_Levels[depth].fd.Reset();
    }

    // Reads the sub-folder just opened as `child.fd`, whose parent lies on
    // `parentDev`, as ReadFolder does, and notes its device in `child.dev`.
    // One on a kernel interface file system adds nothing and leaves nothing
    // to visit. A regular file of the folder on its parent's device shows
    // that the folder is there too (only a file bound onto it by hand from
    // the parent's file system could say otherwise), so most folders cost no
    // call of their own; the others are looked at with fstat.
    void ReadSubFolder(dev_t parentDev, Level& child) {
        const std::uint64_t before = m_Total;
        const std::uint64_t filesBefore = m_Files;
        m_FolderDev = parentDev;
        m_FileOnFolderDevice = false;
        ReadFolder(child.fd.Get(), child.pending);
        child.dev = parentDev;
        struct stat st;
        if (m_FileOnFolderDevice || fstat(child.fd.Get(), &st) != 0 || st.st_dev == parentDev)
            return;
        child.dev = st.st_dev;
        if (m_Devices.IsKernel(st.st_dev, child.fd.Get())) {
            m_Total = before;
            m_Files = filesBefore;
            child.pending.clear();
        }
    }

    // Reads every entry of the open folder `fd` (on m_FolderDev): adds the
    // size of each file to the total and appends the name of each sub-folder
    // to `pending`. When reading fails part way, what was read so far stands.
    void ReadFolder(int fd, std::string& pending) {
        for (;;) {
            const long bytes = m_Batch.Read(fd);
            if (bytes <= 0) return;
            ForEachEntry(m_Batch.data(), bytes, [&](const char* name, unsigned char type) {
                switch (type) {
                    case DT_DIR:
                        pending.append(name, std::strlen(name) + 1);
                        break;
                    case DT_LNK:
                        CountTarget(fd, name);
                        break;
                    case DT_REG:
                    case DT_UNKNOWN:
                        CountAsItIs(fd, name, pending);
                        break;
                    default:
                        // FIFO, socket, device: no size, and never opened.
                        break;
                }
                if (m_Observer) Met();
            });
        }
    }

    // An entry taken as it is now, which for a listed file may have changed
    // since: a file counts its size, a folder is to be visited, a link counts
    // its target when that is a file, anything else (or nothing) adds nothing.
    void CountAsItIs(int fd, const char* name, std::string& pending) {
        struct stat st;
        if (fstatat(fd, name, &st, AT_SYMLINK_NOFOLLOW) != 0) return;
        if (S_ISDIR(st.st_mode)) {
            pending.append(name, std::strlen(name) + 1);
            return;
        }
        if (S_ISREG(st.st_mode) && st.st_dev == m_FolderDev) m_FileOnFolderDevice = true;
        if (const auto size = SizeAsItIs(m_Devices, fd, m_FolderDev, name, st)) Count(*size);
    }

    // A symbolic link: its target's size when the target is a regular file.
    void CountTarget(int fd, const char* name) {
        if (const auto size = FollowedSize(m_Devices, fd, m_FolderDev, name)) Count(*size);
    }

    void Count(std::uint64_t size) {
        m_Total += size;
        ++m_Files;
    }

    // One more entry met: every kWalkReportEntries of them the observer is
    // told the counts so far.
    void Met() {
        if (--m_UntilReport == 0) {
            m_UntilReport = kWalkReportEntries;
            m_Observer->Progress(m_Files, m_Total);
        }
    }

    Batch m_Batch;
    // Never shrinks during a walk; a deque keeps references to its levels
    // valid as it grows.
    std::deque<Level> m_Levels;
    std::size_t m_Depth = 0;
    // Depths of the open levels below the starting folder, shallowest first.
    std::deque<std::size_t> m_Open;
    // Open folder handles, the starting folder's included.
    std::size_t m_OpenCount = 1;
    // An open failed for want of handles (EMFILE, ENFILE) since last cleared.
    bool m_Starved = false;
    // The device of the folder being read (for a sub-folder, its parent's
    // until ReadSubFolder knows better), and whether a regular file read so
    // far lies on it.
    dev_t m_FolderDev = 0;
    bool m_FileOnFolderDevice = false;
    Devices m_Devices;
    std::uint64_t m_Total = 0;
    // Files whose sizes are in m_Total.
    std::uint64_t m_Files = 0;
    WalkObserver* m_Observer;
    // Entries still to meet before the observer is told again.
    unsigned m_UntilReport = kWalkReportEntries;
};

}  // namespace

Folder::Folder(UniqueFd handle) : m_Handle(std::move(handle)) {
    if (!m_Handle) return;
    struct stat st;
    if (fstat(m_Handle.Get(), &st) != 0) {
        m_Handle.Reset();
        return;
    }
    m_Id.device = st.st_dev;
    m_Id.inode = st.st_ino;
    m_Kernel = HandleOnKernelFileSystem(m_Handle.Get());
}

Folder Folder::Open(const std::string& path) {
    return Folder(UniqueFd(open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)));
}

Folder Folder::OpenListed(const std::string& path, const FolderId& id) {
    Folder folder(UniqueFd(open(path.c_str(), kSubFolderFlags)));
    if (folder.IsOpen() && folder.Id() != id) return Folder();
    return folder;
}

Folder Folder::OpenWithin(const Folder& base, const std::vector<std::string>& names) {
    if (!base.IsOpen()) return Folder();
    Folder current(UniqueFd(fcntl(base.Handle(), F_DUPFD_CLOEXEC, 0)));
    for (const std::string& name : names) {
        if (!current.IsOpen() || name.find('/') != std::string::npos) return Folder();
        current = Folder(UniqueFd(openat(current.Handle(), name.c_str(), kSubFolderFlags)));
    }
    return current;
}

bool ListFolder(const Folder& folder, std::vector<Entry>& entries) {
    entries.clear();
    if (!folder.IsOpen()) return false;
    const int fd = folder.Handle();
    lseek(fd, 0, SEEK_SET);
    Batch batch;
    for (;;) {
        const long bytes = batch.Read(fd);
        if (bytes <= 0) break;  // end of the folder, or a failure: keep what was read
        ForEachEntry(batch.data(), bytes, [&](const char* name, unsigned char type) {
            Entry entry;
            entry.name = name;
            entry.hidden = name[0] == '.';
            if (type == DT_UNKNOWN) {
                struct stat st;
                entry.isFolder =
                    fstatat(fd, name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(st.st_mode);
            } else {
                entry.isFolder = type == DT_DIR;
            }
            entries.push_back(std::move(entry));
        });
    }
    return true;
}

bool ListFolder(const std::string& path, std::vector<Entry>& entries) {
    return ListFolder(Folder::Open(path), entries);
}

std::optional<std::uint64_t> FileSize(const std::string& path) {
    // O_PATH opens nothing for reading, so a FIFO or a device cannot block.
    const UniqueFd fd(open(path.c_str(), O_PATH | O_CLOEXEC));
    if (!fd) return std::nullopt;
    struct stat st;
    if (fstat(fd.Get(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
    return HandleOnKernelFileSystem(fd.Get()) ? 0 : static_cast<std::uint64_t>(st.st_size);
}

std::optional<std::uint64_t> FileSizeAt(const Folder& folder, const std::string& name) {
    if (!folder.IsOpen()) return std::nullopt;
    if (folder.OnKernelFileSystem()) return 0;
    Devices devices;
    return FollowedSize(devices, folder.Handle(), folder.Id().device, name.c_str());
}

std::optional<std::uint64_t> FolderTotal(const std::string& path, WalkObserver* observer) {
    Walker walker(observer);
    UniqueFd fd(open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!fd) {
        // Only when the open fails does it matter why: a folder that cannot be
        // read contributes nothing, anything else has no total.
        struct stat st;
        if (stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return 0;
        return std::nullopt;
    }
    struct stat st;
    if (fstat(fd.Get(), &st) != 0 || HandleOnKernelFileSystem(fd.Get())) return 0;
    return walker.Run(std::move(fd), st);
}

std::optional<std::uint64_t> FolderTotalAt(const Folder& folder, const std::string& name,
                                           std::optional<FolderId>* walked,
                                           WalkObserver* observer) {
    if (walked != nullptr) walked->reset();
    if (!folder.IsOpen()) return std::nullopt;
    const int at = folder.Handle();
    const dev_t dev = static_cast<dev_t>(folder.Id().device);
    Walker walker(observer);
    struct stat st;
    UniqueFd fd(openat(at, name.c_str(), kSubFolderFlags));
    if (!fd) {
        // No longer a folder (a link, a file, gone), or a folder this process
        // may not read: taken as it is now.
        if (fstatat(at, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return std::nullopt;
        if (S_ISDIR(st.st_mode)) {
            if (walked != nullptr) *walked = FolderId{st.st_dev, st.st_ino};
            return 0;
        }
        if (folder.OnKernelFileSystem()) return 0;
        Devices devices;
        return SizeAsItIs(devices, at, dev, name.c_str(), st);
    }
    if (fstat(fd.Get(), &st) != 0) return std::nullopt;
    if (walked != nullptr) *walked = FolderId{st.st_dev, st.st_ino};
    if (folder.OnKernelFileSystem() || (st.st_dev != dev && HandleOnKernelFileSystem(fd.Get())))
        return 0;
    return walker.Run(std::move(fd), st);
}

}  // namespace disk
