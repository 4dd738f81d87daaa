#include "io_ring.h"

#include <cstring>
#include <utility>

#include "disk.h"
#include "walk_path.h"

namespace disk {

bool FinalForTheEntry(int error) {
    switch (error) {
        case ENOENT:
        case ENOTDIR:
        case ELOOP:
        case EACCES:
        case EPERM:
        case ENAMETOOLONG:
            return true;
        default:
            return false;
    }
}

bool CopyName(Request* r, const char* name, std::size_t length) {
    if (length > NAME_MAX) return false;
    std::memcpy(r->name, name, length);
    r->name[length] = '\0';
    return true;
}

InFlight::~InFlight() {
    // Every answer is taken in before a handle it names can go (the derived
    // class waits for them; this is the last resort).
    if (m_Ready) io_uring_queue_exit(&m_Ring);
}

bool InFlight::Open(unsigned bound) {
    io_uring_params params;
    std::memset(&params, 0, sizeof params);
    if (io_uring_queue_init_params(bound, &m_Ring, &params) != 0) return false;
    m_Ready = true;
    std::unique_ptr<io_uring_probe, void (*)(io_uring_probe*)> probe(
        io_uring_get_probe_ring(&m_Ring), io_uring_free_probe);
    if (!probe || !io_uring_opcode_supported(probe.get(), IORING_OP_STATX) ||
        !io_uring_opcode_supported(probe.get(), IORING_OP_OPENAT))
        return false;
    // The kernel's workers for the ring: as many as requests in flight (by
    // default a few per processor would carry them out, and the rest would
    // queue behind them).
    unsigned workers[2] = {bound, bound};
    io_uring_register_iowq_max_workers(&m_Ring, workers);
    m_Requests.reset(new Request[bound]);
    m_Free.reserve(bound);
    for (unsigned i = bound; i > 0; --i) m_Free.push_back(&m_Requests[i - 1]);
    return true;
}

void InFlight::WaitOne() {
    if (m_InFlight == 0) return;
    io_uring_cqe* cqe = nullptr;
    for (;;) {
        __kernel_timespec wait{kWalkWaitReportMs / 1000, (kWalkWaitReportMs % 1000) * 1000000L};
        const int got = io_uring_submit_and_wait_timeout(&m_Ring, &cqe, 1, &wait, nullptr);
        m_Queued = 0;
        if (got == -ETIME) {
            StillWaiting();
            continue;
        }
        if (got >= 0) break;
        if (got == -EINTR) continue;
        // The wait with a timeout failed otherwise (an old kernel with no
        // room for its timeout request): a plain wait.
        while (io_uring_submit_and_wait(&m_Ring, 1) == -EINTR) {}
        break;
    }
    TakeIn();
}

void InFlight::TakeIn() {
    io_uring_cqe* cqe = nullptr;
    while (io_uring_peek_cqe(&m_Ring, &cqe) == 0) {
        Request* r = static_cast<Request*>(io_uring_cqe_get_data(cqe));
        const int res = cqe->res;
        io_uring_cqe_seen(&m_Ring, cqe);
        --m_InFlight;
        if (res == -ECANCELED) m_NoWorkers = true;
        Done(*r, res);
        const int dirfd = r->dirfd;
        m_Free.push_back(r);
        Unuse(dirfd);
    }
}

void InFlight::Park(UniqueFd fd) {
    if (!fd) return;
    const int n = fd.Get();
    const auto at = static_cast<std::size_t>(n);
    if (at >= m_Uses.size() || m_Uses[at] == 0) return;
    m_Parked.push_back(std::move(fd));
    while (m_Parked.size() > kMaxParked) WaitOne();
}

bool InFlight::CloseParked() {
    if (m_Parked.empty()) return false;
    while (!m_Parked.empty()) WaitOne();
    return true;
}

void InFlight::Unuse(int dirfd) {
    if (--m_Uses[static_cast<std::size_t>(dirfd)] != 0) return;
    for (std::size_t i = 0; i < m_Parked.size(); ++i) {
        if (m_Parked[i].Get() == dirfd) {
            m_Parked[i] = std::move(m_Parked.back());
            m_Parked.pop_back();
            return;
        }
    }
}

namespace {

// The ring alone, for RingGranted.
class Probe : public InFlight {
    void Done(Request&, int) override {}
};

}  // namespace

bool walk::RingGranted() {
    Probe probe;
    return probe.Open(1);
}

}  // namespace disk
