#include "inflight_file_pass.h"

#include <utility>

#include "io_ring.h"
#include "walk_path.h"

namespace disk {

namespace {

// The file pass of a listed folder, in flight.
class FileSizes : public InFlight {
public:
    FileSizes(int fd, dev_t dev, std::vector<std::optional<std::uint64_t>>& sizes)
        : m_Fd(fd), m_Dev(dev), m_Sizes(sizes) {}
    ~FileSizes() override { WaitAll(); }

    void Run(const std::vector<std::string>& names) {
        for (std::size_t i = 0; i < names.size(); ++i) {
            const std::string& name = names[i];
            if (NoWorkers()) {
                m_Sizes[i] = FollowedSize(m_Devices, m_Fd, m_Dev, name.c_str());
                continue;
            }
            Request* r = Take();
            if (name.find('\0') != std::string::npos || !CopyName(r, name.data(), name.size())) {
                Return(r);
                m_Sizes[i] = FollowedSize(m_Devices, m_Fd, m_Dev, name.c_str());
                continue;
            }
            r->dirfd = m_Fd;
            r->dev = m_Dev;
            r->follow = true;
            r->index = i;
            SubmitSize(r);
            if ((i + 1) % 64 == 0) Flush();
        }
        WaitAll();
    }

private:
    void Done(Request& r, int res) override {
        if (res == 0)
            m_Sizes[r.index] = FollowedSizeOf(m_Devices, m_Fd, m_Dev, r.name, ToStatus(r.sx));
        else if (!FinalForTheEntry(-res))  // not carried out: asked again here
            m_Sizes[r.index] = FollowedSize(m_Devices, m_Fd, m_Dev, r.name);
    }

    int m_Fd;
    dev_t m_Dev;
    std::vector<std::optional<std::uint64_t>>& m_Sizes;
    Devices m_Devices;
};

}  // namespace

bool SizesInFlight(int fd, dev_t dev, const std::vector<std::string>& names,
                   std::vector<std::optional<std::uint64_t>>& sizes) {
    sizes.assign(names.size(), std::nullopt);
    FileSizes pass(fd, dev, sizes);
    if (!pass.Open(walk::InFlightBound())) return false;
    pass.Run(names);
    return true;
}

}  // namespace disk
