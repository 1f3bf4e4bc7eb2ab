#pragma once
// The fuzz targets the replay program holds, each under the name of its folder in fuzz/ (and
// of its corpus in fuzz/corpus/). The list is made by the build.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace fuzz_replay {

struct Target {
    std::string_view name;
    int (*test_one_input)(const std::uint8_t* data, std::size_t size);
};

extern const std::span<const Target> kTargets;

}  // namespace fuzz_replay
