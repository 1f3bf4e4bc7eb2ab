#pragma once
// Prices moved by the character's skills: the integer part of (base × factor + 0.5), in double
// precision, with the factor "buy_goods" for buying and "sell_goods" for selling (shops, sales
// and bouquet orders alike).
//
//     int cost = purchase_price(game, storage.next_box_price());
//     game.add_money(sale_price(game, order.price()));

namespace tovek::harvora {

class Game;

// Integer part of (base × factor + 0.5), in double.
int adjusted_price(int base, double factor);
int purchase_price(const Game& game, int base);
int sale_price(const Game& game, int base);

}  // namespace tovek::harvora
