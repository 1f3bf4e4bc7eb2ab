#pragma once
// The SDL audio device: 44100 Hz 16-bit stereo, fed by the mixer from SDL's audio callback.
#include <memory>

#include "platform/audio_mixer.h"

namespace platform::detail {

class SdlAudioDevice {
public:
    virtual ~SdlAudioDevice() = default;  // closes the device; the callback has stopped on return
};

// Null when SDL's audio cannot start or no device opens.
std::unique_ptr<SdlAudioDevice> open_sdl_audio(Mixer& mixer);

}  // namespace platform::detail
