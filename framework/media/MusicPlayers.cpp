/*
 * Builds one of two music players and releases it to the caller, who then owns it; a player that
 * reports itself unavailable is destroyed here instead.
 */
#include "framework/media/MusicPlayers.h"

#include <memory>

#include "framework/media/BassMusicInterface.h"
#include "framework/media/FModMusicInterface.h"

namespace Lumo {

MusicInterface* CreateMusicPlayer(platform::WindowId owner, bool useFmod)
{
    if (useFmod) {
        auto player = std::make_unique<FModMusicInterface>(owner);
        return player->IsAvailable() ? player.release() : nullptr;
    }
    auto player = std::make_unique<BassMusicInterface>(owner);
    return player->IsAvailable() ? player.release() : nullptr;
}

}  // namespace Lumo
