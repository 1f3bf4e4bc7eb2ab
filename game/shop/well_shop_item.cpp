/*
 * Shows the farm's well with its pail and sells it once. refresh reads the farm's data and, if it
 * is complete, sets up the texts, price, bought state and pictures; otherwise has_data_ is false
 * and the well is not available, attached or bought. Selecting and deselecting start two fades,
 * the alpha of the whole picture and the water level in the pail, which update advances and draw
 * shows. For a bought well only the pail still reacts.
 */
#include "game/shop/well_shop_item.h"

#include <algorithm>
#include <cstdlib>
#include <ostream>

#include "foundation/log.h"
#include "framework/display/Graphics.h"
#include "framework/display/MemoryImage.h"
#include "game/base/cursor_kinds.h"
#include "game/base/game_utils.h"
#include "game/shop/shop_groups.h"
#include "game/shop/shop_host.h"
#include "game/shop/shop_prices.h"
#include "game/world/game.h"
#include "game/world/item_errors.h"
#include "game/world/picture_copy.h"
#include "game/zeda/change_capacity_object.h"
#include "game/zeda/obstacle.h"
#include "game/zeda/zeda.h"
#include "tandry/audio/sound_functions.h"
#include "tandry/base/draw_utils.h"
#include "tandry/properties/tandry_property_holder.h"
#include "tandry/skin/skin.h"

