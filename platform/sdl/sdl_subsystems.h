#pragma once
// Starting and stopping SDL's subsystems, one call at a time. SDL counts its subsystems'
// users without a lock, and the audio device opens on a worker thread while the main thread
// may start or stop the video: every start and stop goes through here.
#include <SDL.h>

namespace platform::detail {

// SDL_InitSubSystem's result, 0 when the subsystems started.
int init_sdl_subsystems(Uint32 flags);
void quit_sdl_subsystems(Uint32 flags);

}  // namespace platform::detail
