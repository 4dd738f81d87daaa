// Read-only access to the file system for the folder scan.
//
// Paths and names are raw bytes as the kernel has them (Linux file names need
// not be valid UTF-8); nothing here depends on the locale. Nothing here writes.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace disk {

// One immediate entry of a folder.
struct Entry {
    std::string name;
    // The entry itself is a folder. A symbolic link never is, whatever it
    // points to.
    bool isFolder = false;
    // The name starts with ".".
    bool hidden = false;
};

// Lists the immediate entries of the folder at `path` (never "." or "..") in
// the file system's own order. The path itself may be reached through a
// symbolic link. Returns false, with `entries` empty, when the folder cannot be
// opened. When reading fails part way, the entries read so far are kept and
// the result is still true.
bool ListFolder(const std::string& path, std::vector<Entry>& entries);

// The size of the regular file that `path` names, after following symbolic
// links; nothing for a folder, a device, a FIFO, a socket, a dangling link or
// a path whose status cannot be read.
std::optional<std::uint64_t> FileSize(const std::string& path);

// Told how far a folder walk has got, from inside the walk.
class WalkObserver {
public:
    virtual ~WalkObserver() = default;
    // The files counted and the bytes they total so far. Called after every
    // kWalkReportEntries entries the walk has met (files, folders and
    // anything else) and once more when the walk ends, with its final counts;
    // the counts never go down. Runs on the walking thread, inside the walk.
    virtual void Progress(std::uint64_t files, std::uint64_t bytes) = 0;
};

// Entries met between two calls of WalkObserver::Progress. Few enough that
// even a cold, slow disk reports often; each call costs the walk a virtual
// call per this many entries, far below the system calls they need.
constexpr unsigned kWalkReportEntries = 64;

// The total size of every file beneath the folder at `path`, at every depth,
// hidden entries included. Each file counts with its FileSize (a link to a
// regular file counts its target); a symbolic link is never walked into; a
// folder that cannot be read contributes nothing and the walk goes on; a file
// counts each time it is met. Nothing when `path` (after following links) is
// not a folder; an empty folder totals 0.
//
// The walk opens nothing but folders, recurses on an explicit stack, reaches
// every entry relative to an open folder handle (so paths longer than PATH_MAX
// are fine) and keeps the number of open handles bounded.
//
// With an `observer` (not owned; null for none) the walk reports its
// progress to it as it goes (see WalkObserver); a file counts once for each
// time it adds its size. A path that does not open is never reported.
std::optional<std::uint64_t> FolderTotal(const std::string& path,
                                         WalkObserver* observer = nullptr);

}  // namespace disk
