/*
 * Keeps one process-wide player factory behind a mutex, and falls back to the Theora player when
 * none is set.
 */
#include "platform/movie.h"

#include <mutex>

#include "platform/theora_movie_player.h"

namespace platform {

namespace {

std::mutex& FactoryLock()
{
    static std::mutex lock;
    return lock;
}

MoviePlayerFactory& Factory()
{
    static MoviePlayerFactory factory;
    return factory;
}

}  // namespace

std::unique_ptr<MoviePlayer> create_movie_player(MovieEvents* events, std::string* whyNot)
{
    // The factory is copied under the lock but called after it, so one that itself calls
    // set_movie_player_factory() does not deadlock.
    MoviePlayerFactory factory;
    {
        std::lock_guard<std::mutex> hold(FactoryLock());
        factory = Factory();
    }
    if (factory)
        return factory(events, whyNot);
    return create_theora_movie_player(events);
}

void set_movie_player_factory(MoviePlayerFactory factory)
{
    std::lock_guard<std::mutex> hold(FactoryLock());
    Factory() = std::move(factory);
}

}  // namespace platform
