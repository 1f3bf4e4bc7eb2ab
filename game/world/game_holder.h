#pragma once
// The small saved object through which saved items find their game: the game makes one when it
// is new and gets it back from the stream when it is loaded; items keep shared references to it,
// so every item of a saved game shares the one holder written at the start of the game's record.
// The game it points at is not saved. Record: one int32, 0.
#include <cstdint>

#include "foundation/factory.h"
#include "foundation/object_stream.h"

namespace tovek::harvora {

class Game;

class GameHolder : public io::Object {
public:
    static constexpr const char* stream_name = "class tovek::harvora::GameHolder";
    static constexpr std::int32_t record_version = 0;

    GameHolder() = default;
    explicit GameHolder(Game* game) : game_(game) {}

    void write(io::OStream& out) const override;
    // Reads the word and ignores it (a negative one fails the stream, as for every record).
    void read(io::IStream& in) override;

    Game* game() const { return game_; }
    void set_game(Game* game) { game_ = game; }

private:
    Game* game_ = nullptr;
};

// Its factory (game_holder.cpp), under the stream name.
extern const tovek::Factory<GameHolder> game_holder_factory;

}  // namespace tovek::harvora
