/*
 * Closes the owned descriptor before taking another; negative owns nothing.
 */
#include "unique_fd.h"

#include <unistd.h>

namespace disk {

void UniqueFd::Reset(int fd) noexcept {
    if (m_Fd >= 0) close(m_Fd);
    m_Fd = fd;
}

}  // namespace disk
