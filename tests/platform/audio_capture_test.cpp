// The headless output's capture buffer: what is appended comes back in order however the
// appends fall on its blocks, the oldest samples go once it is full, and a take empties it.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/audio_capture.h"

namespace {

using platform::AudioCapture;
constexpr std::size_t block = AudioCapture::kBlockSamples;

// Fills with the running sample number (mod 2^16), so order and loss show.
struct Counter {
    std::uint32_t next = 0;
    void operator()(std::int16_t* out, std::size_t frames) {
        for (std::size_t i = 0; i < frames * 2; ++i) out[i] = static_cast<std::int16_t>(next++);
    }
};

void expect_running(const std::vector<std::int16_t>& samples, std::uint32_t first) {
    for (std::size_t i = 0; i < samples.size(); ++i) {
        ASSERT_EQ(samples[i], static_cast<std::int16_t>(first + i)) << "sample " << i;
    }
}

TEST(AudioCapture, AppendsAcrossBlocksComeBackInOrder) {
    // Frame counts that end inside a block, exactly at its end and beyond the next.
    const std::size_t appends[] = {441, block / 2 - 441, 1, block, 3 * block / 2 + 7, 0, 13};
    AudioCapture capture(100 * block, 10 * block);
    Counter counter;
    std::size_t total = 0;
    for (const std::size_t frames : appends) {
        capture.append(frames, [&](std::int16_t* out, std::size_t n) { counter(out, n); });
        total += frames * 2;
        EXPECT_EQ(capture.size(), total);
    }
    const std::vector<std::int16_t> samples = capture.take();
    ASSERT_EQ(samples.size(), total);
    expect_running(samples, 0);
    EXPECT_EQ(capture.size(), 0u);
    EXPECT_TRUE(capture.take().empty());
}

TEST(AudioCapture, KeepsTheNewestBetweenTheLimitAndTheLimitWithATrim) {
    const std::size_t limit = 4 * block;
    const std::size_t trim = 2 * block;
    AudioCapture capture(limit, trim);
    Counter counter;
    std::size_t total = 0;
    for (int i = 0; i < 40; ++i) {
        const std::size_t frames = block / 3 + 1001;
        capture.append(frames, [&](std::int16_t* out, std::size_t n) { counter(out, n); });
        total += frames * 2;
        SCOPED_TRACE(i);
        EXPECT_LT(capture.size(), limit + trim);
        EXPECT_GE(capture.size(), std::min(total, limit));
    }
    const std::size_t kept = capture.size();
    const std::vector<std::int16_t> samples = capture.take();
    ASSERT_EQ(samples.size(), kept);
    expect_running(samples, static_cast<std::uint32_t>(total - kept));
    // Empty after the take; what comes next starts a new buffer.
    capture.append(5, [&](std::int16_t* out, std::size_t n) { counter(out, n); });
    const std::vector<std::int16_t> after = capture.take();
    ASSERT_EQ(after.size(), 10u);
    expect_running(after, static_cast<std::uint32_t>(total));
}

}  // namespace
