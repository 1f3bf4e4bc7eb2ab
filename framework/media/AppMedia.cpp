#include "framework/media/AppMedia.h"

#include <atomic>

namespace Lumo {

namespace {

std::atomic<AppMedia*> gAppMedia{nullptr};

}  // namespace

SoundManager* AppMedia::CreateSoundManager(platform::WindowId, bool) { return nullptr; }

MusicInterface* AppMedia::CreateMusicInterface(platform::WindowId, bool) { return nullptr; }

Font* AppMedia::CreateSysFont(const std::string&, int, bool, bool, bool) { return nullptr; }

AppMedia* GetAppMedia() { return gAppMedia.load(std::memory_order_acquire); }

void SetAppMedia(AppMedia* media) { gAppMedia.store(media, std::memory_order_release); }

}  // namespace Lumo
