#pragma once
// The movie player of the Linux build: Ogg Theora video (platform/theora_video.h) played at
// its own frame rate on the platform clock, scaled to the movie's rectangle. It reports
// ready-state and progress events as the file loads (the file is read whole: loading, then
// complete at 100 percent), asks for a repaint whenever a new frame is due, pauses with Stop
// and goes on from there with Play, and reports no longer playing after its last frame's time.
// Before its first frame it draws nothing, so the owner's backdrop shows. Its sound, if the
// file has any, is not played; vector movies are refused with the reason.
#include <memory>

#include "platform/movie.h"

namespace platform {

std::unique_ptr<MoviePlayer> create_theora_movie_player(MovieEvents* events);

}  // namespace platform
