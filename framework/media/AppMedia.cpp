/*
 * Holds the process-wide pointer to the installed media library, and the null results an
 * implementation inherits when it offers no sound, music or system font.
 */
#include "framework/media/AppMedia.h"

#include <atomic>

#include "framework/display/Font.h"
#include "framework/media/MusicInterface.h"
#include "framework/media/SoundManager.h"

namespace Lumo {

namespace {

std::atomic<AppMedia*> gAppMedia{nullptr};

}  // namespace

std::unique_ptr<SoundManager> AppMedia::CreateSoundManager(platform::WindowId, bool) { return nullptr; }

std::unique_ptr<MusicInterface> AppMedia::CreateMusicInterface(platform::WindowId, bool) { return nullptr; }

std::unique_ptr<Font> AppMedia::CreateSysFont(const std::string&, int, bool, bool, bool) { return nullptr; }

AppMedia* GetAppMedia() { return gAppMedia.load(std::memory_order_acquire); }

// The release store pairs with the acquire load in GetAppMedia: a thread that sees the pointer
// also sees the object as set up before.
void SetAppMedia(AppMedia* media) { gAppMedia.store(media, std::memory_order_release); }

}  // namespace Lumo
