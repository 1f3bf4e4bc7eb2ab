/*
 * Asks the game's own sound manager whether a sound loads, by name or by file. The constructor
 * sees that a video backend is running before it builds the manager, and the loads then share one
 * sound id that is freed again once the answer is known.
 */
#include "tools/contentcheck/sound_probe.h"

#include <cctype>

#include "foundation/path.h"
#include "framework/media/DSoundManager.h"
#include "platform/video.h"

namespace harvora::tools {

namespace {

// Every probe loads into the same id, freed before each load.
constexpr std::uint32_t kProbeId = 0;

std::string LowerExtension(const std::string& file) {
    std::string extension = tovek::split_path(std::string_view(file)).extension.str();
    for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return extension;
}

}  // namespace

SoundProbe::SoundProbe() {
    // The audio output is headless only under the headless window system.
    if (!platform::video_started()) startedVideo_ = platform::start_video(platform::Backend::Headless);
    manager_ = std::make_unique<Lumo::DSoundManager>(platform::WindowId{1}, false);
    manager_->SetCacheFolder("");
}

SoundProbe::~SoundProbe() {
    // The manager goes while the backend it was built under still runs. Only a backend started
    // here is stopped, so one the caller had running stays up.
    manager_.reset();
    if (startedVideo_) platform::stop_video();
}

bool SoundProbe::Ready() const { return manager_->IsReady(); }

bool SoundProbe::Release(bool loaded) {
    // The load has already run as the argument, so freeing the id here cannot change the answer.
    manager_->FreeSound(static_cast<int>(kProbeId));
    return loaded;
}

bool SoundProbe::LoadsByName(const std::string& name) {
    if (!Ready()) return false;
    // A load that reports success but leaves no buffer under the id counts as failed.
    return Release(manager_->LoadSoundFile(kProbeId, name) && manager_->HasBuffer(static_cast<int>(kProbeId)));
}

bool SoundProbe::LoadsFile(const std::string& file) {
    if (!Ready()) return false;
    manager_->FreeSound(static_cast<int>(kProbeId));
    const std::string extension = LowerExtension(file);
    if (extension == ".wav") return Release(manager_->ReadWaveSound(kProbeId, file));
    if (extension == ".ogg") return Release(manager_->DecodeOggSound(kProbeId, file));
    if (extension == ".au") return Release(manager_->ReadAuSound(kProbeId, file));
    return false;
}

}  // namespace harvora::tools
