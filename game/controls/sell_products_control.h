#pragma once
// A row of sell slots for the stored products: one slot per product name (in ascending names,
// as many as "slots_count" of "root/shop_screen_zeda/sell_products" allows), each with the
// product's picture, the count, the unit price at the skill-adjusted sale price, a sell-one and
// a sell-all button and a tooltip with the product's description. Every place, size, font and
// colour is a live property under "root/shop_screen_zeda/sell_products". While the row is
// disabled its sell buttons are too, and look it.
//
//     SellProductsControl row(&game, [&](const std::shared_ptr<Product>& sold) { note(sold); });
//     screen.add_child(&row);
//     row.refresh_slots();          // after the products changed elsewhere
#include <functional>
#include <list>
#include <memory>
#include <vector>

#include "foundation/math_types.h"
#include "tandry/controls/control.h"
#include "tandry/properties/tandry_property_holder.h"
#include "tandry/spots/text_spot.h"

namespace tovek::tandry {
class PropertyControlHolder;
class PropertySpotHolder;
class StringButton;
}  // namespace tovek::tandry

namespace tovek::harvora {

class Game;
class Product;

class SellProductsControl : public tandry::Control {
public:
    static constexpr const char* group = "root/shop_screen_zeda/sell_products";
    using SoldCallback = std::function<void(const std::shared_ptr<Product>&)>;

    class Slot : public tandry::Control {
    public:
        // The picture's rectangle, relative to the slot; the layout editor outlines it where
        // it is drawn.
        class SlotPropertyHolder : public tandry::RectanglePropertyHolder {
        public:
            explicit SlotPropertyHolder(tandry::Control* slot);
            math::Point2I absolute_position() const override;

        private:
            tandry::Control* slot_;
        };

        Slot(int index, SellProductsControl* owner);
        ~Slot() override;

        void set_products(std::list<std::shared_ptr<Product>> products);
        void clear();
        void update_count();
        void sell_one();
        void sell_all();

        const std::list<std::shared_ptr<Product>>& products() const { return products_; }
        bool is_empty() const { return products_.empty(); }
        tandry::StringSpot& count_line() { return count_line_; }
        tandry::StringSpot& price_line() { return price_line_; }
        tandry::StringButton& sell_button() { return *sell_button_; }
        tandry::StringButton& sell_all_button() { return *sell_all_button_; }
        tandry::Control& tooltip_area() { return *tooltip_area_; }
        // The rectangle the front product's picture is drawn in: fitted into the picture
        // rectangle, proportions kept, never enlarged; empty without a picture.
        math::Rect2 picture_rect();

        void on_draw(Lumo::Graphics& graphics) override;

    private:
        int unit_price(const Product& product) const;
        Lumo::Image* front_picture() const;

        SellProductsControl* owner_;
        std::list<std::shared_ptr<Product>> products_;
        tandry::StringSpot count_line_;
        tandry::StringSpot price_line_;
        std::shared_ptr<tandry::PropertyControlHolder> holder_;
        std::shared_ptr<SlotPropertyHolder> picture_holder_;
        std::shared_ptr<tandry::PropertySpotHolder> count_holder_;
        std::shared_ptr<tandry::PropertySpotHolder> price_holder_;
        std::shared_ptr<tandry::StringButton> sell_button_;
        std::shared_ptr<tandry::StringButton> sell_all_button_;
        std::shared_ptr<tandry::Control> tooltip_area_;
    };

    SellProductsControl(Game* game, SoldCallback sold);
    ~SellProductsControl() override;

    // The live setter of "slots_count": the slots are made afresh, empty.
    void create_slots(int count);
    // Fills the slots from the stored products.
    void refresh_slots();

    const std::vector<std::shared_ptr<Slot>>& slots() const { return slots_; }
    Game& game() const { return *game_; }

    void on_calculate(float seconds) override;

private:
    Game* game_;
    SoldCallback sold_;
    std::vector<std::shared_ptr<Slot>> slots_;
    // The slots of the last refresh live until the next update: a refresh may run from a
    // slot's own button, which must outlive its click.
    std::vector<std::shared_ptr<Slot>> kept_slots_;
    std::unique_ptr<tandry::PropertyControlHolder> holder_;
    std::unique_ptr<tandry::TandryPropertyHolder> row_properties_;
};

}  // namespace tovek::harvora
