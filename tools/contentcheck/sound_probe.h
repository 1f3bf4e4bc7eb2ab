#pragma once
// The game's own sound loader, for the checks: the media library's sound manager on a headless
// audio output (nothing plays, no device opens) and without its sound cache, so a check never
// writes into the user's folders. Names resolve through the registered archive reader, as in
// play (run it inside GameFiles).
#include <memory>
#include <string>

namespace Lumo {
class DSoundManager;
}

namespace harvora::tools {

class SoundProbe {
public:
    SoundProbe();
    ~SoundProbe();
    SoundProbe(const SoundProbe&) = delete;
    SoundProbe& operator=(const SoundProbe&) = delete;

    // False when no headless output could be had (then nothing loads).
    bool Ready() const;
    // The name (a path without extension) loads as the game loads it: ".wav", then ".ogg",
    // then ".au".
    bool LoadsByName(const std::string& name);
    // The file loads with the game's reader of its own extension (".wav", ".ogg" or ".au").
    bool LoadsFile(const std::string& file);

private:
    // Frees the probe's id again; passes the answer on.
    bool Release(bool loaded);

    bool startedVideo_ = false;
    std::unique_ptr<Lumo::DSoundManager> manager_;
};

}  // namespace harvora::tools
