// Kernel interface file systems are told by their statfs type. Entries on
// their folder's device share its file system, so the type is looked at only
// where the device number changes, once per device.

#include "kernel_fs.h"

#include <fcntl.h>
#include <linux/magic.h>
#include <sys/statfs.h>
#include <sys/sysmacros.h>

#include "unique_fd.h"

namespace disk {

namespace {

// Types <linux/magic.h> does not name (or names only in newer kernels'
// headers than the build machine may have).
constexpr unsigned long kConfigFsMagic = 0x62656570;
constexpr unsigned long kMqueueMagic = 0x19800202;
constexpr unsigned long kFuseCtlMagic = 0x65735543;
constexpr unsigned long kRpcPipeFsMagic = 0x67596969;
constexpr unsigned long kNfsdMagic = 0x6e667364;

// File systems whose files are the kernel's interface, not stored data, by
// statfs type. They hold no disk space: their sizes are made up (a sysfs
// attribute shows 4,096 bytes, /proc/kcore the whole address space) and their
// links lead anywhere. Left out on purpose, and so counted: tmpfs, ramfs and
// hugetlbfs (files kept in memory are data), devtmpfs (tmpfs's type), FUSE
// and network file systems, overlayfs, and autofs (it holds nothing itself;
// what it mounts on demand is the storage being asked about).
constexpr unsigned long kKernelFileSystems[] = {
    PROC_SUPER_MAGIC,
    SYSFS_MAGIC,
    CGROUP_SUPER_MAGIC,
    CGROUP2_SUPER_MAGIC,
    DEBUGFS_MAGIC,
    TRACEFS_MAGIC,
    SECURITYFS_MAGIC,
    PSTOREFS_MAGIC,
    BPF_FS_MAGIC,
    kConfigFsMagic,
    EFIVARFS_MAGIC,
    DEVPTS_SUPER_MAGIC,
    kMqueueMagic,
    BINFMTFS_MAGIC,
    kFuseCtlMagic,
    SELINUX_MAGIC,
    SMACK_MAGIC,
    AAFS_MAGIC,            // apparmorfs
    RDTGROUP_SUPER_MAGIC,  // resctrl
    NSFS_MAGIC,            // namespace files bound to a path
    BINDERFS_SUPER_MAGIC,
    XENFS_SUPER_MAGIC,
    OPENPROM_SUPER_MAGIC,
    USBDEVICE_SUPER_MAGIC,  // usbfs
    kRpcPipeFsMagic,
    kNfsdMagic,
};

}  // namespace

Status ToStatus(const struct statx& sx) {
    Status st;
    st.mode = sx.stx_mode;
    st.size = sx.stx_size;
    st.dev = makedev(sx.stx_dev_major, sx.stx_dev_minor);
    st.ino = static_cast<ino_t>(sx.stx_ino);
    return st;
}

bool StatusAt(int fd, const char* name, int flags, Status& status) {
    struct statx sx;
    if (statx(fd, name, flags | kStatusFlags, kStatusMask, &sx) != 0) return false;
    status = ToStatus(sx);
    return true;
}

bool StatusOf(int fd, Status& status) { return StatusAt(fd, "", AT_EMPTY_PATH, status); }

std::optional<unsigned long> FileSystemType(int fd) {
    struct statfs fs;
    if (fstatfs(fd, &fs) != 0) return std::nullopt;
    // f_type is a signed word; the types are 32-bit patterns.
    return static_cast<unsigned long>(fs.f_type) & 0xffffffffUL;
}

bool IsKernelFileSystem(unsigned long type) {
    for (const unsigned long kernel : kKernelFileSystems) {
        if (type == kernel) return true;
    }
    return false;
}

bool HandleOnKernelFileSystem(int fd) {
    const std::optional<unsigned long> type = FileSystemType(fd);
    return type && IsKernelFileSystem(*type);
}

bool Devices::IsKernel(dev_t dev, int fd) {
    if (const std::optional<bool> known = Known(dev)) return *known;
    const bool kernel = HandleOnKernelFileSystem(fd);
    m_Seen.emplace_back(dev, kernel);
    return kernel;
}

bool EntryOnKernelFileSystem(Devices& devices, int folderFd, dev_t folderDev, const char* name,
                             const Status& st, bool follow) {
    if (st.dev == folderDev) return false;
    if (const std::optional<bool> known = devices.Known(st.dev)) return *known;
    const UniqueFd fd(openat(folderFd, name, O_PATH | O_CLOEXEC | (follow ? 0 : O_NOFOLLOW)));
    if (!fd) return true;
    Status now;
    return !StatusOf(fd.Get(), now) || now.dev != st.dev || devices.IsKernel(st.dev, fd.Get());
}

bool IsOwnFolder(int fd, const char* name, const Status& followed) {
    if (!S_ISDIR(followed.mode)) return false;
    Status own;
    return StatusAt(fd, name, AT_SYMLINK_NOFOLLOW, own) && S_ISDIR(own.mode);
}

std::optional<std::uint64_t> FollowedSizeOf(Devices& devices, int fd, dev_t dev, const char* name,
                                            const Status& st) {
    if (!S_ISREG(st.mode)) return std::nullopt;
    if (EntryOnKernelFileSystem(devices, fd, dev, name, st, true)) return 0;
    return st.size;
}

std::optional<std::uint64_t> FollowedSize(Devices& devices, int fd, dev_t dev, const char* name) {
    Status st;
    if (!StatusAt(fd, name, 0, st)) return std::nullopt;
    return FollowedSizeOf(devices, fd, dev, name, st);
}

std::optional<std::uint64_t> SizeAsItIs(Devices& devices, int fd, dev_t dev, const char* name,
                                        const Status& st) {
    if (S_ISLNK(st.mode)) return FollowedSize(devices, fd, dev, name);
    if (!S_ISREG(st.mode)) return std::nullopt;
    if (EntryOnKernelFileSystem(devices, fd, dev, name, st, false)) return 0;
    return st.size;
}

}  // namespace disk
