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
    Batch() : words_(new std::uint64_t[kBatchBytes / sizeof(std::uint64_t)]) {}
    char* data() { return reinterpret_cast<char*>(words_.get()); }

    // Reads the next batch of entries of `fd`: the number of bytes filled in,
    // 0 at the end of the folder, negative when reading fails.
    long Read(int fd) {
        for (;;) {
            long n = syscall(SYS_getdents64, fd, data(), kBatchBytes);
            if (n >= 0 || errno != EINTR)
                return n;
        }
    }

private:
    std::unique_ptr<std::uint64_t[]> words_;
};

// Calls visit(name, d_type) for each entry in the `bytes` bytes of a batch,
// "." and ".." left out.
template <typename Visit>
void ForEachEntry(char* batch, long bytes, Visit&& visit) {
    for (long at = 0; at < bytes;) {
        char* record = batch + at;
        unsigned short reclen;
        std::memcpy(&reclen, record + kReclenOffset, sizeof reclen);
        if (reclen == 0)
            break;  // never filled in by the kernel; guards against a loop
        at += reclen;
        const char* name = record + kNameOffset;
        if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0')))
            continue;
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
    if (fstatfs(fd, &fs) != 0)
        return false;
    // f_type is a signed word; the types are 32-bit patterns.
    const unsigned long type = static_cast<unsigned long>(fs.f_type) & 0xffffffffUL;
    for (const unsigned long kernel : kKernelFileSystems) {
        if (type == kernel)
            return true;
    }
    return false;
}

// The devices a walk has met and whether each holds a kernel interface file
// system. A tree spans few devices, so a short list is searched.
class Devices {
public:
    // What is known of `dev`; nothing when it was not met before.
    std::optional<bool> Known(dev_t dev) const {
        for (const auto& seen : seen_) {
            if (seen.first == dev)
                return seen.second;
        }
        return std::nullopt;
    }

    // Whether `dev` holds a kernel interface file system, learnt from `fd`
    // (a handle on something on `dev`) the first time `dev` is met.
    bool IsKernel(dev_t dev, int fd) {
        if (const std::optional<bool> known = Known(dev))
            return *known;
        const bool kernel = HandleOnKernelFileSystem(fd);
        seen_.emplace_back(dev, kernel);
        return kernel;
    }

private:
    std::vector<std::pair<dev_t, bool>> seen_;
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
    if (st.st_dev == folderDev)
        return false;
    if (const std::optional<bool> known = devices.Known(st.st_dev))
        return *known;
    const int fd = openat(folderFd, name, O_PATH | O_CLOEXEC | (follow ? 0 : O_NOFOLLOW));
    if (fd < 0)
        return true;
    struct stat now;
    const bool kernel = fstat(fd, &now) != 0 || now.st_dev != st.st_dev ||
                        devices.IsKernel(st.st_dev, fd);
    close(fd);
    return kernel;
}

// The size the entry `name` of the folder open as `fd` (on `dev`) contributes,
// links followed: the size of the regular file it names, 0 when that lies on
// a kernel interface file system; nothing when it names anything else.
std::optional<std::uint64_t> FollowedSize(Devices& devices, int fd, dev_t dev, const char* name) {
    struct stat st;
    if (fstatat(fd, name, &st, 0) != 0 || !S_ISREG(st.st_mode))
        return std::nullopt;
    if (EntryOnKernelFileSystem(devices, fd, dev, name, st, true))
        return 0;
    return static_cast<std::uint64_t>(st.st_size);
}

// The size the entry `name` of the folder open as `fd` (on `dev`), whose own
// status (links not followed) is `st`, contributes as it is: a regular file
// its size, a link its FollowedSize, anything else nothing. Folders are the
// caller's business.
std::optional<std::uint64_t> SizeAsItIs(Devices& devices, int fd, dev_t dev, const char* name,
                                        const struct stat& st) {
    if (S_ISLNK(st.st_mode))
        return FollowedSize(devices, fd, dev, name);
    if (!S_ISREG(st.st_mode))
        return std::nullopt;
    if (EntryOnKernelFileSystem(devices, fd, dev, name, st, false))
        return 0;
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
// visited; a sub-folder on a kernel interface file system is not visited. The stack of levels runs from the starting folder down to the
// current one; each level holds the names still to visit in its folder.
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
    explicit Walker(WalkObserver* observer) : observer_(observer) {}

    // Handles still open (when the walk ended early by an exception) are
    // closed.
    ~Walker() {
        for (Level& level : levels_) {
            if (level.fd >= 0)
                close(level.fd);
        }
    }

    // The total beneath the folder open as `rootFd`, whose status is `root`.
    // Takes the handle over. Run once per Walker.
    std::uint64_t Run(int rootFd, const struct stat& root) {
        levels_.emplace_back();
        levels_[0].fd = rootFd;
        levels_[0].dev = root.st_dev;
        folderDev_ = root.st_dev;
        ReadFolder(rootFd, levels_[0].pending);
        while (Step()) {
        }
        if (observer_)
            observer_->Progress(files_, total_);
        return total_;
    }

private:
    struct Level {
        // Open handle, or -1 while closed.
        int fd = -1;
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
        if (levels_.size() <= depth_ + 1)
            levels_.emplace_back();
        Level& top = levels_[depth_];
        if (!top.HasPending())
            return Leave();

        const char* name = top.pending.data() + top.next;
        const std::size_t length = std::strlen(name);
        top.next += length + 1;

        if (openCount_ >= kMaxOpenFolders)
            CloseShallowest();
        starved_ = false;
        int fd = OpenAt(top.fd, name, kSubFolderFlags);
        while (fd < 0 && starved_ && CloseShallowest()) {
            starved_ = false;
            fd = OpenAt(top.fd, name, kSubFolderFlags);
        }
        if (fd < 0)
            return true;  // gone, no longer a folder, or not ours to read: skipped

        Level& child = levels_[depth_ + 1];
        child.fd = fd;  // closed by the destructor should reading throw
        child.pending.clear();
        child.next = 0;
        ReadSubFolder(top.dev, child);
        if (!child.HasPending()) {
            close(fd);
            child.fd = -1;
            return true;
        }
        child.name.assign(name, length);
        child.identified = false;
        if (!top.HasPending() && depth_ > 0) {
            CloseLevel(depth_);
            top.pending.clear();
            top.next = 0;
        }
        ++depth_;
        AddOpen(depth_);
        return true;
    }

    // Leaves the current level, whose names are all visited, for the deepest
    // level that still has names to visit. False when there is none.
    bool Leave() {
        if (depth_ == 0)
            return false;
        const std::size_t from = depth_;
        const int fromFd = levels_[from].fd;
        DropOpen(from);
        levels_[from].fd = -1;

        bool found = false;
        while (depth_ > 0) {
            --depth_;
            Level& level = levels_[depth_];
            if (!level.HasPending())
                continue;  // closed already (the starting folder stays open)
            if (level.fd >= 0 || Reopen(depth_, fromFd, from - depth_)) {
                found = true;
                break;
            }
            // Not reachable again as the same folder: the rest of its
            // sub-folders is skipped.
            level.next = level.pending.size();
        }
        if (fromFd >= 0)
            close(fromFd);
        return found;
    }

    // Gives the level at `depth` its handle back (see ReachAgain), closing
    // shallower handles when the process has none to spare.
    bool Reopen(std::size_t depth, int fromFd, std::size_t hops) {
        Level& level = levels_[depth];
        if (!level.identified)
            return false;
        if (openCount_ >= kMaxOpenFolders)
            CloseShallowest();
        for (;;) {
            starved_ = false;
            const int fd = ReachAgain(level, depth, fromFd, hops);
            if (fd >= 0) {
                level.fd = fd;
                AddOpen(depth);
                return true;
            }
            if (!starved_ || !CloseShallowest())
                return false;
        }
    }

    // A new handle on the folder of `level`: `hops` levels up from `fromFd`
    // (a folder beneath it), else by name from the nearest open level above
    // it; either only when the folder reached is the one that was left.
    int ReachAgain(const Level& level, std::size_t depth, int fromFd, std::size_t hops) {
        int fd = fromFd >= 0 ? Climb(fromFd, hops) : -1;
        if (fd >= 0 && !IsSame(fd, level)) {
            close(fd);
            fd = -1;
        }
        if (fd < 0) {
            fd = Descend(depth);
            if (fd >= 0 && !IsSame(fd, level)) {
                close(fd);
                fd = -1;
            }
        }
        return fd;
    }

    // openat, noting when it fails for want of handles.
    int OpenAt(int at, const char* path, int flags) {
        const int fd = openat(at, path, flags);
        if (fd < 0 && (errno == EMFILE || errno == ENFILE))
            starved_ = true;
        return fd;
    }

    // The folder `hops` (at least 1) levels above the folder open as `fd`,
    // through "..", at most kClimbChunk components per call.
    int Climb(int fd, std::size_t hops) {
        static constexpr std::size_t kClimbChunk = 1000;  // 3,000 bytes, below PATH_MAX
        static const std::string ups = [] {
            std::string s;
            for (std::size_t i = 0; i < kClimbChunk; ++i)
                s += "../";
            return s;
        }();
        int current = fd;
        while (hops > 0) {
            const std::size_t n = hops < kClimbChunk ? hops : kClimbChunk;
            const std::string path = ups.substr(0, 3 * n - 1);
            const int up = OpenAt(current, path.c_str(), kParentFlags);
            if (current != fd)
                close(current);
            if (up < 0)
                return -1;
            current = up;
            hops -= n;
        }
        return current == fd ? -1 : current;
    }

    // The folder at `depth` reached by name, one component at a time, from
    // the nearest open level above it.
    int Descend(std::size_t depth) {
        std::size_t anchor = depth;
        while (anchor > 0 && levels_[anchor - 1].fd < 0)
            --anchor;
        if (anchor == 0)
            return -1;
        const int anchorFd = levels_[anchor - 1].fd;
        int current = anchorFd;
        for (std::size_t d = anchor; d <= depth; ++d) {
            const int next = OpenAt(current, levels_[d].name.c_str(), kSubFolderFlags);
            if (current != anchorFd)
                close(current);
            if (next < 0)
                return -1;
            current = next;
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
        if (open_.empty() || open_.front() >= depth_)
            return false;
        const std::size_t depth = open_.front();
        Level& level = levels_[depth];
        struct stat st;
        if (fstat(level.fd, &st) == 0) {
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
        open_.push_back(depth);
        ++openCount_;
    }

    void DropOpen(std::size_t depth) {
        if (!open_.empty() && open_.back() == depth)
            open_.pop_back();
        else if (!open_.empty() && open_.front() == depth)
            open_.pop_front();
        else
            return;
        --openCount_;
    }

    void CloseLevel(std::size_t depth) {
        DropOpen(depth);
        close(levels_[depth].fd);
        levels_[depth].fd = -1;
    }

    // Reads the sub-folder just opened as `child.fd`, whose parent lies on
    // `parentDev`, as ReadFolder does, and notes its device in `child.dev`.
    // One on a kernel interface file system adds nothing and leaves nothing
    // to visit. A regular file of the folder on its parent's device shows
    // that the folder is there too (only a file bound onto it by hand from
    // the parent's file system could say otherwise), so most folders cost no
    // call of their own; the others are looked at with fstat.
    void ReadSubFolder(dev_t parentDev, Level& child) {
        const std::uint64_t before = total_;
        const std::uint64_t filesBefore = files_;
        folderDev_ = parentDev;
        fileOnFolderDevice_ = false;
        ReadFolder(child.fd, child.pending);
        child.dev = parentDev;
        struct stat st;
        if (fileOnFolderDevice_ || fstat(child.fd, &st) != 0 || st.st_dev == parentDev)
            return;
        child.dev = st.st_dev;
        if (devices_.IsKernel(st.st_dev, child.fd)) {
            total_ = before;
            files_ = filesBefore;
            child.pending.clear();
        }
    }

    // Reads every entry of the open folder `fd` (on folderDev_): adds the
    // size of each file to the total and appends the name of each sub-folder
    // to `pending`. When reading fails part way, what was read so far stands.
    void ReadFolder(int fd, std::string& pending) {
        for (;;) {
            const long bytes = batch_.Read(fd);
            if (bytes <= 0)
                return;
            ForEachEntry(batch_.data(), bytes, [&](const char* name, unsigned char type) {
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
                if (observer_)
                    Met();
            });
        }
    }

    // An entry taken as it is now, which for a listed file may have changed
    // since: a file counts its size, a folder is to be visited, a link counts
    // its target when that is a file, anything else (or nothing) adds nothing.
    void CountAsItIs(int fd, const char* name, std::string& pending) {
        struct stat st;
        if (fstatat(fd, name, &st, AT_SYMLINK_NOFOLLOW) != 0)
            return;
        if (S_ISDIR(st.st_mode)) {
            pending.append(name, std::strlen(name) + 1);
            return;
        }
        if (S_ISREG(st.st_mode) && st.st_dev == folderDev_)
            fileOnFolderDevice_ = true;
        if (const auto size = SizeAsItIs(devices_, fd, folderDev_, name, st))
            Count(*size);
    }

    // A symbolic link: its target's size when the target is a regular file.
    void CountTarget(int fd, const char* name) {
        if (const auto size = FollowedSize(devices_, fd, folderDev_, name))
            Count(*size);
    }

    void Count(std::uint64_t size) {
        total_ += size;
        ++files_;
    }

    // One more entry met: every kWalkReportEntries of them the observer is
    // told the counts so far.
    void Met() {
        if (--untilReport_ == 0) {
            untilReport_ = kWalkReportEntries;
            observer_->Progress(files_, total_);
        }
    }

    Batch batch_;
    // Never shrinks during a walk; a deque keeps references to its levels
    // valid as it grows.
    std::deque<Level> levels_;
    std::size_t depth_ = 0;
    // Depths of the open levels below the starting folder, shallowest first.
    std::deque<std::size_t> open_;
    // Open folder handles, the starting folder's included.
    std::size_t openCount_ = 1;
    // An open failed for want of handles (EMFILE, ENFILE) since last cleared.
    bool starved_ = false;
    // The device of the folder being read (for a sub-folder, its parent's
    // until ReadSubFolder knows better), and whether a regular file read so
    // far lies on it.
    dev_t folderDev_ = 0;
    bool fileOnFolderDevice_ = false;
    Devices devices_;
    std::uint64_t total_ = 0;
    // Files whose sizes are in total_.
    std::uint64_t files_ = 0;
    WalkObserver* observer_;
    // Entries still to meet before the observer is told again.
    unsigned untilReport_ = kWalkReportEntries;
};

}  // namespace

Folder::Folder(int fd) : fd_(fd) {
    if (fd_ < 0)
        return;
    struct stat st;
    if (fstat(fd_, &st) != 0) {
        close(fd_);
        fd_ = -1;
        return;
    }
    id_.device = st.st_dev;
    id_.inode = st.st_ino;
    kernel_ = HandleOnKernelFileSystem(fd_);
}

Folder::~Folder() {
    if (fd_ >= 0)
        close(fd_);
}

Folder::Folder(Folder&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), id_(other.id_), kernel_(other.kernel_) {}

Folder& Folder::operator=(Folder&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0)
            close(fd_);
        fd_ = std::exchange(other.fd_, -1);
        id_ = other.id_;
        kernel_ = other.kernel_;
    }
    return *this;
}

