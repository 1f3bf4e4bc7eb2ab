#pragma once
// Sound effects as the application sees them. The media library's DSoundManager implements
// these over the platform mixer; the application loads sounds into ids 0..255, plays them
// through instances, sets volumes and tells the manager which window it belongs to.
#include <cstdint>
#include <string>

#include "platform/window_messages.h"

namespace Lumo {

// One playing copy of a loaded sound. The manager owns it: a caller ends its use with Free
// and never touches it afterwards.
class SoundInstance {
public:
    virtual ~SoundInstance() = default;
    virtual void Free() = 0;
    // The id's volume factor and pan offset, under the instance's own volume and pan.
    virtual void SetVolumeFactor(double baseVolume) = 0;
    virtual void SetPanOffset(int basePan) = 0;
    // Semitones up (negative: down) from the sound's own pitch; never cumulative.
    virtual void ShiftPitch(double semitones) = 0;
    virtual void SetVolume(double volume) = 0;
    // -10000 (left) to 10000 (right).
    virtual void SetPan(int pan) = 0;
    // Plays from the start; with autoRelease the instance frees itself once it has finished.
    virtual bool Play(bool looping, bool autoRelease) = 0;
    virtual void Stop() = 0;
    virtual bool IsPlaying() = 0;
    virtual bool IsFreed() = 0;
    virtual double GetVolume() = 0;
};

class SoundManager {
public:
    virtual ~SoundManager() = default;

    // True when the manager plays through an audio output.
    virtual bool IsReady() = 0;
    // The id already loaded from `name`, or the highest free id loaded now; -1 on failure.
    virtual int LoadSoundByName(const std::string& name) = 0;
    // Loads `name` (without extension) into the id.
    virtual bool LoadSoundFile(std::uint32_t soundId, const std::string& name) = 0;
    virtual void FreeSound(int soundId) = 0;
    // Volume of every sound effect, 0 to 1.
    virtual void SetVolume(double volume) = 0;
    virtual bool SetSoundVolumeFactor(int soundId, double factor) = 0;
    virtual bool SetSoundPanOffset(int soundId, int offset) = 0;
    // A fresh instance of a loaded sound, or null when no channel is free.
    virtual SoundInstance* CreateSoundInstance(int soundId) = 0;
    virtual void FreeAllSounds() = 0;
    virtual void FreeAllInstances() = 0;
    // The output's own master gain, 0 to 1.
    virtual double GetMasterVolume() = 0;
    virtual void SetMasterVolume(double volume) = 0;
    virtual void ReservedHook() {}
    // After every change of the main window.
    virtual void SetOwnerWindow(platform::WindowId window, bool windowed) = 0;
    virtual void StopAllSounds() = 0;
    // The lowest id holding no sound, or -1.
    virtual int FindFreeSoundId() = 0;
    // Sounds currently loaded.
    virtual int CountSounds() = 0;
};

}  // namespace Lumo
