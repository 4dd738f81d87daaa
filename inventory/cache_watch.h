// Private to inventory/ (the walk's own files): not for use outside it.
//
// Whether the serial walk's own calls wait for the disk. From the cache a
// file's statx or a sub-folder's openat takes a few microseconds; one that
// has to read an inode from the disk waits a hundred or more, and a walk on
// a cold disk gains from having those reads made side by side. The watch
// times a window of kWindow calls, then leaves kGap calls untimed, and so on
// through the walk (a tree can be warm where it starts and cold further
// on), and says the cache misses once the calls of one window have taken
// more than kMissingNs each on average: at once, before the window is over,
// when they have taken that much already (on a slow disk a window could take
// seconds). A call counts at most kCallCapNs, so that one call during which
// the walk's thread lost its processor on a busy machine cannot decide.
#pragma once

#include <chrono>
#include <cstdint>

namespace disk {

class CacheWatch {
public:
    static constexpr unsigned kWindow = 256;
    static constexpr unsigned kGap = 4096;
    // Measured on the benchmark's trees (bench/README.md): from a warm cache
    // a window averages 1-7 us; the first windows of a walk on a cold disk
    // average 55-120 us, before the kernel's readahead of inode tables
    // catches up.
    static constexpr std::uint64_t kMissingNs = 25000;
    static constexpr std::uint64_t kCallCapNs = 1000000;

    // Makes the call `call` (returning what it returns), timed when it is
    // one of a window.
    template <typename Call>
    auto Make(Call&& call) {
        if (!Timing()) return call();
        const auto start = std::chrono::steady_clock::now();
        auto result = call();
        const auto took = std::chrono::steady_clock::now() - start;
        Took(static_cast<std::uint64_t>(
            std::chrono::duration_cast<std::chrono::nanoseconds>(took).count()));
        return result;
    }

    // Whether the next call is one of a window, to be timed and told to
    // Took.
    bool Timing() {
        if (m_UntilWindow == 0) return true;
        --m_UntilWindow;
        return false;
    }

    // A call of a window took `ns` nanoseconds.
    void Took(std::uint64_t ns) {
        m_WindowNs += ns < kCallCapNs ? ns : kCallCapNs;
        if (m_WindowNs > kWindow * kMissingNs) m_Missing = true;
        if (++m_Timed < kWindow) return;
        m_Timed = 0;
        m_WindowNs = 0;
        m_UntilWindow = kGap;
    }

    // Whether a window showed the cache missing.
    bool Missing() const { return m_Missing; }

private:
    // Calls still to make untimed before the next window (the first window
    // starts with the walk).
    unsigned m_UntilWindow = 0;
    unsigned m_Timed = 0;
    std::uint64_t m_WindowNs = 0;
    bool m_Missing = false;
};

}  // namespace disk
