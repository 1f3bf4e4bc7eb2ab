#include "platform/audio_mixer.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>

// Mixing arithmetic, all integer so a headless run gives the same bytes on every machine:
// - A voice's position is a 32.32 fixed-point frame index; each output frame advances it by
//   step = (frequency << 32) / 44100 (truncated).
// - The sample at a position is interpolated linearly between frame i and the next one:
//   s = a + ((b - a) * f) >> 16 with f the top 16 bits of the fraction. 8-bit data is first
//   widened to 16 bits as (byte - 128) * 256; a mono source feeds both sides.
// - Each side is scaled by its gain in 1/65536: (s * gain) >> 16, and added into a 32-bit
//   accumulator per output sample. A sample voice's gain is 65536 * 10^(volume / 2000)
//   (volume in hundredths of a decibel, -10000 and below silent); its pan lowers only the far
//   side by |pan| hundredths of a decibel. A stream voice's gain is its linear volume * 65536.
// - The mix = (accumulator * master) >> 16, master being the output's gain in 1/65536.
// - A peak limiter keeps the output below full scale: its gain (1/65536, unity while the mix
//   stays under the ceiling) drops at once to ceiling / peak for a frame whose larger side
//   would pass the ceiling, is applied to both sides alike (the stereo picture stays), and
//   climbs back towards unity by 1/4096 of the distance a frame (never by less than 1), about a
//   tenth of a second. So several loud voices at once are turned down together instead of
//   being cut flat at full scale, while a mix under the ceiling passes sample for sample.
namespace platform {

namespace {

constexpr std::int32_t kUnity = 65536;

// Set once, from a crashed process's signal handler, and read by every mix without a lock.
std::atomic<bool> g_sound_silenced{false};
static_assert(std::atomic<bool>::is_always_lock_free, "set from a signal handler");

std::int32_t clamp_gain(double gain)
{
    if (!(gain > 0.0)) return 0;
    if (gain >= 1.0) return kUnity;
    return static_cast<std::int32_t>(std::lround(gain * kUnity));
}

std::uint64_t step_for(std::uint32_t rate)
{
    return (static_cast<std::uint64_t>(rate) << 32) / Mixer::kOutputRate;
}

template <int Bits>
inline std::int32_t sample_at(const std::uint8_t* bytes, std::size_t index)
{
    if constexpr (Bits == 8) {
        return (static_cast<std::int32_t>(bytes[index]) - 128) * 256;
    } else {
        std::int16_t value;
        std::memcpy(&value, bytes + index * 2, 2);
        return value;
    }
}

inline std::int32_t lerp(std::int32_t a, std::int32_t b, std::int32_t fraction)
{
    return a + static_cast<std::int32_t>((static_cast<std::int64_t>(b - a) * fraction) >> 16);
}

}  // namespace

bool PcmFormat::valid() const
{
    return (channels == 1 || channels == 2) && (bits == 8 || bits == 16) && rate >= 1000 && rate <= 192000;
}

std::int32_t decibels_to_q16(std::int32_t hundredths_db)
{
    if (hundredths_db <= -10000) return 0;
    if (hundredths_db >= 0) return kUnity;
    return static_cast<std::int32_t>(std::lround(kUnity * std::pow(10.0, hundredths_db / 2000.0)));
}

namespace detail {

struct SampleVoiceState {
    std::shared_ptr<const PcmData> data;
    std::uint32_t frequency = 22050;
    std::int32_t volume_db = 0;
    std::int32_t pan = 0;
    bool linear = false;
    double linear_gain = 1.0;
    std::int32_t gain_left = kUnity;
    std::int32_t gain_right = kUnity;
    bool playing = false;
    bool looping = false;
    std::uint64_t position = 0;  // 32.32 frames
    std::size_t loop_start = 0;

    void update_gains()
    {
        const std::int32_t base = linear ? clamp_gain(linear_gain) : decibels_to_q16(volume_db);
        const std::int32_t far = decibels_to_q16(-std::abs(pan));
        gain_left = base;
        gain_right = base;
        if (pan > 0)
            gain_left = static_cast<std::int32_t>((static_cast<std::int64_t>(base) * far) >> 16);
        else if (pan < 0)
            gain_right = static_cast<std::int32_t>((static_cast<std::int64_t>(base) * far) >> 16);
    }
};

struct StreamVoiceState {
    std::unique_ptr<AudioStream> stream;
    PcmFormat format;
    double volume = 1.0;
    std::int32_t gain = kUnity;
    bool repeat = false;
    bool stream_repeats = false;
    StreamVoice::State state = StreamVoice::State::Stopped;
    std::vector<std::int16_t> buffer;  // decoded frames not yet passed
    std::size_t buffered = 0;          // frames in buffer
    std::uint64_t position = 0;        // 32.32 frames from the buffer's start
    bool ended = false;

