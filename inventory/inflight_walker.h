// Private to inventory/ (the walk's own files): not for use outside it.
//
// The walk with many requests in flight from the one thread. Where every
// lookup is a round trip (a network share, a FUSE file system), a walk that
// waits for each answer before it asks the next spends nearly all its time
// waiting. This one hands the statx of each file and the openat of the next
// sub-folders to io_uring, up to InFlightBound() requests at once, and goes on
// reading folders (getdents64 stays synchronous) while the kernel's io_uring
// workers carry the requests out; their answers are taken in as they come.
// Where it would wait for the open of the sub-folder it goes into next, it
// reads one opened ahead whose open has come back instead.
// The program starts no thread of its own and takes no lock: the workers are
// the kernel's, as its readahead is.
//
// Everything else is the serial walk's: the same levels and handle bound
// (OpenLevels), the same rules for what each entry contributes (kernel_fs.h),
// the same totals. Its progress reports count the answers in so far (a
// report never waits for the ring to empty); the last one is whole. A folder
// handle is closed only once no request in flight names it. Where an answer
// is a second late, the observer is told which folder the walk waits for.
// Once the kernel can start no worker for the ring, the rest of the walk
// makes its requests on this thread, one at a time.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "disk.h"
#include "kernel_fs.h"
#include "open_levels.h"
#include "unique_fd.h"
#include "walk_tally.h"

namespace disk {

// The total beneath the folder open as `rootFd`, whose status is `root`, as
// the serial Walker gives it, with requests in flight. Nothing, with `rootFd`
// left to the caller, when the kernel refuses a ring (io_uring_setup fails:
// a seccomp sandbox, kernel.io_uring_disabled, an old kernel); the handle is
// taken over otherwise. Folders are read `batchBytes` at a time.
std::optional<std::uint64_t> WalkInFlight(UniqueFd& rootFd, const Status& root,
                                          WalkObserver* observer, std::size_t batchBytes);

// The rest of a serial walk, with requests in flight: from the levels it
// stands at (`levels`, taken over), its counts so far in `tally` (its
// observer told of the counts of both walks). Nothing, with `levels` left as
// they were, when the kernel refuses a ring.
std::optional<std::uint64_t> ContinueInFlight(OpenLevels& levels, const WalkTally& tally,
                                              std::size_t batchBytes);

}  // namespace disk
