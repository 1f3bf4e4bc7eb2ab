/*
 * Holds one shared generator, built with seed 1 on first use.
 */
#include "foundation/game_random.h"

namespace tovek {

GameRandom& game_random() {
    static GameRandom generator;
    return generator;
}

}  // namespace tovek
