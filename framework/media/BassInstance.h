#pragma once
// The music library binding of the BASS player, standing on the platform mixer. It keeps the
// newer BASS generation's calls and values: handles for modules and streams, volumes 0..100
// with -1 (frequency) and -101 (pan) as "unchanged", active states 0 stopped, 1 playing,
// 3 paused, the repeat flag 4, order positions 0x80000000 | order, byte positions for streams
// and the global music (6) and stream (5) volumes. Flags 0x200 and 0x8200 are accepted and
// ignored.
//
// One binding is shared by reference count (GetBassInstance / ReleaseBassInstance).
#include <cstdint>
#include <map>
#include <memory>

#include "platform/audio_decoders.h"
#include "platform/audio_mixer.h"
#include "platform/window_messages.h"

namespace Lumo {

class BASS_INSTANCE {
public:
    static constexpr std::uint32_t kRepeatFlag = 4;
    static constexpr std::uint32_t kActiveStopped = 0;
    static constexpr std::uint32_t kActivePlaying = 1;
    static constexpr std::uint32_t kActivePaused = 3;
    static constexpr std::uint32_t kConfigBuffer = 0;
    static constexpr std::uint32_t kConfigStreamVolume = 5;
    static constexpr std::uint32_t kConfigMusicVolume = 6;

    explicit BASS_INSTANCE(std::shared_ptr<platform::Mixer> mixer);
    ~BASS_INSTANCE();
    BASS_INSTANCE(const BASS_INSTANCE&) = delete;
    BASS_INSTANCE& operator=(const BASS_INSTANCE&) = delete;

    bool BASS_Init(int device, std::uint32_t frequency, std::uint32_t flags, platform::WindowId window);
    bool BASS_Free();
    bool BASS_Start();
    bool BASS_Stop();
    bool BASS_SetConfig(std::uint32_t option, std::uint32_t value);
    std::uint32_t BASS_GetConfig(std::uint32_t option) const;

    // A module from memory (the module keeps its own copy); 0 when the bytes are no module.
    std::uint32_t BASS_MusicLoad(const std::uint8_t* data, std::size_t length, std::uint32_t flags);
    // A stream (WAV, Ogg Vorbis or MP3) reading the shared bytes in place; 0 when none fits.
    std::uint32_t BASS_StreamCreateFile(platform::SharedBytes data, std::uint32_t flags);
    bool BASS_MusicFree(std::uint32_t handle);
    bool BASS_StreamFree(std::uint32_t handle);

    bool BASS_ChannelPlay(std::uint32_t handle, bool restart);
    bool BASS_ChannelStop(std::uint32_t handle);
    bool BASS_ChannelPause(std::uint32_t handle);
    // volume 0..100 or -1; frequency and pan are not supported and must be "unchanged".
    bool BASS_ChannelSetAttributes(std::uint32_t handle, int frequency, int volume, int pan);
    bool BASS_ChannelGetAttributes(std::uint32_t handle, int& volume) const;
    bool BASS_ChannelSetPosition(std::uint32_t handle, std::uint64_t position);
    std::uint32_t BASS_ChannelIsActive(std::uint32_t handle) const;
    bool BASS_ChannelSetFlags(std::uint32_t handle, std::uint32_t flags);
    // Attribute 0: amplification, a linear gain of value / 100 on the module.
    bool BASS_MusicSetAttribute(std::uint32_t handle, std::uint32_t attribute, std::uint32_t value);

    bool MusicSetAmplify(std::uint32_t channel, std::uint32_t value);
    void ChannelRestart(std::uint32_t channel);
    void ChannelResume(std::uint32_t channel);
    void PlayMusicFromOrder(std::uint32_t channel, int order, std::uint32_t flags);
    void PlayStreamWithFlags(std::uint32_t channel, bool restart, std::uint32_t flags);

private:
    struct Channel {
        std::unique_ptr<platform::StreamVoice> voice;
        bool module = false;
        int volume = 100;
    };
    Channel* Find(std::uint64_t handle);
    const Channel* Find(std::uint64_t handle) const;
    std::uint32_t Add(std::unique_ptr<platform::AudioStream> stream, bool module, std::uint32_t flags);
    void ApplyVolume(Channel& channel);

    std::shared_ptr<platform::Mixer> mixer_;
    std::map<std::uint32_t, Channel> channels_;
    std::uint32_t nextHandle_ = 1;
    std::uint32_t config_[8] = {500, 0, 0, 0, 0, 100, 100, 0};
};

// The shared binding, made on first use; null when there is no audio output.
BASS_INSTANCE* GetBassInstance();
void ReleaseBassInstance();

}  // namespace Lumo
