#pragma once
// The saturating-add table of the additive blends: entry i = min(i, 255), so indexing it
// with the sum of two 8-bit channels gives their sum saturated at 255.
#include <array>
#include <cstdint>

namespace Lumo {

inline constexpr std::array<std::uint8_t, 512> kClampTable = [] {
    std::array<std::uint8_t, 512> table{};
    for (int i = 0; i < 512; ++i)
        table[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i < 255 ? i : 255);
    return table;
}();

}  // namespace Lumo
