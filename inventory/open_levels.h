// Private to inventory/ (the walk's own files): not for use outside it.
//
// The open levels of a walk: the stack of folders from the starting folder
// down to the current one, each with the names of its sub-folders still to
// visit, and the bound on the folder handles kept open while the walk goes
// down and comes back up. Both walkers (serial and in flight) keep their
// levels here, so the rules below hold for each.
//
// Handles: the starting folder's stays open throughout; a level is closed as
// soon as it has nothing left to visit and is not the current one; when more
// than kMaxOpenFolders would be open, the shallowest level loses its handle
// (its identity noted) and gets it back once the walk returns to it: by ".."
// from the level being left, else by name from the nearest open level above
// it, and in both cases only when it is still the same folder.
//
// Loops: a sub-folder with the device and inode of a level (a folder above it
// on the way down) is the same folder met again, as a file system that lies
// or exports a loop can show it; the walkers do not enter it (IsAbove).
#pragma once

#include <fcntl.h>
#include <sys/types.h>

#include <cstddef>
#include <deque>
#include <string>
#include <vector>

#include "unique_fd.h"

namespace disk {

// Opening a sub-folder by name. O_NOFOLLOW: a symbolic link is never walked
// into. O_DIRECTORY: anything but a folder fails before it is opened, so a
// FIFO or a device can never block the walk.
constexpr int kSubFolderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
// Climbing through "..", which is never a link.
constexpr int kParentFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;

// Folder handles the levels keep open at once, the starting folder's
// included. Deeper trees close the handles of shallower folders and reach
// them again later; a process with a soft open-files limit of 256 has room to
// spare.
constexpr std::size_t kMaxOpenFolders = 32;

struct Level {
    // The folder's handle; not open while the level is closed. Whatever is
    // still open when the walk ends (also by an exception) is closed with the
    // levels.
    UniqueFd fd;
    // The folder's name in its parent (empty for the starting folder).
    std::string name;
    // Names of the sub-folders still to visit, each ending in '\0'; the next
    // one starts at `next`.
    std::string pending;
    std::size_t next = 0;
    // Identity: the walker notes device and inode when it opens the folder
    // (an inode of 0: not known); both are noted again when the handle is
    // closed while names are pending.
    dev_t dev = 0;
    ino_t ino = 0;
    bool identified = false;

    bool HasPending() const { return next < pending.size(); }
};

// A folder's device and inode.
struct FolderKey {
    dev_t dev = 0;
    ino_t ino = 0;
};

// What a walker does with the handles the levels give up, and with handles of
// its own when the process runs out of them (the in-flight walker keeps
// handles that requests in flight still name; the serial walker keeps none
// and gives no keeper). Called when the process may have no handle to spare.
// Under UndefinedBehaviorSanitizer such a call is clean only because the
// sanitizer's check is warm by then: its first check of a member call on an
// object of a polymorphic type, virtual or not, probes memory through a pipe
// and fails when no handle is free, but it remembers a type once checked,
// and the walker's type is checked long before the handles run out. That
// these are plain function pointers rather than virtual functions changes
// nothing there.
struct HandleKeeper {
    void* walker = nullptr;
    // The handle of the level at `depth` is given up (the level is closed,
    // or left); called instead of closing it.
    void (*release)(void* walker, UniqueFd fd, std::size_t depth) = nullptr;
    // The process has no handle to spare: closes handles the walker keeps
    // besides the levels'; true when it closed any.
    bool (*freeSpare)(void* walker) = nullptr;
};

class OpenLevels {
public:
    // `keeper` (none: handles are simply closed) is told of every level
    // handle given up.
    explicit OpenLevels(const HandleKeeper& keeper = HandleKeeper()) : m_Keeper(keeper) {}

    // Levels taken over by another walker, which keeps their handles from
    // now on.
    void SetKeeper(const HandleKeeper& keeper) { m_Keeper = keeper; }

