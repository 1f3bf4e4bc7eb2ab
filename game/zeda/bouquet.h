#pragma once
// One flower order of a farm: the flowers it asks for, laid out on fixed points of the main skin
// and drawn pale, the flowers the player has placed into its slots, and the money it pays once
// every slot is filled.
//
//     Bouquet order;
//     for (const auto& product : wanted) order.add_flower(std::make_shared<ProductBouquetItem>(product));
//     order.set_position({40, 60});
//     order.layout(game.common_param().bouquet_price_k());   // points of "c3/p1".."c3/p3", price
//
// The points of an order of n flowers are the "position" values of
// "root/bouquets_screen/bouquet_points/c<n>/p1" .. "p<n>", read from the main skin on the first
// layout of n flowers and kept for the rest of the run.
//
// Record: int32 version (1); the wanted flowers as a list of shared pointers; position (two
// int32); size (two int32); price; laid out (one byte); the placed flowers as a list of shared
// pointers (null for an empty slot). Version 0 has no placed list.
#include <cstdint>
#include <memory>
#include <vector>

#include "foundation/math_types.h"

namespace Lumo {
class Graphics;
}

namespace tovek::io {
class IStream;
class OStream;
}  // namespace tovek::io

namespace tovek::harvora {

class BouquetItem;

class Bouquet {
public:
    static constexpr std::int32_t record_version = 1;
    // More flowers than any order asks for; a record with more is refused.
    static constexpr std::int32_t max_flowers = 64;

    Bouquet() = default;

    // Appends a wanted flower and an empty slot for it.
    void add_flower(std::shared_ptr<BouquetItem> flower);
    void set_position(const math::Point2I& position) { position_ = position; }
    const math::Point2I& position() const { return position_; }
    const math::Dimensions2I& size() const { return size_; }
    int price() const { return price_; }
    bool is_laid_out() const { return laid_out_; }
    int item_count() const { return static_cast<int>(wanted_.size()); }

    // The index must be below item_count().
    BouquetItem& wanted_flower(int index) const { return *wanted_.at(static_cast<std::size_t>(index)); }
    const std::shared_ptr<BouquetItem>& wanted_flower_ptr(int index) const {
        return wanted_.at(static_cast<std::size_t>(index));
    }
    // The order's position plus the wanted flower's.
    math::Point2I slot_position(int index) const;
    // The flower placed into the slot; empty for an empty slot or an index out of range.
    std::shared_ptr<BouquetItem> placed(int index) const;
    // Nothing for an index out of range.
    void set_placed(std::shared_ptr<BouquetItem> flower, int index);
    void clear_placed(int index);
    // Whether no slot is empty.
    bool is_complete() const;

    // Places the wanted flowers on the skin's points for their number, measures the extent of
    // their pictures and prices the order: the sum of the flowers' prices times the factor, plus
    // 0.5, truncated. When the skin has fewer points than flowers, only the flag is set and the
    // price is 0.
    void layout(float price_k);
    // The wanted flowers' pictures in white at alpha 150, centred on their slots, straight into
    // the context's destination image (its translation applies).
    void draw_order(Lumo::Graphics& graphics) const;

    // Forgets the points read this run (tests that change the skin).
    static void reset_points();

private:
    friend void write_bouquet(io::OStream& out, const Bouquet& bouquet);
    friend void read_bouquet(io::IStream& in, Bouquet& bouquet, float price_k);

    std::vector<std::shared_ptr<BouquetItem>> wanted_;
    std::vector<std::shared_ptr<BouquetItem>> placed_;
    math::Point2I position_{0, 0};
    math::Dimensions2I size_{0, 0};
    std::int32_t price_ = 0;
    bool laid_out_ = false;
};

void write_bouquet(io::OStream& out, const Bouquet& bouquet);
// Reads versions 0 and 1; the placed list then has one entry per wanted flower, and the order is
// laid out again with the factor, so it follows the current points and prices. A failed read
// leaves the order as it was.
void read_bouquet(io::IStream& in, Bouquet& bouquet, float price_k);

}  // namespace tovek::harvora
