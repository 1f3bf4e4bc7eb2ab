/*
 * Scales a base price by one skill factor and rounds halves up: 10 at 0.75 gives 7.5 + 0.5, so 8.
 */
#include "game/world/skill_prices.h"

#include "game/world/game.h"

namespace tovek::harvora {

int adjusted_price(int base, double factor) { return static_cast<int>(static_cast<double>(base) * factor + 0.5); }

int purchase_price(const Game& game, int base) { return adjusted_price(base, game.skills().value("buy_goods")); }

int sale_price(const Game& game, int base) { return adjusted_price(base, game.skills().value("sell_goods")); }

}  // namespace tovek::harvora
