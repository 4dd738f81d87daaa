// Private to inventory/ (the walk's own files): not for use outside it.
//
// An entry's status, the kernel interface file systems (told by their statfs
// type) and what an entry contributes to a total.
//
// Every status is taken with statx, AT_STATX_DONT_SYNC and only the fields
// used (type, mode, size, inode; the device always comes along): a network or
// FUSE file system then answers from the attributes its last lookup brought
// instead of asking its server again, and a size as old as the client's
// attribute cache is fine for a total.
#pragma once

#include <fcntl.h>  // AT_STATX_DONT_SYNC
#include <sys/stat.h>
#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace disk {

// What the walk uses of an entry's status.
struct Status {
    mode_t mode = 0;
    std::uint64_t size = 0;
    dev_t dev = 0;
    ino_t ino = 0;
};

// The fields asked of statx, and its flags besides the caller's.
constexpr unsigned kStatusMask = STATX_TYPE | STATX_MODE | STATX_SIZE | STATX_INO;
constexpr int kStatusFlags = AT_STATX_DONT_SYNC;

// The Status statx filled in.
Status ToStatus(const struct statx& sx);

// The status of `name` relative to the folder open as `fd` (links followed
// unless `flags` holds AT_SYMLINK_NOFOLLOW); false when it cannot be read.
bool StatusAt(int fd, const char* name, int flags, Status& status);

// The status of what `fd` is open on (any handle, O_PATH too).
bool StatusOf(int fd, Status& status);

// The statfs type of the file system `fd` (any handle) lies on, as a 32-bit
// pattern; nothing when it cannot be told.
std::optional<unsigned long> FileSystemType(int fd);

// `type` is a kernel interface file system's.
bool IsKernelFileSystem(unsigned long type);

// The file that `fd` is open on lies on a kernel interface file system.
// False when its file system cannot be told.
bool HandleOnKernelFileSystem(int fd);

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
    bool IsKernel(dev_t dev, int fd);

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
                             const Status& st, bool follow);

// Whether the entry `name` of the folder open as `fd`, whose status with
// links followed `followed` is, is itself a folder: a link to a folder is
// not. A second status, without following, is asked only where the first
// says folder.
bool IsOwnFolder(int fd, const char* name, const Status& followed);

// What the entry `name` of the folder open as `fd` (on `dev`) contributes
// once its status with links followed is `st`: the size of the regular file
// it names, 0 when that lies on a kernel interface file system; nothing when
// it names anything else.
std::optional<std::uint64_t> FollowedSizeOf(Devices& devices, int fd, dev_t dev, const char* name,
                                            const Status& st);

// The same, its status read here.
std::optional<std::uint64_t> FollowedSize(Devices& devices, int fd, dev_t dev, const char* name);

// The size the entry `name` of the folder open as `fd` (on `dev`), whose own
// status (links not followed) is `st`, contributes as it is: a regular file
// its size, a link its FollowedSize, anything else nothing. Folders are the
// caller's business.
std::optional<std::uint64_t> SizeAsItIs(Devices& devices, int fd, dev_t dev, const char* name,
                                        const Status& st);

}  // namespace disk
