#include "inflight_walker.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <deque>
#include <memory>
#include <utility>

#include "entry_batch.h"
#include "io_ring.h"
#include "open_levels.h"
#include "walk_path.h"
#include "walk_tally.h"
#include "walker.h"

namespace disk {

// Sub-folders opened ahead of the walk, their openat in flight or done: in
// all, and in any one folder. Reading a folder takes at least two round trips
// (its entries, then the end of them), opening one two (lookup, open), so a
// few opened ahead in each folder keep the walk from waiting; the rest of the
// bound leaves room for the folders above the current one.
constexpr std::size_t kMaxOpenAhead = 24;
constexpr std::size_t kMaxOpenAheadInFolder = 4;

// A sub-folder whose openat was handed to the ring ahead of the walk.
//
// While the walk would wait for the open of the sub-folder it goes into
// next, it reads one whose open has come back instead (in any level): its
// files' statx go to the ring and the names of its sub-folders are kept here,
// so that going into it later needs no read, and the first of those
// sub-folders are opened ahead in turn. Its files are then counted, so it is
// never read again: when its handle has to go (the process is short of
// handles, its level's handle is given up) what was read is kept, and the
// walk reaches it again by name, only as the same folder.
struct Ahead {
    // Where its name starts in the `pending` of its folder.
    std::size_t offset = 0;
    // In flight while set.
    Request* request = nullptr;
    UniqueFd fd;
    int error = 0;
    // The depth of the level it lies in; for one opened within a folder read
    // ahead (`nested`), the depth that folder's level will have.
    std::size_t depth = 0;
    dev_t parentDev = 0;
    // Opened within a folder read ahead: read only once that folder is a
    // level, so that the folders above any folder read are levels.
    bool nested = false;
    // Counted in the walker's m_AheadCount: its open in flight or its handle
    // held.
    bool counted = false;
    // Among the walker's folders ready to be read ahead.
    bool ready = false;
    // Read ahead: its files are counted and `pending` holds the names of its
    // sub-folders (none where it is not to be entered: a loop, a kernel
    // interface file system); its identity in `dev` and `ino`.
    bool read = false;
    std::string pending;
    dev_t dev = 0;
    ino_t ino = 0;
    // Its sub-folders opened ahead once it was read (null when none is).
    std::unique_ptr<std::deque<Ahead>> sub;
};

namespace {

class InFlightWalker : public InFlight {
public:
    InFlightWalker(WalkObserver* observer, std::size_t batchBytes)
        : m_Batch(batchBytes), m_Levels(Keeper()), m_Tally(observer) {}
    ~InFlightWalker() override { WaitAll(); }

    std::uint64_t Run(UniqueFd rootFd, const Status& root) {
        Level& start = m_Levels.Start(std::move(rootFd), root.dev, root.ino);
        ReadFolder(start.fd.Get(), root.dev, start.pending);
        OpenAhead(0);
        while (Step()) {}
        WaitAll();
        m_Tally.Finish();
        return m_Tally.Total();
    }

    // Goes on from where a serial walk stands, as `levels` and `tally` say.
    std::uint64_t RunFrom(OpenLevels& levels, const WalkTally& tally) {
        m_Levels = std::move(levels);
        m_Levels.SetKeeper(Keeper());
        m_Tally.Continue(tally);
        // Every open level gets what a walk in flight from the start would
        // have opened ahead in it, the current one first (the bound is
        // shared, and it is gone into first).
        for (std::size_t depth = m_Levels.Depth() + 1; depth-- > 0;) OpenAhead(depth);
        while (Step()) {}
        WaitAll();
        m_Tally.Finish();
        return m_Tally.Total();
    }

    // A level's handle goes once nothing in flight names it; what was
    // opened ahead beneath it goes with it (what was read ahead is kept).
    void Release(UniqueFd fd, std::size_t depth) {
        DropAhead(depth, true);
        Park(std::move(fd));
    }

