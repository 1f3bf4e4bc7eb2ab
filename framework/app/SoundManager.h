#pragma once
// Sound effects as the application object sees them. The sound mixer implements these;
// the application only sets volumes, plays samples by id and tells the mixer which window
// it belongs to.
#include "platform/window_messages.h"

namespace Lumo {

class SoundInstance {
public:
    virtual ~SoundInstance() = default;
    virtual void SetPan(int pan) = 0;
    // With autoRelease the instance frees itself when it has finished playing.
    virtual void Play(bool looping, bool autoRelease) = 0;
};

class SoundManager {
public:
    virtual ~SoundManager() = default;

    // Volume of every sound effect, 0 to 1.
    virtual void SetVolume(double volume) = 0;
    // The system mixer's wave volume, 0 to 1.
    virtual double GetMasterVolume() = 0;
    virtual void SetMasterVolume(double volume) = 0;
    // After every change of the main window.
    virtual void SetOwnerWindow(platform::WindowId window, bool windowed) = 0;
    virtual void StopAllSounds() = 0;
    // A fresh instance of a loaded sound, or null when no channel is free.
    virtual SoundInstance* CreateSoundInstance(int soundId) = 0;
    // Sounds currently loaded.
    virtual int CountSounds() = 0;
};

}  // namespace Lumo
