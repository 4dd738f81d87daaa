// The public face of the walk: folder listing, file sizes and folder totals
// straight on the Linux system calls.
//
// Both the listing and the walk read entries with raw getdents64 in large
// batches (entry_batch.h) and take each entry's kind from d_type (where the
// status taken anyway says otherwise, the status holds); each status
// is one statx (kernel_fs.h, which also says what an entry contributes). The
// walk never builds a path: every entry is reached relative to an open folder
// handle. It runs serially (walker.h) or with many requests in flight
// (inflight_walker.h), as the file system it starts on and the disk's answers
// make worth it (walk_path.h).

#include "disk.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <utility>

#include "entry_batch.h"
#include "inflight_file_pass.h"
#include "inflight_walker.h"
#include "kernel_fs.h"
#include "open_levels.h"
#include "walk_path.h"
#include "walker.h"

namespace disk {

namespace {

// The listing buffer for a folder on a file system of type `type` (nothing:
// not known): a large one where each read is a round trip.
std::size_t BatchBytesFor(const std::optional<unsigned long>& type) {
    return type && walk::PaysInFlight(*type) ? kRoundTripBatchBytes : kBatchBytes;
}

// Where the serial walk leaves the rest of its walk once its calls show the
// cache missing.
class ToInFlight : public HandOver {
public:
    explicit ToInFlight(std::size_t batch) : m_Batch(batch) {}
    std::optional<std::uint64_t> Take(OpenLevels& levels, const WalkTally& tally) override {
        return ContinueInFlight(levels, tally, m_Batch);
    }

private:
    std::size_t m_Batch;
};

// The walk beneath the folder open as `fd` (status `st`, on a file system of
// type `type`, nothing when unknown), on the path chosen for it; the serial
// walk when the kernel refuses a ring. Left to choose, a walk on a local disk
// starts serial and goes in flight once its calls show the cache missing: a
// cold disk answers requests in flight side by side, a warm cache answers
// each call in a microsecond or two and the ring's bookkeeping would only
// cost.
std::uint64_t Walk(UniqueFd fd, const Status& st, std::optional<unsigned long> type,
                   WalkObserver* observer) {
    const std::size_t batch = BatchBytesFor(type);
    if (walk::TriesInFlight(type.value_or(0), type.has_value())) {
        if (const std::optional<std::uint64_t> total = WalkInFlight(fd, st, observer, batch)) {
            walk::NoteTaken(walk::Taken::InFlight);
            return *total;
        }
    }
    Walker walker(observer, batch);
    ToInFlight inFlight(batch);
    bool atOnce = false;
    if (walk::HandsOver(atOnce)) walker.HandOverWhenMissing(&inFlight, atOnce);
    const std::uint64_t total = walker.Run(std::move(fd), st);
    walk::NoteTaken(walker.HandedOver() ? walk::Taken::HandedOver : walk::Taken::Serial);
    return total;
}

}  // namespace

Folder::Folder(UniqueFd handle) : m_Handle(std::move(handle)) {
    if (!m_Handle) return;
    Status st;
    if (!StatusOf(m_Handle.Get(), st)) {
        m_Handle.Reset();
        return;
    }
    m_Id.device = st.dev;
    m_Id.inode = st.ino;
    m_FileSystem = FileSystemType(m_Handle.Get());
    m_Kernel = m_FileSystem && IsKernelFileSystem(*m_FileSystem);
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
    Batch batch(BatchBytesFor(folder.m_FileSystem));
    for (;;) {
        const long bytes = batch.Read(fd);
        if (bytes <= 0) break;  // end of the folder, or a failure: keep what was read
        ForEachEntry(batch.data(), bytes, [&](const char* name, unsigned char type) {
            Entry entry;
            entry.name = name;
            entry.hidden = name[0] == '.';
            if (type == DT_UNKNOWN) {
                Status st;
                entry.isFolder = StatusAt(fd, name, AT_SYMLINK_NOFOLLOW, st) && S_ISDIR(st.mode);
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
    Status st;
    if (!StatusOf(fd.Get(), st) || !S_ISREG(st.mode)) return std::nullopt;
    return HandleOnKernelFileSystem(fd.Get()) ? 0 : st.size;
}

std::optional<std::uint64_t> FileSizeAt(const Folder& folder, const std::string& name) {
    if (!folder.IsOpen()) return std::nullopt;
    if (folder.OnKernelFileSystem()) return 0;
    Devices devices;
    return FollowedSize(devices, folder.Handle(), folder.Id().device, name.c_str());
}

std::vector<std::optional<std::uint64_t>> FileSizesAt(const Folder& folder,
                                                      const std::vector<std::string>& names,
                                                      std::vector<bool>* folders) {
    std::vector<std::optional<std::uint64_t>> sizes(names.size());
    std::vector<bool> own(names.size(), false);
    if (!folder.IsOpen()) {
        if (folders != nullptr) *folders = std::move(own);
        return sizes;
    }
    const int fd = folder.Handle();
    if (folder.OnKernelFileSystem()) {
        // Every entry counts 0; only the kind is asked for.
        sizes.assign(names.size(), std::uint64_t{0});
        if (folders != nullptr) {
            for (std::size_t i = 0; i < names.size(); ++i) {
                Status st;
                own[i] =
                    StatusAt(fd, names[i].c_str(), AT_SYMLINK_NOFOLLOW, st) && S_ISDIR(st.mode);
            }
            *folders = std::move(own);
        }
        return sizes;
    }
    const dev_t dev = static_cast<dev_t>(folder.Id().device);
    const std::optional<unsigned long>& type = folder.m_FileSystem;
    if (walk::TriesInFlight(type.value_or(0), type.has_value()) &&
        SizesInFlight(fd, dev, names, sizes, own)) {
        walk::NoteTaken(walk::Taken::InFlight);
    } else {
        walk::NoteTaken(walk::Taken::Serial);
        Devices devices;
        for (std::size_t i = 0; i < names.size(); ++i) {
            Status st;
            if (!StatusAt(fd, names[i].c_str(), 0, st)) continue;
            own[i] = IsOwnFolder(fd, names[i].c_str(), st);
            sizes[i] = FollowedSizeOf(devices, fd, dev, names[i].c_str(), st);
        }
    }
    if (folders != nullptr) *folders = std::move(own);
    return sizes;
}

std::optional<std::uint64_t> FolderTotal(const std::string& path, WalkObserver* observer) {
    UniqueFd fd(open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!fd) {
        // Only when the open fails does it matter why: a folder that cannot be
        // read contributes nothing, anything else has no total.
        Status st;
        if (StatusAt(AT_FDCWD, path.c_str(), 0, st) && S_ISDIR(st.mode)) return 0;
        return std::nullopt;
    }
    Status st;
    if (!StatusOf(fd.Get(), st)) return 0;
    const std::optional<unsigned long> type = FileSystemType(fd.Get());
    if (type && IsKernelFileSystem(*type)) return 0;
    return Walk(std::move(fd), st, type, observer);
}

std::optional<std::uint64_t> FolderTotalAt(const Folder& folder, const std::string& name,
                                           std::optional<FolderId>* walked, WalkObserver* observer,
                                           bool* notAFolder) {
    if (walked != nullptr) walked->reset();
    if (notAFolder != nullptr) *notAFolder = false;
    if (!folder.IsOpen()) return std::nullopt;
    const int at = folder.Handle();
    const dev_t dev = static_cast<dev_t>(folder.Id().device);
    Status st;
    UniqueFd fd(openat(at, name.c_str(), kSubFolderFlags));
    if (!fd) {
        // No longer a folder (a link, a file, gone), or a folder this process
        // may not read: taken as it is now.
        if (!StatusAt(at, name.c_str(), AT_SYMLINK_NOFOLLOW, st)) return std::nullopt;
        if (S_ISDIR(st.mode)) {
            if (walked != nullptr) *walked = FolderId{st.dev, st.ino};
            return 0;
        }
        if (notAFolder != nullptr) *notAFolder = true;
        if (folder.OnKernelFileSystem()) return 0;
        Devices devices;
        return SizeAsItIs(devices, at, dev, name.c_str(), st);
    }
    if (!StatusOf(fd.Get(), st)) return std::nullopt;
    if (walked != nullptr) *walked = FolderId{st.dev, st.ino};
    if (folder.OnKernelFileSystem()) return 0;
    std::optional<unsigned long> type = folder.m_FileSystem;
    if (st.dev != dev) {
        type = FileSystemType(fd.Get());
        if (type && IsKernelFileSystem(*type)) return 0;
    }
    return Walk(std::move(fd), st, type, observer);
}

}  // namespace disk
