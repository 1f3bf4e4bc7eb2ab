// Fuzz target for the WAV and sound cache reader: the input is one ".wav" file (plain, or a
// cache file with "dep " and "xor " chunks).
#include <cstddef>
#include <cstdint>

#include "fuzz/sound_file_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string path = media_fuzz::scratch().Write("input.wav", data, size);
    const bool loaded = media_fuzz::sound_manager().ReadWaveSound(0, path);
    media_fuzz::CheckLoadedSound(loaded, size);
    return 0;
}
