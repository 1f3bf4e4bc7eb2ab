#include "framework/media/DSoundInstance.h"

#include <algorithm>
#include <cmath>

#include "framework/media/DSoundManager.h"

namespace Lumo {

DSoundInstance::DSoundInstance(DSoundManager* manager, const platform::SampleVoice* source) : manager_(manager)
{
    if (source != nullptr) {
        voice_ = source->duplicate();
        baseFrequency_ = voice_->frequency();
    }
    ApplyVolume();
}

DSoundInstance::~DSoundInstance() = default;

void DSoundInstance::Free()
{
    Stop();
    released_ = true;
}

// A level the voice refuses (that of a volume above full) leaves the one it had.
void DSoundInstance::ApplyVolume()
{
    if (voice_) voice_->set_volume(DSoundManager::VolumeToDecibels(baseVolume_ * volume_ * manager_->GetEffectsVolume()));
}

void DSoundInstance::ApplyPan()
{
    // The sum goes to the voice as it is: one outside -10000..10000 is refused there, and the
    // voice keeps the pan it had. A sum beyond 32 bits is as far outside.
    if (voice_) voice_->set_pan(static_cast<std::int32_t>(std::clamp<std::int64_t>(std::int64_t{basePan_} + pan_, INT32_MIN, INT32_MAX)));
}

void DSoundInstance::SetVolumeFactor(double baseVolume)
{
    baseVolume_ = baseVolume;
    ApplyVolume();
}

void DSoundInstance::SetPanOffset(int basePan)
{
    basePan_ = basePan;
    ApplyPan();
}

void DSoundInstance::SetVolume(double volume)
{
    volume_ = volume;
    ApplyVolume();
}

void DSoundInstance::SetPan(int pan)
{
    pan_ = pan;
    ApplyPan();
}

std::uint32_t DSoundInstance::ShiftedFrequency(std::uint32_t baseFrequency, double semitones)
{
    const double frequency = baseFrequency * std::pow(1.0594630943592953, semitones);
    return static_cast<std::uint32_t>(std::clamp(frequency, 100.0, 100000.0));
}

void DSoundInstance::ShiftPitch(double semitones)
{
    if (voice_) voice_->set_frequency(ShiftedFrequency(baseFrequency_, semitones));
}

bool DSoundInstance::Play(bool looping, bool autoRelease)
{
    Stop();
    hasPlayed_ = true;
    autoRelease_ = autoRelease;
    if (!voice_) return false;
    voice_->play(looping);
    return true;
}

void DSoundInstance::Stop()
{
    if (!voice_) return;
    voice_->stop();
    voice_->set_position(0);
    autoRelease_ = false;
}

bool DSoundInstance::IsPlaying()
{
    if (!hasPlayed_ || !voice_) return false;
    return voice_->playing();
}

bool DSoundInstance::IsFreed()
{
    if (!released_ && autoRelease_ && hasPlayed_ && !IsPlaying()) Free();
    return released_;
}

double DSoundInstance::GetVolume() { return volume_; }

}  // namespace Lumo
