/*
 * Plays modules and streams through the platform mixer behind a handle-based interface. Loading
 * opens a decoder, and Add wraps it in a voice and files it in channels_ under a new handle; later
 * calls look the handle up and act on that voice. A channel's own volume is combined with the
 * global one for its kind, held in config_. Calls on an unknown handle change nothing.
 */
#include "framework/media/BassInstance.h"

#include <algorithm>

#include "framework/media/SharedBinding.h"

namespace Lumo {

BASS_INSTANCE::BASS_INSTANCE(std::shared_ptr<platform::Mixer> mixer) : mixer_(std::move(mixer)) {}

BASS_INSTANCE::~BASS_INSTANCE() = default;

// The arguments are ignored; success just means that there is a mixer.
bool BASS_INSTANCE::BASS_Init(int, std::uint32_t, std::uint32_t, platform::WindowId) { return mixer_ != nullptr; }

bool BASS_INSTANCE::BASS_Free()
{
    // Ends the voices along with their channels. nextHandle_ is not reset, so an old handle does
    // not come to name a new channel.
    channels_.clear();
    return true;
}

// The output runs on its own; starting and stopping it is the mixer's affair.
bool BASS_INSTANCE::BASS_Start() { return true; }

bool BASS_INSTANCE::BASS_Stop()
{
    // Reaches every channel of the shared binding, whoever loaded it. The channels stay, so their
    // handles can be played again.
    for (auto& [handle, channel] : channels_) channel.voice->stop();
    return true;
}

bool BASS_INSTANCE::BASS_SetConfig(std::uint32_t option, std::uint32_t value)
{
    if (option >= std::size(config_)) return false;
    // The two global volumes are capped at 100, so 150 is stored as 100; other options are stored
    // as given.
    config_[option] = option == kConfigStreamVolume || option == kConfigMusicVolume ? std::min<std::uint32_t>(value, 100) : value;
    for (auto& [handle, channel] : channels_) ApplyVolume(channel);
    return true;
}

std::uint32_t BASS_INSTANCE::BASS_GetConfig(std::uint32_t option) const
{
    return option < std::size(config_) ? config_[option] : 0;
}

std::uint32_t BASS_INSTANCE::Add(std::unique_ptr<platform::AudioStream> stream, bool module, std::uint32_t flags)
{
    // The loaders pass on whatever their decoder returned, so a null stream here means the data
    // was not recognised. Handles start at 1, which leaves 0 free to mean failure.
    if (!stream || !mixer_) return 0;
    Channel channel;
    channel.voice = std::make_unique<platform::StreamVoice>(mixer_, std::move(stream));
    channel.module = module;
    channel.voice->set_repeat((flags & kRepeatFlag) != 0);
    const std::uint32_t handle = nextHandle_++;
    // Applied before the handle is given out, so the voice has the current global volume before it
    // can be played.
    ApplyVolume(channel);
    channels_.emplace(handle, std::move(channel));
    return handle;
}

std::uint32_t BASS_INSTANCE::BASS_MusicLoad(const std::uint8_t* data, std::size_t length, std::uint32_t flags)
{
    return Add(platform::open_module_stream(data, length), true, flags);
}

std::uint32_t BASS_INSTANCE::BASS_StreamCreateFile(platform::SharedBytes data, std::uint32_t flags)
{
    if (!data || data->empty()) return 0;
    // The format is found by trying the decoders on the bytes in turn, not from a file name; the
    // first that opens wins.
    auto stream = platform::open_wav_stream(data);
    if (!stream) stream = platform::open_ogg_stream(data);
    if (!stream) stream = platform::open_mp3_stream(data);
    return Add(std::move(stream), false, flags);
}

bool BASS_INSTANCE::BASS_MusicFree(std::uint32_t handle)
{
    auto it = channels_.find(handle);
    // A stream's handle is refused here and a module's in BASS_StreamFree, so each kind is freed
    // only by its own call.
    if (it == channels_.end() || !it->second.module) return false;
    channels_.erase(it);
    return true;
}

bool BASS_INSTANCE::BASS_StreamFree(std::uint32_t handle)
{
    auto it = channels_.find(handle);
    if (it == channels_.end() || it->second.module) return false;
    channels_.erase(it);
    return true;
}

// The pointer stays good until the channel is erased, since adding to a std::map does not move its
// other entries.
BASS_INSTANCE::Channel* BASS_INSTANCE::Find(std::uint64_t handle)
{
    auto it = channels_.find(static_cast<std::uint32_t>(handle));
    return it == channels_.end() ? nullptr : &it->second;
}

const BASS_INSTANCE::Channel* BASS_INSTANCE::Find(std::uint64_t handle) const
{
    auto it = channels_.find(static_cast<std::uint32_t>(handle));
    return it == channels_.end() ? nullptr : &it->second;
}

void BASS_INSTANCE::ApplyVolume(Channel& channel)
{
    const std::uint32_t global = config_[channel.module ? kConfigMusicVolume : kConfigStreamVolume];
    // Both volumes are percentages and multiply: a channel at 50 under a global volume of 80 plays
    // at 0.5 * 0.8 = 0.4.
    channel.voice->set_volume(channel.volume / 100.0 * (global / 100.0));
}

bool BASS_INSTANCE::BASS_ChannelPlay(std::uint32_t handle, bool restart)
{
    Channel* channel = Find(handle);
    if (channel == nullptr) return false;
    channel->voice->play(restart);
    return true;
}

bool BASS_INSTANCE::BASS_ChannelStop(std::uint32_t handle)
{
    Channel* channel = Find(handle);
    if (channel == nullptr) return false;
    channel->voice->stop();
    return true;
}

bool BASS_INSTANCE::BASS_ChannelPause(std::uint32_t handle)
{
    Channel* channel = Find(handle);
    if (channel == nullptr || channel->voice->state() != platform::StreamVoice::State::Playing) return false;
    channel->voice->pause();
    return true;
}

bool BASS_INSTANCE::BASS_ChannelSetAttributes(std::uint32_t handle, int, int volume, int)
{
    Channel* channel = Find(handle);
    if (channel == nullptr) return false;
    // -1 keeps the present volume; other values are clamped, so 150 becomes 100 and -5 becomes 0.
    if (volume != -1) {
        channel->volume = std::clamp(volume, 0, 100);
        ApplyVolume(*channel);
    }
    return true;
}

bool BASS_INSTANCE::BASS_ChannelGetAttributes(std::uint32_t handle, int& volume) const
{
    const Channel* channel = Find(handle);
    if (channel == nullptr) return false;
    volume = channel->volume;
    return true;
}

bool BASS_INSTANCE::BASS_ChannelSetPosition(std::uint32_t handle, std::uint64_t position)
{
    Channel* channel = Find(handle);
    if (channel == nullptr) return false;
    if (channel->module) {
        // Music positions: 0x80000000 | order (row 0 in the high word), sign-extended.
        if ((position & 0x80000000u) == 0) return false;
        // Only the low 16 bits, the order, reach the voice: 0x80000003 seeks to order 3, and bits
        // 16 to 30 are dropped.
        return channel->voice->seek(position & 0xFFFF);
    }
    return channel->voice->seek(position);
}

std::uint32_t BASS_INSTANCE::BASS_ChannelIsActive(std::uint32_t handle) const
{
    const Channel* channel = Find(handle);
    // The voice's state is passed on as a bare number, so the platform's State values must stay
    // equal to the kActive constants. An unknown handle reads as stopped.
    return channel == nullptr ? kActiveStopped : static_cast<std::uint32_t>(channel->voice->state());
}

bool BASS_INSTANCE::BASS_ChannelSetFlags(std::uint32_t handle, std::uint32_t flags)
{
    Channel* channel = Find(handle);
    if (channel == nullptr) return false;
    // Only the repeat bit is looked at, and leaving it out turns repeating off.
    channel->voice->set_repeat((flags & kRepeatFlag) != 0);
    return true;
}

bool BASS_INSTANCE::BASS_MusicSetAttribute(std::uint32_t handle, std::uint32_t attribute, std::uint32_t value)
{
    Channel* channel = Find(handle);
    if (channel == nullptr || !channel->module || attribute != 0) return false;
    // A value of 150 asks for a gain of 1.5; streams were turned away above.
    return channel->voice->set_amplification(value / 100.0);
}

bool BASS_INSTANCE::MusicSetAmplify(std::uint32_t channel, std::uint32_t value)
{
    BASS_MusicSetAttribute(channel, 0, value);
    return true;
}

void BASS_INSTANCE::ChannelRestart(std::uint32_t channel) { BASS_ChannelPlay(channel, true); }

void BASS_INSTANCE::ChannelResume(std::uint32_t channel) { BASS_ChannelPlay(channel, false); }

void BASS_INSTANCE::PlayMusicFromOrder(std::uint32_t channel, int order, std::uint32_t flags)
{
    BASS_ChannelStop(channel);
    // Order 5 becomes 0x80000005 and, sign-extended, 0xFFFFFFFF80000005; BASS_ChannelSetPosition
    // tests bit 31 and takes the 5 from the low word.
    const auto position = static_cast<std::uint64_t>(
        static_cast<std::int64_t>(static_cast<std::int32_t>(0x80000000u | (static_cast<std::uint32_t>(order) & 0xFFFF))));
    BASS_ChannelSetPosition(channel, position);
    // Set before playing, so that the voice starts with the right repeat setting.
    BASS_ChannelSetFlags(channel, flags);
    BASS_ChannelPlay(channel, false);
}

void BASS_INSTANCE::PlayStreamWithFlags(std::uint32_t channel, bool restart, std::uint32_t flags)
{
    BASS_ChannelSetFlags(channel, flags);
    BASS_ChannelPlay(channel, restart);
}

namespace {

SharedBinding<BASS_INSTANCE>& BassBinding()
{
    // Made on the first call; acquiring and releasing must go through this same object for the
    // count to hold.
    static SharedBinding<BASS_INSTANCE> binding;
    return binding;
}

}  // namespace

BASS_INSTANCE* GetBassInstance() { return BassBinding().Acquire(); }

void ReleaseBassInstance() { BassBinding().Release(); }

}  // namespace Lumo
