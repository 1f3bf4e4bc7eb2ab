// Fuzz target for MP3 sound effects: the input is one ".mp3" file, decoded whole by the sound
// manager. A sound that loads has a playable format, whole frames, and no more than the
// decoded-size cap.
#include <cstddef>
#include <cstdint>

#include "fuzz/sound_file_fuzz.h"
#include "platform/audio_decoders.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string path = media_fuzz::scratch().Write("input.mp3", data, size);
    const bool loaded = media_fuzz::sound_manager().DecodeMp3Sound(0, path);
    media_fuzz::CheckLoadedSound(loaded, platform::kMaxDecodedBytes);
    return 0;
}
