#include "framework/media/MusicPlayers.h"

#include <memory>

#include "framework/media/BassMusicInterface.h"

namespace Lumo {

MusicInterface* CreateMusicPlayer(platform::WindowId owner, bool useFmod)
{
    if (useFmod) return nullptr;  // the FMOD-style player comes next
    auto player = std::make_unique<BassMusicInterface>(owner);
    return player->IsAvailable() ? player.release() : nullptr;
}

}  // namespace Lumo
