// Private to inventory/ (the walk's own files): not for use outside it.
//
// Reading a folder's entries in large getdents64 batches, each entry with its
// kind from d_type. An entry whose inode number is 0 is no entry (ls and find
// leave it out as well): a file system may list one for a name that is gone.
#pragma once

#include <dirent.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

namespace disk {

// Room for about 2,000 entries with short names per getdents64 call ...
constexpr std::size_t kBatchBytes = 64 * 1024;
// ... and for about 30,000 where each call is a round trip (FUSE and network
// file systems: the kernel's FUSE fills a listing request as large as the
// caller's buffer, up to 1 MiB, so a folder of 20,000 files is read in 2
// round trips instead of 12).
constexpr std::size_t kRoundTripBatchBytes = 1024 * 1024;

// Layout of the records getdents64 fills in (struct linux_dirent64): the
// record length at byte 16, the entry type at byte 18, the name from byte 19,
// the inode number at byte 0.
constexpr std::size_t kInoOffset = offsetof(struct dirent64, d_ino);
constexpr std::size_t kReclenOffset = offsetof(struct dirent64, d_reclen);
constexpr std::size_t kTypeOffset = offsetof(struct dirent64, d_type);
constexpr std::size_t kNameOffset = offsetof(struct dirent64, d_name);
static_assert(kInoOffset == 0 && kReclenOffset == 16 && kTypeOffset == 18 && kNameOffset == 19,
              "unexpected linux_dirent64 layout");

// A batch buffer, aligned like the records in it.
class Batch {
public:
    explicit Batch(std::size_t bytes = kBatchBytes)
        : m_Words(new std::uint64_t[bytes / sizeof(std::uint64_t)]), m_Bytes(bytes) {}
    char* data() { return reinterpret_cast<char*>(m_Words.get()); }

    // Reads the next batch of entries of `fd`: the number of bytes filled in,
    // 0 at the end of the folder, negative when reading fails.
    long Read(int fd);

private:
    std::unique_ptr<std::uint64_t[]> m_Words;
    std::size_t m_Bytes;
};

// Calls visit(name, d_type) for each entry in the `bytes` bytes of a batch,
// "." and ".." and entries of inode 0 left out.
template <typename Visit>
void ForEachEntry(char* batch, long bytes, Visit&& visit) {
    for (long at = 0; at < bytes;) {
        char* record = batch + at;
        unsigned short reclen;
        std::memcpy(&reclen, record + kReclenOffset, sizeof reclen);
        if (reclen == 0) break;  // never filled in by the kernel; guards against a loop
        at += reclen;
        std::uint64_t ino;
        std::memcpy(&ino, record + kInoOffset, sizeof ino);
        if (ino == 0) continue;
        const char* name = record + kNameOffset;
        if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'))) continue;
        visit(name, static_cast<unsigned char>(record[kTypeOffset]));
    }
}

}  // namespace disk
