#include "open_levels.h"

#include <cerrno>
#include <utility>

#include "kernel_fs.h"

namespace disk {

Level& OpenLevels::Start(UniqueFd fd, dev_t dev, ino_t ino, std::vector<FolderKey> outer) {
    m_Levels.emplace_back();
    Level& start = m_Levels[0];
    start.fd = std::move(fd);
    start.dev = dev;
    start.ino = ino;
    m_Outer = std::move(outer);
    return start;
}

bool OpenLevels::IsAboveFrom(dev_t dev, ino_t ino, std::size_t depth) const {
    if (ino == 0) return false;
    for (std::size_t d = 0; d <= depth && d <= m_Depth; ++d) {
        if (m_Levels[d].ino == ino && m_Levels[d].dev == dev) return true;
    }
    for (const FolderKey& key : m_Outer) {
        if (key.ino == ino && key.dev == dev) return true;
    }
    return false;
}

std::vector<FolderKey> OpenLevels::KeysTo(std::size_t depth) const {
    std::vector<FolderKey> keys = m_Outer;
    for (std::size_t d = 0; d <= depth && d < m_Levels.size(); ++d)
        keys.push_back(FolderKey{m_Levels[d].dev, m_Levels[d].ino});
    return keys;
}

long OpenLevels::DepthOf(int fd) const {
    for (std::size_t d = 0; d <= m_Depth; ++d) {
        if (m_Levels[d].fd.Get() == fd) return static_cast<long>(d);
    }
    return -1;
}

std::string OpenLevels::PathBelowStart() const {
    std::string path;
    for (std::size_t d = 1; d <= m_Depth; ++d) {
        if (d > 1) path += '/';
        path += m_Levels[d].name;
    }
    return path;
}

const char* OpenLevels::TakeNext(std::size_t& length) {
    Level& top = Top();
    const char* name = top.pending.data() + top.next;
    length = std::char_traits<char>::length(name);
    top.next += length + 1;
    return name;
}

UniqueFd OpenLevels::OpenSubFolder(const char* name) {
    if (m_OpenCount >= kMaxOpenFolders) CloseShallowest();
    m_Starved = false;
    const int at = Top().fd.Get();
    UniqueFd fd = OpenAt(at, name, kSubFolderFlags);
    while (!fd && m_Starved && MakeRoom()) {
        m_Starved = false;
        fd = OpenAt(at, name, kSubFolderFlags);
    }
    return fd;
}

void OpenLevels::MakeRoomForChild() {
    if (m_OpenCount >= kMaxOpenFolders) CloseShallowest();
}

Level& OpenLevels::Child() {
    if (m_Levels.size() <= m_Depth + 1) m_Levels.emplace_back();
    Level& child = m_Levels[m_Depth + 1];
    child.pending.clear();
    child.next = 0;
    return child;
}

void OpenLevels::Enter(const char* name, std::size_t length) {
    Level& top = m_Levels[m_Depth];
    Level& child = m_Levels[m_Depth + 1];
    child.name.assign(name, length);
    child.identified = false;
    if (!top.HasPending() && m_Depth > 0) {
        CloseLevel(m_Depth);
        top.pending.clear();
        top.next = 0;
    }
    ++m_Depth;
    AddOpen(m_Depth);
}

bool OpenLevels::Leave() {
    if (m_Depth == 0) return false;
    const std::size_t from = m_Depth;
    // Kept open until the level to go on with is found: the way back up may
    // start from it. Given up on return.
    struct Left {
        OpenLevels& levels;
        std::size_t depth;
        UniqueFd fd;
        ~Left() {
            if (levels.m_Keeper.release != nullptr && fd)
                levels.m_Keeper.release(levels.m_Keeper.walker, std::move(fd), depth);
        }
    } left{*this, from, std::move(m_Levels[from].fd)};
    DropOpen(from);

    while (m_Depth > 0) {
        --m_Depth;
        Level& level = m_Levels[m_Depth];
        if (!level.HasPending()) continue;  // closed already (the starting folder stays open)
        if (level.fd || Reopen(m_Depth, left.fd.Get(), from - m_Depth)) return true;
        // Not reachable again as the same folder: the rest of its
        // sub-folders is skipped.
        level.next = level.pending.size();
    }
    return false;
}

// Gives the level at `depth` its handle back (see ReachAgain), closing
// shallower handles when the process has none to spare.
bool OpenLevels::Reopen(std::size_t depth, int fromFd, std::size_t hops) {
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
        if (!m_Starved || !MakeRoom()) return false;
    }
}