    // The starting folder, open as `fd`, device `dev` and inode `ino`: the
    // current level. Its names to visit are the walker's to fill in. Once per
    // OpenLevels. `outer`: folders above the starting folder, for IsAbove.
    Level& Start(UniqueFd fd, dev_t dev, ino_t ino, std::vector<FolderKey> outer = {});

    // Whether the folder of device `dev` and inode `ino` is the current level
    // or a level above it (or one of the folders above the start): a loop.
    bool IsAbove(dev_t dev, ino_t ino) const { return IsAboveFrom(dev, ino, m_Depth); }

    // The same for a folder beneath the level at `depth` (at most the current
    // one): whether it is that level or one above it.
    bool IsAboveFrom(dev_t dev, ino_t ino, std::size_t depth) const;

    // The identities of the levels from the start down to `depth`, the
    // folders above the start first.
    std::vector<FolderKey> KeysTo(std::size_t depth) const;

    // The depth of the open level whose handle is `fd`; -1 when none is.
    long DepthOf(int fd) const;

    // The path of the current level below the start ("" for the start),
    // names joined by "/".
    std::string PathBelowStart() const;

    // Why the latest open of a sub-folder failed (its errno).
    int OpenError() const { return m_OpenError; }

    Level& Top() { return m_Levels[m_Depth]; }
    // The level at `depth`, at most Depth().
    Level& At(std::size_t depth) { return m_Levels[depth]; }
    std::size_t Depth() const { return m_Depth; }

    // Takes the next name to visit of the current level: its length in
    // `length`. Only when Top().HasPending().
    const char* TakeNext(std::size_t& length);

    // Opens the sub-folder `name` of the current level, closing the
    // shallowest level first when the bound is reached, and again whenever
    // the process runs out of handles; not open when it cannot be opened
    // (gone, no longer a folder, or not ours to read).
    UniqueFd OpenSubFolder(const char* name);

    // Closes the shallowest level when the bound is reached, as
    // OpenSubFolder does before it opens: for a sub-folder opened otherwise
    // (ahead of the walk, through a ring) that is about to be entered.
    void MakeRoomForChild();

    // The level below the current one, its names emptied, for a sub-folder
    // just opened.
    Level& Child();

    // The child (see Child), given its handle and its names to visit, becomes
    // the current level; the level left above it is closed when it has
    // nothing left to visit.
    void Enter(const char* name, std::size_t length);

    // Leaves the current level, whose names are all visited, for the deepest
    // level that still has names to visit. False when there is none: the
    // walk is over.
    bool Leave();

    // openat, noting when it fails for want of handles.
    UniqueFd OpenAt(int at, const char* path, int flags);

private:
    bool Reopen(std::size_t depth, int fromFd, std::size_t hops);
    UniqueFd ReachAgain(const Level& level, std::size_t depth, int fromFd, std::size_t hops);
    UniqueFd Climb(int fd, std::size_t hops);
    UniqueFd Descend(std::size_t depth);
    static bool IsSame(int fd, const Level& level);
    bool CloseShallowest();
    bool MakeRoom();
    void AddOpen(std::size_t depth);
    void DropOpen(std::size_t depth);
    void CloseLevel(std::size_t depth);
    void Release(std::size_t depth);

    HandleKeeper m_Keeper;
    // Never shrinks during a walk; a deque keeps references to its levels
    // valid as it grows.
    std::deque<Level> m_Levels;
    std::size_t m_Depth = 0;
    // Depths of the open levels below the starting folder, shallowest first.
    // They are opened deepest-last and closed from either end, so a deque in
    // depth order holds them.
    std::deque<std::size_t> m_Open;
    // Open folder handles, the starting folder's included.
    std::size_t m_OpenCount = 1;
    // An open failed for want of handles (EMFILE, ENFILE) since last cleared.
    bool m_Starved = false;
    int m_OpenError = 0;
    std::vector<FolderKey> m_Outer;
};

}  // namespace disk
