/*
 * Sizes each entry of a listed folder and marks which entries are folders, handing each entry's
 * statx (links followed) to the ring through a FileSizes pass. Results land by index in the
 * caller's vectors. An entry is asked on this thread instead when there are no workers, its name
 * cannot go into a request, or its answer is an error not final for the entry.
 */
#include "inflight_file_pass.h"

#include <utility>

#include "io_ring.h"
#include "walk_path.h"

namespace disk {

namespace {

// The file pass of a listed folder, in flight.
class FileSizes : public InFlight {
public:
    FileSizes(int fd, dev_t dev, std::vector<std::optional<std::uint64_t>>& sizes,
              std::vector<bool>& folders)
        : m_Fd(fd), m_Dev(dev), m_Sizes(sizes), m_Folders(folders) {}
    // Waits for every answer, since requests in flight name m_Fd and write through references to
    // the caller's vectors.
    ~FileSizes() override { WaitAll(); }

    void Run(const std::vector<std::string>& names) {
        for (std::size_t i = 0; i < names.size(); ++i) {
            const std::string& name = names[i];
            if (NoWorkers()) {
                SizeHere(i, name.c_str());
                continue;
            }
            Request* r = Take();
            if (name.find('\0') != std::string::npos || !CopyName(r, name.data(), name.size())) {
                Return(r);
                SizeHere(i, name.c_str());
                continue;
            }
            r->dirfd = m_Fd;
            r->dev = m_Dev;
            r->follow = true;
            r->index = i;
            SubmitSize(r);
            // Queued requests are flushed after every 64th name (after indexes 63, 127, ...);
            // WaitAll below flushes the rest.
            if ((i + 1) % 64 == 0) Flush();
        }
        // Every answer is taken in before Run returns, so sizes and folders are final when
        // SizesInFlight returns.
        WaitAll();
    }

private:
    void Done(Request& r, int res) override {
        if (res == 0)
            Count(r.index, r.name, ToStatus(r.sx));
        else if (!FinalForTheEntry(-res))  // not carried out: asked again here
            SizeHere(r.index, r.name);
    }

    // The entry `index`, named `name`, whose status with links followed is
    // `st`.
    void Count(std::size_t index, const char* name, const Status& st) {
        m_Folders[index] = IsOwnFolder(m_Fd, name, st);
        m_Sizes[index] = FollowedSizeOf(m_Devices, m_Fd, m_Dev, name, st);
    }

    // The same, its status asked on this thread.
    void SizeHere(std::size_t index, const char* name) {
        Status st;
        if (StatusAt(m_Fd, name, 0, st)) Count(index, name, st);
    }

    int m_Fd;
    dev_t m_Dev;
    std::vector<std::optional<std::uint64_t>>& m_Sizes;
    std::vector<bool>& m_Folders;
    Devices m_Devices;
};

}  // namespace

bool SizesInFlight(int fd, dev_t dev, const std::vector<std::string>& names,
                   std::vector<std::optional<std::uint64_t>>& sizes, std::vector<bool>& folders) {
    // Each slot starts unsized and not a folder, so an entry whose status never comes stays that
    // way.
    sizes.assign(names.size(), std::nullopt);
    folders.assign(names.size(), false);
    FileSizes pass(fd, dev, sizes, folders);
    // When the ring is refused, the vectors are left sized to names but empty of results.
    if (!pass.Open(walk::InFlightBound())) return false;
    pass.Run(names);
    return true;
}

}  // namespace disk
