// Private to inventory/ (the walk's own files): not for use outside it.
//
// The file pass of a listed folder with its requests in flight: the statx of
// each of its files handed to the ring (io_ring.h) at once, where each one is
// a round trip (a network share, a FUSE file system).
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace disk {

// For each of `names`, what FileSizeAt gives for that entry of the folder open
// as `fd` on `dev` (not a kernel interface file system), and in `folders`
// whether the entry is itself a folder (IsOwnFolder), all in flight; false
// (nothing sized) when the kernel refuses a ring.
bool SizesInFlight(int fd, dev_t dev, const std::vector<std::string>& names,
                   std::vector<std::optional<std::uint64_t>>& sizes, std::vector<bool>& folders);

}  // namespace disk
