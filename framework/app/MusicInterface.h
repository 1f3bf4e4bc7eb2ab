#pragma once
// The music player as the application object sees it. This base class is the silent
// player: every operation does nothing, so a program started without sound runs the same
// code. Real players derive from it.
namespace Lumo {

class MusicInterface {
public:
    MusicInterface() = default;
    MusicInterface(const MusicInterface&) = delete;
    MusicInterface& operator=(const MusicInterface&) = delete;
    virtual ~MusicInterface() = default;

    // Master volume of the music, 0 to 1.
    virtual void SetVolume(double volume);
    virtual void StopAllSongs();
    // Advances fades; called once per fixed update.
    virtual void Update();
};

}  // namespace Lumo
