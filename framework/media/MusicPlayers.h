#pragma once
// The music player the application gets: the FMOD-style player with the FMOD option, else the
// BASS-style one. Null when there is no audio output.
#include "framework/media/MusicInterface.h"
#include "platform/window_messages.h"

namespace Lumo {

MusicInterface* CreateMusicPlayer(platform::WindowId owner, bool useFmod);

}  // namespace Lumo
