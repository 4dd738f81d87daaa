// How the size classes and the status texts print their numbers: sizes in
// binary units, scaled by a power of two, in the C locale's notation whatever
// locale the process runs in. No display is involved.
#pragma once

#include <locale.h>

#include <cmath>
#include <cstdint>

namespace sizes {

constexpr std::uint64_t KiB = 1024;
constexpr std::uint64_t MiB = 1024 * KiB;
constexpr std::uint64_t GiB = 1024 * MiB;

// `bytes` * 2^-shift. Exact for every power-of-two scale; the conversion to
// double rounds to nearest (exact below 2^53).
inline double Scaled(std::uint64_t bytes, int shift) {
    return std::ldexp(static_cast<double>(bytes), -shift);
}

// Numbers are printed the C way ("2.69 GB") whatever locale the process
// runs in: while it lives, this thread formats in the C locale.
class CNumbers {
public:
    CNumbers() : m_Previous(uselocale(CLocale())) {}
    ~CNumbers() { uselocale(m_Previous); }
    CNumbers(const CNumbers&) = delete;
    CNumbers& operator=(const CNumbers&) = delete;

private:
    static locale_t CLocale() {
        static const locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
        return c;
    }
    locale_t m_Previous;
};

}  // namespace sizes
