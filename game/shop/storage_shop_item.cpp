/*
 * Shows a storage's bought levels, offers the next one and sells it. refresh rebuilds the texts,
 * price and pictures from the storage; attach then puts up the groups, whose clicks open the popup
 * through the host. On each tick update applies a pending refresh first, then moves the fade,
 * copies the fills and renews the group backgrounds if the money has changed. next_ is null while
 * no level is on sale, and drawing, hit testing, buying and the buy group all go by that.
 */
#include "game/shop/storage_shop_item.h"

#include <algorithm>

#include "framework/display/MemoryImage.h"
#include "game/shop/shop_groups.h"
#include "game/shop/shop_host.h"
#include "game/world/game.h"
#include "game/zeda/change_capacity_object.h"
#include "game/zeda/level_storage.h"
#include "tandry/audio/sound_functions.h"
#include "tandry/properties/tandry_property_holder.h"
#include "tandry/skin/skin.h"

namespace tovek::harvora {

namespace {

// Left ≤ x < left + width and top ≤ y < top + height of the picture's fill.
bool picture_contains(const ChangeCapacityObject& picture, const math::Point2I& point) {
    const math::Point2I& at = picture.position();
    const math::Dimensions2I& size = picture.dimensions();
    return point.x >= at.x && point.x < at.x + size.width && point.y >= at.y && point.y < at.y + size.height;
}

tandry::Skin& main_skin() {
    tandry::Skin* skin = tandry::skin();
    if (!skin)
        throw Exception("The shop's pictures and texts need the main skin, and there is none.");
    return *skin;
}

}  // namespace

// The kind is held by reference and must outlive the item.
StorageShopItem::StorageShopItem(Game& game, const Kind& kind)
    : game_(game), kind_(kind), fade_(kind.rest_level), last_money_(game.money()) {}

StorageShopItem::~StorageShopItem() {
    // The click handlers capture this item, so the groups are detached before it goes.
    if (buy_group_)
        buy_group_->detach();
    if (other_group_)
        other_group_->detach();
}

// Null while no next level is on sale, since refresh renders it only together with next_.
Lumo::Image* StorageShopItem::picture() const { return popup_picture_.get(); }

std::shared_ptr<ChangeCapacityObject> StorageShopItem::level_picture(std::int32_t level) {
    tandry::Skin& skin = main_skin();
    // With the skin group "root/water_storage/", the container "barrel" and a level object "b1",
    // the container picture is "root/water_storage/b1/barrel".
    const std::string group = kind_.skin_group + storage().level(level).object + "/";
    auto picture =
        std::make_shared<ChangeCapacityObject>(skin.image(group + kind_.container), skin.image(group + kind_.contents),
                                               skin.image(group + "mask"), storage().level_progress_height(level));
    picture->set_position(storage().level_position(level));
    return picture;
}

void StorageShopItem::refresh() {
    LevelStorage& levels = storage();
    next_.reset();
    popup_picture_.reset();
    // The new next picture may report the same rebuild count as the old one, in which case the
    // version alone would not cause a repaint.
    faded_.forget();
    tandry::Skin& skin = main_skin();
    title_ = skin.text(std::string("root/item_names/@") + kind_.name);
    description_ = skin.text(std::string("root/shop_screen_zeda/desc/@") + kind_.name);
    // The price is stored until the next refresh; update and buy compare the money with this
    // value.
    price_ = purchase_price(game_, levels.next_price());
    // With max_count 5 and picture_count 3, levels 0 to 2 are shown and level 3 is the next one;
    // with both at 5 nothing is left to sell.
    const std::int32_t shown = std::min(levels.max_count(), levels.picture_count());
    // hovered_ points into pictures_ without owning anything, so it is cleared before the pictures
    // are released.
    hovered_ = nullptr;
    pictures_.clear();
    for (std::int32_t i = 0; i < shown; ++i) {
        pictures_.push_back(level_picture(i));
        pictures_.back()->set_progress(levels.progress(static_cast<std::size_t>(i)));
    }
    if (shown < levels.max_count() && game_.has_mark(kind_.mark)) {
        queue_shop_hint(game_, kind_.hint);
        next_ = level_picture(shown);
        next_->set_progress(0.0f);
        fade_.rest();
        popup_picture_ = render_full(*next_);
    }
}

void StorageShopItem::attach(ShopHost& host) {
    // Kept for later clicks and rebuilds, so the host must still exist whenever those run.
    host_ = &host;
    build_buy_group();
    if (wants_other_group())
        build_other_group();
}

void StorageShopItem::open_from_group(bool& flag, ShopGroup& group) {
    // The flag is up only during the call, so a buy_control asked for by then can tell which group
    // was clicked.
    flag = true;
    host_->open_item_popup(*this, group.button_centre());
    flag = false;
}

void StorageShopItem::build_buy_group() {
    // After the last level is bought the group stays but is hidden; if there never was a next
    // level, none is created.
    if (!next_) {
        if (buy_group_)
            buy_group_->set_visible(false);
        return;
    }
    const std::string path = group_path(game_, kind_.buy_group);
    // The group and its properties are made once. Later calls renew what depends on the next
    // level: background, price, position and visibility.
    if (!buy_group_) {
        buy_properties_ = std::make_shared<tandry::TandryPropertyHolder>(path, false);
        buy_group_ =
            host_->add_group({path + "/button", main_skin().text(kind_.buy_label), path + "/price", "", false});
        buy_group_->set_on_click([this] { open_from_group(buy_click_, *buy_group_); });
    }
    buy_group_->set_background(buy_background(*buy_properties_, game_.money() >= price_));
    buy_group_->set_price_text(price_text("root/shop_screen_zeda/price/@text", price_, kind_.buy_group_digits));
    buy_group_->refresh_button();
    // A picture at (200, 100) with an offset of (10, -20) puts the group at (210, 80).
    buy_group_->set_position(next_->position() + buy_properties_->get_vector("offset", {0, 0}));
    buy_group_->set_visible(!is_busy());
}

void StorageShopItem::build_other_group() {
    // Later calls change only the visibility; the background is renewed in update when the money
    // changes.
    if (!other_group_) {
        const std::string path = group_path(game_, kind_.other_group);
        other_properties_ = std::make_shared<tandry::TandryPropertyHolder>(path, false);
        other_group_ = host_->add_group({path + "/button", main_skin().text(kind_.other_label), "", path, false});
        other_group_->set_background(buy_background(*other_properties_, other_group_can_buy()));
        other_group_->set_on_click([this] { open_from_group(other_click_, *other_group_); });
        other_group_->refresh_button();
    }
    other_group_->set_visible(other_group_visible());
}

void StorageShopItem::show_level_fills() {
    LevelStorage& levels = storage();
    // Picture i belongs to level i because refresh adds the pictures in level order from 0.
    for (std::size_t i = 0; i < pictures_.size(); ++i)
        pictures_[i]->set_progress(levels.progress(i));
}

void StorageShopItem::apply_pending_refresh() {
    if (!needs_refresh_)
        return;
    needs_refresh_ = false;
    refresh();
    // Before attach there is no host to add a group to; attach builds the group itself.
    if (host_)
        build_buy_group();
}

bool StorageShopItem::update(float dt) {
    // Must come first, so that the steps below work on the new pictures and price instead of those
    // from before a purchase.
    apply_pending_refresh();
    const bool moving = fade_.update(dt);
    if (next_)
        next_->set_progress(fade_.fill());
    show_level_fills();
    if (other_group_ && host_)
        build_other_group();
    if (game_.money() != last_money_) {
        if (buy_group_)
            buy_group_->set_background(buy_background(*buy_properties_, game_.money() >= price_));
        if (other_group_)
            other_group_->set_background(buy_background(*other_properties_, other_group_can_buy()));
        last_money_ = game_.money();
    }
    return moving;
}

void StorageShopItem::draw(Lumo::Graphics& graphics) {
    for (const auto& picture : pictures_)
        picture->draw(graphics);
    if (!next_)
        return;
    // An opaque picture needs no off-screen copy. Otherwise rebuilds() serves as the version, so
    // the copy is painted again only when the picture has changed, while the alpha may differ on
    // every frame.
    if (fade_.opaque()) {
        next_->draw(graphics);
        return;
    }
    ChangeCapacityObject& next = *next_;
    faded_.draw(graphics, next.position(), next.dimensions(), next.rebuilds(), fade_.alpha(),
                [&next](Lumo::Graphics& at_origin) { draw_at_origin(next, at_origin); });
}

ChangeCapacityObject* StorageShopItem::level_at(const math::Point2I& point) {
    if (!levels_hot())
        return nullptr;
    // draw paints from first to last, so searching backwards finds the level on top where pictures
    // overlap.
    for (auto it = pictures_.rbegin(); it != pictures_.rend(); ++it) {
        if (level_hot(**it) && picture_contains(**it, point))
            return it->get();
    }
    return nullptr;
}

bool StorageShopItem::hit_test(const math::Point2I& point) {
    // The next level answers even when levels_hot() turns the bought ones off.
    return level_at(point) != nullptr || (next_ && picture_contains(*next_, point));
}

void StorageShopItem::on_mouse_move(const math::Point2I& point) {
    hovered_ = level_at(point);
    const bool was_on_next = next_hovered_;
    next_hovered_ = next_ && picture_contains(*next_, point);
    // Fades start only when the cursor enters or leaves; moves within the picture do not restart
    // them.
    if (next_hovered_ && !was_on_next)
        fade_.fade_in();
    if (!next_hovered_ && was_on_next)
        fade_.fade_out();
}

void StorageShopItem::on_deselected() {
    // The flag and the hovered level stay as the last move left them: coming back straight onto
    // the next level finds the flag still set and does not fade it in again.
    if (next_hovered_)
        fade_.fade_out();
}

void StorageShopItem::buy() {
    // A popup left open while the money went down would otherwise give the level for less
    // than its price (the money stops at 0); a second purchase before the next tick sees the
    // level after the one just bought.
    apply_pending_refresh();
    if (!next_ || game_.money() < price_)
        return;
    tandry::play_sound(kind_.sound, false);
    game_.add_money(-price_);
    storage().add();
    // The rebuild waits for the next update or buy, so until then price() and the pictures still
    // describe the level just bought.
    needs_refresh_ = true;
}

}  // namespace tovek::harvora
