#include "walker.h"

#include <cstring>
#include <utility>

namespace disk {

std::uint64_t Walker::Run(UniqueFd rootFd, const Status& root) {
    Level& start = m_Levels.Start(std::move(rootFd), root.dev);
    m_FolderDev = root.dev;
    ReadFolder(start.fd.Get(), start.pending);
    while (Step()) {}
    if (m_Observer) m_Observer->Progress(m_Files, m_Total);
    return m_Total;
}

// One move: into the next sub-folder of the current level, or out of the
// level once it has none left. False when the walk is over.
bool Walker::Step() {
    Level& top = m_Levels.Top();
    if (!top.HasPending()) return m_Levels.Leave();
    std::size_t length;
    const char* name = m_Levels.TakeNext(length);
    UniqueFd fd = m_Levels.OpenSubFolder(name);
    if (!fd) return true;  // gone, no longer a folder, or not ours to read: skipped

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
// `parentDev`, as ReadFolder does, and notes its device in `child.dev`. One
// on a kernel interface file system adds nothing and leaves nothing to
// visit. A regular file of the folder on its parent's device shows that the
// folder is there too (only a file bound onto it by hand from the parent's
// file system could say otherwise), so most folders cost no call of their
// own; the others are looked at with statx.
void Walker::ReadSubFolder(dev_t parentDev, Level& child) {
    const std::uint64_t before = m_Total;
    const std::uint64_t filesBefore = m_Files;
    m_FolderDev = parentDev;
    m_FileOnFolderDevice = false;
    ReadFolder(child.fd.Get(), child.pending);
    child.dev = parentDev;
    Status st;
    if (m_FileOnFolderDevice || !StatusOf(child.fd.Get(), st) || st.dev == parentDev) return;
    child.dev = st.dev;
    if (m_Devices.IsKernel(st.dev, child.fd.Get())) {
        m_Total = before;
        m_Files = filesBefore;
        child.pending.clear();
    }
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
// since: a file counts its size, a folder is to be visited, a link counts its
// target when that is a file, anything else (or nothing) adds nothing.
void Walker::CountAsItIs(int fd, const char* name, std::string& pending) {
    Status st;
    if (!StatusAt(fd, name, AT_SYMLINK_NOFOLLOW, st)) return;
    if (S_ISDIR(st.mode)) {
        pending.append(name, std::strlen(name) + 1);
        return;
    }
    if (S_ISREG(st.mode) && st.dev == m_FolderDev) m_FileOnFolderDevice = true;
    if (const auto size = SizeAsItIs(m_Devices, fd, m_FolderDev, name, st)) Count(*size);
}

// A symbolic link: its target's size when the target is a regular file.
void Walker::CountTarget(int fd, const char* name) {
    if (const auto size = FollowedSize(m_Devices, fd, m_FolderDev, name)) Count(*size);
}

// One more entry met: every kWalkReportEntries of them the observer is told
// the counts so far.
void Walker::Met() {
    if (--m_UntilReport == 0) {
        m_UntilReport = kWalkReportEntries;
        m_Observer->Progress(m_Files, m_Total);
    }
}

}  // namespace disk