    // Out of handles: the sub-folders opened ahead are closed (what was read
    // ahead is kept) and none is opened ahead any more; parked handles are
    // closed.
    bool FreeSpare() {
        m_AheadLimit = 0;
        // Opens in flight may hold handles as they finish (those dropped are
        // closed as they come).
        bool freed = InFlightCount() > 0 || m_AheadCount > 0;
        for (std::size_t depth = 0; depth < m_Ahead.size(); ++depth) DropAhead(depth, true);
        WaitAll();
        return CloseParked() || freed;
    }

private:
    HandleKeeper Keeper() {
        HandleKeeper keeper;
        keeper.walker = this;
        keeper.release = [](void* walker, UniqueFd fd, std::size_t depth) {
            static_cast<InFlightWalker*>(walker)->Release(std::move(fd), depth);
        };
        keeper.freeSpare = [](void* walker) {
            return static_cast<InFlightWalker*>(walker)->FreeSpare();
        };
        return keeper;
    }

    // One move: into the next sub-folder of the current level, or out of the
    // level once it has none left. False when the walk is over.
    bool Step() {
        Level& top = m_Levels.Top();
        if (!top.HasPending()) {
            if (!m_Levels.Leave()) return false;
            OpenAhead(m_Levels.Depth());
            return true;
        }
        const std::size_t depth = m_Levels.Depth();
        const std::size_t offset = top.next;
        std::size_t length;
        const char* name = m_Levels.TakeNext(length);

        UniqueFd fd;
        bool tried = false;
        std::deque<Ahead>* ahead = AheadIn(depth);
        int error = 0;
        if (ahead != nullptr && ahead->front().offset == offset) {
            Ahead& next = ahead->front();
            m_AwaitedOpen = name;
            TakeIn();
            while (next.request != nullptr) {
                if (!ReadOneAhead()) WaitOne();
            }
            m_AwaitedOpen = nullptr;
            Unready(next);
            Uncount(next);
            Ahead slot = std::move(next);
            ahead->pop_front();
            if (ahead->empty()) m_Ahead[depth].reset();
            if (slot.read) return EnterRead(slot, name, length);
            fd = std::move(slot.fd);
            error = slot.error;
            // Refused for want of handles, or not carried out: opened again
            // below (making room first when short of handles).
            tried = fd || FinalForTheEntry(error);
        }
        if (!tried) {
            fd = m_Levels.OpenSubFolder(name);
            if (!fd) error = m_Levels.OpenError();
        }
        OpenAhead(depth);
        if (!fd) {
            // Listed as a folder but not one (any more, or where the listing
            // lies): counted as what it is.
            if (error == ENOTDIR || error == ELOOP) SizeHere(top.fd.Get(), top.dev, name, false);
            return true;  // gone, no longer a folder, or not ours to read: skipped
        }

        Level& child = m_Levels.Child();
        DropAhead(depth + 1, false);
        child.fd = std::move(fd);
        ReadSubFolder(top.dev, child);
        if (!child.HasPending()) {
            Park(std::move(child.fd));
            return true;
        }
        // Within the levels' bound before it is entered: one opened ahead
        // came without it (one opened here has made room already).
        m_Levels.MakeRoomForChild();
        m_Levels.Enter(name, length);
        OpenAhead(depth + 1);
        return true;
    }

