#include "platform/movie.h"

#include <mutex>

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
    MoviePlayerFactory factory;
    {
        std::lock_guard<std::mutex> hold(FactoryLock());
        factory = Factory();
    }
    if (factory)
        return factory(events, whyNot);
    if (whyNot != nullptr)
        *whyNot = "Flash movies are not available on this system";
    return nullptr;
}

void set_movie_player_factory(MoviePlayerFactory factory)
{
    std::lock_guard<std::mutex> hold(FactoryLock());
    Factory() = std::move(factory);
}

}  // namespace platform
