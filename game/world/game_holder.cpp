#include "game/world/game_holder.h"

#include <string>


namespace tovek::harvora {

const tovek::Factory<GameHolder> game_holder_factory;

void GameHolder::write(io::OStream& out) const { out << record_version; }

void GameHolder::read(io::IStream& in) {
    std::int32_t version = 0;
    in >> version;
    if (!in.failed() && version != record_version)
        in.fail("unsupported version " + std::to_string(version) + " of the game holder");
}

}  // namespace tovek::harvora
