// UniqueFd: sole owner of one open file handle (a Linux file descriptor),
// closed when the owner is destroyed or given another handle. Move-only, so a
// handle has exactly one owner and no path out of a function (an early
// return, an exception) can leave it open.
#pragma once

#include <utility>

namespace disk {

class UniqueFd {
public:
    // Takes over `fd`; -1 (or any negative value) owns nothing.
    explicit UniqueFd(int fd = -1) noexcept : m_Fd(fd) {}
    ~UniqueFd() { Reset(); }

    UniqueFd(UniqueFd&& other) noexcept : m_Fd(other.Release()) {}
    // Closes the handle owned so far, then takes over `other`'s.
    UniqueFd& operator=(UniqueFd&& other) noexcept {
        Reset(other.Release());
        return *this;
    }
    UniqueFd(const UniqueFd&) = delete;
    UniqueFd& operator=(const UniqueFd&) = delete;

    bool IsOpen() const { return m_Fd >= 0; }
    explicit operator bool() const { return IsOpen(); }
    // The handle, still owned here; -1 when none is.
    int Get() const { return m_Fd; }

    // Closes the handle owned so far (if any) and takes over `fd`.
    void Reset(int fd = -1) noexcept;
    // Gives the handle up without closing it; the caller owns it.
    int Release() noexcept { return std::exchange(m_Fd, -1); }

private:
    int m_Fd;
};

}  // namespace disk
