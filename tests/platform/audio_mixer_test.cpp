// The software mixer: gains, pan, resampling, 8-bit and mono sources, loops, the limiter,
// streams, and the headless output's capture.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "platform/audio_decoders.h"
#include "platform/audio_mixer.h"
#include "platform/audio_output.h"
#include "platform/clock.h"
#include "platform/message_pump.h"
#include "platform/video.h"
#include "tests/support/audio_fixtures.h"

namespace {

using platform::Mixer;
using platform::PcmData;
using platform::PcmFormat;
using platform::SampleVoice;

// Wraps interleaved 16-bit samples as the sound a voice plays. The explicit cast is needed because
// braces do not allow an int to narrow to the 16-bit channel field.
std::shared_ptr<const PcmData> Pcm16(int channels, std::uint32_t rate, const std::vector<std::int16_t>& samples)
{
    auto data = std::make_shared<PcmData>();
    data->format = PcmFormat{static_cast<std::uint16_t>(channels), rate, 16};
    // Two bytes for each sample; the resize has to come before the copy, which writes straight
    // into the buffer in the host's byte order.
    data->bytes.resize(samples.size() * 2);
    std::memcpy(data->bytes.data(), samples.data(), data->bytes.size());
    return data;
}

// Mixes the next frames and returns them interleaved: frame i has its left side at out[2 * i] and
// its right at out[2 * i + 1]. Voices move on with each call, so a second call continues where the
// first ended.
std::vector<std::int16_t> Mix(Mixer& mixer, std::size_t frames)
{
    std::vector<std::int16_t> out(frames * 2);
    mixer.mix(out.data(), frames);
    return out;
}

// For good: the rest of the process would be silent too, so it is silenced in a child.
TEST(AudioMixerDeathTest, SilencedForGoodEveryMixerMixesSilence)
{
    // The threadsafe style runs the child by starting the test program anew rather than going on
    // from a bare fork, so the child reaches the statement below from a fresh process.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child reports through stderr and its exit code, since nothing it changes in memory
    // reaches the parent. Both must match: code 0 and the text of the last argument. Braces do not
    // shield commas from the macro, so each comma in the block has to stay inside parentheses.
    EXPECT_EXIT(
        {
            auto mixer = std::make_shared<Mixer>();
            SampleVoice voice(mixer, Pcm16(1, 44100, testaudio::Constant(1000, 10000)));
            voice.play(true);
            const auto loud = Mix(*mixer, 100);
            platform::silence_sound_for_good();
            const auto silenced = Mix(*mixer, 100);
            auto later = std::make_shared<Mixer>();
            SampleVoice other(later, Pcm16(1, 44100, testaudio::Constant(1000, 10000)));
            other.play(true);
            const auto laterMix = Mix(*later, 100);
            auto silent = [](const std::vector<std::int16_t>& samples) {
                // all_of is also true for an empty range, but each mix here holds 200 samples, so
                // "silent" means that zeros were really seen.
                return std::all_of(samples.begin(), samples.end(), [](std::int16_t s) { return s == 0; });
            };
            std::fprintf(stderr, "before: %s, after: %s, a later mixer: %s, playing: %s\n",
                         silent(loud) ? "silent" : "sound", silent(silenced) ? "silent" : "sound",
                         silent(laterMix) ? "silent" : "sound", voice.playing() ? "yes" : "no");
            std::exit(platform::sound_silenced_for_good() ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "before: sound, after: silent, a later mixer: silent, playing: yes");
}

// Gains are in hundredths of a decibel and come out as 16.16 fixed point, with 65536 as unity.
// -600 gives 65536 * 10^(-0.3) = 32845.8, rounded to 32846. -9999 gives about 0.66, rounded up to
// 1; -10000 would round to 1 as well, so its 0 shows that the bottom of the range is cut to true
// silence. Values above 0 stay at unity.
TEST(AudioMixer, DecibelGainTable)
{
    struct Case {
        std::int32_t hundredths;
        std::int32_t q16;
    } cases[] = {{0, 65536}, {500, 65536}, {-600, 32846}, {-2000, 6554}, {-9999, 1}, {-10000, 0}, {-20000, 0}};
    for (const auto& c : cases) EXPECT_EQ(platform::decibels_to_q16(c.hundredths), c.q16) << c.hundredths;
}

TEST(AudioMixer, VolumeAndPanScaleEachSide)
{
    auto mixer = std::make_shared<Mixer>();
    SampleVoice voice(mixer, Pcm16(1, 44100, testaudio::Constant(1000, 10000)));
    struct Case {
        std::int32_t volume;
        std::int32_t pan;
        std::int16_t left;
        std::int16_t right;
    } cases[] = {
        {0, 0, 10000, 10000},
        {-600, 0, 5011, 5011},      // 10000 * 32846 / 65536
        {0, 600, 5011, 10000},      // right pan lowers only the left
        {0, -600, 10000, 5011},
        {0, 10000, 0, 10000},
        {0, -10000, 10000, 0},
        {-10000, 0, 0, 0},
    };
    // One voice serves all cases, so it is put back to the start each time. The second frame is
    // the one compared. The scaled value is truncated: 10000 * 32846 / 65536 is 5011.9 and comes
    // out as 5011.
    for (const auto& c : cases) {
        voice.set_volume(c.volume);
        voice.set_pan(c.pan);
        voice.set_position(0);
        voice.play(false);
        const auto out = Mix(*mixer, 4);
        EXPECT_EQ(out[2], c.left) << c.volume << " " << c.pan;
        EXPECT_EQ(out[3], c.right) << c.volume << " " << c.pan;
    }
}

// A level outside silence..full, or a pan outside full left..full right, is refused, as the
// sound device refuses it: the voice keeps the value it had and plays on with it.
TEST(AudioMixer, ALevelOrPanOutsideTheRangeIsRefused)
{
    auto mixer = std::make_shared<Mixer>();
    SampleVoice voice(mixer, Pcm16(1, 44100, testaudio::Constant(1000, 10000)));
    struct Case {
        std::int32_t value;
        std::int32_t kept;
    };
    // The order of the rows matters, as a refused value leaves what an earlier row set: 1, 650 and
    // INT32_MAX all leave the -600 of the first row, and -10001 leaves the 0 set just before it.
    // Both ends, -10000 and 0, are accepted.
    const Case levels[] = {{-600, -600}, {1, -600},   {650, -600},    {INT32_MAX, -600},
                           {0, 0},       {-10001, 0}, {INT32_MIN, 0}, {-10000, -10000}};
    for (const auto& c : levels) {
        voice.set_volume(c.value);
        EXPECT_EQ(voice.volume(), c.kept) << "level " << c.value;
    }
    // Read in order like the levels, but the range reaches to both sides: -10000 and 10000 are
    // accepted, and one step beyond either is refused.
    const Case pans[] = {{600, 600},       {10001, 600},       {INT32_MAX, 600}, {10000, 10000},
                         {-10000, -10000}, {-10001, -10000},   {INT32_MIN, -10000}, {0, 0}};
    for (const auto& c : pans) {
        voice.set_pan(c.value);
        EXPECT_EQ(voice.pan(), c.kept) << "pan " << c.value;
    }
    // The level table ended at -10000, which is silence, so a level that can be heard is set
    // before the refused ones are tried.
    voice.set_volume(-600);
    voice.set_volume(500);
    voice.set_pan(600);
    voice.set_pan(20000);
    voice.play(false);
    const auto out = Mix(*mixer, 1);
    // The volume and the pan each scale the left by 32846 / 65536: 10000 becomes about 5011.9 and
    // then about 2511.9, truncated to 2511. The right takes only the volume.
    EXPECT_EQ(out[0], 2511) << "mixed at the level and pan it kept: the left lowered twice";
    EXPECT_EQ(out[1], 5011);
}

TEST(AudioMixer, ResamplesWithLinearInterpolation)
{
    auto mixer = std::make_shared<Mixer>();
    // A ramp at 22050 Hz: every second output frame lies halfway between two source frames.
    SampleVoice voice(mixer, Pcm16(1, 22050, {0, 1000, 2000, 3000, 4000}));
    voice.play(false);
    const auto out = Mix(*mixer, 10);
    // Output frame i reads source position i / 2. The last one, at 4.5, has no following frame to
    // blend with and holds 4000. Ten output frames use up the five source frames exactly, so the
    // voice has ended by the check below.
    const std::int16_t expected[] = {0, 500, 1000, 1500, 2000, 2500, 3000, 3500, 4000, 4000};
    for (int i = 0; i < 10; ++i) EXPECT_EQ(out[2 * i], expected[i]) << i;
    EXPECT_FALSE(voice.playing());
    // Twice the frequency skips every other frame.
    voice.set_frequency(88200);
    // The voice ran to its end above, so it needs a new position before it can be heard again. At
    // 88200 Hz it then reads source frames 0, 2 and 4.
    voice.set_position(0);
    voice.play(false);
    const auto fast = Mix(*mixer, 3);
    EXPECT_EQ(fast[0], 0);
    EXPECT_EQ(fast[2], 2000);
    EXPECT_EQ(fast[4], 4000);
}

TEST(AudioMixer, EightBitStereoAndMonoSources)
{
    auto mixer = std::make_shared<Mixer>();
    auto data = std::make_shared<PcmData>();
    // 8-bit samples are unsigned with their zero at 128, and are widened by 256: 200 gives (200 -
    // 128) * 256 = 18432 and 28 gives (28 - 128) * 256 = -25600.
    data->format = PcmFormat{2, 44100, 8};
    data->bytes = {200, 28, 200, 28};  // left +72*256, right -100*256
    SampleVoice stereo(mixer, data);
    stereo.play(false);
    auto out = Mix(*mixer, 1);
    EXPECT_EQ(out[0], 72 * 256);
    EXPECT_EQ(out[1], -100 * 256);
    // One of its two frames is still to be played; left running, it would be added to the mono
    // voice's output.
    stereo.stop();
    auto mono = std::make_shared<PcmData>();
    mono->format = PcmFormat{1, 44100, 8};
    mono->bytes = {0, 255};
    SampleVoice voice(mixer, mono);
    voice.play(false);
    // The extremes at half gain, below the limiter's ceiling.
    mixer->set_master_gain(0.5);
    out = Mix(*mixer, 2);
    // The mono sample goes to both sides. 0 widens to -32768 and 255 to 127 * 256 = 32512, so at
    // half gain the two frames are -16384 and 16256.
    EXPECT_EQ(out[0], -32768 / 2);
    EXPECT_EQ(out[1], -32768 / 2);
    EXPECT_EQ(out[2], 127 * 128);
    EXPECT_EQ(out[3], 127 * 128);
}

TEST(AudioMixer, LoopsStopsAndRewinds)
{
    auto mixer = std::make_shared<Mixer>();
    SampleVoice voice(mixer, Pcm16(1, 44100, {100, 200, 300}));
    voice.play(true);
    auto out = Mix(*mixer, 7);
    const std::int16_t looped[] = {100, 200, 300, 100, 200, 300, 100};
    for (int i = 0; i < 7; ++i) EXPECT_EQ(out[2 * i], looped[i]);
    EXPECT_TRUE(voice.playing());
    voice.stop();
    EXPECT_EQ(Mix(*mixer, 1)[0], 0);
    // The position is set explicitly so that the expected 100 does not depend on where the stop
    // left the voice.
    voice.set_position(0);
    voice.play(false);
    out = Mix(*mixer, 5);
    EXPECT_EQ(out[0], 100);
    EXPECT_EQ(out[4], 300);
    // Frame 3 lies past the three source frames: without looping the rest of the mix is silence
    // and the voice stops by itself.
    EXPECT_EQ(out[6], 0);
    EXPECT_FALSE(voice.playing());
    // A loop start repeats only the part after it.
    voice.set_loop_start(1);
    voice.set_position(0);
    voice.play(true);
    out = Mix(*mixer, 6);
    // The first pass still begins at position 0. Only the jump back at the end goes to frame 1, so
    // 100 is heard once and then 200, 300 repeat.
    const std::int16_t tail[] = {100, 200, 300, 200, 300, 200};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(out[2 * i], tail[i]);
}

TEST(AudioMixer, AppliesMasterGainAndKeepsLoudVoicesOffFullScale)
{
    auto mixer = std::make_shared<Mixer>();
    SampleVoice a(mixer, Pcm16(1, 44100, testaudio::Constant(8, 30000)));
    auto b = a.duplicate();
    EXPECT_EQ(mixer->sample_voice_count(), 2u);
    // The two voices sum to 60000, which a quarter gain brings to 15000. That this comes out
    // exactly shows the limiter judges the mix after the master gain, not the raw sum.
    mixer->set_master_gain(0.25);
    EXPECT_DOUBLE_EQ(mixer->master_gain(), 0.25);
    a.play(false);
    b->play(false);
    auto out = Mix(*mixer, 1);
    EXPECT_EQ(out[0], 15000);
    // Two voices at 30000 sum to 60000: turned down to the ceiling, not cut at full scale nor
    // wrapped round.
    mixer->set_master_gain(1.0);
    // This mixes the second of the eight frames, so both voices are still sounding. The checks
    // leave one unit below the ceiling for rounding.
    out = Mix(*mixer, 1);
    for (const int side : {0, 1}) {
        EXPECT_LE(out[side], Mixer::kLimiterCeiling);
        EXPECT_GE(out[side], Mixer::kLimiterCeiling - 1);
    }
    // Destroying a voice takes it out of the mixer, so the count falls back to the one that
    // remains.
    b.reset();
    EXPECT_EQ(mixer->sample_voice_count(), 1u);
}

// Several voices at once: every output sample stays within the ceiling on both signs, both
// sides are turned down alike, a mix under the ceiling is untouched, and after the loud part
// the gain comes back to unity within half a second, so a single voice plays as it was.
TEST(AudioMixer, TheLimiterTurnsALoudMixDownAndComesBack)
{
    auto mixer = std::make_shared<Mixer>();
    const std::size_t loud_frames = 4410;
    std::vector<std::unique_ptr<SampleVoice>> voices;
    for (const double hz : {220.0, 330.0, 440.0, 550.0}) {
        // Stereo: the right side half the left, to see that both sides keep their ratio.
        const std::vector<std::int16_t> mono = testaudio::Sine(loud_frames, hz, 44100, 24000);
        // Halving truncates towards zero, so each of the four voices can be off by one when the
        // right side is doubled again. With the rounding of the mixed output on top, that is why
        // the ratio check below allows a difference of 8 rather than none.
        std::vector<std::int16_t> stereo;
        for (const std::int16_t v : mono) {
            stereo.push_back(v);
            stereo.push_back(static_cast<std::int16_t>(v / 2));
        }
        voices.push_back(std::make_unique<SampleVoice>(mixer, Pcm16(2, 44100, stereo)));
        voices.back()->play(false);
    }
    // Exactly the length of the voices, so all four are used up here and the mixing after the
    // checks meets only silence.
    const auto out = Mix(*mixer, loud_frames);
    int peak = 0;
    for (std::size_t i = 0; i < loud_frames; ++i) {
        const int left = out[2 * i];
        const int right = out[2 * i + 1];
        peak = std::max(peak, std::abs(left));
        ASSERT_LE(std::abs(left), Mixer::kLimiterCeiling) << i;
        ASSERT_LE(std::abs(right), Mixer::kLimiterCeiling) << i;
        // The right side stays about half the left: one gain for both.
        ASSERT_LE(std::abs(2 * right - left), 8) << i;
    }
    // The upper bound alone would also pass for a limiter that turns everything far down; this
    // requires the loudest sample to reach the ceiling, give or take one for rounding.
    EXPECT_GE(peak, Mixer::kLimiterCeiling - 1) << "the loud mix is not turned down further than needed";
    EXPECT_LT(mixer->limiter_gain(), 0.7);

    // Half a second of silence, then a quiet voice comes out sample for sample.
    Mix(*mixer, 22050);
    // 22050 frames are half a second at 44100 Hz. The gain has to be back at unity and not merely
    // close to it, or the sample-for-sample comparison below would fail.
    EXPECT_DOUBLE_EQ(mixer->limiter_gain(), 1.0);
    SampleVoice quiet(mixer, Pcm16(1, 44100, testaudio::Sine(441, 440.0, 44100, 20000)));
    quiet.play(false);
    const auto after = Mix(*mixer, 441);
    const std::vector<std::int16_t> source = testaudio::Sine(441, 440.0, 44100, 20000);
    for (std::size_t i = 0; i < source.size(); ++i) ASSERT_EQ(after[2 * i], source[i]) << i;
}

// A stream of `length` frames of constant value, counting rewinds.
class CountingStream : public platform::AudioStream {
public:
    explicit CountingStream(std::size_t length) : length_(length) {}
    PcmFormat format() const override { return PcmFormat{1, 44100, 16}; }
    std::size_t read(std::int16_t* out, std::size_t frames) override
    {
        // at_ never goes beyond length_, so the subtraction cannot wrap. Near the end fewer frames
        // are returned than asked for, and 0 once nothing is left, which tells the caller that the
        // stream has ended.
        const std::size_t n = std::min(frames, length_ - at_);
        // Each sample is 1000 plus its frame number, so a mixed value tells which frame was
        // played.
        for (std::size_t i = 0; i < n; ++i) out[i] = static_cast<std::int16_t>(1000 + at_ + i);
        at_ += n;
        return n;
    }
    bool rewind() override
    {
        at_ = 0;
        ++rewinds;
        return true;
    }
    bool seek(std::uint64_t position) override
    {
        // Positions are in bytes and a mono 16-bit frame takes two, so 4 means frame 2. The limit
        // to length_ keeps the subtraction in read valid for any position.
        at_ = std::min<std::size_t>(position / 2, length_);
        return true;
    }
    int rewinds = 0;

private:
    std::size_t length_;
    std::size_t at_ = 0;
};

TEST(AudioMixer, StreamsRepeatPauseAndEnd)
{
    auto mixer = std::make_shared<Mixer>();
    platform::StreamVoice voice(mixer, std::make_unique<CountingStream>(3));
    // A stream's volume is a linear factor, unlike the hundredths of a decibel a sample voice
    // takes. Halved values are truncated, so 1000 and 1001 both come out as 500 and only 1002
    // gives 501.
    voice.set_volume(0.5);
    voice.set_repeat(true);
    voice.play(false);
    auto out = Mix(*mixer, 5);
    const std::int16_t values[] = {500, 500, 501, 500, 500};  // 1000 1001 1002 1000 1001, halved
    for (int i = 0; i < 5; ++i) EXPECT_EQ(out[2 * i], values[i]) << i;
    voice.pause();
    EXPECT_EQ(voice.state(), platform::StreamVoice::State::Paused);
    EXPECT_EQ(Mix(*mixer, 1)[0], 0);
    voice.set_repeat(false);
    // With true the stream starts again from its first frame: the third frame mixed is 1002,
    // halved to 501, and the fourth is silence as repeat is now off. Going on from the pause would
    // have put 1002 first.
    voice.play(true);
    out = Mix(*mixer, 5);
    EXPECT_EQ(out[4], 501);
    EXPECT_EQ(out[6], 0);
    EXPECT_EQ(voice.state(), platform::StreamVoice::State::Stopped);
    // Byte positions of the 16-bit data.
    EXPECT_TRUE(voice.seek(4));
    voice.play(false);
    // With false the voice plays from where the seek left it: byte 4 is frame 2, whose 1002 is
    // halved to 501.
    EXPECT_EQ(Mix(*mixer, 1)[0], 501);
}

TEST(AudioMixer, EmptyRepeatingStreamEnds)
{
    auto mixer = std::make_shared<Mixer>();
    platform::StreamVoice voice(mixer, std::make_unique<CountingStream>(0));
    voice.set_repeat(true);
    voice.play(false);
    // Every read returns 0, even straight after a rewind. A mixer that rewound until it got frames
    // would never return from this call, so the voice has to stop although repeat is on.
    Mix(*mixer, 16);
    EXPECT_EQ(voice.state(), platform::StreamVoice::State::Stopped);
}

TEST(AudioDecoders, WavLayoutRules)
{
    using testaudio::Riff;
    // Four 16-bit samples make the 8 bytes that the accepted cases expect as their data size.
    const std::string data = testaudio::Samples16({1, 2, 3, 4});
    // The arguments of Fmt are channels, rate and bits, with an optional format tag; tag 3 is IEEE
    // float in WAV files. The odd chunk is three bytes long and must be stepped over both with and
    // without its padding byte. Refused cases carry size 0 only to fill the row, as the size is
    // compared only after a successful parse.
    struct Case {
        const char* name;
        std::string bytes;
        bool ok;
        std::size_t size;
    } cases[] = {
        {"plain", Riff({{"fmt ", testaudio::Fmt(1, 8000, 16)}, {"data", data}}), true, 8},
        {"padded odd chunk", Riff({{"fmt ", testaudio::Fmt(1, 8000, 16)}, {"odd ", "abc", true}, {"data", data}}), true, 8},
        {"unpadded odd chunk", Riff({{"fmt ", testaudio::Fmt(1, 8000, 16)}, {"odd ", "abc"}, {"data", data}}), true, 8},
        {"float", Riff({{"fmt ", testaudio::Fmt(1, 8000, 32, 3)}, {"data", data}}), false, 0},
        {"no channels", Riff({{"fmt ", testaudio::Fmt(0, 8000, 16)}, {"data", data}}), false, 0},
        {"12 bits", Riff({{"fmt ", testaudio::Fmt(1, 8000, 12)}, {"data", data}}), false, 0},
        {"rate 999", Riff({{"fmt ", testaudio::Fmt(1, 999, 16)}, {"data", data}}), false, 0},
        {"no data", Riff({{"fmt ", testaudio::Fmt(1, 8000, 16)}}), false, 0},
    };
    for (const auto& c : cases) {
        platform::WavLayout layout;
        const bool ok = platform::parse_wav(reinterpret_cast<const std::uint8_t*>(c.bytes.data()), c.bytes.size(), layout);
        EXPECT_EQ(ok, c.ok) << c.name;
        if (ok) {
            EXPECT_EQ(layout.data_size, c.size) << c.name;
        }
    }
    // A data size beyond the file is cut to the bytes there are.
    std::string cut = Riff({{"fmt ", testaudio::Fmt(1, 8000, 16)}, {"data", data}});
    // The file ends with the 4-byte size and the 8 data bytes, so 12 from the end is the lowest
    // byte of the little-endian size. It turns 8 into 127, far more than what follows.
    cut[cut.size() - 12] = 0x7F;  // size field of "data"
    platform::WavLayout layout;
    ASSERT_TRUE(platform::parse_wav(reinterpret_cast<const std::uint8_t*>(cut.data()), cut.size(), layout));
    EXPECT_EQ(layout.data_size, 8u);
}

TEST(AudioDecoders, ModulePlaysFromItsOrdersAndEnds)
{
    const std::string mod = testaudio::TinyMod();
    auto mixer = std::make_shared<Mixer>();
    auto stream = platform::open_module_stream(reinterpret_cast<const std::uint8_t*>(mod.data()), mod.size());
    ASSERT_NE(stream, nullptr);
    platform::StreamVoice voice(mixer, std::move(stream));
    voice.play(true);
    auto out = Mix(*mixer, 1000);
    // Counts samples above an amplitude of 1000 on either side instead of comparing exact values,
    // so the test asks only whether notes are heard, not how they are rendered.
    int loud = 0;
    for (auto s : out) loud += std::abs(s) > 1000;
    EXPECT_GT(loud, 100);
    Mix(*mixer, 44100);  // far past its 80 ms
    EXPECT_EQ(voice.state(), platform::StreamVoice::State::Stopped);
    ASSERT_TRUE(voice.seek(1));
    // Starting with false keeps the position just set. Nothing loud may come from position 1,
    // unlike from the start, which shows that the seek took effect. Position 5 is refused below.
    voice.play(false);
    out = Mix(*mixer, 1000);
    loud = 0;
    for (auto s : out) loud += std::abs(s) > 1000;
    EXPECT_EQ(loud, 0);
    EXPECT_FALSE(voice.seek(5));
    const std::string junk = "not a module at all";
    EXPECT_EQ(platform::open_module_stream(reinterpret_cast<const std::uint8_t*>(junk.data()), junk.size()), nullptr);
}

// The headless output, opened on a manual clock starting at `start_us` that stays installed
// while the object lives.
struct HeadlessOutputOnClock {
    explicit HeadlessOutputOnClock(std::uint64_t start_us) : clock(start_us)
    {
        // Set explicitly so that opening does not depend on what an earlier test in the same
        // process left behind.
        platform::headless::set_audio_device_available(true);
        mixer = platform::open_audio_output();
    }

    // The order of the members matters. They are built from top to bottom, so the clock exists and
    // is installed before the constructor's body opens the output. They are destroyed in reverse,
    // so this reference to the mixer goes while the manual clock is still in place.
    platform::ManualClock clock;
    platform::ScopedClock scoped{clock};
    std::shared_ptr<platform::Mixer> mixer;
};

// Before anything takes captured audio the headless output keeps nothing, but it still mixes,
// so sounds move on and end; from the first take on it keeps what it mixes. In a process of
// its own: the first take is the process's.
TEST(HeadlessAudioFirstTake, NothingIsKeptUntilTakenYetSoundsMoveOn)
{
    HeadlessOutputOnClock output(6000000);
    platform::ManualClock& clock = output.clock;
    ASSERT_NE(output.mixer, nullptr);
    // 882 frames last 20 ms at 44100 Hz: the first 10 ms are mixed but not kept, the second are
    // kept, and the third step finds the sound over.
    SampleVoice voice(output.mixer, Pcm16(1, 44100, testaudio::Constant(882, 1234)));
    voice.play(false);
    clock.advance_ms(10);
    platform::headless::pump_audio();
    // This take finds nothing, but it is also what makes the output keep audio from here on, so it
    // has to come before the next step of the clock.
    EXPECT_TRUE(platform::headless::take_captured_audio().empty()) << "kept before the first take";
    clock.advance_ms(10);
    platform::headless::pump_audio();
    const auto second = platform::headless::take_captured_audio();
    ASSERT_EQ(second.size(), 441u * 2);
    EXPECT_EQ(second.front(), 1234);
    EXPECT_EQ(second.back(), 1234);
    clock.advance_ms(10);
    platform::headless::pump_audio();
    const auto third = platform::headless::take_captured_audio();
    ASSERT_EQ(third.size(), 441u * 2);
    EXPECT_EQ(third.front(), 0) << "the sound went on while nothing was kept, and ended";
}

TEST(AudioOutput, HeadlessCapturesTheTimeTheClockMoved)
{
    HeadlessOutputOnClock output(5000000);
    platform::ManualClock& clock = output.clock;
    ASSERT_NE(output.mixer, nullptr);
    EXPECT_EQ(platform::open_audio_output(), output.mixer);  // one shared output
    // A full second of sound, so it outlasts the 30 ms that the clock moves in this test.
    SampleVoice voice(output.mixer, Pcm16(1, 44100, testaudio::Constant(44100, 1234)));
    voice.play(false);
    // Called for its effect, not its result: it makes the output keep what it mixes and drops
    // anything captured earlier, so the sizes below count only this test's time.
    platform::headless::take_captured_audio();
    clock.advance_ms(10);
    platform::headless::pump_audio();
    clock.advance_ms(10);
    platform::headless::pump_audio();
    auto captured = platform::headless::take_captured_audio();
    ASSERT_EQ(captured.size(), 882u * 2);
    EXPECT_EQ(captured[0], 1234);
    EXPECT_EQ(captured.back(), 1234);
    clock.advance_ms(1);  // 44.1 frames a millisecond: counted from the start, no drift
    platform::headless::pump_audio();
    EXPECT_EQ(platform::headless::take_captured_audio().size(), 44u * 2);
    clock.advance_ms(9);
    platform::headless::pump_audio();
    // Frames are counted from the start and rounded down. 21 ms are 926.1 frames, so 926 - 882 =
    // 44 came before; 30 ms are 1323, which leaves 1323 - 926 = 397 now. Rounding each step by
    // itself would give 44 and 396 and lose a frame.
    EXPECT_EQ(platform::headless::take_captured_audio().size(), 397u * 2);
}

TEST(AudioOutput, NoDeviceMeansNoOutput)
{
    platform::headless::set_audio_device_available(false);
    EXPECT_EQ(platform::open_audio_output(), nullptr);
    // Puts the device back for the tests that follow, and shows that a failed opening does not
    // block the next one.
    platform::headless::set_audio_device_available(true);
    EXPECT_NE(platform::open_audio_output(), nullptr);
}

}  // namespace

namespace {

TEST(AudioOutput, TheMessagePumpMixesTheElapsedTime)
{
    ASSERT_TRUE(platform::start_video(platform::Backend::Headless));
    platform::ManualClock clock(7000000);
    // Installed before the output is opened, so the elapsed time is measured on the manual clock
    // from the start.
    platform::ScopedClock scoped(clock);
    platform::headless::set_audio_device_available(true);
    {
        auto mixer = platform::open_audio_output();
        ASSERT_NE(mixer, nullptr);
        SampleVoice voice(mixer, Pcm16(1, 44100, testaudio::Constant(4410, -777)));
        voice.play(true);
        platform::headless::take_captured_audio();
        // 100 ms are 4410 frames. There is no call to pump_audio here: the message loop below is
        // all that gets them mixed.
        clock.advance_ms(100);
        platform::Message message;
        while (platform::peek_message(message)) platform::dispatch_message(message);
        const auto captured = platform::headless::take_captured_audio();
        ASSERT_EQ(captured.size(), 4410u * 2);
        EXPECT_EQ(captured[100], -777);
    }
    // The block above has ended and with it the voice and the last reference to the mixer, which
    // is what closes the output. Held any longer, it would still count as open here.
    EXPECT_FALSE(platform::audio_output_open());
    platform::stop_video();
}

}  // namespace