namespace tovek::harvora {

namespace {

// The reason continues the sentence, which is why the callers' texts begin with "as".
void no_well(const Zeda& farm, const std::string& why) {
    warning_log.default_stream() << "xml/locations/" << farm.location_name() << ".xml: the shop sells no well, " << why
                                 << std::endl;
}

}  // namespace

// The pail starts empty, so the first selection fills it from 0.
WellShopItem::WellShopItem(Game& game) : game_(game), last_money_(game.money()) { pail_level_.reset(0.0f); }

WellShopItem::~WellShopItem() {
    // The click handler captures this item, so the group is detached before the item goes.
    if (group_)
        group_->detach();
}

std::shared_ptr<ShopItem> WellShopItem::clone() const { return std::make_shared<WellShopItem>(game_); }

Lumo::Image* WellShopItem::picture() const { return popup_picture_.get(); }

bool WellShopItem::read_well_data() {
    Zeda& farm = current_farm(game_);
    if (farm.well_name().empty() || farm.pail_name().empty()) {
        no_well(farm, "as its node \"zeda/well_object\" lacks \"well\" or \"pail\".");
        return false;
    }
    // The well is drawn where this obstacle stands, so a missing or null entry leaves nowhere to
    // put it.
    const auto obstacle = farm.dynamic_obstacles().find(farm.well_name());
    if (obstacle == farm.dynamic_obstacles().end() || !obstacle->second) {
        no_well(farm, "as it has no dynamic obstacle \"" + farm.well_name() + "\".");
        return false;
    }
    // Only a missing item counts as a farm without a well; other exceptions pass through to the
    // caller of refresh.
    try {
        well_item_.load(farm.well_name());
    } catch (const ItemNotFound& missing) {
        no_well(farm, std::string("as the items document has none: ") + missing.what());
        return false;
    }
    const Obstacle& well = *obstacle->second;
    // The top left corner of the obstacle's picture: a position of (300, 200) with an offset of
    // (-20, -50) gives (280, 150).
    well_position_ = well.position() + well.image_offset();
    return true;
}

void WellShopItem::refresh() {
    has_data_ = read_well_data();
    // If the first refresh stops here, pail_ is still null, and update and draw do nothing.
    if (!has_data_)
        return;
    const std::string& well = well_item_.name();
    const std::string& pail = current_farm(game_).pail_name();
    tandry::Skin* skin = tandry::skin();
    if (!skin)
        throw Exception("The shop's well needs the main skin, and there is none.");
    description_ = skin->text("root/shop_screen_zeda/desc/@" + well);
    title_ = skin->text("root/item_names/@" + well);
    price_ = purchase_price(game_, well_item_.buy_price());
    // Read from the inventory, so a fresh clone also knows of an earlier purchase.
    bought_ = game_.inventory_for(well_item_).count(well_item_) >= 1;
    well_picture_ = skin->image("root/obstacles/" + well);
    // The masks are copies of the former pictures; hit_test makes new ones when it next needs
    // them.
    well_mask_.reset();
    pail_mask_.reset();
    if (!bought_)
        alpha_.rest();
    pail_ = std::make_unique<ChangeCapacityObject>(skin->image("root/" + pail + "/pail"),
                                                   skin->image("root/" + pail + "/water"),
                                                   skin->image("root/" + pail + "/mask"), well_item_.pail_height());
    pail_position_ = skin->position("root/game_screen/well_ctrl/" + pail);
    pail_->set_position(pail_position_);
    // The new pail may report the same rebuild count as the old one, so the kept image is
    // invalidated by hand.
    faded_pail_.forget();
    // Comes last because it draws with the pictures and positions set above.
    render_popup_picture();
}

// Reuses draw for the popup by changing the item's own state: full alpha, full pail and positions
// relative to the popup image. The old values are saved first and put back at the end, so the shop
// view is unaffected.
void WellShopItem::render_popup_picture() {
    const float alpha = alpha_.value();
    const float pail_fill = pail_->progress();
    const bool bought = bought_;
    const math::Point2I well_at = well_position_;
    const math::Point2I pail_at = pail_position_;
    alpha_.reset(1.0f);
    pail_->set_progress(1.0f);
    bought_ = true;
    const math::Dimensions2I pail_size = pail_->dimensions();
    int width = pail_size.width;
    int height = pail_size.height;
    if (game_.location_name() == "location_1") {
        // The first location's popup shows the well with its pail beside it.
        width = std::max(well_picture_->GetWidth(), std::abs(pail_at.x + pail_size.width - well_at.x));
        height = std::max(well_picture_->GetHeight(), std::abs(pail_at.y + pail_size.height - well_at.y));
        pail_position_ = math::Point2I(pail_at.x - well_at.x, pail_at.y - well_at.y);
    } else {
        // Elsewhere the image has just the pail's size and both pictures start in its corner, so
        // any part of the well beyond that size is cut off.
        pail_position_ = math::Point2I(0, 0);
    }
    well_position_ = math::Point2I(0, 0);
    // The opaque branch of draw uses the pail's own position, not pail_position_, so both have to
    // be moved, and both moved back.
    pail_->set_position(pail_position_);
    popup_picture_ = std::make_unique<Lumo::MemoryImage>();
    popup_picture_->CreateEmpty(width, height);
    if (width > 0 && height > 0) {
        Lumo::Graphics graphics(popup_picture_.get());
        draw(graphics);
    }
    well_position_ = well_at;
    pail_position_ = pail_at;
    pail_->set_position(pail_at);
    bought_ = bought;
    pail_->set_progress(pail_fill);
    alpha_.reset(alpha);
}

bool WellShopItem::is_available(Game& game) {
    if (!has_data_ || !game.has_mark("shop_well") || !current_farm(game).can_buy_well())
        return false;
    // Asking has a side effect: the hint is queued each time the answer is yes.
    queue_shop_hint(game, "well");
    return true;
}

void WellShopItem::attach(ShopHost& host) {
    // group_ stays null in these cases, which is why the other methods test it before use.
    if (bought_ || !has_data_)
        return;
    const std::string path = group_path(game_, "well");
    group_properties_ = std::make_shared<tandry::TandryPropertyHolder>(path, false);
    tandry::Skin* skin = tandry::skin();
    group_ = host.add_group({path + "/button", skin ? skin->text("root/button/buy_well/@label") : std::wstring(),
                             path + "/price", path, false});
    group_->set_background(buy_background(*group_properties_, game_.money() >= price_));
    group_->refresh_button();
    group_->set_price_text(price_text("root/shop_screen_zeda/price/@text", price_));
    // The centre is read once and kept by the handler. The host is captured by reference, so it
    // must exist for as long as the group can be clicked.
    const math::Point2I centre = group_->button_centre();
    group_->set_on_click([this, &host, centre] { host.open_item_popup(*this, centre); });
}

bool WellShopItem::update(float dt) {
    if (!pail_)
        return false;
    // Shows the level reached by the previous tick; the step made below appears at the next
    // update.
    pail_->set_progress(pail_level_.value());
    // The pail's fade is advanced first and unconditionally, so a running alpha fade cannot hold
    // it up. A bought well's alpha is not advanced at all.
    bool redraw = pail_level_.update(dt);
    if (!bought_ && alpha_.update(dt))
        redraw = true;
    if (game_.money() != last_money_) {
        if (group_)
            group_->set_background(buy_background(*group_properties_, game_.money() >= price_));
        last_money_ = game_.money();
    }
    return redraw;
}

void WellShopItem::draw(Lumo::Graphics& graphics) {
    if (!pail_)
        return;
    if (alpha_.opaque()) {
        graphics.DrawImage(well_picture_, well_position_.x, well_position_.y);
        pail_->draw(graphics);
        return;
    }
    tandry::draw_image_alpha(graphics, well_picture_, well_position_, alpha_.alpha());
    ChangeCapacityObject& pail = *pail_;
    // The pail is put together off-screen and then faded as one picture; fading its layers one by
    // one would let them show through each other.
    faded_pail_.draw(graphics, pail_position_, pail.dimensions(), pail.rebuilds(), alpha_.alpha(),
                     [&pail](Lumo::Graphics& at_origin) { draw_at_origin(pail, at_origin); });
}

bool WellShopItem::hit_test(const math::Point2I& point) {
    if (well_picture_) {
        if (!well_mask_)
            well_mask_ = copy_picture(well_picture_);
        // The mask is tested in the picture's own coordinates: for a well at (280, 150), the point
        // (300, 160) tests pixel (20, 10).
        const math::Point2I inside(point.x - well_position_.x, point.y - well_position_.y);
        if (!is_transparent_at(well_mask_.get(), inside))
            return true;
    }
    if (pail_ && pail_->storage_image()) {
        if (!pail_mask_)
            pail_mask_ = copy_picture(pail_->storage_image());
        // Reached only if the well is transparent at the point, so a hit on either picture is
        // enough.
        return !is_transparent_at(pail_mask_.get(),
                                  math::Point2I(point.x - pail_position_.x, point.y - pail_position_.y));
    }
    return false;
}

CursorKind WellShopItem::cursor_kind() const { return bought_ ? cursor_normal : cursor_buy; }

void WellShopItem::on_selected() {
    if (!bought_)
        alpha_.fade_in();
    pail_level_.fade_in();
}

void WellShopItem::on_deselected() {
    if (!bought_)
        alpha_.fade_out();
    pail_level_.fade_out();
}

void WellShopItem::buy() {
    if (bought_ || !has_data_ || game_.money() < price_)
        return;
    tandry::play_sound("data/sounds/well_buy", false);
    // The well joins the farm before it is paid for: a farm that cannot place it refuses, and
    // the money stays.
    game_.add_item(well_item_.clone());
    game_.add_money(-price_);
    bought_ = true;
    // Ends any running fade at full strength; from now on update leaves the alpha alone.
    alpha_.reset(1.0f);
    // The group is only hidden here; the destructor still detaches it.
    if (group_)
        group_->set_visible(false);
}

}  // namespace tovek::harvora
