/*
 * Sells water in a popup, one unit at a time or as much as money and storage allow. Both buy
 * buttons lead to add_unit(), which checks, adds the water and takes the money, and then to
 * after_purchase(), which renews the buttons and texts before it tells the owner. Prices, money
 * and stock are read from the game whenever needed and not cached here, so the game must outlive
 * the popup. Reaching the water limit closes the popup.
 */
#include "game/controls/buy_water_control.h"

#include <string>

#include "foundation/value_updater.h"
#include "game/controls/popup_item_face.h"
#include "game/controls/spot_look.h"
#include "game/shop/shop_groups.h"
#include "game/shop/shop_prices.h"
#include "game/world/game.h"
#include "game/world/inventory.h"
#include "game/world/item_kinds.h"
#include "game/zeda/zeda.h"
#include "tandry/audio/sound_functions.h"
#include "tandry/buttons/string_button.h"
#include "tandry/controls/property_spot_holder.h"
#include "tandry/controls/text_spot_prop.h"
#include "tandry/properties/property_manager_registry.h"
#include "tandry/properties/tandry_property_holder.h"
#include "tandry/skin/skin.h"

namespace tovek::harvora {

namespace {

const char* const water_button_style = "root/button_styles/normal";

// The name selects the button's place in the control's property group, while the label selects its
// text: "buy_water" reads "root/button/buy_water/@label".
std::unique_ptr<tandry::StringButton> make_water_button(tandry::Control* popup, const char* name, const char* label) {
    auto button = std::make_unique<tandry::StringButton>(popup, std::string(BuyWaterControl::group) + "/" + name,
                                                         water_button_style, nullptr);
    button->set_label(popup_skin().text(std::string("root/button/") + label + "/@label"));
    return button;
}

}  // namespace

BuyWaterControl::BuyWaterControl(Game* game, std::function<void()> on_change)
    : game_(game), on_change_(std::move(on_change)) {
    const std::string root = group;
    buy_button_ = make_water_button(this, "buy", "buy_water");
    buy_all_button_ = make_water_button(this, "buy_all", "buy_water_all");
    exit_button_ = make_water_button(this, "exit", "buy_water_exit");
    buy_button_->set_on_click([this] { buy_one(); });
    buy_all_button_->set_on_click([this] { buy_all(); });
    exit_button_->set_on_click([this] { close(); });

    title_holder_ = std::make_unique<tandry::PropertySpotHolder>(&title_, this, root + "/title", false, false);
    description_holder_ = std::make_unique<tandry::PropertySpotHolder>(&description_, this, root + "/desc", false, false);
    water_holder_ = std::make_unique<tandry::PropertySpotHolder>(&water_line_, this, root + "/water", false, false);
    money_holder_ = std::make_unique<tandry::PropertySpotHolder>(&money_line_, this, root + "/money", false, false);
    properties_ = std::make_unique<tandry::TandryPropertyHolder>(root, false);
    price_line_ = std::make_unique<tandry::TextSpotProp>(this, root + "/water_price", "common",
                                                         tandry::lang_property_manager_id);

    // The updater handles later changes of the property, and the call after it sets the current
    // size. Both name the same default, 400 by 300, so they agree when no size is stored.
    properties_->get_dimensions("dimensions", {400, 300},
                                properties::make_property_value_updater<const math::Dimensions2I&>(
                                    [this](const math::Dimensions2I& size) { set_dimensions(size); }));
    set_dimensions(properties_->get_dimensions("dimensions", {400, 300}));
    const Lumo::Color white(255, 255, 255, 255);
    bind_spot_look(*title_holder_, title_, white);
    bind_spot_look(*description_holder_, description_, white);
    bind_spot_look(*water_holder_, water_line_, white);
    bind_spot_look(*money_holder_, money_line_, white);

    title_.set_rect_alignment_hor(1);
    description_.set_rect_alignment_hor(1);
    water_line_.set_centered();
    money_line_.set_centered();
    tandry::Skin& skin = popup_skin();
    title_.set_text(skin.text("root/buy_water/@title"));
    description_.set_text(skin.text("root/buy_water/@desc"));
    // Comes after the buttons and price_line_ are made, since these two calls use them. With the
    // storage already full, update_buttons() calls close() from within the constructor.
    update_buttons();
    refresh_texts();
}

BuyWaterControl::~BuyWaterControl() = default;

tandry::TextSpot& BuyWaterControl::price_line() { return *price_line_->spot(); }

// A price of 0 or less becomes 1. Each unit therefore lowers the money, and buying can never pay
// the player.
int BuyWaterControl::unit_price() const {
    const int price = purchase_price(*game_, Water().buy_price());
    return price <= 0 ? 1 : price;
}

bool BuyWaterControl::can_buy() const {
    return game_->money() >= unit_price() && !Water().is_max_reached(*game_);
}

void BuyWaterControl::update_buttons() {
    const bool buyable = can_buy();
    buy_button_->set_enabled(buyable);
    buy_all_button_->set_enabled(buyable);
    // Tested apart from can_buy(), because a full storage closes the popup while a lack of money
    // only disables the buttons.
    if (Water().is_max_reached(*game_))
        close();
}

void BuyWaterControl::refresh_texts() {
    tandry::Skin& skin = popup_skin();
    price_line_->spot()->set_text(
        skin.text_substituted("root/button/water_price/@label", {{L"%price%", std::to_wstring(unit_price())}}));
    // This Water is only a key to find the right inventory and count its units; it is not added to
    // the game.
    const Water water;
    const int owned = game_->inventory_for(water).count(water);
    water_line_.set_text(skin.text_substituted(
        "root/buy_water/@water",
        {{L"%current%", std::to_wstring(owned)}, {L"%total%", std::to_wstring(current_farm(*game_).water_storage_capacity())}}));
    money_line_.set_text(skin.text_substituted("root/buy_water/@money", {{L"%money%", price_number(game_->money())}}));
}

// The buttons are disabled when nothing can be bought, but a purchase checks for itself: a
// click can come in the same update as the change that made it impossible.
bool BuyWaterControl::add_unit() {
    if (!can_buy())
        return false;
    game_->add_item(std::make_shared<Water>());
    game_->add_money(-unit_price());
    return true;
}

void BuyWaterControl::buy_one() {
    // Checked before the sound, so a click that cannot buy stays silent.
    if (!can_buy())
        return;
    tandry::play_sound("data/sounds/buy_water", false);
    add_unit();
    after_purchase();
}

void BuyWaterControl::buy_all() {
    if (!can_buy())
        return;
    tandry::play_sound("data/sounds/buy_water_all", false);
    // Each pass checks money and storage again. With 10 money, a steady price of 3 and enough
    // room, it buys three units and leaves 1. The sound is played once for the whole batch.
    while (add_unit()) {
    }
    after_purchase();
}

// update_buttons() may call close() here, and the texts and the callback still follow, so close()
// must not destroy this object. The owner is told last, when the popup already shows the new
// state.
void BuyWaterControl::after_purchase() {
    update_buttons();
    refresh_texts();
    if (on_change_)
        on_change_();
}

// Claims every event offered to it, whatever its kind, and on_event() reports each as handled
// without acting on it. Purchases start from the click handlers set in the constructor.
tandry::EventFilterResult BuyWaterControl::wants_event(const tandry::events::Event&) { return true; }

tandry::EventResult BuyWaterControl::on_event(const tandry::events::Event&) { return true; }

// Paints only the five text lines; the buttons are not drawn by this method.
void BuyWaterControl::on_draw(Lumo::Graphics& graphics) {
    title_.draw(graphics);
    description_.draw(graphics);
    water_line_.draw(graphics);
    money_line_.draw(graphics);
    price_line_->spot()->draw(graphics);
}

}  // namespace tovek::harvora
