#pragma once
// Sound effects over the platform mixer. Up to 256 sounds are loaded into ids 0..255, each
// one immutable PCM block; they play through DSoundInstance copies, at most 32 at a time (one
// per channel). Loading (DSoundLoaders.cpp) tries the sound cache, then ".wav", ".mp3" (with
// the FMOD option), ".ogg" and ".au"; decoded compressed sounds are cached as scrambled WAV
// files so later starts skip decoding.
//
// Without an audio output (null window, or the output refused) the manager is silent: loads
// succeed without loading, instances accept every call and play nothing.
//
// Threads: a loading thread may load ids while the main thread plays. The tables are guarded
// by one lock, held only for table work, never while decoding or writing a cache file.
#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "framework/media/SoundManager.h"
#include "platform/audio_mixer.h"

namespace Lumo {

class DSoundInstance;

class DSoundManager : public SoundManager {
public:
    static constexpr int kMaxSounds = 256;
    static constexpr int kMaxChannels = 32;
    static constexpr std::uint8_t kCacheKey = 0x3B;

    // A zero window makes a silent manager.
    DSoundManager(platform::WindowId window, bool useFmod);
    ~DSoundManager() override;
    DSoundManager(const DSoundManager&) = delete;
    DSoundManager& operator=(const DSoundManager&) = delete;

    void SetCacheFolder(const std::string& folder);
    std::string GetCacheFolder() const;

    bool IsReady() override;
    int LoadSoundByName(const std::string& name) override;
    bool LoadSoundFile(std::uint32_t soundId, const std::string& name) override;
    void FreeSound(int soundId) override;
    void SetVolume(double volume) override;
    bool SetSoundVolumeFactor(int soundId, double factor) override;
    bool SetSoundPanOffset(int soundId, int offset) override;
    SoundInstance* CreateSoundInstance(int soundId) override;
    void FreeAllSounds() override;
    void FreeAllInstances() override;
    double GetMasterVolume() override;
    void SetMasterVolume(double volume) override;
    void SetOwnerWindow(platform::WindowId window, bool windowed) override;
    void StopAllSounds() override;
    int FindFreeSoundId() override;
    int CountSounds() override;

    // The readers of the accepted forms; each loads into a free id or leaves it free.
    bool ReadWaveSound(std::uint32_t soundId, const std::string& path);
    bool DecodeMp3Sound(std::uint32_t soundId, const std::string& path);
    bool DecodeOggSound(std::uint32_t soundId, const std::string& path);
    bool ReadAuSound(std::uint32_t soundId, const std::string& path);
    bool WriteCachedWave(std::uint32_t soundId, const std::string& cachePath, const std::string& sourcePath);
    // The file's last-write time as a FILETIME (100 ns units since 1601). A name found only
    // in an archive has the archive file's time. False and 0 when the file is nowhere.
    static bool GetFileLastWriteTime(const std::string& path, std::uint64_t& fileTime);
    // The cache file of a name, or empty for names never cached: absolute names, names of 2
    // characters or fewer, and names with a ".." component (they would leave the folder).
    std::string CachePathFor(const std::string& name) const;

    // Linear volume to hundredths of a decibel: (log10(9v + 1) - 1) * 2333 truncated, below
    // -2000 silent (-10000). A volume above 1 gives a positive level, which a voice refuses.
    static std::int32_t VolumeToDecibels(double volume);

    double GetEffectsVolume() const;
    std::shared_ptr<platform::Mixer> GetMixer() const { return mixer_; }
    // The id's recorded data length and source name (tests, cache writer).
    std::uint32_t GetBufferSize(int soundId) const;
    std::string GetSourceName(int soundId) const;
    bool HasBuffer(int soundId) const;
    // The id's loaded data, or null.
    std::shared_ptr<const platform::PcmData> GetVoiceData(int soundId) const;
    // The instance in a channel 0..31, or null (tests).
    const SoundInstance* GetChannel(int channel) const;

private:
    friend class DSoundInstance;

    // Makes the id's buffer from decoded data (the id must be free); false for an invalid
    // format or a bad id.
    bool InstallBuffer(std::uint32_t soundId, platform::PcmData data);
    int TakeChannel();  // caller holds the lock

    mutable std::recursive_mutex mutex_;
    std::array<std::unique_ptr<platform::SampleVoice>, kMaxSounds> buffers_;
    std::array<std::string, kMaxSounds> sourceNames_;
    std::array<std::uint32_t, kMaxSounds> bufferSizes_{};
    std::array<double, kMaxSounds> volumeFactors_;
    std::array<std::int32_t, kMaxSounds> panOffsets_{};
    std::array<std::unique_ptr<DSoundInstance>, kMaxChannels> channels_;
    double effectsVolume_ = 1.0;
    std::uint32_t lastSweepTime_ = 0;
    std::shared_ptr<platform::Mixer> mixer_;  // null: silent
    bool useFmod_ = false;
    std::string cacheFolder_;
};

}  // namespace Lumo
