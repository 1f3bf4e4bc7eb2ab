#pragma once
// A fixture for the sound tests: a temporary data folder that is the working folder while a
// test runs (sound names are relative to it), a sound cache under it, a manual clock and the
// headless audio output.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <utime.h>

#include <memory>
#include <optional>

#include "framework/media/DSoundManager.h"
#include "platform/audio_output.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "tests/support/audio_fixtures.h"
#include "tests/support/temp_folder.h"

class SoundTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        previousFolder_ = platform::current_directory();
        ASSERT_TRUE(platform::set_current_directory(temp_.path()));
        platform::headless::set_audio_device_available(true);
        platform::headless::take_captured_audio();
    }

    void TearDown() override { platform::set_current_directory(previousFolder_); }

    std::unique_ptr<Lumo::DSoundManager> MakeManager(bool useFmod = false)
    {
        auto manager = std::make_unique<Lumo::DSoundManager>(platform::WindowId{1}, useFmod);
        manager->SetCacheFolder(temp_.file("cached"));
        return manager;
    }

    std::string Write(const std::string& relative, const std::string& bytes) { return temp_.write(relative, bytes); }

    // Sets a file's modification time (seconds since 1970).
    static void SetTime(const std::string& path, long seconds)
    {
        utimbuf times{seconds, seconds};
        ASSERT_EQ(utime(path.c_str(), &times), 0);
    }

    static std::string ReadAll(const std::string& path)
    {
        auto bytes = platform::read_file(path);
        return bytes ? std::string(bytes->begin(), bytes->end()) : std::string();
    }

    // Mixes `frames` output frames and returns them (left, right interleaved).
    static std::vector<std::int16_t> Capture(std::size_t frames)
    {
        platform::headless::take_captured_audio();
        platform::headless::mix_audio(frames);
        return platform::headless::take_captured_audio();
    }

    test_support::TempFolder temp_{"harvora-sound"};
    std::string previousFolder_;
    platform::ManualClock clock_{10'000'000};
    platform::ScopedClock scopedClock_{clock_};
};
