#pragma once
// The SDL audio device: 44100 Hz 16-bit stereo, fed by the mixer from SDL's audio callback.
#include <memory>

#include "platform/audio_output.h"

namespace platform::detail {

// Null when SDL's audio cannot start or no device opens. Its destructor closes the device;
// the callback has stopped on return.
std::unique_ptr<AudioDevice> open_sdl_audio(Mixer& mixer);

}  // namespace platform::detail
