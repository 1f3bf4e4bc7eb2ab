#pragma once
// The audio output: one per process, shared by everything that plays sound. The first user
// opens it (the SDL audio device, or headless the capture buffer), the last one to let go
// closes it. Without an audio device it cannot be opened and the program runs silent.
//
// Output is 44100 Hz, 16-bit stereo, mixed by the Mixer (audio_mixer.h).
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/audio_mixer.h"

namespace platform {

// The shared output's mixer, opening the output when no one holds it; null when there is no
// audio device.
std::shared_ptr<Mixer> open_audio_output();

// True while someone holds the output.
bool audio_output_open();

}  // namespace platform

namespace platform::headless {

// Whether the emulated machine has an audio device; true unless a test says otherwise.
void set_audio_device_available(bool available);

// Mixes, into the capture buffer, the time platform::clock() moved since the output opened or
// since the last pump. The message pump calls it, so the program mixes once per update, as
// the device would have played meanwhile. Nothing happens while no headless output is open.
void pump_audio();

// Mixes exactly `frames` frames into the capture buffer, whatever the clock says (tests).
void mix_audio(std::size_t frames);

// The captured frames (left, right interleaved) since the last take; the buffer keeps the last
// ten minutes at least and eleven at most.
std::vector<std::int16_t> take_captured_audio();

}  // namespace platform::headless
