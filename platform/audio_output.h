#pragma once
// The audio output: one per process, shared by everything that plays sound. The first user
// opens it (the SDL audio device, or headless the capture buffer), the last one to let go
// closes it. Without an audio device the program runs silent.
//
// Opening a device can take long (a sound server's device scan), so the device is opened on a
// worker thread: the mixer is there at once, and what is played before the device is open
// waits in it and is heard once the device pulls. When no device opens the output says so
// once on standard error and runs silent: the message pump then mixes the time that passed
// and drops it, so sounds still end.
//
// Output is 44100 Hz, 16-bit stereo, mixed by the Mixer (audio_mixer.h).
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/audio_mixer.h"

namespace platform {

// An open audio device: it pulls blocks from its mixer on a thread of its own until it is
// destroyed (the destructor returns once it has stopped pulling).
class AudioDevice {
public:
    virtual ~AudioDevice() = default;
};

// Opens a device that pulls from `mixer` (which outlives it); null when none opens.
using AudioDeviceOpener = std::function<std::unique_ptr<AudioDevice>(Mixer& mixer)>;

// The shared output's mixer, opening the output when no one holds it. Null headless when the
// emulated machine has no audio device, or when the last attempt to open a device failed
// less than two seconds ago; otherwise the device opens beside the caller.
std::shared_ptr<Mixer> open_audio_output();

// True while someone holds the output.
bool audio_output_open();

// Whether the output's device is open and pulling (false headless, while it opens, and when
// it failed).
bool audio_device_open();

// Opens devices through `opener` instead of the system's (tests give a slow or failing one),
// headless too; an empty one restores the system's. Takes effect at the next opening.
void set_audio_device_opener(AudioDeviceOpener opener);

}  // namespace platform

namespace platform::headless {

// Whether the emulated machine has an audio device; true unless a test says otherwise.
void set_audio_device_available(bool available);

// Mixes the time platform::clock() moved since the output opened or since the last pump,
// into the capture buffer once something took captured audio (before that it is mixed and
// dropped: a program running headless keeps no sound nobody listens to). The message pump
// calls it, so the program mixes once per update, as the device would have played meanwhile.
// Nothing happens while no headless output is open.
void pump_audio();

// Mixes exactly `frames` frames into the capture buffer, whatever the clock says (tests).
void mix_audio(std::size_t frames);

// The captured frames (left, right interleaved) since the last take; from the first take on,
// the pumps keep what they mix, the last ten minutes at least and eleven at most.
std::vector<std::int16_t> take_captured_audio();

}  // namespace platform::headless
