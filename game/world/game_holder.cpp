#include "game/world/game_holder.h"

#include "game/world/record_checks.h"

namespace tovek::harvora {

const tovek::Factory<GameHolder> game_holder_factory;

void GameHolder::write(io::OStream& out) const { out << record_version; }

void GameHolder::read(io::IStream& in) {
    // The version is read and not looked at.
    std::int32_t version = 0;
    (void)read_record_version(in, "game holder", record_version, version);
}

}  // namespace tovek::harvora
