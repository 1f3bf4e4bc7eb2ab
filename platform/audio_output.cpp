#include "platform/audio_output.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/audio_capture.h"
#include "platform/clock.h"
#include "platform/folders.h"
#include "platform/forked_children.h"
#include "platform/sdl/sdl_audio.h"
#include "platform/video.h"

namespace platform {

namespace {

constexpr std::size_t kMaxCapturedSamples = std::size_t{Mixer::kOutputRate} * 2 * 600;
// The oldest samples go a minute's worth at a time (AudioCapture).
constexpr std::size_t kCaptureTrimSamples = std::size_t{Mixer::kOutputRate} * 2 * 60;
// The program's sound users open the output one after another as it starts. Without a device
// every attempt costs the system's device scan (and a wait for SDL's device-watch thread as the
// attempt is given up), so a failed attempt stands as the answer for this long.
constexpr std::uint32_t kFailedOpenStandsMs = 2000;

// The device of one opening of the output, which a worker thread opens. The mixer's deleter
// joins the worker, which hands the device over, before the device closes and the mixer goes;
// the worker itself never takes the output's lock, which the last user may hold while letting
// go of the mixer.
struct DeviceSlot {
    enum class Stage { opening, open, failed };
    std::thread worker;
    std::unique_ptr<AudioDevice> device;  // the worker's until it is joined
    std::atomic<Stage> stage{Stage::opening};
};

struct OutputState {
    std::recursive_mutex mutex;  // recursive: the last user may let go of the mixer while pumping
    std::weak_ptr<Mixer> mixer;
    bool headless = false;
    bool device_available = true;
    // Set by the workers, read under the lock.
    std::atomic<bool> device_open_failed{false};
    std::atomic<bool> told_silent{false};
    std::atomic<std::uint32_t> device_failed_tick{0};
    AudioDeviceOpener opener;
    std::shared_ptr<DeviceSlot> slot;
    std::vector<std::int16_t> dropped;  // what a silent output mixes and throws away
    std::uint32_t last_tick = 0;
    std::uint64_t elapsed_ms = 0;
    std::uint64_t frames_mixed = 0;
    AudioCapture captured{kMaxCapturedSamples, kCaptureTrimSamples};
    // Set by the first take: until then what the headless output mixes is dropped.
    bool keep_captured = false;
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
    s.captured.append(frames, [&](std::int16_t* out, std::size_t count) { mixer.mix(out, count); });
}

// Mixes what nobody hears, so that sounds still move on and end. Caller holds the state's lock.
void mix_and_drop(OutputState& s, Mixer& mixer, std::size_t frames)
{
    constexpr std::size_t kBlock = 4096;
    s.dropped.resize(kBlock * 2);
    for (std::size_t done = 0; done < frames; done += kBlock)
        mixer.mix(s.dropped.data(), std::min(kBlock, frames - done));
}

// Mixes the time the clock moved since the last pump (counted from the start, so 44.1 frames
// a millisecond never drift); `take` gets each block. Caller holds the state's lock.
template <class Take>
void mix_elapsed(OutputState& s, Mixer& mixer, Take take)
{
    const std::uint32_t now = tick_count();
    s.elapsed_ms += static_cast<std::uint32_t>(now - s.last_tick);
    s.last_tick = now;
    const std::uint64_t due = s.elapsed_ms * Mixer::kOutputRate / 1000;
    if (due > s.frames_mixed) {
        take(mixer, static_cast<std::size_t>(due - s.frames_mixed));
        s.frames_mixed = due;
    }
}

void start_clock(OutputState& s)
{
    s.last_tick = tick_count();
    s.elapsed_ms = 0;
    s.frames_mixed = 0;
}

// Runs on the worker: opens the device for `mixer`, or says once that the program runs silent.
void open_device(OutputState& s, DeviceSlot& slot, Mixer& mixer, const AudioDeviceOpener& opener)
{
    slot.device = opener ? opener(mixer) : detail::open_sdl_audio(mixer);
    const bool opened = slot.device != nullptr;
    s.device_failed_tick = tick_count();
    s.device_open_failed = !opened;
    slot.stage = opened ? DeviceSlot::Stage::open : DeviceSlot::Stage::failed;
    if (opened)
        return;
    if (!s.told_silent.exchange(true)) {
        std::fprintf(stderr, "%s: no sound device could be opened; it runs without sound\n",
                     program_name().c_str());
        std::fflush(stderr);
    }
}

}  // namespace

std::shared_ptr<Mixer> open_audio_output()
{
    OutputState& s = state();
    std::lock_guard lock(s.mutex);
    if (auto existing = s.mixer.lock()) return existing;

    std::shared_ptr<Mixer> mixer;
    if (use_headless() && !s.opener) {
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
        start_clock(s);
        s.captured.clear();
    } else {
        if (s.device_open_failed && tick_count() - s.device_failed_tick < kFailedOpenStandsMs) return nullptr;
        auto slot = std::make_shared<DeviceSlot>();
        // The worker and then the device stop with the mixer, before it goes.
        mixer = std::shared_ptr<Mixer>(new Mixer(), [slot](Mixer* m) {
            if (slot->worker.joinable()) slot->worker.join();
            slot->device.reset();
            delete m;
        });
        // The worker holds the mixer by reference only: the deleter waits for it, and the last
        // user of the mixer never waits for a thread that needs it.
        // A box shown from now on gets its process once the device has opened (LibraryWork).
        auto library_work = std::make_unique<detail::LibraryWork>();
        slot->worker = std::thread([&s, slot = slot.get(), &target = *mixer, opener = s.opener,
                                    library_work = std::move(library_work)]() mutable {
            open_device(s, *slot, target, opener);
            library_work.reset();
        });
        s.slot = slot;
        start_clock(s);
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

bool audio_device_open()
{
    OutputState& s = state();
    std::lock_guard lock(s.mutex);
    return !s.mixer.expired() && !s.headless && s.slot && s.slot->stage == DeviceSlot::Stage::open;
}

void set_audio_device_opener(AudioDeviceOpener opener)
{
    OutputState& s = state();
    std::lock_guard lock(s.mutex);
    s.opener = std::move(opener);
    // A failure of another opener says nothing about this one.
    s.device_open_failed = false;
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
    auto mixer = s.mixer.lock();
    if (!mixer) return;
    if (s.headless) {
        mix_elapsed(s, *mixer, [&](Mixer& m, std::size_t frames) {
            if (s.keep_captured)
                capture(s, m, frames);
            else
                mix_and_drop(s, m, frames);
        });
        return;
    }
    // Until the device opens its time passes unmixed (it is heard once the device pulls);
    // without a device it is mixed and dropped, so sounds still end.
    if (!s.slot || s.slot->stage != DeviceSlot::Stage::failed) {
        start_clock(s);
        return;
    }
    mix_elapsed(s, *mixer, [&](Mixer& m, std::size_t frames) { mix_and_drop(s, m, frames); });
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
    s.keep_captured = true;
    return s.captured.take();
}

}  // namespace platform::headless