// A new handle on the folder of `level`: `hops` levels up from `fromFd` (a
// folder beneath it), else by name from the nearest open level above it;
// either only when the folder reached is the one that was left. Not open
// when neither way reaches it.
UniqueFd OpenLevels::ReachAgain(const Level& level, std::size_t depth, int fromFd,
                                std::size_t hops) {
    UniqueFd fd;
    if (fromFd >= 0) fd = Climb(fromFd, hops);
    if (fd && !IsSame(fd.Get(), level)) fd.Reset();
    if (!fd) {
        fd = Descend(depth);
        if (fd && !IsSame(fd.Get(), level)) fd.Reset();
    }
    return fd;
}

UniqueFd OpenLevels::OpenAt(int at, const char* path, int flags) {
    UniqueFd fd(openat(at, path, flags));
    if (!fd) {
        m_OpenError = errno;
        if (errno == EMFILE || errno == ENFILE) m_Starved = true;
    }
    return fd;
}

// The folder `hops` (at least 1) levels above the folder open as `fd`,
// through "..", at most kClimbChunk components per call; not open when that
// fails. `fd` stays the caller's.
UniqueFd OpenLevels::Climb(int fd, std::size_t hops) {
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

// The folder at `depth` reached by name, one component at a time, from the
// nearest open level above it; not open when that fails.
UniqueFd OpenLevels::Descend(std::size_t depth) {
    std::size_t anchor = depth;
    while (anchor > 0 && !m_Levels[anchor - 1].fd) --anchor;
    if (anchor == 0) return UniqueFd();
    const int anchorFd = m_Levels[anchor - 1].fd.Get();
    // The folder reached so far below the anchor; each step down closes the
    // one above.
    UniqueFd current;
    for (std::size_t d = anchor; d <= depth; ++d) {
        current =
            OpenAt(current ? current.Get() : anchorFd, m_Levels[d].name.c_str(), kSubFolderFlags);
        if (!current) return current;
    }
    return current;
}

bool OpenLevels::IsSame(int fd, const Level& level) {
    Status st;
    return StatusOf(fd, st) && st.dev == level.dev && st.ino == level.ino;
}

// Closes the handle of the shallowest open level between the starting folder
// and the current one, noting its identity. False when none is.
bool OpenLevels::CloseShallowest() {
    if (m_Open.empty() || m_Open.front() >= m_Depth) return false;
    const std::size_t depth = m_Open.front();
    Level& level = m_Levels[depth];
    Status st;
    if (StatusOf(level.fd.Get(), st)) {
        level.dev = st.dev;
        level.ino = st.ino;
        level.identified = true;
    }
    CloseLevel(depth);
    return true;
}

// The process is out of handles: the walker's own spares go first, then the
// shallowest level's. False when nothing could be closed.
bool OpenLevels::MakeRoom() {
    if (m_Keeper.freeSpare != nullptr && m_Keeper.freeSpare(m_Keeper.walker)) return true;
    return CloseShallowest();
}

void OpenLevels::AddOpen(std::size_t depth) {
    m_Open.push_back(depth);
    ++m_OpenCount;
}

void OpenLevels::DropOpen(std::size_t depth) {
    if (!m_Open.empty() && m_Open.back() == depth)
        m_Open.pop_back();
    else if (!m_Open.empty() && m_Open.front() == depth)
        m_Open.pop_front();
    else
        return;
    --m_OpenCount;
}

void OpenLevels::CloseLevel(std::size_t depth) {
    DropOpen(depth);
    Release(depth);
}

void OpenLevels::Release(std::size_t depth) {
    UniqueFd fd = std::move(m_Levels[depth].fd);
    if (m_Keeper.release != nullptr) m_Keeper.release(m_Keeper.walker, std::move(fd), depth);
}

}  // namespace disk
