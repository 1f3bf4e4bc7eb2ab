/*
 * Plays whole samples and tracker modules on the platform mixer. A file is read complete, decoded
 * into a sample or opened as a module stream, and handed out as a raw pointer that is also the key
 * of the map owning it. Samples sound through numbered channels that keep volume, loop and pause
 * state between calls, while a module has a voice of its own. Sample data is shared with the
 * voices, so it is copied before it is written. Callers share one instance through the counted
 * binding at the end.
 */
#include "framework/media/FmodInstance.h"

#include <algorithm>

#include "framework/media/SharedBinding.h"
#include "platform/audio_decoders.h"
#include "platform/files.h"

namespace Lumo {

namespace {

// The size is checked before reading, so an oversized file is never brought into memory. Empty
// files count as missing.
platform::SharedBytes ReadLooseFile(const std::string& path)
{
    const auto info = platform::file_info(path);
    if (!info || !info->is_regular || info->size == 0 || info->size > platform::kMaxSongFileBytes) return nullptr;
    auto bytes = platform::read_file(path);
    if (!bytes) return nullptr;
    return std::make_shared<const std::vector<std::uint8_t>>(std::move(*bytes));
}

}  // namespace

FMOD_INSTANCE::FMOD_INSTANCE(std::shared_ptr<platform::Mixer> mixer) : mixer_(std::move(mixer)) {}

FMOD_INSTANCE::~FMOD_INSTANCE() = default;

// FSOUND_Sample_Load and FSOUND_Sample_Alloc both end here, so an invalid format is turned away in
// one place.
FSOUND_SAMPLE* FMOD_INSTANCE::FSOUND_Sample_FromPcm(platform::PcmData data)
{
    if (!data.format.valid()) return nullptr;
    auto sample = std::make_unique<FSOUND_SAMPLE>();
    sample->data = std::make_shared<platform::PcmData>(std::move(data));
    // Taken before the move below, after which the local pointer is null.
    FSOUND_SAMPLE* raw = sample.get();
    samples_.emplace(raw, std::move(sample));
    return raw;
}

FSOUND_SAMPLE* FMOD_INSTANCE::FSOUND_Sample_Load(const std::string& path)
{
    const platform::SharedBytes bytes = ReadLooseFile(path);
    if (!bytes) return nullptr;
    platform::PcmData data;
    platform::WavLayout layout;
    // A WAV needs no decoding: its data bytes are copied as they stand, so offset 44 and size 1000
    // take bytes 44 to 1043. Ogg and then MP3 are tried only when the WAV parser refuses.
    if (platform::parse_wav(bytes->data(), bytes->size(), layout)) {
        data.format = layout.format;
        data.bytes.assign(bytes->begin() + static_cast<std::ptrdiff_t>(layout.data_offset),
                          bytes->begin() + static_cast<std::ptrdiff_t>(layout.data_offset + layout.data_size));
    } else if (!platform::decode_ogg(platform::memory_source(bytes), data) && !platform::decode_mp3(bytes, data)) {
        return nullptr;
    }
    return FSOUND_Sample_FromPcm(std::move(data));
}

// Makes a silent sample to be filled through FSOUND_Sample_Lock. Without mode bits it is 16-bit
// stereo, so 1000 frames take 4000 bytes.
FSOUND_SAMPLE* FMOD_INSTANCE::FSOUND_Sample_Alloc(std::uint32_t frames, std::uint32_t mode, std::uint32_t frequency)
{
    platform::PcmData data;
    data.format = platform::PcmFormat{static_cast<std::uint16_t>((mode & kModeMono) ? 1 : 2), frequency,
                                      static_cast<std::uint16_t>((mode & kMode8Bits) ? 8 : 16)};
    // Multiplied in 64 bits, so a large frame count cannot wrap below the limit.
    const std::uint64_t bytes = std::uint64_t{frames} * data.format.block_align();
    if (bytes > platform::kMaxDecodedBytes) return nullptr;
    // 8-bit samples are unsigned and rest at 0x80; 16-bit ones rest at zero.
    data.bytes.assign(static_cast<std::size_t>(bytes), (mode & kMode8Bits) ? 0x80 : 0);
    return FSOUND_Sample_FromPcm(std::move(data));
}

void FMOD_INSTANCE::FSOUND_Sample_Free(FSOUND_SAMPLE* sample) { samples_.erase(sample); }

// Worked out from the format and loop points, not from a stored mode: 8-bit mono with loop points
// gives 0x20 + 0x8 + 2 = 0x2A.
std::uint32_t FMOD_INSTANCE::FSOUND_Sample_GetMode(const FSOUND_SAMPLE* sample) const
{
    if (sample == nullptr) return 0;
    std::uint32_t mode = sample->data->format.channels == 1 ? kModeMono : 0;
    if (sample->data->format.bits == 8) mode |= kMode8Bits;
    if (sample->loopPoints) mode |= kModeLoopNormal;
    return mode;
}

std::uint32_t FMOD_INSTANCE::FSOUND_Sample_GetDefaults(const FSOUND_SAMPLE* sample) const
{
    return sample != nullptr ? sample->data->format.rate : 0;
}

std::uint32_t FMOD_INSTANCE::FSOUND_Sample_GetLength(const FSOUND_SAMPLE* sample) const
{
    return sample != nullptr ? static_cast<std::uint32_t>(sample->data->frames()) : 0;
}

std::uint8_t* FMOD_INSTANCE::FSOUND_Sample_Lock(FSOUND_SAMPLE* sample, std::size_t offset, std::size_t length)
{
    // Comparing with the bytes left avoids a sum that could wrap. With 100 bytes and offset 60, a
    // length of 40 passes and 41 fails.
    if (sample == nullptr || offset > sample->data->bytes.size() || length > sample->data->bytes.size() - offset)
        return nullptr;
    // Data shared with a playing voice is never written: the sample takes a copy first.
    if (sample->data.use_count() > 1) sample->data = std::make_shared<platform::PcmData>(*sample->data);
    return sample->data->bytes.data() + offset;
}

// Nothing to write back: the locked pointer leads straight into the sample's data.
void FMOD_INSTANCE::FSOUND_Sample_Unlock(FSOUND_SAMPLE*) {}

// Only the start is kept. It reaches a voice at the next FSOUND_PlaySound; one already playing is
// not changed.
bool FMOD_INSTANCE::FSOUND_Sample_SetLoopPoints(FSOUND_SAMPLE* sample, std::uint32_t start, std::uint32_t)
{
    if (sample == nullptr) return false;
    sample->loopStart = start;
    sample->loopPoints = true;
    return true;
}

bool FMOD_INSTANCE::FSOUND_PlaySound(int channel, FSOUND_SAMPLE* sample)
{
    if (sample == nullptr || !mixer_ || sample->data->frames() == 0) return false;
    // Creates the channel on first use at volume 100; a volume set earlier still applies. The new
    // voice replaces the channel's old one.
    Channel& c = channels_[channel];
    c.voice = std::make_unique<platform::SampleVoice>(mixer_, sample->data);
    c.voice->set_loop_start(sample->loopStart);
    c.voice->set_linear_volume(c.volume / 100.0);
    c.looping = sample->loopPoints;
    c.paused = false;
    c.voice->play(c.looping);
    return true;
}

bool FMOD_INSTANCE::FSOUND_StopSound(int channel)
{
    auto it = channels_.find(channel);
    if (it == channels_.end() || !it->second.voice) return false;
    it->second.voice->stop();
    // Without this, a later unpause would start the stopped sound again.
    it->second.paused = false;
    return true;
}

bool FMOD_INSTANCE::FSOUND_SetVolume(int channel, int volume)
{
    // The volume is stored even when the channel has no voice yet, for the next sound played on
    // it.
    Channel& c = channels_[channel];
    c.volume = std::clamp(volume, 0, 100);
    if (c.voice) c.voice->set_linear_volume(c.volume / 100.0);
    return true;
}

bool FMOD_INSTANCE::FSOUND_SetPaused(int channel, bool paused)
{
    auto it = channels_.find(channel);
    if (it == channels_.end() || !it->second.voice) return false;
    Channel& c = it->second;
    // Pausing is a stop plus a flag. The flag is set only for a sounding voice, so unpausing a
    // finished or stopped channel starts nothing.
    if (paused && c.voice->playing()) {
        c.voice->stop();
        c.paused = true;
    } else if (!paused && c.paused) {
        c.voice->play(c.looping);
        c.paused = false;
    }
    return true;
}

bool FMOD_INSTANCE::FSOUND_SetLoopMode(int channel, std::uint32_t mode)
{
    auto it = channels_.find(channel);
    if (it == channels_.end() || !it->second.voice) return false;
    it->second.looping = mode == 2;
    // A playing voice needs a new play call to take the changed mode; a paused one gets it when
    // resumed.
    if (it->second.voice->playing()) it->second.voice->play(it->second.looping);
    return true;
}

// A paused channel counts as playing, although its voice is stopped.
bool FMOD_INSTANCE::FSOUND_IsPlaying(int channel) const
{
    auto it = channels_.find(channel);
    return it != channels_.end() && it->second.voice && (it->second.voice->playing() || it->second.paused);
}

FMUSIC_MODULE* FMOD_INSTANCE::FMUSIC_LoadSong(const std::string& path)
{
    const platform::SharedBytes bytes = ReadLooseFile(path);
    if (!bytes || !mixer_) return nullptr;
    auto stream = platform::open_module_stream(bytes->data(), bytes->size());
    if (!stream) return nullptr;
    auto module = std::make_unique<FMUSIC_MODULE>();
    module->voice = std::make_unique<platform::StreamVoice>(mixer_, std::move(stream));
    FMUSIC_MODULE* raw = module.get();
    modules_.emplace(raw, std::move(module));
    return raw;
}

bool FMOD_INSTANCE::FMUSIC_FreeSong(FMUSIC_MODULE* module) { return modules_.erase(module) != 0; }

bool FMOD_INSTANCE::FMUSIC_PlaySong(FMUSIC_MODULE* module)
{
    if (module == nullptr) return false;
    module->voice->play(true);
    return true;
}

bool FMOD_INSTANCE::FMUSIC_StopSong(FMUSIC_MODULE* module)
{
    if (module == nullptr) return false;
    module->voice->stop();
    return true;
}

// 2 repeats; every other value plays once.
bool FMOD_INSTANCE::FMUSIC_SetLooping(FMUSIC_MODULE* module, int looping)
{
    if (module == nullptr) return false;
    module->voice->set_repeat(looping == 2);
    return true;
}

bool FMOD_INSTANCE::FMUSIC_SetOrder(FMUSIC_MODULE* module, int order)
{
    // Negative orders are refused before the cast, which would turn -1 into a huge position.
    return module != nullptr && order >= 0 && module->voice->seek(static_cast<std::uint64_t>(order));
}

bool FMOD_INSTANCE::FMUSIC_SetPaused(FMUSIC_MODULE* module, bool paused)
{
    if (module == nullptr) return false;
    // Only a paused voice is resumed, so unpausing a stopped module does not start it.
    if (paused)
        module->voice->pause();
    else if (module->voice->state() == platform::StreamVoice::State::Paused)
        module->voice->play(false);
    return true;
}

bool FMOD_INSTANCE::FMUSIC_SetMasterVolume(FMUSIC_MODULE* module, int volume)
{
    if (module == nullptr) return false;
    module->voice->set_volume(std::clamp(volume, 0, 100) / 100.0);
    return true;
}

bool FMOD_INSTANCE::FMUSIC_IsPlaying(FMUSIC_MODULE* module) const
{
    return module != nullptr && module->voice->state() != platform::StreamVoice::State::Stopped;
}

namespace {

// A local static is built on the first call, so it does not depend on the start-up order of other
// globals. Each acquire needs its own release.
SharedBinding<FMOD_INSTANCE>& FmodBinding()
{
    static SharedBinding<FMOD_INSTANCE> binding;
    return binding;
}

}  // namespace

FMOD_INSTANCE* GetFmodInstance() { return FmodBinding().Acquire(); }

void ReleaseFmodInstance() { FmodBinding().Release(); }

}  // namespace Lumo
