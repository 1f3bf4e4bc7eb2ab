// Fuzz target for the skin's integer lists: any text reads at most the asked number of
// integers, never writes past them, and reads the same values when asked for fewer.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "tandry/skin/skin_values.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    constexpr int count = 5;
    std::int32_t values[count + 1] = {0, 0, 0, 0, 0, 0x5EED};
    const int read = tovek::tandry::parse_skin_ints(text, values, count);
    if (read < 0 || read > count || values[count] != 0x5EED)
        std::abort();
    std::int32_t fewer[3] = {0, 0, 0};
    const int read_fewer = tovek::tandry::parse_skin_ints(text, fewer, 3);
    if (read_fewer != (read < 3 ? read : 3))
        std::abort();
    for (int i = 0; i < read_fewer; ++i)
        if (fewer[i] != values[i])
            std::abort();
    return 0;
}
