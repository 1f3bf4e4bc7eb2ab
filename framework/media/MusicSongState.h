#pragma once
// The volume state every song of a music player carries, and the fade step both players
// take once per update.
namespace Lumo {

struct MusicSongState {
    enum class FadeResult { Steady, Changed, FellSilent };

    double volume = 0.0;
    double fadeSpeed = 0.0;  // 0: not fading
    double volumeCap = 1.0;
    bool stopWhenFaded = false;

    // Adds the speed; stops the fade at the cap (volume = cap) or below 0 (volume = 0).
    // FellSilent means the volume went below 0: the player stops the song when it is marked
    // stop-when-faded.
    FadeResult StepFade()
    {
        if (fadeSpeed == 0) return FadeResult::Steady;
        volume += fadeSpeed;
        if (volume > volumeCap) {
            volume = volumeCap;
            fadeSpeed = 0;
        } else if (volume < 0) {
            volume = 0;
            fadeSpeed = 0;
            return FadeResult::FellSilent;
        }
        return FadeResult::Changed;
    }
};

}  // namespace Lumo
