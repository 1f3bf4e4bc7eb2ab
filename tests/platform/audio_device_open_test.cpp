// The audio device opens beside the program: a slow device holds up neither the output's
// users nor the first frame, what is played meanwhile is heard once it opens, and without a
// device the output runs silent while its sounds still end.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>

#include "platform/audio_mixer.h"
#include "platform/audio_output.h"
#include "platform/clock.h"
#include "platform/message_pump.h"
#include "platform/presentation.h"
#include "platform/surface.h"
#include "platform/video.h"
#include "platform/window.h"
#include "tests/support/audio_fixtures.h"

namespace {

using platform::AudioDevice;
using platform::Mixer;

std::shared_ptr<const platform::PcmData> ConstantSound(std::size_t frames, std::int16_t value) {
    auto data = std::make_shared<platform::PcmData>();
    data->format = platform::PcmFormat{1, Mixer::kOutputRate, 16};
    const auto samples = testaudio::Constant(frames, value);
    data->bytes.resize(samples.size() * 2);
    std::memcpy(data->bytes.data(), samples.data(), data->bytes.size());
    return data;
}

// A device whose opening waits until the test lets it go. Once open, the test pulls the
// mixer through it as a sound card's thread would.
class SlowDevice {
public:
    platform::AudioDeviceOpener Opener() {
        return [this](Mixer& mixer) -> std::unique_ptr<AudioDevice> {
            std::unique_lock lock(mutex_);
            opening_ = true;
            changed_.notify_all();
            changed_.wait(lock, [&] { return released_; });
            mixer_ = &mixer;
            return std::make_unique<AudioDevice>();
        };
    }

    void WaitUntilOpening() {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return opening_; });
    }

    void Release() {
        std::lock_guard lock(mutex_);
        released_ = true;
        changed_.notify_all();
    }

    std::vector<std::int16_t> Pull(std::size_t frames) {
        std::vector<std::int16_t> out(frames * 2);
        std::lock_guard lock(mutex_);
        if (mixer_ != nullptr)
            mixer_->mix(out.data(), frames);
        return out;
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool opening_ = false;
    bool released_ = false;
    Mixer* mixer_ = nullptr;
};

class AudioDeviceOpening : public ::testing::Test {
protected:
    void SetUp() override {
        platform::stop_video();
        ASSERT_TRUE(platform::start_video(platform::Backend::Headless));
    }
    void TearDown() override {
        platform::set_audio_device_opener({});
        platform::stop_video();
    }

    static void PumpMessages() {
        platform::Message message;
        while (platform::peek_message(message))
            platform::dispatch_message(message);
    }

    platform::ManualClock clock_{9'000'000};
    platform::ScopedClock scopedClock_{clock_};
};

TEST_F(AudioDeviceOpening, TheFirstFrameDoesNotWaitAndEarlySoundsAreHeardAfter) {
    SlowDevice device;
    platform::set_audio_device_opener(device.Opener());
    {
        // The output is there while the device is still opening.
        auto mixer = platform::open_audio_output();
        ASSERT_NE(mixer, nullptr);
        device.WaitUntilOpening();
        EXPECT_FALSE(platform::audio_device_open());

        platform::WindowDesc desc;
        desc.client = platform::Size{32, 24};
        const platform::WindowId window = platform::create_window(desc);
        auto frame = platform::Surface::create(32, 24, platform::PixelFormat::xrgb8888());
        ASSERT_TRUE(platform::present(window, *frame));
        EXPECT_EQ(platform::presented_frame_count(window), 1u);
        EXPECT_FALSE(platform::audio_device_open()) << "the frame was presented before the device opened";

        // Played now, the sound waits in the mixer; the time before the device opens is not
        // taken from it.
        platform::SampleVoice voice(mixer, ConstantSound(4410, 2345));
        voice.play(false);
        clock_.advance_ms(500);
        PumpMessages();
        EXPECT_TRUE(voice.playing());

        device.Release();
        for (int wait = 0; wait < 100000 && !platform::audio_device_open(); ++wait)
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        ASSERT_TRUE(platform::audio_device_open());
        const auto heard = device.Pull(100);
        EXPECT_EQ(heard.front(), 2345);
        EXPECT_EQ(heard.back(), 2345);
        EXPECT_EQ(voice.position(), 100u);
        platform::destroy_window(window);
    }
    EXPECT_FALSE(platform::audio_output_open());
    EXPECT_FALSE(platform::audio_device_open());
}

TEST_F(AudioDeviceOpening, WithoutADeviceItRunsSilentAndSoundsStillEnd) {
    platform::set_audio_device_opener([](Mixer&) { return std::unique_ptr<AudioDevice>(); });
    auto mixer = platform::open_audio_output();
    ASSERT_NE(mixer, nullptr);
    {
        platform::SampleVoice voice(mixer, ConstantSound(441, 100));
        voice.play(false);
        // The pump mixes and drops the time that passes once the opening has failed; the
        // sound of 10 ms ends within a few steps after that.
        for (int step = 0; step < 100000 && voice.playing(); ++step) {
            clock_.advance_ms(5);
            PumpMessages();
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        }
        EXPECT_FALSE(voice.playing());
        EXPECT_FALSE(platform::audio_device_open());
    }
    // Another user shares the silent output; once it is let go, a new opening within two
    // seconds of the failure is not tried.
    EXPECT_EQ(platform::open_audio_output(), mixer);
    mixer.reset();
    EXPECT_FALSE(platform::audio_output_open());
    EXPECT_EQ(platform::open_audio_output(), nullptr);
    clock_.advance_ms(2000);
    EXPECT_NE(platform::open_audio_output(), nullptr);
}

}  // namespace
