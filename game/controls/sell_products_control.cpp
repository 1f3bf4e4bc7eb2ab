/*
 * Shows the stored products in a row of slots and sells them one at a time or a whole slot at
 * once. A refresh empties the slots, reads the product section of the inventory and hands each
 * name's products to the next slot. A click pays the money, tells the callback, marks the product
 * removed and has the game drop it, after which the slot updates its count or asks the row to
 * refresh. Slots reach the game and the callback through their owner, so the row must outlive its
 * slots' clicks.
 */
#include "game/controls/sell_products_control.h"

#include <exception>
#include <string>

#include "foundation/value_updater.h"
#include "framework/display/Graphics.h"
#include "framework/display/Image.h"
#include "game/controls/popup_item_face.h"
#include "game/controls/spot_look.h"
#include "game/shop/shop_prices.h"
#include "game/world/game.h"
#include "game/world/inventory.h"
#include "game/zeda/product.h"
#include "tandry/audio/sound_functions.h"
#include "tandry/buttons/string_button.h"
#include "tandry/controls/property_control_holder.h"
#include "tandry/controls/property_spot_holder.h"
#include "tandry/controls/text_tooltip.h"
#include "tandry/skin/skin.h"

namespace tovek::harvora {

namespace {

const char* const sell_button_style = "root/button_styles/menu_small";

// The button starts hidden because a new slot has no products; set_products shows it.
std::shared_ptr<tandry::StringButton> make_sell_button(tandry::Control* slot, const std::string& name,
                                                       const std::string& label_path) {
    auto button = std::make_shared<tandry::StringButton>(
        slot, std::string(SellProductsControl::group) + "/" + name, sell_button_style, nullptr);
    button->set_label(popup_skin().text(label_path));
    button->hide();
    return button;
}

}  // namespace

SellProductsControl::Slot::SlotPropertyHolder::SlotPropertyHolder(tandry::Control* slot)
    : RectanglePropertyHolder(std::string(SellProductsControl::group) + "/image", math::Point2I(0, 0),
                              math::Dimensions2I(50, 50), false),
      slot_(slot) {}

// With the slot at (100, 200) and the picture rectangle at (5, 5) within it, the result is (105,
// 205).
math::Point2I SellProductsControl::Slot::SlotPropertyHolder::absolute_position() const {
    const math::Point2I slot = slot_->absolute_position();
    const math::Point2I own = position();
    return {slot.x + own.x, slot.y + own.y};
}

// The index counts from 0 but the property groups from 1, so the first slot reads "slot_1".
SellProductsControl::Slot::Slot(int index, SellProductsControl* owner) : owner_(owner) {
    const std::string root = SellProductsControl::group;
    holder_ = std::make_shared<tandry::PropertyControlHolder>(this, root + "/slots/slot_" + std::to_string(index + 1),
                                                              false);
    picture_holder_ = std::make_shared<SlotPropertyHolder>(this);
    count_holder_ = std::make_shared<tandry::PropertySpotHolder>(&count_line_, this, root + "/count_text", false, false);
    bind_spot_look(*count_holder_, count_line_, Lumo::Color(0, 0, 0, 255));
    price_holder_ = std::make_shared<tandry::PropertySpotHolder>(&price_line_, this, root + "/price_text", false, false);
    bind_spot_look(*price_holder_, price_line_, Lumo::Color(0, 0, 0, 255));
    sell_button_ = make_sell_button(this, "sell", "root/button/shop/sell/@label");
    sell_button_->set_on_click([this] { sell_one(); });
    sell_all_button_ = make_sell_button(this, "sell_all", "root/button/shop/sell_all/@label");
    sell_all_button_->set_on_click([this] { sell_all(); });
    // A child of its own carries the tooltip, so that it belongs to the picture's rectangle and
    // not to the whole slot.
    tooltip_area_ = std::make_shared<tandry::Control>(this, "");
    tooltip_area_->hide();
}

SellProductsControl::Slot::~Slot() = default;

int SellProductsControl::Slot::unit_price(const Product& product) const {
    return sale_price(owner_->game(), product.sell_price());
}

// The price and the description come from the front product and stand for the whole list, which is
// why the row passes products of one name.
void SellProductsControl::Slot::set_products(std::list<std::shared_ptr<Product>> products) {
    products_ = std::move(products);
    if (!products_.empty()) {
        const Product& front = *products_.front();
        price_line_.set_text(price_text("root/shop_screen_zeda/sell_prod/@price", unit_price(front), PriceDigits::plain));
        const std::wstring description = popup_skin().text(std::string("root/item_names/@") + front.name() + "_desc");
        tooltip_area_->set_tooltip(std::make_shared<tandry::TextTooltip>("root/tooltip", description));
    }
    update_count();
    // The area is matched to the picture rectangle on each fill; a property change in between
    // reaches it at the next one.
    tooltip_area_->set_position(picture_holder_->position());
    tooltip_area_->set_dimensions(picture_holder_->dimensions());
    const bool filled = !products_.empty();
    tooltip_area_->set_visible(filled);
    sell_button_->set_visible(filled);
    sell_all_button_->set_visible(filled);
}

// The count and price lines keep their old texts, which stay unseen because on_draw skips an empty
// slot.
void SellProductsControl::Slot::clear() {
    products_.clear();
    sell_button_->hide();
    sell_all_button_->hide();
    tooltip_area_->set_tooltip(nullptr);
}

void SellProductsControl::Slot::update_count() { count_line_.set_text(std::to_wstring(products_.size())); }

void SellProductsControl::Slot::sell_one() {
    if (products_.empty())
        return;
    tandry::play_sound("data/sounds/sell_one", false);
    Game& game = owner_->game();
    // This copy keeps the product alive after pop_front takes it off the list.
    const std::shared_ptr<Product> sold = products_.front();
    game.add_money(unit_price(*sold));
    if (owner_->sold_)
        owner_->sold_(sold);
    sold->mark_removed();
    products_.pop_front();
    // The product is marked and off the list before the game clears out removed items, and that
    // comes before a refresh, which reads the inventory again.
    game.remove_taken_items();
    // When the last one is sold the whole row is read again, this slot included; otherwise only
    // the count changes.
    if (products_.empty())
        owner_->refresh_slots();
    else
        update_count();
    invalidate();
}

void SellProductsControl::Slot::sell_all() {
    if (products_.empty())
        return;
    tandry::play_sound("data/sounds/sell_all", false);
    Game& game = owner_->game();
    // The callback runs while the list is being walked, so it must not refresh the row: that would
    // clear this very list.
    for (const std::shared_ptr<Product>& product : products_) {
        game.add_money(unit_price(*product));
        if (owner_->sold_)
            owner_->sold_(product);
        product->mark_removed();
    }
    clear();
    game.remove_taken_items();
    invalidate();
    owner_->refresh_slots();
}

Lumo::Image* SellProductsControl::Slot::front_picture() const {
    if (products_.empty())
        return nullptr;
    Product& front = *products_.front();
    try {
        return front.image(front.name());
    } catch (const std::exception&) {
        // A product without a picture shows its lines only.
        return nullptr;
    }
}

// The width is fitted first, then the height with the already reduced size. A 200 by 150 picture
// in a 50 by 30 box becomes 50 by 38, then 39 by 30, and is centred 5 pixels from the box's left
// edge.
math::Rect2 SellProductsControl::Slot::picture_rect() {
    Lumo::Image* picture = front_picture();
    if (!picture)
        return {};
    const math::Point2I at = picture_holder_->position();
    const math::Dimensions2I box = picture_holder_->dimensions();
    int w = picture->GetWidth();
    int h = picture->GetHeight();
    if (box.width < w) {
        h = static_cast<int>(static_cast<double>(h) * box.width / w + 0.5);
        w = box.width;
    }
    if (box.height < h) {
        w = static_cast<int>(static_cast<double>(w) * box.height / h + 0.5);
        h = box.height;
    }
    return {{at.x + (box.width - w) / 2, at.y + (box.height - h) / 2}, {w, h}};
}

void SellProductsControl::Slot::on_draw(Lumo::Graphics& graphics) {
    if (products_.empty())
        return;
    const math::Rect2 rect = picture_rect();
    if (Lumo::Image* picture = front_picture(); picture && !rect.is_empty())
        graphics.DrawImageStretched(picture, rect.left(), rect.top(), rect.width(), rect.height());
    count_line_.draw(graphics);
    price_line_.draw(graphics);
}

SellProductsControl::SellProductsControl(Game* game, SoldCallback sold) : game_(game), sold_(std::move(sold)) {
    holder_ = std::make_unique<tandry::PropertyControlHolder>(this, group, false);
    row_properties_ = std::make_unique<tandry::TandryPropertyHolder>(group, false);
    // The slots are made here only if the updater has not already made the right number while the
    // property was read. A negative count is treated as 0.
    const int count = row_properties_->get_int(
        "slots_count", 0, properties::make_property_value_updater<int>([this](int value) { create_slots(value); }));
    if (slots_.size() != static_cast<std::size_t>(count > 0 ? count : 0))
        create_slots(count);
    refresh_slots();
}

SellProductsControl::~SellProductsControl() = default;

// Old slots are detached before the list lets go of them, since the row's children are added as
// bare pointers. After a live change of the count the new slots stay empty until the next
// refresh_slots.
void SellProductsControl::create_slots(int count) {
    for (const auto& slot : slots_)
        slot->detach();
    slots_.clear();
    for (int i = 0; i < count; ++i)
        slots_.push_back(std::make_shared<Slot>(i, this));
    for (const auto& slot : slots_)
        add_child(slot.get());
}

void SellProductsControl::refresh_slots() {
    // Holding second references keeps a slot alive even if create_slots replaces the row before
    // the next on_calculate.
    kept_slots_ = slots_;
    for (const auto& slot : slots_)
        slot->clear();
    // The empty product serves only to ask the game for the matching inventory.
    Product probe;
    const InventorySection* section = game_->inventory_for(probe).section("product");
    if (!section)
        return;
    std::size_t i = 0;
    for (const auto& [name, items] : section->items()) {
        // Names beyond the last slot are not shown.
        if (i >= slots_.size())
            break;
        std::list<std::shared_ptr<Product>> products;
        for (const auto& item : items) {
            if (auto product = std::dynamic_pointer_cast<Product>(item))
                products.push_back(std::move(product));
        }
        slots_[i]->set_products(std::move(products));
        ++i;
    }
}

void SellProductsControl::on_calculate(float) { kept_slots_.clear(); }

}  // namespace tovek::harvora