    // Goes into the sub-folder `name` (of `length` bytes) of the current
    // level, read ahead as `slot`: its files are counted already, its names
    // to visit and what was opened ahead in it are taken over.
    bool EnterRead(Ahead& slot, const char* name, std::size_t length) {
        const std::size_t depth = m_Levels.Depth();
        OpenAhead(depth);
        if (slot.pending.empty()) return true;  // nothing in it to visit
        UniqueFd fd = std::move(slot.fd);
        if (!fd) {
            // Its handle went since it was read: reached again by name, and
            // gone into only as the same folder (what it held was counted).
            fd = m_Levels.OpenSubFolder(name);
            Status st;
            if (!fd || slot.ino == 0 || !StatusOf(fd.Get(), st) || st.dev != slot.dev ||
                st.ino != slot.ino)
                return true;
        }
        Level& child = m_Levels.Child();
        DropAhead(depth + 1, false);
        child.fd = std::move(fd);
        child.pending = std::move(slot.pending);
        child.dev = slot.dev;
        child.ino = slot.ino;
        m_Levels.MakeRoomForChild();
        m_Levels.Enter(name, length);
        if (slot.sub) {
            for (Ahead& opened : *slot.sub) {
                opened.nested = false;
                if (opened.fd && !opened.read) MarkReady(opened);
            }
            if (m_Ahead.size() <= depth + 1) m_Ahead.resize(depth + 2);
            m_Ahead[depth + 1] = std::move(slot.sub);
        }
        OpenAhead(depth + 1);
        return true;
    }

    // Reads the sub-folder opened ahead that the walk goes into soonest of
    // those whose open has come back (the deepest level's first); false when
    // there is none.
    bool ReadOneAhead() {
        if (m_Ready.empty()) return false;
        std::size_t best = 0;
        for (std::size_t i = 1; i < m_Ready.size(); ++i) {
            const Ahead& a = *m_Ready[i];
            const Ahead& b = *m_Ready[best];
            if (a.depth > b.depth || (a.depth == b.depth && a.offset < b.offset)) best = i;
        }
        Ahead& slot = *m_Ready[best];
        Unready(slot);
        ReadAhead(slot);
        return true;
    }

    // Reads the sub-folder opened ahead as `slot` as ReadSubFolder reads a
    // level's, its loop checked against the levels above it (those down to
    // its own), and opens the first of its sub-folders ahead. Its handle goes
    // at once when it has nothing to visit.
    void ReadAhead(Ahead& slot) {
        slot.read = true;
        slot.dev = slot.parentDev;
        slot.ino = 0;
        bool read = true;
        Status st;
        if (StatusOf(slot.fd.Get(), st)) {
            if (m_Levels.IsAboveFrom(st.dev, st.ino, slot.depth)) {
                read = false;
            } else {
                slot.dev = st.dev;
                slot.ino = st.ino;
                if (st.dev != slot.parentDev && m_Devices.IsKernel(st.dev, slot.fd.Get()))
                    read = false;
            }
        }
        if (read) ReadFolder(slot.fd.Get(), slot.dev, slot.pending);
        if (slot.pending.empty()) {
            Uncount(slot);
            Park(std::move(slot.fd));
            return;
        }
        if (OpenNext(slot.sub, slot.pending, 0, slot.fd.Get(), slot.dev, slot.depth + 1, true))
            Flush();
    }

    void MarkReady(Ahead& slot) {
        slot.ready = true;
        m_Ready.push_back(&slot);
    }

    void Unready(Ahead& slot) {
        if (!slot.ready) return;
        slot.ready = false;
        for (std::size_t i = 0; i < m_Ready.size(); ++i) {
            if (m_Ready[i] == &slot) {
                m_Ready[i] = m_Ready.back();
                m_Ready.pop_back();
                return;
            }
        }
    }

    void Uncount(Ahead& slot) {
        if (!slot.counted) return;
        slot.counted = false;
        --m_AheadCount;
    }

    // What was opened ahead in the level at `depth`; null when nothing is.
    std::deque<Ahead>* AheadIn(std::size_t depth) {
        return depth < m_Ahead.size() ? m_Ahead[depth].get() : nullptr;
    }

    // Hands the openat of the next sub-folders of the level at `depth` (the
    // current one, or one above it) to the ring, as many as the bounds
    // allow.
    void OpenAhead(std::size_t depth) {
        Level& level = m_Levels.At(depth);
        if (!level.fd) return;
        if (m_Ahead.size() <= depth) m_Ahead.resize(depth + 1);
        if (OpenNext(m_Ahead[depth], level.pending, level.next, level.fd.Get(), level.dev, depth,
                     false))
            Flush();
    }

