// Read-only access to the file system for the folder scan.
//
// Paths and names are raw bytes as the kernel has them (Linux file names need
// not be valid UTF-8); nothing here depends on the locale. Nothing here writes.
//
// What this never does, whatever the tree holds or however it changes while
// it is read:
// - follow a symbolic link into a folder. Only a path a caller hands over
//   may be, or pass through, a link (that is how the user named the folder).
//   Every entry below it is reached by name relative to an open folder
//   handle (Folder::OpenWithin follows no link at any step), and an
//   entry that has become a link since it was listed counts as the link it
//   now is (a link to a regular file counts its target's size);
// - count a kernel interface file system (procfs, sysfs, cgroup, debugfs,
//   tracefs and the like; the list is in kernel_fs.cpp): such a folder totals 0 and
//   is not walked, a file on one (also as a link's target) counts 0, and every
//   entry of a folder on one counts 0. Memory-backed storage (tmpfs, ramfs,
//   hugetlbfs), FUSE and network file systems count like disks.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "unique_fd.h"

namespace disk {

class WalkObserver;

// One immediate entry of a folder.
struct Entry {
    std::string name;
    // The entry itself is a folder. A symbolic link never is, whatever it
    // points to.
    bool isFolder = false;
    // The name starts with ".".
    bool hidden = false;
};

// Which folder a handle or an entry is, whatever path leads to it: its device
// and inode numbers.
struct FolderId {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;

    bool operator==(const FolderId& other) const {
        return device == other.device && inode == other.inode;
    }
    bool operator!=(const FolderId& other) const { return !(*this == other); }
};

// An open handle on one folder, for listing it and sizing its entries by name
// relative to it, so that each entry is looked up in the very folder that was
// listed. Owns the handle and closes it when destroyed; move-only. A default
// constructed Folder is not open.
class Folder {
public:
    Folder() = default;

    // The folder at `path`, which may be, or pass through, a symbolic link.
    // Not open when `path` is not a folder or cannot be opened.
    static Folder Open(const std::string& path);

    // The folder at `path` only when it is still the folder `id`: a link as
    // the last component of `path` is not followed (earlier components may be
    // links), and the folder opened must have the device and inode of `id`.
    // Not open otherwise. `path` should not end in "/", which would make the
    // last component follow a link.
    static Folder OpenListed(const std::string& path, const FolderId& id);

    // The folder reached from the open `base` through the sub-folders
    // `names`, in order, each opened relative to the one before without
    // following a link (no name may hold "/"). Not open when a step fails:
    // a name that is gone, is a link, or is no folder. `base` itself with
    // no names.
    static Folder OpenWithin(const Folder& base, const std::vector<std::string>& names);

    bool IsOpen() const { return m_Handle.IsOpen(); }
    // The handle, still owned by this Folder; -1 when not open.
    int Handle() const { return m_Handle.Get(); }
    // Device and inode of the open folder.
    const FolderId& Id() const { return m_Id; }
    // The folder lies on a kernel interface file system.
    bool OnKernelFileSystem() const { return m_Kernel; }

private:
    // Takes over `handle` (on a folder, or not open); stays not open when the
    // folder's status cannot be read.
    explicit Folder(UniqueFd handle);

    friend bool ListFolder(const Folder&, std::vector<Entry>&);
    friend std::vector<std::optional<std::uint64_t>> FileSizesAt(const Folder&,
                                                                 const std::vector<std::string>&,
                                                                 std::vector<bool>*);
    friend std::optional<std::uint64_t> FolderTotalAt(const Folder&, const std::string&,
                                                      std::optional<FolderId>*, WalkObserver*,
                                                      bool*);