    void reset_buffer()
    {
        buffered = 0;
        position = 0;
        ended = false;
    }

    // Makes frames idx and idx + 1 available when the stream has them.
    void fill(std::size_t index)
    {
        const std::size_t channels = format.channels;
        if (index > 0 && index <= buffered) {
            std::memmove(buffer.data(), buffer.data() + index * channels, (buffered - index) * channels * 2);
            buffered -= index;
            position -= static_cast<std::uint64_t>(index) << 32;
        }
        constexpr std::size_t kChunk = 2048;
        bool rewound = false;
        while (buffered < 2 && !ended) {
            if (buffer.size() < (buffered + kChunk) * channels) buffer.resize((buffered + kChunk) * channels);
            const std::size_t got = stream->read(buffer.data() + buffered * channels, kChunk);
            buffered += got;
            if (got > 0) rewound = false;
            if (got < kChunk) {
                // A repeating stream starts again; one that gives nothing even after a
                // rewind ends, so an empty stream cannot spin here.
                if (repeat && !stream_repeats && !rewound && stream->rewind()) {
                    rewound = true;
                    continue;
                }
                if (got == 0 || !repeat) ended = true;
            }
        }
    }
};

}  // namespace detail

// --- SampleVoice ---------------------------------------------------------------------------------

SampleVoice::SampleVoice(std::shared_ptr<Mixer> mixer, std::shared_ptr<const PcmData> data)
    : mixer_(std::move(mixer)), data_(std::move(data)), state_(std::make_shared<detail::SampleVoiceState>())
{
    state_->data = data_;
    state_->frequency = data_->format.rate;
    state_->update_gains();
    std::lock_guard lock(mixer_->mutex_);
    mixer_->samples_.push_back(state_);
}

SampleVoice::~SampleVoice()
{
    std::lock_guard lock(mixer_->mutex_);
    auto& list = mixer_->samples_;
    list.erase(std::remove(list.begin(), list.end(), state_), list.end());
}

std::unique_ptr<SampleVoice> SampleVoice::duplicate() const { return std::make_unique<SampleVoice>(mixer_, data_); }

std::uint32_t SampleVoice::frequency() const
{
    std::lock_guard lock(mixer_->mutex_);
    return state_->frequency;
}

void SampleVoice::set_frequency(std::uint32_t hz)
{
    std::lock_guard lock(mixer_->mutex_);
    state_->frequency = std::clamp<std::uint32_t>(hz, 100, 200000);
}

void SampleVoice::set_volume(std::int32_t hundredths_db)
{
    if (hundredths_db < -10000 || hundredths_db > 0) return;
    std::lock_guard lock(mixer_->mutex_);
    state_->volume_db = hundredths_db;
    state_->linear = false;
    state_->update_gains();
}

std::int32_t SampleVoice::volume() const
{
    std::lock_guard lock(mixer_->mutex_);
    return state_->volume_db;
}

void SampleVoice::set_pan(std::int32_t pan)
{
    if (pan < -10000 || pan > 10000) return;
    std::lock_guard lock(mixer_->mutex_);
    state_->pan = pan;
    state_->update_gains();
}

std::int32_t SampleVoice::pan() const
{
    std::lock_guard lock(mixer_->mutex_);
    return state_->pan;
}

void SampleVoice::set_linear_volume(double gain)
{
    std::lock_guard lock(mixer_->mutex_);
    state_->linear = true;
    state_->linear_gain = gain;
    state_->update_gains();
}

void SampleVoice::play(bool looping)
{
    std::lock_guard lock(mixer_->mutex_);
    state_->looping = looping;
    state_->playing = true;
}

void SampleVoice::stop()
{
    std::lock_guard lock(mixer_->mutex_);
    state_->playing = false;
}

bool SampleVoice::playing() const
{
    std::lock_guard lock(mixer_->mutex_);
    return state_->playing;
}

void SampleVoice::set_position(std::size_t frame)
{
    std::lock_guard lock(mixer_->mutex_);
    state_->position = static_cast<std::uint64_t>(std::min(frame, data_->frames())) << 32;
}

std::size_t SampleVoice::position() const
{
    std::lock_guard lock(mixer_->mutex_);
    return static_cast<std::size_t>(state_->position >> 32);
}

void SampleVoice::set_loop_start(std::size_t frame)
{
    std::lock_guard lock(mixer_->mutex_);
    state_->loop_start = frame < data_->frames() ? frame : 0;
}

// --- StreamVoice ---------------------------------------------------------------------------------

StreamVoice::StreamVoice(std::shared_ptr<Mixer> mixer, std::unique_ptr<AudioStream> stream)
    : mixer_(std::move(mixer)), state_(std::make_shared<detail::StreamVoiceState>())
{
    state_->format = stream->format();
    state_->stream = std::move(stream);
    std::lock_guard lock(mixer_->mutex_);
    mixer_->streams_.push_back(state_);
}

StreamVoice::~StreamVoice()
{
    std::lock_guard lock(mixer_->mutex_);
    auto& list = mixer_->streams_;
    list.erase(std::remove(list.begin(), list.end(), state_), list.end());
}

void StreamVoice::set_volume(double gain)
{
    std::lock_guard lock(mixer_->mutex_);
    state_->volume = std::clamp(gain, 0.0, 1.0);
    state_->gain = clamp_gain(state_->volume);
}

double StreamVoice::volume() const
{
    std::lock_guard lock(mixer_->mutex_);
    return state_->volume;
}

void StreamVoice::set_repeat(bool repeat)
{
    std::lock_guard lock(mixer_->mutex_);
    state_->repeat = repeat;
    state_->stream_repeats = state_->stream->set_repeat(repeat);
}

bool StreamVoice::repeat() const
{
    std::lock_guard lock(mixer_->mutex_);
    return state_->repeat;
}

void StreamVoice::play(bool restart)
{
    std::lock_guard lock(mixer_->mutex_);
    if (restart || state_->ended) {
        state_->stream->rewind();
        state_->reset_buffer();
    }
    state_->state = State::Playing;
}

void StreamVoice::pause()
{
    std::lock_guard lock(mixer_->mutex_);
    if (state_->state == State::Playing) state_->state = State::Paused;
}

void StreamVoice::stop()
{
    std::lock_guard lock(mixer_->mutex_);
    state_->state = State::Stopped;
}

StreamVoice::State StreamVoice::state() const
{
    std::lock_guard lock(mixer_->mutex_);
    return state_->state;
}

bool StreamVoice::seek(std::uint64_t position)
{
    std::lock_guard lock(mixer_->mutex_);
    const bool ok = state_->stream->seek(position);
    if (ok) state_->reset_buffer();
    return ok;
}

bool StreamVoice::set_amplification(double gain)
{
    std::lock_guard lock(mixer_->mutex_);
    return state_->stream->set_amplification(gain);
}

// --- Mixer ---------------------------------------------------------------------------------------

Mixer::Mixer() = default;
Mixer::~Mixer() = default;

double Mixer::master_gain() const
{
    std::lock_guard lock(mutex_);
    return master_q16_ / static_cast<double>(kUnity);
}

void Mixer::set_master_gain(double gain)
{
    std::lock_guard lock(mutex_);
    master_q16_ = clamp_gain(gain);
}

std::size_t Mixer::sample_voice_count() const
{
    std::lock_guard lock(mutex_);
    return samples_.size();
}

std::size_t Mixer::stream_voice_count() const
{
    std::lock_guard lock(mutex_);
    return streams_.size();
}

namespace {

template <int Bits, int Channels>
void mix_sample_frames(detail::SampleVoiceState& voice, std::int32_t* acc, std::size_t frames)
{
    const std::uint8_t* bytes = voice.data->bytes.data();
    const std::size_t count = voice.data->frames();
    const std::uint64_t step = step_for(voice.frequency);
    const std::uint64_t end = static_cast<std::uint64_t>(count) << 32;
    const std::int32_t gl = voice.gain_left;
    const std::int32_t gr = voice.gain_right;
    std::uint64_t position = voice.position;
    for (std::size_t i = 0; i < frames; ++i) {
        if (position >= end) {
            if (!voice.looping) {
                voice.playing = false;
                position = 0;
                break;
            }
            const std::uint64_t loop_start = static_cast<std::uint64_t>(voice.loop_start) << 32;
            const std::uint64_t loop_length = end - loop_start;
            position = loop_start + (position - end) % loop_length;
        }
        const std::size_t index = static_cast<std::size_t>(position >> 32);
        const std::size_t next = index + 1 < count ? index + 1 : (voice.looping ? voice.loop_start : index);
        const std::int32_t fraction = static_cast<std::int32_t>((position >> 16) & 0xFFFF);
        const std::int32_t left = lerp(sample_at<Bits>(bytes, index * Channels), sample_at<Bits>(bytes, next * Channels),
                                       fraction);
        std::int32_t right = left;
        if constexpr (Channels == 2)
            right = lerp(sample_at<Bits>(bytes, index * 2 + 1), sample_at<Bits>(bytes, next * 2 + 1), fraction);
        acc[2 * i] += static_cast<std::int32_t>((static_cast<std::int64_t>(left) * gl) >> 16);
        acc[2 * i + 1] += static_cast<std::int32_t>((static_cast<std::int64_t>(right) * gr) >> 16);
        position += step;
    }
    if (position >= end && !voice.looping) {
        voice.playing = false;
        position = 0;
    }
    voice.position = position;
}

}  // namespace

void Mixer::mix_sample(detail::SampleVoiceState& voice, std::size_t frames)
{
    if (voice.data->frames() == 0) {
        voice.playing = false;
        return;
    }
    std::int32_t* acc = accumulator_.data();
    const PcmFormat& format = voice.data->format;
    if (format.bits == 8)
        format.channels == 2 ? mix_sample_frames<8, 2>(voice, acc, frames) : mix_sample_frames<8, 1>(voice, acc, frames);
    else
        format.channels == 2 ? mix_sample_frames<16, 2>(voice, acc, frames)
                             : mix_sample_frames<16, 1>(voice, acc, frames);
}

void Mixer::mix_stream(detail::StreamVoiceState& voice, std::size_t frames)
{
    std::int32_t* acc = accumulator_.data();
    const std::uint64_t step = step_for(voice.format.rate);
    const bool stereo = voice.format.channels == 2;
    for (std::size_t i = 0; i < frames; ++i) {
        std::size_t index = static_cast<std::size_t>(voice.position >> 32);
        if (index + 1 >= voice.buffered && !voice.ended) {
            voice.fill(index);
            index = static_cast<std::size_t>(voice.position >> 32);
        }
        if (index >= voice.buffered) {
            // The end: stopped, and the next play starts from the beginning.
            voice.state = StreamVoice::State::Stopped;
            voice.stream->rewind();
            voice.reset_buffer();
            return;
        }
        const std::size_t next = index + 1 < voice.buffered ? index + 1 : index;
        const std::int32_t fraction = static_cast<std::int32_t>((voice.position >> 16) & 0xFFFF);
        const std::int16_t* b = voice.buffer.data();
        std::int32_t left;
        std::int32_t right;
        if (stereo) {
            left = lerp(b[index * 2], b[next * 2], fraction);
            right = lerp(b[index * 2 + 1], b[next * 2 + 1], fraction);
        } else {
            left = right = lerp(b[index], b[next], fraction);
        }
        acc[2 * i] += static_cast<std::int32_t>((static_cast<std::int64_t>(left) * voice.gain) >> 16);
        acc[2 * i + 1] += static_cast<std::int32_t>((static_cast<std::int64_t>(right) * voice.gain) >> 16);
        voice.position += step;
    }
}

void Mixer::mix(std::int16_t* out, std::size_t frames)
{
    // Before the lock: the thread that crashed may hold it for good.
    if (g_sound_silenced.load(std::memory_order_relaxed)) {
        std::fill(out, out + frames * 2, std::int16_t{0});
        return;
    }
    std::lock_guard lock(mutex_);
    accumulator_.assign(frames * 2, 0);
    for (auto& voice : samples_)
        if (voice->playing) mix_sample(*voice, frames);
    for (auto& voice : streams_)
        if (voice->state == StreamVoice::State::Playing) mix_stream(*voice, frames);
    for (std::size_t i = 0; i < frames; ++i) {
        const std::int64_t left = (static_cast<std::int64_t>(accumulator_[2 * i]) * master_q16_) >> 16;
        const std::int64_t right = (static_cast<std::int64_t>(accumulator_[2 * i + 1]) * master_q16_) >> 16;
        const std::int64_t peak = std::max(std::abs(left), std::abs(right));
        if (((peak * limiter_q16_) >> 16) > kLimiterCeiling)
            limiter_q16_ = static_cast<std::int32_t>((static_cast<std::int64_t>(kLimiterCeiling) << 16) / peak);
        // Floor division keeps |value| * gain within the ceiling on both signs.
        out[2 * i] = static_cast<std::int16_t>((left * limiter_q16_) >> 16);
        out[2 * i + 1] = static_cast<std::int16_t>((right * limiter_q16_) >> 16);
        if (limiter_q16_ < kUnity)
            limiter_q16_ += std::max<std::int32_t>(1, (kUnity - limiter_q16_) >> kLimiterReleaseShift);
    }
}

void silence_sound_for_good() { g_sound_silenced.store(true, std::memory_order_relaxed); }

bool sound_silenced_for_good() { return g_sound_silenced.load(std::memory_order_relaxed); }

double Mixer::limiter_gain() const
{
    std::lock_guard lock(mutex_);
    return limiter_q16_ / static_cast<double>(kUnity);
}

}  // namespace platform
