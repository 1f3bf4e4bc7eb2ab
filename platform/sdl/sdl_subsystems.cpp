/*
 * Runs SDL's subsystem starts and stops under one shared mutex.
 */
#include "platform/sdl/sdl_subsystems.h"

#include <mutex>

namespace platform::detail {

namespace {

std::mutex& subsystems_mutex()
{
    // Built on first use, so callers need no particular initialisation order.
    static std::mutex mutex;
    return mutex;
}

}  // namespace

int init_sdl_subsystems(Uint32 flags)
{
    std::lock_guard lock(subsystems_mutex());
    return SDL_InitSubSystem(flags);
}

void quit_sdl_subsystems(Uint32 flags)
{
    std::lock_guard lock(subsystems_mutex());
    SDL_QuitSubSystem(flags);
}

}  // namespace platform::detail
