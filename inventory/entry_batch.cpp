/*
 * Fills a Batch from a folder handle with one getdents64 call, repeated only when a signal
 * interrupts it.
 */
#include "entry_batch.h"

#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>

namespace disk {

long Batch::Read(int fd) {
    for (;;) {
        long n = syscall(SYS_getdents64, fd, data(), m_Bytes);
        // Zero (end of folder), a byte count or any error other than EINTR returns at once.
        if (n >= 0 || errno != EINTR) return n;
    }
}

}  // namespace disk
