// Fuzz target for frame table files: any input loads or is refused with an empty table, never
// reserving more frames than the file can hold; a table that loads saves and loads back equal.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz/media_fuzz_file.h"
#include "fuzz/quiet_log.h"
#include "tandry/skin/animation_data.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz_support::quiet_log();
    const std::string path = media_fuzz::scratch().Write("input_anim.dat", data, size);
    tovek::tandry::AnimationOptimizedData table;
    if (!table.load(path)) {
        if (table.frame_count() != 0)
            std::abort();
        return 0;
    }
    if (static_cast<std::size_t>(table.frame_count()) * 25 > size)
        std::abort();
    const std::string copy = path + ".copy";
    if (!table.save(copy))
        std::abort();
    tovek::tandry::AnimationOptimizedData again;
    if (!again.load(copy) || again.frame_count() != table.frame_count() || !(again.frame_size() == table.frame_size()))
        std::abort();
    for (int i = 0; i < table.frame_count(); ++i) {
        const auto& a = table.frame(static_cast<unsigned>(i));
        const auto& b = again.frame(static_cast<unsigned>(i));
        if (!(a.offset == b.offset) || !(a.source == b.source))
            std::abort();
    }
    return 0;
}
