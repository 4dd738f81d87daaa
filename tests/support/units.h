// Sizes in bytes, written as the tests' trees and expectations need them.
#pragma once

#include <cstdint>

inline constexpr std::uint64_t KiB = 1024;
inline constexpr std::uint64_t MiB = 1024 * KiB;
inline constexpr std::uint64_t GiB = 1024 * MiB;
