// Fuzz target for the Sun AU reader: the input is one ".au" file. Mu-law data doubles in size.
#include <cstddef>
#include <cstdint>

#include "fuzz/sound_file_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string path = media_fuzz::scratch().Write("input.au", data, size);
    const bool loaded = media_fuzz::sound_manager().ReadAuSound(0, path);
    media_fuzz::CheckLoadedSound(loaded, size * 2);
    return 0;
}
