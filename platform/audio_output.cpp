#include "platform/audio_output.h"

#include <algorithm>
#include <cstdio>
#include <mutex>

#include "platform/clock.h"
#include "platform/folders.h"
#include "platform/sdl/sdl_audio.h"
#include "platform/video.h"

namespace platform {

namespace {

constexpr std::size_t kMaxCapturedSamples = std::size_t{Mixer::kOutputRate} * 2 * 600;
// The oldest samples go a minute's worth at a time: trimming the full buffer at every pump would
// move its hundred megabytes once per update.
constexpr std::size_t kCaptureTrimSamples = std::size_t{Mixer::kOutputRate} * 2 * 60;
// The program's sound users open the output one after another as it starts. Without a device
// every attempt costs the system's device scan (and a wait for SDL's device-watch thread as the
// attempt is given up), so a failed attempt stands as the answer for this long.
constexpr std::uint32_t kFailedOpenStandsMs = 2000;

struct OutputState {
    std::recursive_mutex mutex;  // recursive: the last user may let go of the mixer while pumping
    std::weak_ptr<Mixer> mixer;
    bool headless = false;
    bool device_available = true;
    bool device_open_failed = false;
    bool told_silent = false;
    std::uint32_t device_failed_tick = 0;
    std::uint32_t last_tick = 0;
    std::uint64_t elapsed_ms = 0;
    std::uint64_t frames_mixed = 0;
    std::vector<std::int16_t> captured;
};

OutputState& state()
{
    static OutputState s;
    return s;
}

bool use_headless()
{
    return video_started() ? running_headless() : headless_requested_by_environment();
}

// Caller holds the state's lock.
void capture(OutputState& s, Mixer& mixer, std::size_t frames)
{
    const std::size_t start = s.captured.size();
    s.captured.resize(start + frames * 2);
    mixer.mix(s.captured.data() + start, frames);
    if (s.captured.size() >= kMaxCapturedSamples + kCaptureTrimSamples)
        s.captured.erase(s.captured.begin(),
                         s.captured.begin() + static_cast<std::ptrdiff_t>(s.captured.size() - kMaxCapturedSamples));
}

}  // namespace

std::shared_ptr<Mixer> open_audio_output()
{
    OutputState& s = state();
    std::lock_guard lock(s.mutex);
    if (auto existing = s.mixer.lock()) return existing;

    std::shared_ptr<Mixer> mixer;
    if (use_headless()) {
        if (!s.device_available) return nullptr;
        mixer = std::shared_ptr<Mixer>(new Mixer(), [](Mixer* m) {
            OutputState& st = state();
            {
                std::lock_guard inner(st.mutex);
                st.headless = false;
            }
            delete m;
        });
        s.headless = true;
        s.last_tick = tick_count();
        s.elapsed_ms = 0;
        s.frames_mixed = 0;
        s.captured.clear();
    } else {
        if (s.device_open_failed && tick_count() - s.device_failed_tick < kFailedOpenStandsMs) return nullptr;
        auto raw = std::make_unique<Mixer>();
        auto device = detail::open_sdl_audio(*raw);
        s.device_open_failed = !device;
        s.device_failed_tick = tick_count();
        if (!device) {
            if (!s.told_silent) {
                std::fprintf(stderr, "%s: no sound device could be opened; it runs without sound\n",
                             executable_name().c_str());
                std::fflush(stderr);
                s.told_silent = true;
            }
            return nullptr;
        }
        // The device stops calling the mixer before the mixer goes.
        mixer = std::shared_ptr<Mixer>(raw.release(), [device = std::shared_ptr<detail::SdlAudioDevice>(std::move(device))](
                                                          Mixer* m) mutable {
            device.reset();
            delete m;
        });
    }
    s.mixer = mixer;
    return mixer;
}

bool audio_output_open()
{
    OutputState& s = state();
    std::lock_guard lock(s.mutex);
    return !s.mixer.expired();
}

}  // namespace platform

namespace platform::headless {

void set_audio_device_available(bool available)
{
    OutputState& s = state();
    std::lock_guard lock(s.mutex);
    s.device_available = available;
}

void pump_audio()
{
    OutputState& s = state();
    std::lock_guard lock(s.mutex);
    auto mixer = s.headless ? s.mixer.lock() : nullptr;
    if (!mixer) return;
    const std::uint32_t now = tick_count();
    s.elapsed_ms += static_cast<std::uint32_t>(now - s.last_tick);
    s.last_tick = now;
    // Counted from the start, so 44.1 frames a millisecond never drift.
    const std::uint64_t due = s.elapsed_ms * Mixer::kOutputRate / 1000;
    if (due > s.frames_mixed) {
        capture(s, *mixer, static_cast<std::size_t>(due - s.frames_mixed));
        s.frames_mixed = due;
    }
}

void mix_audio(std::size_t frames)
{
    OutputState& s = state();
    std::lock_guard lock(s.mutex);
    auto mixer = s.headless ? s.mixer.lock() : nullptr;
    if (!mixer || frames == 0) return;
    capture(s, *mixer, frames);
}

std::vector<std::int16_t> take_captured_audio()
{
    OutputState& s = state();
    std::lock_guard lock(s.mutex);
    std::vector<std::int16_t> out;
    out.swap(s.captured);
    return out;
}

}  // namespace platform::headless
