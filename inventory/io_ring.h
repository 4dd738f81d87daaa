// Private to inventory/ (the walk's own files): not for use outside it.
//
// The io_uring ring of the in-flight walk and its file pass: the requests in
// it (a statx of an entry, an openat of a sub-folder), handed to the kernel
// from the one thread and answered by the kernel's io_uring workers; the
// count of requests in flight that name each folder handle, so that a handle
// is closed only once no request names it; waiting for answers with a
// timeout, so that a walk can say what it waits for.
#pragma once

#include <liburing.h>
#include <limits.h>
#include <sys/types.h>

#include <cerrno>
#include <cstddef>
#include <memory>
#include <vector>

#include "kernel_fs.h"
#include "open_levels.h"
#include "unique_fd.h"

namespace disk {

// Handles of folders given up while requests in flight still name them, kept
// open until their last answer is in; past this many the walk waits for
// answers first. With the levels' handles, those opened ahead and the ring's
// own, the walk holds at most 64.
constexpr std::size_t kMaxParked = 7;

struct Ahead;

// One request in flight: a statx of an entry (to size it) or an openat of a
// sub-folder (to read it next). Its name is copied in, since the kernel reads
// it only when the request is submitted.
struct Request {
    enum Kind : unsigned char { kSize, kOpen };
    Kind kind = kSize;
    // kSize: links followed (a link entry, or an entry of the file pass).
    bool follow = false;
    // The folder handle the name is relative to, and its device.
    int dirfd = -1;
    dev_t dev = 0;
    // kOpen: where the handle goes (null once nothing waits for it).
    Ahead* ahead = nullptr;
    // kSize in a file pass: which entry.
    std::size_t index = 0;
    struct statx sx;
    char name[NAME_MAX + 1];
};

// Whether `error`, the answer to a request, is the entry's own: it is gone,
// is no longer what it was listed as, or is not ours to read, and asking
// again on this thread would only hear the same. Any other error says that
// the kernel could not carry the request out (ECANCELED when it could start
// no worker for the ring, as at the user's process limit; EAGAIN, EINTR,
// ENOMEM; EMFILE for want of handles), so the request is made again here.
bool FinalForTheEntry(int error);

// Copies `name` into `r`: false when it is longer than NAME_MAX bytes, as a
// name on some FUSE and network file systems can be (255 UTF-16 units shown
// as UTF-8); such an entry is asked about on this thread instead.
bool CopyName(Request* r, const char* name, std::size_t length);

// The ring and the requests in it. Derived classes say what an answer does.
class InFlight {
public:
    virtual ~InFlight();

    // Sets the ring up for `bound` requests in flight; false when the kernel
    // refuses it or lacks the requests used.
    bool Open(unsigned bound);

protected:
    std::size_t InFlightCount() const { return m_InFlight; }
    // A request came back because the kernel could start no worker for the
    // ring (at the user's process limit): from then on every request is
    // made on this thread, since each one handed to the ring would only come
    // back the same way, at the cost of a round through it.
    bool NoWorkers() const { return m_NoWorkers; }

    // A free request, waiting for answers while none is.
    Request* Take() {
        while (m_Free.empty()) WaitOne();
        Request* r = m_Free.back();
        m_Free.pop_back();
        return r;
    }

    // Gives back a request taken but not submitted.
    void Return(Request* r) { m_Free.push_back(r); }

    // Hands `r` (its name and folder filled in) to the ring as a statx of
    // its entry, links followed or not as r->follow says.
    void SubmitSize(Request* r) {
        r->kind = Request::kSize;
        io_uring_sqe* sqe = io_uring_get_sqe(&m_Ring);
        io_uring_prep_statx(sqe, r->dirfd, r->name,
                            (r->follow ? 0 : AT_SYMLINK_NOFOLLOW) | kStatusFlags, kStatusMask,
                            &r->sx);
        Queue(sqe, r);
    }

    // Hands `r` to the ring as the openat of its sub-folder. IOSQE_ASYNC: no
    // attempt inline, which on a slow file system would only find that the
    // open has to wait.
    void SubmitOpen(Request* r) {
        r->kind = Request::kOpen;
        io_uring_sqe* sqe = io_uring_get_sqe(&m_Ring);
        io_uring_prep_openat(sqe, r->dirfd, r->name, kSubFolderFlags, 0);
        sqe->flags |= IOSQE_ASYNC;
        Queue(sqe, r);
    }

    // Sends what was queued to the kernel.
    void Flush() {
        if (m_Queued == 0) return;
        while (io_uring_submit(&m_Ring) == -EINTR) {}
        m_Queued = 0;
    }

    // Waits for at least one answer (sending what was queued first) and
    // takes in every answer there is. Nothing to wait for when nothing is in
    // flight. Waits kWalkWaitReportMs at a time; after each such wait with
    // no answer StillWaiting is called.
    void WaitOne();

    // Takes in every answer there is, waiting for none.
    void TakeIn();

    // Waits until nothing is in flight.
    void WaitAll() {
        while (m_InFlight > 0) WaitOne();
    }

    // The handle `fd`, given up: closed now when no request in flight names
    // it, else once the last one's answer is in.
    void Park(UniqueFd fd);

    // Closes every parked handle (waiting for the answers that name them).
    bool CloseParked();

    // What the answer `res` to `r` does.
    virtual void Done(Request& r, int res) = 0;

    // The wait for an answer has lasted kWalkWaitReportMs more.
    virtual void StillWaiting() {}

private:
    void Queue(io_uring_sqe* sqe, Request* r) {
        io_uring_sqe_set_data(sqe, r);
        ++m_Queued;
        ++m_InFlight;
        const std::size_t n = static_cast<std::size_t>(r->dirfd);
        if (n >= m_Uses.size()) m_Uses.resize(n + 64, 0);
        ++m_Uses[n];
    }

    void Unuse(int dirfd);

    io_uring m_Ring;
    bool m_Ready = false;
    std::unique_ptr<Request[]> m_Requests;
    std::vector<Request*> m_Free;
    std::size_t m_InFlight = 0;
    unsigned m_Queued = 0;
    // Requests in flight that name each handle, by handle number.
    std::vector<unsigned> m_Uses;
    std::vector<UniqueFd> m_Parked;
    bool m_NoWorkers = false;
};

}  // namespace disk
