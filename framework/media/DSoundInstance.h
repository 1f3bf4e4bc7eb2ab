#pragma once
// One playing copy of a loaded sound: a mixer voice sharing the id's data, with its own
// volume, pan, pitch and position. Only DSoundManager makes and deletes instances.
#include <cstdint>
#include <memory>

#include "framework/media/SoundManager.h"
#include "platform/audio_mixer.h"

namespace Lumo {

class DSoundManager;

class DSoundInstance : public SoundInstance {
public:
    // Without a source (silent manager) the instance keeps its values and plays nothing.
    DSoundInstance(DSoundManager* manager, const platform::SampleVoice* source);
    ~DSoundInstance() override;
    DSoundInstance(const DSoundInstance&) = delete;
    DSoundInstance& operator=(const DSoundInstance&) = delete;

    void Free() override;
    void SetVolumeFactor(double baseVolume) override;
    void SetPanOffset(int basePan) override;
    void ShiftPitch(double semitones) override;
    void SetVolume(double volume) override;
    void SetPan(int pan) override;
    bool Play(bool looping, bool autoRelease) override;
    void Stop() override;
    bool IsPlaying() override;
    bool IsFreed() override;
    double GetVolume() override;

    // Applies base volume * volume * the manager's effects volume.
    void ApplyVolume();
    bool GetAutoRelease() const { return autoRelease_; }
    void SetAutoRelease(bool autoRelease) { autoRelease_ = autoRelease; }
    // The voice (null without a source), for tests that read its state.
    const platform::SampleVoice* GetVoice() const { return voice_.get(); }

    // Playback frequency for a shift from the base: base * 2^(s/12), 100..100000 Hz, truncated.
    static std::uint32_t ShiftedFrequency(std::uint32_t baseFrequency, double semitones);

private:
    void ApplyPan();

    DSoundManager* manager_;
    std::unique_ptr<platform::SampleVoice> voice_;
    bool autoRelease_ = false;
    bool hasPlayed_ = false;
    bool released_ = false;
    std::int32_t basePan_ = 0;
    double baseVolume_ = 1.0;
    std::int32_t pan_ = 0;
    double volume_ = 1.0;
    std::uint32_t baseFrequency_ = 44100;
};

}  // namespace Lumo