    // Hands the openat of the sub-folders named in `pending` (from `next`
    // on, after those in `ahead` already) of the folder open as `fd`, on
    // `dev`, to the ring, into `ahead`, as many as the bounds allow; true
    // when it queued any. `depth` and `nested`: see Ahead.
    bool OpenNext(std::unique_ptr<std::deque<Ahead>>& ahead, const std::string& pending,
                  std::size_t next, int fd, dev_t dev, std::size_t depth, bool nested) {
        if (NoWorkers()) m_AheadLimit = 0;
        std::size_t at = next;
        if (ahead && !ahead->empty())
            at = ahead->back().offset + std::strlen(pending.data() + ahead->back().offset) + 1;
        bool queued = false;
        while (m_AheadCount < m_AheadLimit && at < pending.size() &&
               (!ahead || ahead->size() < kMaxOpenAheadInFolder)) {
            const char* name = pending.data() + at;
            const std::size_t length = std::strlen(name);
            Request* r = Take();
            if (!CopyName(r, name, length)) {
                Return(r);
                break;
            }
            r->dirfd = fd;
            r->dev = dev;
            if (!ahead) ahead.reset(new std::deque<Ahead>);
            ahead->emplace_back();
            Ahead& slot = ahead->back();
            slot.offset = at;
            slot.request = r;
            slot.depth = depth;
            slot.parentDev = dev;
            slot.nested = nested;
            slot.counted = true;
            r->ahead = &slot;
            ++m_AheadCount;
            SubmitOpen(r);
            queued = true;
            at += length + 1;
        }
        return queued;
    }

    // Forgets what was opened ahead in the level at `depth`: handles already
    // open are closed, those still in flight are closed when they come.
    // `keepRead`: what was read ahead is kept (its handle given up), since
    // its files are counted already.
    void DropAhead(std::size_t depth, bool keepRead) {
        if (depth < m_Ahead.size()) DropSlots(m_Ahead[depth], keepRead);
    }

    void DropSlots(std::unique_ptr<std::deque<Ahead>>& ahead, bool keepRead) {
        if (!ahead) return;
        std::unique_ptr<std::deque<Ahead>> kept;
        // By index: closing a handle may take answers in, which fill in the
        // slots still to come.
        for (std::size_t i = 0; i < ahead->size(); ++i) {
            Ahead& slot = (*ahead)[i];
            if (slot.request != nullptr) {
                slot.request->ahead = nullptr;
                slot.request = nullptr;
            }
            Unready(slot);
            Uncount(slot);
            DropSlots(slot.sub, false);
            // Requests in flight may name a handle read ahead.
            Park(std::move(slot.fd));
            if (keepRead && slot.read) {
                if (!kept) kept.reset(new std::deque<Ahead>);
                kept->push_back(std::move(slot));
            }
        }
        ahead = std::move(kept);
    }

    // Reads the sub-folder just opened as `child.fd`, whose parent lies on
    // `parentDev`, and notes its device in `child.dev`. A statx of the handle
    // with AT_STATX_DONT_SYNC asks no server: the open brought the
    // attributes. One on a kernel interface file system is not read at all:
    // it adds nothing and leaves nothing to visit; nor is a loop.
    void ReadSubFolder(dev_t parentDev, Level& child) {
        child.dev = parentDev;
        child.ino = 0;
        Status st;
        if (StatusOf(child.fd.Get(), st)) {
            // A folder above it met again: a loop, not entered.
            if (m_Levels.IsAbove(st.dev, st.ino)) return;
            child.dev = st.dev;
            child.ino = st.ino;
            if (st.dev != parentDev && m_Devices.IsKernel(st.dev, child.fd.Get())) return;
        }
        ReadFolder(child.fd.Get(), child.dev, child.pending);
    }