Folder Folder::Open(const std::string& path) {
    return Folder(open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
}

Folder Folder::OpenListed(const std::string& path, const FolderId& id) {
    Folder folder(open(path.c_str(), kSubFolderFlags));
    if (folder.IsOpen() && folder.Id() != id)
        return Folder();
    return folder;
}

Folder Folder::OpenWithin(const Folder& base, const std::vector<std::string>& names) {
    if (!base.IsOpen())
        return Folder();
    Folder current(fcntl(base.Handle(), F_DUPFD_CLOEXEC, 0));
    for (const std::string& name : names) {
        if (!current.IsOpen() || name.find('/') != std::string::npos)
            return Folder();
        current = Folder(openat(current.Handle(), name.c_str(), kSubFolderFlags));
    }
    return current;
}

bool ListFolder(const Folder& folder, std::vector<Entry>& entries) {
    entries.clear();
    if (!folder.IsOpen())
        return false;
    const int fd = folder.Handle();
    lseek(fd, 0, SEEK_SET);
    Batch batch;
    for (;;) {
        const long bytes = batch.Read(fd);
        if (bytes <= 0)
            break;  // end of the folder, or a failure: keep what was read
        ForEachEntry(batch.data(), bytes, [&](const char* name, unsigned char type) {
            Entry entry;
            entry.name = name;
            entry.hidden = name[0] == '.';
            if (type == DT_UNKNOWN) {
                struct stat st;
                entry.isFolder = fstatat(fd, name, &st, AT_SYMLINK_NOFOLLOW) == 0 &&
                                 S_ISDIR(st.st_mode);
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
    const int fd = open(path.c_str(), O_PATH | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    std::optional<std::uint64_t> size;
    struct stat st;
    if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode))
        size = HandleOnKernelFileSystem(fd) ? 0 : static_cast<std::uint64_t>(st.st_size);
    close(fd);
    return size;
}

std::optional<std::uint64_t> FileSizeAt(const Folder& folder, const std::string& name) {
    if (!folder.IsOpen())
        return std::nullopt;
    if (folder.OnKernelFileSystem())
        return 0;
    Devices devices;
    return FollowedSize(devices, folder.Handle(), folder.Id().device, name.c_str());
}

std::optional<std::uint64_t> FolderTotal(const std::string& path, WalkObserver* observer) {
    Walker walker(observer);
    const int fd = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        // Only when the open fails does it matter why: a folder that cannot be
        // read contributes nothing, anything else has no total.
        struct stat st;
        if (stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
            return 0;
        return std::nullopt;
    }
    struct stat st;
    if (fstat(fd, &st) != 0 || HandleOnKernelFileSystem(fd)) {
        close(fd);
        return 0;
    }
    return walker.Run(fd, st);
}

std::optional<std::uint64_t> FolderTotalAt(const Folder& folder, const std::string& name,
                                           std::optional<FolderId>* walked,
                                           WalkObserver* observer) {
    if (walked != nullptr)
        walked->reset();
    if (!folder.IsOpen())
        return std::nullopt;
    const int at = folder.Handle();
    const dev_t dev = static_cast<dev_t>(folder.Id().device);
    Walker walker(observer);
    struct stat st;
    const int fd = openat(at, name.c_str(), kSubFolderFlags);
    if (fd < 0) {
        // No longer a folder (a link, a file, gone), or a folder this process
        // may not read: taken as it is now.
        if (fstatat(at, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
            return std::nullopt;
        if (S_ISDIR(st.st_mode)) {
            if (walked != nullptr)
                *walked = FolderId{st.st_dev, st.st_ino};
            return 0;
        }
        if (folder.OnKernelFileSystem())
            return 0;
        Devices devices;
        return SizeAsItIs(devices, at, dev, name.c_str(), st);
    }
    if (fstat(fd, &st) != 0) {
        close(fd);
        return std::nullopt;
    }
    if (walked != nullptr)
        *walked = FolderId{st.st_dev, st.st_ino};
    if (folder.OnKernelFileSystem() || (st.st_dev != dev && HandleOnKernelFileSystem(fd))) {
        close(fd);
        return 0;
    }
    return walker.Run(fd, st);
}

}  // namespace disk
