#pragma once
// The software mixer behind every sound the program makes. It has no device of its own: an
// audio output (audio_output.h) asks it for blocks of 44100 Hz 16-bit stereo, from the SDL
// audio callback or, headless, at each message pump into a capture buffer.
//
// It mixes two kinds of voice:
// - sample voices: PCM held whole in memory (any rate, 1 or 2 channels, 8 or 16 bits), played
//   at their own frequency with a volume in hundredths of a decibel (or a linear gain), a pan,
//   a loop flag and an optional loop start. Duplicates share the sample data, which never
//   changes once handed over, so a voice stays valid however long its data is shared.
// - stream voices: an AudioStream decoded progressively (modules, Ogg, MP3, WAV streams),
//   with a linear volume, a repeat flag, pause and positions in the stream's own terms.
//
// Every call takes the mixer's lock briefly: mixing runs on the audio thread while the
// program changes voices on its own threads.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace platform {

struct PcmFormat {
    std::uint16_t channels = 1;
    std::uint32_t rate = 22050;
    std::uint16_t bits = 16;

    std::uint32_t block_align() const { return static_cast<std::uint32_t>(channels) * bits / 8; }
    // 1 or 2 channels, 8 or 16 bits, 1000 to 192000 samples a second.
    bool valid() const;
    bool operator==(const PcmFormat&) const = default;
};

// Decoded sample data; immutable once shared with a voice.
struct PcmData {
    PcmFormat format;
    std::vector<std::uint8_t> bytes;

    std::size_t frames() const { return format.block_align() ? bytes.size() / format.block_align() : 0; }
};

// A source decoded as it plays. Frames are 16-bit, interleaved, at format().rate.
class AudioStream {
public:
    virtual ~AudioStream() = default;
    // Channels (1 or 2) and rate of what read() delivers; bits are always 16.
    virtual PcmFormat format() const = 0;
    // Up to `frames` frames into out; fewer (0 included) means the end was reached.
    virtual std::size_t read(std::int16_t* out, std::size_t frames) = 0;
    // Back to the beginning; false when the source cannot go back.
    virtual bool rewind() = 0;
    // A position in the stream's own terms: an order for a module, a byte offset of the
    // decoded 16-bit data for a sampled stream. False when the stream has no such position.
    virtual bool seek(std::uint64_t position) = 0;
    // Modules repeat by themselves (their own loop points); sampled streams are rewound by
    // the mixer. True when the stream took the repeat over.
    virtual bool set_repeat(bool) { return false; }
    // A linear gain the stream applies itself (module amplification); false when it has none.
    virtual bool set_amplification(double) { return false; }
};

class Mixer;

namespace detail {
struct SampleVoiceState;
struct StreamVoiceState;
}  // namespace detail

// One playing copy of sample data (a DirectSound-style secondary buffer). Made stopped, at
// position 0, at the data's own rate, full volume, centre.
class SampleVoice {
public:
    SampleVoice(std::shared_ptr<Mixer> mixer, std::shared_ptr<const PcmData> data);
    ~SampleVoice();
    SampleVoice(const SampleVoice&) = delete;
    SampleVoice& operator=(const SampleVoice&) = delete;

    // A new voice sharing this one's data, with its own state (stopped, at the data's rate).
    std::unique_ptr<SampleVoice> duplicate() const;
    const PcmData& data() const { return *data_; }
    std::shared_ptr<const PcmData> shared_data() const { return data_; }
    const PcmFormat& format() const { return data_->format; }

    std::uint32_t frequency() const;
    void set_frequency(std::uint32_t hz);  // clamped to 100..200000
    // Hundredths of a decibel, -10000 (silence) to 0. A value outside is refused: the voice
    // keeps the volume it had.
    void set_volume(std::int32_t hundredths_db);
    std::int32_t volume() const;
    // -10000 (left only) to 10000 (right only), a value outside refused (the voice keeps the
    // pan it had): the far side is lowered by the pan's size in
    // hundredths of a decibel, the near side stays. Values beyond are clamped.
    void set_pan(std::int32_t pan);
    std::int32_t pan() const;
    // A linear gain instead of decibels (0 to 1; higher is clamped to 1).
    void set_linear_volume(double gain);
    void play(bool looping);
    void stop();
    bool playing() const;
    void set_position(std::size_t frame);
    std::size_t position() const;
    // A looping voice goes back to this frame after its last one.
    void set_loop_start(std::size_t frame);

private:
    std::shared_ptr<Mixer> mixer_;
    std::shared_ptr<const PcmData> data_;
    std::shared_ptr<detail::SampleVoiceState> state_;
};

// A stream played through the mixer. Made stopped with volume 1.
class StreamVoice {
public:
    StreamVoice(std::shared_ptr<Mixer> mixer, std::unique_ptr<AudioStream> stream);
    ~StreamVoice();
    StreamVoice(const StreamVoice&) = delete;
    StreamVoice& operator=(const StreamVoice&) = delete;

    enum class State { Stopped = 0, Playing = 1, Paused = 3 };

    void set_volume(double gain);  // linear, clamped to 0..1
    double volume() const;
    void set_repeat(bool repeat);
    bool repeat() const;
    // Plays from where the stream stands, or from the beginning with `restart`.
    void play(bool restart);
    void pause();
    void stop();
    State state() const;
    bool seek(std::uint64_t position);
    bool set_amplification(double gain);

private:
    std::shared_ptr<Mixer> mixer_;
    std::shared_ptr<detail::StreamVoiceState> state_;
};

class Mixer {
public:
    static constexpr std::uint32_t kOutputRate = 44100;

    Mixer();
    ~Mixer();
    Mixer(const Mixer&) = delete;
    Mixer& operator=(const Mixer&) = delete;

    // Fills `frames` stereo frames (interleaved left, right) at 44100 Hz.
    void mix(std::int16_t* out, std::size_t frames);

    // The output's own gain, 1.0 at start, 0..1.
    double master_gain() const;
    void set_master_gain(double gain);

    // The highest sample the output reaches (about -1 dB): a louder mix is turned down.
    static constexpr std::int32_t kLimiterCeiling = 29204;
    // The limiter's gain now, 0..1: 1 while the mix has stayed under the ceiling.
    double limiter_gain() const;

    // Voices registered with the mixer (playing or not).
    std::size_t sample_voice_count() const;
    std::size_t stream_voice_count() const;

private:
    friend class SampleVoice;
    friend class StreamVoice;

    void mix_sample(detail::SampleVoiceState& voice, std::size_t frames);
    void mix_stream(detail::StreamVoiceState& voice, std::size_t frames);

    mutable std::mutex mutex_;
    std::vector<std::shared_ptr<detail::SampleVoiceState>> samples_;
    std::vector<std::shared_ptr<detail::StreamVoiceState>> streams_;
    std::vector<std::int32_t> accumulator_;
    std::int32_t master_q16_ = 65536;
    std::int32_t limiter_q16_ = 65536;
    // The limiter's gain climbs back by this power of two of its distance from unity a frame.
    static constexpr int kLimiterReleaseShift = 12;
};

// Silences every mixer of the process for the rest of its life: from then on mix() fills
// silence without touching the voices or taking the lock. Async-signal-safe: a crashed process
// calls it from its signal handler, so that its audio device's thread, which goes on pulling
// while the crash is reported, plays nothing more.
void silence_sound_for_good();
bool sound_silenced_for_good();

// Hundredths of a decibel to a linear gain in 1/65536 (-10000 and below: 0).
std::int32_t decibels_to_q16(std::int32_t hundredths_db);

}  // namespace platform