    // Reads every entry of the open folder `fd` (on `dev`): hands the statx
    // of each file and link to the ring and appends the name of each
    // sub-folder to `pending`. When reading fails part way, what was read so
    // far stands.
    void ReadFolder(int fd, dev_t dev, std::string& pending) {
        for (;;) {
            const long bytes = m_Batch.Read(fd);
            if (bytes <= 0) break;
            ForEachEntry(m_Batch.data(), bytes, [&](const char* name, unsigned char type) {
                switch (type) {
                    case DT_DIR:
                        pending.append(name, std::strlen(name) + 1);
                        break;
                    case DT_LNK:
                        Size(fd, dev, name, true);
                        break;
                    case DT_REG:
                        Size(fd, dev, name, false);
                        break;
                    case DT_UNKNOWN:
                        // Its kind decides whether it is visited, so it is
                        // looked at now.
                        CountAsItIs(fd, dev, name, pending);
                        break;
                    default:
                        // FIFO, socket, device: no size, and never opened.
                        break;
                }
                // Counts of what has come back so far: a report that waited
                // for what is in flight would empty the ring each time.
                m_Tally.Met();
            });
            Flush();
        }
        Flush();
    }

    void Size(int fd, dev_t dev, const char* name, bool follow) {
        if (NoWorkers()) {
            SizeHere(fd, dev, name, follow);
            return;
        }
        Request* r = Take();
        if (!CopyName(r, name, std::strlen(name))) {
            Return(r);
            SizeHere(fd, dev, name, follow);
            return;
        }
        r->dirfd = fd;
        r->dev = dev;
        r->follow = follow;
        SubmitSize(r);
    }

    void CountAsItIs(int fd, dev_t dev, const char* name, std::string& pending) {
        Status st;
        if (!StatusAt(fd, name, AT_SYMLINK_NOFOLLOW, st)) return;
        if (S_ISDIR(st.mode)) {
            pending.append(name, std::strlen(name) + 1);
            return;
        }
        if (const auto size = SizeAsItIs(m_Devices, fd, dev, name, st)) m_Tally.Count(*size);
    }

    void Done(Request& r, int res) override {
        if (r.kind == Request::kOpen) {
            UniqueFd fd(res >= 0 ? res : -1);
            if (r.ahead == nullptr) return;  // dropped meanwhile: closed here
            Ahead& slot = *r.ahead;
            slot.request = nullptr;
            slot.fd = std::move(fd);
            slot.error = res < 0 ? -res : 0;
            if (slot.fd && !slot.nested) MarkReady(slot);
            // Short of handles, or no worker to open them: open nothing
            // ahead from now on.
            if (res == -EMFILE || res == -ENFILE || NoWorkers()) m_AheadLimit = 0;
            return;
        }
        if (res == 0)
            CountStatus(r.dirfd, r.dev, r.name, r.follow, ToStatus(r.sx));
        else if (!FinalForTheEntry(-res))
            SizeHere(r.dirfd, r.dev, r.name, r.follow);
    }

    // The statx of a file or link made on this thread, as the ring would.
    void SizeHere(int fd, dev_t dev, const char* name, bool follow) {
        Status st;
        if (StatusAt(fd, name, follow ? 0 : AT_SYMLINK_NOFOLLOW, st))
            CountStatus(fd, dev, name, follow, st);
    }

    // Counts what the status `st` of a file or link says it holds. One that
    // is a folder (listed as a file or link by a listing that lies, or one
    // that became a folder since) is walked as the folder it is.
    void CountStatus(int fd, dev_t dev, const char* name, bool follow, const Status& st) {
        if (S_ISDIR(st.mode)) {
            Status own;
            if (!follow || (StatusAt(fd, name, AT_SYMLINK_NOFOLLOW, own) && S_ISDIR(own.mode)))
                WalkFoundFolder(fd, dev, name);
            return;
        }
        std::optional<std::uint64_t> size;
        if (follow)
            size = FollowedSizeOf(m_Devices, fd, dev, name, st);
        else
            size = SizeAsItIs(m_Devices, fd, dev, name, st);
        if (size) m_Tally.Count(*size);
    }