    UniqueFd m_Handle;
    FolderId m_Id;
    // The statfs type of its file system; nothing when it cannot be told.
    std::optional<unsigned long> m_FileSystem;
    bool m_Kernel = false;
};

// Lists the immediate entries of the open `folder` (never "." or "..") in the
// file system's own order, from its first entry whatever was read from the
// handle before. Returns false, with `entries` empty, when `folder` is not
// open. When reading fails part way, the entries read so far are kept and the
// result is still true.
bool ListFolder(const Folder& folder, std::vector<Entry>& entries);

// The same for the folder at `path`, opened with Folder::Open.
bool ListFolder(const std::string& path, std::vector<Entry>& entries);

// The size of the regular file that `path` names, after following symbolic
// links; 0 for one on a kernel interface file system; nothing for a folder, a
// device, a FIFO, a socket, a dangling link or a path whose status cannot be
// read.
std::optional<std::uint64_t> FileSize(const std::string& path);

// The same for the entry `name` of the open `folder`, looked up relative to
// its handle (a link as `name` is followed: it counts its target); 0 for every
// entry of a folder on a kernel interface file system; nothing when `folder`
// is not open.
std::optional<std::uint64_t> FileSizeAt(const Folder& folder, const std::string& name);

// FileSizeAt of each of `names`, in their order, asked all at once: where
// every status is a round trip (a network or FUSE file system) they are in
// flight together instead of one after the other.
//
// `folders`, when given, receives for each of `names` whether the entry is
// itself a folder as its status says (a link to a folder is not), whatever
// kind the listing gave it; such an entry has no size here. Where a size is
// taken it costs no status of its own: only where the status taken for the
// size says folder is the entry looked at once more without following a
// link. On a kernel interface file system, where files get no size, it
// takes one status an entry for the kind alone.
std::vector<std::optional<std::uint64_t>> FileSizesAt(const Folder& folder,
                                                      const std::vector<std::string>& names,
                                                      std::vector<bool>* folders = nullptr);

// Told how far a folder walk has got, from inside the walk.
class WalkObserver {
public:
    virtual ~WalkObserver() = default;
    // The files counted and the bytes they total so far. Called after every
    // kWalkReportEntries entries the walk has met (files, folders and
    // anything else) and once more when the walk ends, with its final counts;
    // the counts never go down. The in-flight walk reports what has come
    // back so far, without waiting for what is still in flight; its last
    // report is whole. Runs on the walking thread, inside the walk.
    virtual void Progress(std::uint64_t files, std::uint64_t bytes) = 0;
    // The walk has waited kWalkWaitReportMs for an answer about `folder` (its
    // path below the walk's starting folder, "" for that folder itself, raw
    // bytes) and waits on; told again each kWalkWaitReportMs it goes on
    // waiting. Only the in-flight walk can say so: the serial walk waits
    // inside the system call. The counts are those of Progress.
    virtual void Waiting(const std::string& folder, std::uint64_t files, std::uint64_t bytes) {
        (void)folder;
        (void)files;
        (void)bytes;
    }
};

// How long the in-flight walk waits for an answer before it tells its
// observer which folder it waits for.
constexpr unsigned kWalkWaitReportMs = 1000;

// Entries met between two calls of WalkObserver::Progress. Few enough that
// even a cold, slow disk reports often; each call costs the walk a virtual
// call per this many entries, far below the system calls they need.
constexpr unsigned kWalkReportEntries = 64;

// The total size of every file beneath the folder at `path`, at every depth,
// hidden entries included. Each file counts with its FileSize (a link to a
// regular file counts its target); a symbolic link is never walked into; a
// folder that cannot be read contributes nothing and the walk goes on; a file
// counts each time it is met; a folder on a kernel interface file system
// (`path` itself or any folder beneath it) totals 0 and is not walked (where
// the walk crosses into one, the entries of that first folder may be read,
// and are then dropped); a folder with the device and inode of a folder above
// it on the way down (a loop, as a file system that lies can show) is not
// entered and totals 0; each entry counts as what its status says it is,
// whatever kind the folder's listing gives it; an entry listed with inode 0
// is no entry. Nothing when `path` (after following links) is not a folder;
// an empty folder totals 0.
//
// The walk opens nothing but folders (and, for a file on another device than
// its folder, the file itself with O_PATH, once per device, to learn its file
// system), recurses on an explicit stack, reaches every entry relative to an
// open folder handle (so paths longer than PATH_MAX are fine) and keeps the
// number of open handles bounded.
//
// Where each request is a round trip (a network or FUSE file system, told by
// the starting folder's statfs type), the walk keeps many requests in flight
// through io_uring, from this thread; elsewhere, or where the kernel refuses
// io_uring, it makes one system call at a time, and so it does from the
// moment the kernel can start no worker for the ring. The result is the
// same.
//
// With an `observer` (not owned; null for none) the walk reports its
// progress to it as it goes (see WalkObserver); a file counts once for each
// time it adds its size. A path that does not open is never reported.
std::optional<std::uint64_t> FolderTotal(const std::string& path, WalkObserver* observer = nullptr);

// The total of the entry `name` of the open `folder`, which was listed as a
// sub-folder, taken as whatever the entry is when its walk starts: a folder
// is opened relative to `folder`'s handle without following a link and walked
// as FolderTotal walks (0 when it cannot be read, 0 unwalked when `folder` or
// the entry lies on a kernel interface file system); an entry that is no
// longer a folder counts as the walk counts such an entry (a regular file its
// size, a link to a regular file its target's size, anything else nothing).
// Nothing when it is gone or `folder` is not open.
//
// `walked`, when given, receives the device and inode of the folder that the
// entry was when it was sized (also one that could not be read), and is reset
// when the entry was no longer a folder; a drill-down into the entry checks
// it later (OpenForDrillDown, drilldown.h).
//
// `observer` as for FolderTotal: told the walk's progress when the entry is
// walked as a folder.
//
// `notAFolder`, when given, is set when the entry's status says it is no
// folder (whatever its listing said: a listing shows it as a file), and
// cleared otherwise: when it is a folder, and also when it is gone or its
// status cannot be read.
std::optional<std::uint64_t> FolderTotalAt(const Folder& folder, const std::string& name,
                                           std::optional<FolderId>* walked = nullptr,
                                           WalkObserver* observer = nullptr,
                                           bool* notAFolder = nullptr);

}  // namespace disk
