#include "walker.h"

#include <cerrno>
#include <cstring>
#include <utility>

namespace disk {

std::uint64_t Walker::Run(UniqueFd rootFd, const Status& root, std::vector<FolderKey> outer) {
    Level& start = m_Levels.Start(std::move(rootFd), root.dev, root.ino, std::move(outer));
    m_FolderDev = root.dev;
    ReadFolder(start.fd.Get(), start.pending);
    while (Step()) {
        if (m_HandOver == nullptr || !HandOverDue()) continue;
        if (const std::optional<std::uint64_t> total = m_HandOver->Take(m_Levels, m_Tally)) {
            m_HandedOver = true;
            return *total;
        }
        m_HandOver = nullptr;  // refused: the walk goes on here, unwatched
    }
    m_Tally.Finish();
    return m_Tally.Total();
}

// A statx, timed by the watch while the walk may be handed over.
bool Walker::StatusHere(int fd, const char* name, int flags, Status& st) {
    if (m_HandOver == nullptr) return StatusAt(fd, name, flags, st);
    return m_Watch.Make([&] { return StatusAt(fd, name, flags, st); });
}

// One move: into the next sub-folder of the current level, or out of the
// level once it has none left. False when the walk is over.
bool Walker::Step() {
    Level& top = m_Levels.Top();
    if (!top.HasPending()) return m_Levels.Leave();
    std::size_t length;
    const char* name = m_Levels.TakeNext(length);
    UniqueFd fd = m_HandOver == nullptr
                      ? m_Levels.OpenSubFolder(name)
                      : m_Watch.Make([&] { return m_Levels.OpenSubFolder(name); });
    if (!fd) {
        // Listed as a folder but no longer one (or never one, where the
        // listing lies): counted as what it is.
        const int error = m_Levels.OpenError();
        if (error == ENOTDIR || error == ELOOP) {
            m_FolderDev = top.dev;
            std::string none;
            CountAsItIs(top.fd.Get(), name, none);
        }
        return true;  // gone, no longer a folder, or not ours to read: skipped
    }

    Level& child = m_Levels.Child();
    child.fd = std::move(fd);
    ReadSubFolder(top.dev, child);
    if (!child.HasPending()) {
        child.fd.Reset();
        return true;
    }
    m_Levels.Enter(name, length);
    return true;
}

// Reads the sub-folder just opened as `child.fd`, whose parent lies on
// `parentDev`, as ReadFolder does, and notes its device and inode in the
// level. One on a kernel interface file system adds nothing and leaves
// nothing to visit; so does one that is a folder above it (a loop).
void Walker::ReadSubFolder(dev_t parentDev, Level& child) {
    child.dev = parentDev;
    child.ino = 0;
    Status st;
    if (StatusOf(child.fd.Get(), st)) {
        if (m_Levels.IsAbove(st.dev, st.ino)) return;
        child.dev = st.dev;
        child.ino = st.ino;
        if (st.dev != parentDev && m_Devices.IsKernel(st.dev, child.fd.Get())) return;
    }
    m_FolderDev = child.dev;
    ReadFolder(child.fd.Get(), child.pending);
}

// Reads every entry of the open folder `fd` (on m_FolderDev): adds the size
// of each file to the total and appends the name of each sub-folder to
// `pending`. When reading fails part way, what was read so far stands.
void Walker::ReadFolder(int fd, std::string& pending) {
    for (;;) {
        const long bytes = m_Batch.Read(fd);
        if (bytes <= 0) return;
        ForEachEntry(m_Batch.data(), bytes, [&](const char* name, unsigned char type) {
            switch (type) {
                case DT_DIR:
                    pending.append(name, std::strlen(name) + 1);
                    break;
                case DT_LNK:
                    CountTarget(fd, name, pending);
                    break;
                case DT_REG:
                case DT_UNKNOWN:
                    CountAsItIs(fd, name, pending);
                    break;
                default:
                    // FIFO, socket, device: no size, and never opened.
                    break;
            }
            m_Tally.Met();
        });
    }
}

// An entry taken as it is now, which for a listed file may have changed
// since: a file counts its size, a folder is to be visited, a link counts its
// target when that is a file, anything else (or nothing) adds nothing.
void Walker::CountAsItIs(int fd, const char* name, std::string& pending) {
    Status st;
    if (!StatusHere(fd, name, AT_SYMLINK_NOFOLLOW, st)) return;
    if (S_ISDIR(st.mode)) {
        pending.append(name, std::strlen(name) + 1);
        return;
    }
    if (const auto size = SizeAsItIs(m_Devices, fd, m_FolderDev, name, st)) m_Tally.Count(*size);
}

// A symbolic link: its target's size when the target is a regular file. A
// target that is a folder is looked at again without following: a folder
// listed as a link is visited as the folder it is.
void Walker::CountTarget(int fd, const char* name, std::string& pending) {
    Status st;
    if (!StatusHere(fd, name, 0, st)) return;
    if (S_ISDIR(st.mode)) {
        if (StatusAt(fd, name, AT_SYMLINK_NOFOLLOW, st) && S_ISDIR(st.mode))
            pending.append(name, std::strlen(name) + 1);
        return;
    }
    if (const auto size = FollowedSizeOf(m_Devices, fd, m_FolderDev, name, st))
        m_Tally.Count(*size);
}

}  // namespace disk
