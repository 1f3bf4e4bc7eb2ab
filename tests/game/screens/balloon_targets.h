#pragma once
// What each balloon of the game points at, found through the game's own objects: the rectangle
// the thing takes on the screen (a button's, a shop sign's, a plant's picture with its bed, a
// bug's or the helper's current frame, a shop offer's picture, an order's slot ...). A balloon
// is known by its hint id or by the start of its text; one the table does not know has no
// target, so a new balloon must be added here before a played run passes.
//
//     BalloonView view{app, screen, hint};
//     if (std::optional<BalloonTarget> target = balloon_target("bug", view)) ...
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "foundation/math_types.h"
#include "game/controls/farm_controls.h"
#include "game/controls/level_up_control.h"
#include "game/controls/sell_products_control.h"
#include "game/controls/shop_button_ctrl.h"
#include "game/controls/shop_group_control.h"
#include "game/controls/shop_control.h"
#include "game/controls/well_control.h"
#include "game/screens/bouquets_screen.h"
#include "game/screens/game_screen.h"
#include "game/screens/global_map_screen.h"
#include "game/screens/level_up_screen.h"
#include "game/screens/shop_screen_zeda.h"
#include "game/screens/town_screen.h"
#include "game/screens/tutorial_screen.h"
#include "game/shop/product_storage_shop_item.h"
#include "game/shop/ridges_shop_item.h"
#include "game/shop/water_storage_shop_item.h"
#include "game/shop/well_shop_item.h"
#include "game/world/game.h"
#include "game/zeda/bouquet.h"
#include "game/zeda/bouquet_item.h"
#include "game/zeda/bug.h"
#include "game/zeda/change_capacity_object.h"
#include "game/zeda/helper.h"
#include "game/zeda/obstacle.h"
#include "game/zeda/path_walk.h"
#include "game/zeda/product.h"
#include "game/zeda/product_on_vegetation.h"
#include "game/zeda/ridge.h"
#include "game/zeda/vegetation.h"
#include "game/zeda/zeda.h"
#include "framework/display/Image.h"
#include "tandry/buttons/image_button.h"
#include "tandry/buttons/string_button.h"
#include "tandry/controls/control.h"
#include "tandry/controls/control_impl.h"
#include "tandry/screens/basic_screen.h"
#include "tandry/spots/animation_spot.h"