    // The folder `name` of the folder open as `fd` (on `dev`), which was not
    // listed as one: walked here and now by the serial walk, its counts
    // added to the walk's. Its level may be gone by the time its status
    // comes back, so it is not handed to the levels; the folders above it
    // are those of the levels down to its folder's, or, where that folder is
    // no level (any more), every level and that folder itself.
    void WalkFoundFolder(int fd, dev_t dev, const char* name) {
        UniqueFd sub(openat(fd, name, kSubFolderFlags));
        Status st;
        if (!sub || !StatusOf(sub.Get(), st)) return;
        const long depth = m_Levels.DepthOf(fd);
        std::vector<FolderKey> above =
            m_Levels.KeysTo(depth >= 0 ? static_cast<std::size_t>(depth) : m_Levels.Depth());
        Status parent;
        if (depth < 0 && StatusOf(fd, parent)) above.push_back(FolderKey{parent.dev, parent.ino});
        for (const FolderKey& key : above) {
            if (key.dev == st.dev && key.ino == st.ino && key.ino != 0) return;  // a loop
        }
        if (st.dev != dev && m_Devices.IsKernel(st.dev, sub.Get())) return;
        struct Offset : WalkObserver {
            WalkObserver* outer;
            std::uint64_t files, bytes;
            void Progress(std::uint64_t f, std::uint64_t b) override {
                outer->Progress(files + f, bytes + b);
            }
        } offset;
        offset.outer = m_Tally.Observer();
        offset.files = m_Tally.Files();
        offset.bytes = m_Tally.Total();
        Walker walker(offset.outer != nullptr ? &offset : nullptr);
        const std::uint64_t bytes = walker.Run(std::move(sub), st, std::move(above));
        m_Tally.Add(walker.Files(), bytes);
    }

    // An answer is late: the observer is told which folder the walk waits
    // for, the sub-folder whose open it waits for, else the current one.
    void StillWaiting() override {
        if (m_Tally.Observer() == nullptr) return;
        std::string folder = m_Levels.PathBelowStart();
        if (m_AwaitedOpen != nullptr) {
            if (!folder.empty()) folder += '/';
            folder += m_AwaitedOpen;
        }
        m_Tally.Waiting(folder);
    }

    Batch m_Batch;
    OpenLevels m_Levels;
    // What was opened ahead, level by level (a level with nothing opened
    // ahead holds none, so a deep tree costs a pointer a level).
    std::vector<std::unique_ptr<std::deque<Ahead>>> m_Ahead;
    // Opened ahead, not nested, its open come back with a handle, not read.
    std::vector<Ahead*> m_Ready;
    // Opened ahead with the open in flight or the handle held, nested or not.
    std::size_t m_AheadCount = 0;
    std::size_t m_AheadLimit = kMaxOpenAhead;
    // The name of the sub-folder whose open the walk waits for, if any.
    const char* m_AwaitedOpen = nullptr;
    Devices m_Devices;
    WalkTally m_Tally;
};

}  // namespace

std::optional<std::uint64_t> WalkInFlight(UniqueFd& rootFd, const Status& root,
                                          WalkObserver* observer, std::size_t batchBytes) {
    InFlightWalker walker(observer, batchBytes);
    if (!walker.Open(walk::InFlightBound())) return std::nullopt;
    return walker.Run(std::move(rootFd), root);
}

std::optional<std::uint64_t> ContinueInFlight(OpenLevels& levels, const WalkTally& tally,
                                              std::size_t batchBytes) {
    InFlightWalker walker(tally.Observer(), batchBytes);
    if (!walker.Open(walk::InFlightBound())) return std::nullopt;
    return walker.RunFrom(levels, tally);
}

}  // namespace disk
