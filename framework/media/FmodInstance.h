#pragma once
// The binding of the FMOD-style music player, standing on the platform mixer. It keeps the
// calls and values the player relies on: samples loaded whole from loose files (WAV, Ogg
// Vorbis, MP3) with their mode bits (0x20 mono, 0x8 8-bit, 2 normal loop), lockable data and
// loop points; sample playback on numbered channels with volumes 0..100 and loop modes 1 (once)
// and 2 (repeat); modules with looping 2 (repeat) / 1 (once), orders, pause and volumes 0..100.
//
// One binding is shared by reference count (GetFmodInstance / ReleaseFmodInstance).
#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "platform/audio_mixer.h"

namespace Lumo {

struct FSOUND_SAMPLE {
    std::shared_ptr<platform::PcmData> data;
    std::size_t loopStart = 0;
    bool loopPoints = false;
};

struct FMUSIC_MODULE {
    std::unique_ptr<platform::StreamVoice> voice;
};

class FMOD_INSTANCE {
public:
    static constexpr std::uint32_t kModeLoopNormal = 2;
    static constexpr std::uint32_t kMode8Bits = 0x8;
    static constexpr std::uint32_t kModeMono = 0x20;

    explicit FMOD_INSTANCE(std::shared_ptr<platform::Mixer> mixer);
    ~FMOD_INSTANCE();
    FMOD_INSTANCE(const FMOD_INSTANCE&) = delete;
    FMOD_INSTANCE& operator=(const FMOD_INSTANCE&) = delete;

    // A loose file decoded whole; null when it is missing, too large or not a sound.
    FSOUND_SAMPLE* FSOUND_Sample_Load(const std::string& path);
    // A sample made from decoded data (the player's sample cache).
    FSOUND_SAMPLE* FSOUND_Sample_FromPcm(platform::PcmData data);
    FSOUND_SAMPLE* FSOUND_Sample_Alloc(std::uint32_t frames, std::uint32_t mode, std::uint32_t frequency);
    void FSOUND_Sample_Free(FSOUND_SAMPLE* sample);
    std::uint32_t FSOUND_Sample_GetMode(const FSOUND_SAMPLE* sample) const;
    std::uint32_t FSOUND_Sample_GetDefaults(const FSOUND_SAMPLE* sample) const;  // frequency
    std::uint32_t FSOUND_Sample_GetLength(const FSOUND_SAMPLE* sample) const;    // frames
    // The bytes from `offset` for `length`; null when the range is outside the data. The data
    // may be written until the sample is next played.
    std::uint8_t* FSOUND_Sample_Lock(FSOUND_SAMPLE* sample, std::size_t offset, std::size_t length);
    void FSOUND_Sample_Unlock(FSOUND_SAMPLE* sample);
    bool FSOUND_Sample_SetLoopPoints(FSOUND_SAMPLE* sample, std::uint32_t start, std::uint32_t end);

    bool FSOUND_PlaySound(int channel, FSOUND_SAMPLE* sample);
    bool FSOUND_StopSound(int channel);
    bool FSOUND_SetVolume(int channel, int volume);
    bool FSOUND_SetPaused(int channel, bool paused);
    bool FSOUND_SetLoopMode(int channel, std::uint32_t mode);
    bool FSOUND_IsPlaying(int channel) const;

    FMUSIC_MODULE* FMUSIC_LoadSong(const std::string& path);
    bool FMUSIC_FreeSong(FMUSIC_MODULE* module);
    bool FMUSIC_PlaySong(FMUSIC_MODULE* module);
    bool FMUSIC_StopSong(FMUSIC_MODULE* module);
    bool FMUSIC_SetLooping(FMUSIC_MODULE* module, int looping);
    bool FMUSIC_SetOrder(FMUSIC_MODULE* module, int order);
    bool FMUSIC_SetPaused(FMUSIC_MODULE* module, bool paused);
    bool FMUSIC_SetMasterVolume(FMUSIC_MODULE* module, int volume);
    bool FMUSIC_IsPlaying(FMUSIC_MODULE* module) const;

private:
    struct Channel {
        std::unique_ptr<platform::SampleVoice> voice;
        bool looping = false;
        bool paused = false;
        int volume = 100;
    };

    std::shared_ptr<platform::Mixer> mixer_;
    // Both by handle: looked up by the handles handed out, never walked (freed with the instance).
    std::map<FSOUND_SAMPLE*, std::unique_ptr<FSOUND_SAMPLE>> samples_;
    std::map<FMUSIC_MODULE*, std::unique_ptr<FMUSIC_MODULE>> modules_;
    std::map<int, Channel> channels_;
};

// The shared binding, made on first use; null when there is no audio output.
FMOD_INSTANCE* GetFmodInstance();
void ReleaseFmodInstance();

}  // namespace Lumo