namespace scripted_play {

// Where a balloon shows: the screen it belongs to (under a hint's screen, the screen the hint
// darkens) and the hint's screen, null for a screen's own balloon.
struct BalloonView {
    tovek::tandry::BasicScreen* screen = nullptr;
    tovek::harvora::TutorialScreen* hint = nullptr;
};

struct BalloonTarget {
    std::string what;
    // None when the thing is not on the screen.
    std::optional<tovek::math::Rect2> rect;
};

namespace balloon_targets {

using tovek::math::Dimensions2I;
using tovek::math::Point2I;
using tovek::math::Rect2;
using Found = std::optional<Rect2>;

inline Rect2 rect_of(const tovek::tandry::Control& control) {
    return Rect2(control.absolute_position(), control.dimensions());
}

inline Rect2 joined(const Rect2& a, const Rect2& b) {
    if (a.is_empty())
        return b;
    if (b.is_empty())
        return a;
    const int left = std::min(a.left(), b.left());
    const int top = std::min(a.top(), b.top());
    return Rect2(Point2I(left, top),
                 Dimensions2I(std::max(a.right(), b.right()) - left, std::max(a.bottom(), b.bottom()) - top));
}

inline Rect2 centred(const Point2I& centre, const Dimensions2I& size) {
    return Rect2(Point2I(centre.x - size.width / 2, centre.y - size.height / 2), size);
}

inline Found spot_rect(tovek::tandry::AnimationSpot* spot) {
    if (!spot)
        return std::nullopt;
    return Rect2(spot->position(), spot->dimensions());
}

inline Found picture_rect(const tovek::harvora::ChangeCapacityObject* picture) {
    if (!picture)
        return std::nullopt;
    return Rect2(picture->position(), picture->dimensions());
}

// A bed: its rectangle on the field and its picture.
inline Rect2 ridge_rect(const tovek::harvora::Ridge& ridge) {
    Rect2 rect = centred(ridge.position(), ridge.dimensions());
    if (const tovek::harvora::Obstacle* bed = ridge.obstacle().get(); bed && bed->image())
        rect = joined(rect, Rect2(Point2I(bed->position().x + bed->image_offset().x,
                                          bed->position().y + bed->image_offset().y),
                                  Dimensions2I(bed->image()->GetWidth(), bed->image()->GetHeight())));
    return rect;
}

// A plant: its bed and its picture, which holds its flowers.
inline Rect2 plant_rect(tovek::harvora::Vegetation& plant) {
    Rect2 rect = plant.ridge() ? ridge_rect(*plant.ridge()) : Rect2();
    if (Lumo::Image* picture = plant.image())
        rect = joined(rect, Rect2(plant.draw_base(), Dimensions2I(picture->GetWidth(), picture->GetHeight())));
    return rect;
}

template <class Screen>
Screen* screen_as(const BalloonView& view) {
    return dynamic_cast<Screen*>(view.screen);
}

inline tovek::harvora::Zeda* farm_of(const BalloonView& view) {
    auto* farm = screen_as<tovek::harvora::GameScreen>(view);
    return farm ? &farm->zeda() : nullptr;
}

template <class Item>
Item* shop_item(const BalloonView& view) {
    auto* shop = screen_as<tovek::harvora::ShopScreenZeda>(view);
    if (!shop)
        return nullptr;
    for (const auto& item : shop->shop_control().items())
        if (auto* found = dynamic_cast<Item*>(item.get()))
            return found;
    return nullptr;
}

// The controls of the kind on the screen, in the order of its tree.
template <class Kind>
std::vector<Kind*> controls_of(const BalloonView& view) {
    std::vector<Kind*> found;
    if (!view.screen)
        return found;
    std::function<void(tovek::tandry::Control&)> visit = [&](tovek::tandry::Control& control) {
        if (!control.is_visible())
            return;
        if (auto* kind = dynamic_cast<Kind*>(&control))
            found.push_back(kind);
        for (Lumo::Widget* child : control.widget()->GetChildren())
            if (tovek::tandry::Control* owner = tovek::tandry::control_of_widget(child))
                visit(*owner);
    };
    visit(*view.screen->control());
    return found;
}

// The plant the game's tutorial hint acts on ("water": the thirsty plant), with its bed.
inline Found tutorial_plant(const BalloonView& view, const std::string& hint) {
    tovek::harvora::Zeda* farm = farm_of(view);
    if (!farm)
        return std::nullopt;
    auto plant = std::dynamic_pointer_cast<tovek::harvora::Vegetation>(farm->game().tutorial_vegetation(hint));
    if (!plant || !plant->ridge())
        return std::nullopt;
    return plant_rect(*plant);
}

// The first plant of the farm's beds (the one the first day's flower opens on).
inline Found first_plant(const BalloonView& view) {
    tovek::harvora::Zeda* farm = farm_of(view);
    if (!farm)
        return std::nullopt;
    for (const auto& ridge : farm->ridges())
        if (auto plant = std::dynamic_pointer_cast<tovek::harvora::Vegetation>(ridge->vegetation()))
            return plant_rect(*plant);
    return std::nullopt;
}

// The flower that opened on the plant the "flower" hint acts on: the reach a click gathers it in.
inline Found tutorial_flower(const BalloonView& view) {
    tovek::harvora::Zeda* farm = farm_of(view);
    auto plant = farm ? std::dynamic_pointer_cast<tovek::harvora::Vegetation>(farm->game().tutorial_vegetation("flower"))
                      : nullptr;
    if (!plant || !plant->has_products())
        return std::nullopt;
    const std::shared_ptr<tovek::harvora::Product>& flower = plant->products().product_list().front();
    const int reach = flower->node_radius();
    return centred(flower->position(), Dimensions2I(2 * reach, 2 * reach));
}

inline Found hint_bug(const BalloonView& view) {
    tovek::harvora::Zeda* farm = farm_of(view);
    // The balloon points where the bug stood when its hint was queued.
    Point2I at;
    if (!farm || !farm->game().tutorial().hint_position("zeda_" + farm->location_name(), "bug", at))
        return std::nullopt;
    for (const auto& bug : farm->bugs())
        if (!bug->is_dead() && tovek::harvora::rounded_point(bug->position()) == at)
            return spot_rect(bug->current_spot());
    return std::nullopt;
}

inline Found farm_helper(const BalloonView& view) {
    tovek::harvora::Zeda* farm = farm_of(view);
    tovek::harvora::Helper* helper = farm ? farm->helper() : nullptr;
    tovek::tandry::AnimationSpot* spot = helper ? helper->current_spot() : nullptr;
    if (!spot)
        return std::nullopt;
    // The balloon points where the helper stood when its hint was queued (on whichever farm):
    // the helper's picture as it stood there.
    const std::optional<Point2I> at = view.hint ? view.hint->hint_position() : std::nullopt;
    return at ? centred(*at, spot->dimensions()) : spot_rect(spot);
}

inline Found farm_well(const BalloonView& view) {
    auto* farm = screen_as<tovek::harvora::GameScreen>(view);
    if (!farm)
        return std::nullopt;
    return rect_of(farm->farm_controls().well());
}

// The level a storage offers next on the shop's field (the second box, the second barrel).
template <class Item>
Found storage_on_sale(const BalloonView& view) {
    Item* item = shop_item<Item>(view);
    return item ? picture_rect(item->next_picture()) : std::nullopt;
}

// Every level of the storage the farm has on the shop's field.
template <class Item>
Found storage_levels(const BalloonView& view) {
    Item* item = shop_item<Item>(view);
    if (!item || item->level_pictures().empty())
        return std::nullopt;
    Rect2 all;
    for (const auto& level : item->level_pictures())
        all = joined(all, Rect2(level->position(), level->dimensions()));
    return all;
}

inline Found well_on_sale(const BalloonView& view) {
    auto* item = shop_item<tovek::harvora::WellShopItem>(view);
    Lumo::Image* picture = item ? item->well_picture() : nullptr;
    if (!picture)
        return std::nullopt;
    return Rect2(item->well_position(), Dimensions2I(picture->GetWidth(), picture->GetHeight()));
}

inline Found first_bed_to_install(const BalloonView& view) {
    auto* item = shop_item<tovek::harvora::RidgesShopItem>(view);
    tovek::harvora::ShopRidgeNode* node = item ? item->first_uninstalled_node() : nullptr;
    return node && node->ridge() ? std::optional(ridge_rect(*node->ridge())) : std::nullopt;
}

inline Found bed_to_plant(const BalloonView& view) {
    auto* item = shop_item<tovek::harvora::RidgesShopItem>(view);
    Point2I centre{0, 0};
    if (!item || !item->buy_vegetation_target(centre))
        return std::nullopt;
    for (const auto& node : item->nodes())
        if (node->ridge() && node->ridge()->position() == centre)
            return ridge_rect(*node->ridge());
    return std::nullopt;
}

inline Found start_button(const BalloonView& view) {
    auto* shop = screen_as<tovek::harvora::ShopScreenZeda>(view);
    return shop ? std::optional(rect_of(shop->start_day_button())) : std::nullopt;
}

// The shop sign of the storage that sells the flowers (the bouquets screen's way in).
inline Found sell_sign(const BalloonView& view) {
    auto* item = shop_item<tovek::harvora::ProductStorageShopItem>(view);
    auto* sign = item ? dynamic_cast<tovek::harvora::ShopGroupControl*>(item->other_group().get()) : nullptr;
    return sign && sign->is_visible() ? std::optional(rect_of(sign->frame())) : std::nullopt;
}

inline Found town_button(const BalloonView& view, bool first) {
    auto* map = screen_as<tovek::harvora::GlobalMapScreen>(view);
    if (!map || map->town_buttons().empty())
        return std::nullopt;
    if (first)
        return rect_of(*map->town_buttons().front()->button);
    Found enabled;
    for (const auto& town : map->town_buttons())
        if (town->button->is_enabled())
            enabled = rect_of(*town->button);
    return enabled;
}

// The quest giver: the large talker when it shows, else the one small quest holder shown.
inline Found town_talker(const BalloonView& view) {
    auto* town = screen_as<tovek::harvora::TownScreen>(view);
    if (!town)
        return std::nullopt;
    if (town->large_holder())
        return rect_of(*town->large_holder());
    std::vector<Rect2> shown;
    for (const auto& holder : town->holders())
        if (holder->is_visible() && holder->is_fully_shown())
            shown.push_back(rect_of(*holder));
    if (shown.size() != 1)
        return std::nullopt;
    return shown.front();
}

inline Found town_farm_way(const BalloonView& view) {
    auto* town = screen_as<tovek::harvora::TownScreen>(view);
    return town ? std::optional(rect_of(town->to_zeda())) : std::nullopt;
}

inline Found level_up_skills(const BalloonView& view) {
    Found all;
    for (tovek::harvora::LevelUpControl::SkillSelecter* skill :
         controls_of<tovek::harvora::LevelUpControl::SkillSelecter>(view))
        all = joined(all.value_or(Rect2()), rect_of(*skill));
    return all;
}

// The camomile the bouquets tutorial lets the player take.
inline Found tutorial_camomile(const BalloonView& view) {
    auto* bouquets = screen_as<tovek::harvora::BouquetsScreen>(view);
    if (!bouquets || !bouquets->forced_flower())
        return std::nullopt;
    for (const auto& flower : bouquets->basket().flowers())
        if (flower.get() == bouquets->forced_flower()) {
            Lumo::Image* picture = flower->image();
            if (!picture)
                return std::nullopt;
            return centred(flower->position(), Dimensions2I(picture->GetWidth(), picture->GetHeight()));
        }
    return std::nullopt;
}

// The slot of the tutorial's order the flower goes into next.
inline Found tutorial_slot(const BalloonView& view) {
    auto* bouquets = screen_as<tovek::harvora::BouquetsScreen>(view);
    if (!bouquets || bouquets->tutorial_order() < 0)
        return std::nullopt;
    const tovek::harvora::Bouquet* order = nullptr;
    int at = 0;
    for (const auto& [each, label] : bouquets->price_labels())
        if (at++ == bouquets->tutorial_order())
            order = each;
    const int slot = bouquets->tutorial_slot();
    if (!order || slot < 0 || slot >= order->item_count())
        return std::nullopt;
    Lumo::Image* picture = order->wanted_flower(slot).image();
    if (!picture)
        return std::nullopt;
    return centred(order->slot_position(slot), Dimensions2I(picture->GetWidth(), picture->GetHeight()));
}

// The price label over the order of the index.
inline Found order_price(const BalloonView& view, std::size_t index) {
    auto* bouquets = screen_as<tovek::harvora::BouquetsScreen>(view);
    if (!bouquets)
        return std::nullopt;
    std::size_t at = 0;
    for (const auto& [order, label] : bouquets->price_labels())
        if (at++ == index && label && label->is_visible())
            return Rect2(label->position(), label->dimensions());
    return std::nullopt;
}

// The card of the order of the index on the board.
inline Found order_card(const BalloonView& view, std::size_t index) {
    auto* bouquets = screen_as<tovek::harvora::BouquetsScreen>(view);
    if (!bouquets)
        return std::nullopt;
    std::size_t at = 0;
    for (const auto& [order, label] : bouquets->price_labels())
        if (at++ == index && order)
            return Rect2(order->position(), order->size());
    return std::nullopt;
}

// The basket the player's flowers lie in.
inline Found basket(const BalloonView& view) {
    auto* bouquets = screen_as<tovek::harvora::BouquetsScreen>(view);
    if (!bouquets)
        return std::nullopt;
    const int radius = bouquets->basket().area_radius();
    return centred(bouquets->basket().area_position(), Dimensions2I(2 * radius, 2 * radius));
}

// The plant on the bed where the hint's thing stands (a plant about to wither).
inline Found plant_at_hint(const BalloonView& view) {
    tovek::harvora::Zeda* farm = farm_of(view);
    const std::optional<Point2I> at = view.hint ? view.hint->hint_position() : std::nullopt;
    if (!farm || !at)
        return std::nullopt;
    for (const auto& ridge : farm->ridges())
        if (ridge->position() == *at) {
            if (auto plant = std::dynamic_pointer_cast<tovek::harvora::Vegetation>(ridge->vegetation()))
                return plant_rect(*plant);
            return ridge_rect(*ridge);
        }
    return std::nullopt;
}

// Every level of a storage the farm has on its field (its barrels, its boxes).
inline Found farm_storage(const BalloonView& view, bool water) {
    tovek::harvora::Zeda* farm = farm_of(view);
    if (!farm)
        return std::nullopt;
    const auto& pictures = water ? farm->water_storage().pictures() : farm->product_storage().pictures();
    Found all;
    for (const auto& picture : pictures)
        if (picture)
            all = joined(all.value_or(Rect2()), Rect2(picture->position(), picture->dimensions()));
    return all;
}

// The first sale slot of the product storage on the bouquets screen, where the flowers to sell
// lie.
inline Found first_sale_slot(const BalloonView& view) {
    const auto slots = controls_of<tovek::harvora::SellProductsControl::Slot>(view);
    return slots.empty() ? std::nullopt : std::optional(rect_of(*slots.front()));
}

inline Found back_button(const BalloonView& view) {
    auto* bouquets = screen_as<tovek::harvora::BouquetsScreen>(view);
    return bouquets ? std::optional(rect_of(bouquets->back_button())) : std::nullopt;
}

struct Entry {
    // A hint id, or the start of a balloon's text in quotes.
    std::string name;
    std::string what;
    std::function<Found(const BalloonView&)> find;
};

inline const std::vector<Entry>& table() {
    static const std::vector<Entry> entries = {
        {"\"Click on Meadowbrook", "the first town's button", [](const BalloonView& v) { return town_button(v, true); }},
        {"\"Visit the town", "the open town's button", [](const BalloonView& v) { return town_button(v, false); }},
        {"\"Click on me!", "the town's quest giver", town_talker},
        {"town_talker", "the town's quest giver", town_talker},
        {"\"Go to your farm", "the town's way to the farm", town_farm_way},
        {"\"Plant here", "the bed to plant", bed_to_plant},
        {"\"Ready to start", "the start button", start_button},
        {"start_day", "the start button", start_button},
        {"\"Your camomile opens a flower", "the first plant", first_plant},
        {"flower", "the flower", tutorial_flower},
        {"water", "the thirsty plant", [](const BalloonView& v) { return tutorial_plant(v, "water"); }},
        {"bug", "the bug", hint_bug},
        {"helper", "the helper", farm_helper},
        {"\"Water from the well", "the well", farm_well},
        {"\"A new level!", "the skills", level_up_skills},
        {"\"Sell your flowers as bouquets", "the sell sign", sell_sign},
        {"bouquets_1", "the tutorial's order", [](const BalloonView& v) { return order_card(v, 0); }},
        {"bouquets_2", "the basket", basket},
        {"bouquets_3", "the tutorial's order", [](const BalloonView& v) { return order_card(v, 0); }},
        {"bouquets_4", "the price of the first order", [](const BalloonView& v) { return order_price(v, 0); }},
        {"first_vegetation_dead", "the withering plant", plant_at_hint},
        {"first_no_water", "the farm's barrels", [](const BalloonView& v) { return farm_storage(v, true); }},
        {"first_no_room", "the farm's boxes", [](const BalloonView& v) { return farm_storage(v, false); }},
        {"full_bouquet", "the price of the first order", [](const BalloonView& v) { return order_price(v, 0); }},
        {"\"Take this camomile", "the tutorial's camomile", tutorial_camomile},
        {"\"Drag it here", "the order's slot to fill", tutorial_slot},
        {"\"Spare flowers sell here", "the first sale slot", first_sale_slot},
        {"\"Back to the shop", "the back button", back_button},
        {"\"Buy water for your plants", "the farm's water barrels", storage_levels<tovek::harvora::WaterStorageShopItem>},
        {"new_ridge", "the first bed to install", first_bed_to_install},
        {"barrel", "the barrel on sale", storage_on_sale<tovek::harvora::WaterStorageShopItem>},
        {"box", "the box on sale", storage_on_sale<tovek::harvora::ProductStorageShopItem>},
        {"well", "the well on sale", well_on_sale},
    };
    return entries;
}

}  // namespace balloon_targets

// Whether a table's entry (a hint id, or the start of a balloon's text in quotes) names the
// balloon of the name.
inline bool names_balloon(const std::string& entry, const std::string& name) {
    const bool text = !entry.empty() && entry.front() == '"';
    return text ? name.rfind(entry, 0) == 0 : name == entry;
}

// The target the table gives the balloon of the name; none when the table does not know it.
inline std::optional<BalloonTarget> balloon_target(const std::string& name, const BalloonView& view) {
    for (const balloon_targets::Entry& entry : balloon_targets::table())
        if (names_balloon(entry.name, name))
            return BalloonTarget{entry.what, entry.find(view)};
    return std::nullopt;
}

}  // namespace scripted_play
