// What the walk gives, as the tests print and compare it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

// A size the walk may not have: its decimal digits, or "none".
inline std::string Show(const std::optional<std::uint64_t>& value) {
    return value ? std::to_string(*value) : "none";
}
