/*
 * Runs the ridge trades over a list of nodes built from the current farm. refresh() has to fill
 * that list before attach(), which builds the button groups; hit_test() then picks the current
 * node and moves the matching group to it, and on_click() opens the popup that suits the node's
 * state. A completed trade changes farm and money, deselects, refreshes and rebuilds the groups it
 * affects. Nodes are replaced by every refresh while ridges stay, so a choice that must last is
 * remembered by its ridge.
 */
#include "game/shop/ridges_shop_item.h"

#include "game/base/cursor_kinds.h"
#include "game/base/resource_cache.h"
#include "game/shop/shop_groups.h"
#include "game/shop/shop_host.h"
#include "game/shop/shop_prices.h"
#include "game/world/game.h"
#include "game/zeda/ridge.h"
#include "game/zeda/vegetation.h"
#include "game/zeda/zeda.h"
#include "tandry/audio/sound_functions.h"
#include "tandry/controls/tooltip.h"
#include "tandry/screens/screen_system.h"
#include "tandry/skin/skin.h"
#include "tandry/xml/xml_node.h"

namespace tovek::harvora {

namespace {

// The document's price of one ridge place of the location; 0 without one.
int base_ridge_price(const std::string& location) {
    const auto document = items_document();
    const tandry::xml::NodePtr node = document ? document->find_node("items/ridges/" + location) : nullptr;
    const tandry::xml::Attribute* price = node ? node->find_attribute("price") : nullptr;
    return price ? price->as_int() : 0;
}

}  // namespace

// Starting from the present money keeps the first update() from swapping group backgrounds for no
// change.
RidgesShopItem::RidgesShopItem(Game& game) : game_(game), last_money_(game.money()) {}

RidgesShopItem::~RidgesShopItem() {
    // The groups and popups call back into the item: they leave the shop with it.
    for (const auto& group : {buy_vegetation_group_, sell_group_, buy_ridge_group_}) {
        if (group)
            group->detach();
    }
    if (popup_)
        popup_->detach();
    // The tooltip is hidden only if it is this item's balloon, so one shown by somebody else
    // stays.
    if (host_ && is_balloon_shown())
        host_->screens().hide_tooltip();
}

std::shared_ptr<ShopItem> RidgesShopItem::clone() const { return std::make_shared<RidgesShopItem>(game_); }

Vegetation* RidgesShopItem::vegetation_on(const ShopRidgeNode& node) const {
    return dynamic_cast<Vegetation*>(node.ridge()->vegetation().get());
}

void RidgesShopItem::refresh() {
    // Both point at nodes owned by nodes_, so they are dropped before the list is cleared and
    // would otherwise dangle.
    current_node_ = nullptr;
    buy_node_ = nullptr;
    Zeda& farm = current_farm(game_);
    tandry::Skin* skin = tandry::skin();
    if (!skin)
        throw Exception("The shop's ridges need the main skin, and there is none.");
    title_ = skin->text("root/item_names/@ridge");
    description_ = skin->text("root/shop_screen_zeda/desc/@ridge");
    ridge_price_ = purchase_price(game_, base_ridge_price(farm.location_name()));
    picture_ = skin->image("root/obstacles/ridge_00");
    nodes_.clear();
    for (const auto& ridge : farm.ridges()) {
        const auto* plant = dynamic_cast<const Vegetation*>(ridge->vegetation().get());
        // A planted ridge's node carries what the plant sells for, any other node the cost of a
        // ridge place. sell_vegetation() later pays out this stored number.
        const int price = plant ? sale_price(game_, plant->sell_price()) : ridge_price_;
        nodes_.push_back(std::make_shared<ShopRidgeNode>(ridge.get(), price, true));
    }
    if (!game_.has_mark("shop_ridges"))
        return;
    queue_shop_hint(game_, "new_ridge");
    for (const auto& ridge : farm.uninstalled_ridges()) {
        nodes_.push_back(std::make_shared<ShopRidgeNode>(ridge.get(), ridge_price_, false));
        // The buy-ridge group's ridge outlives the old nodes, so the purchase target is found
        // again by comparing ridges. If that ridge has been installed meanwhile, buy_node_ stays
        // null and buy() does nothing.
        if (ridge.get() == buy_ridge_ridge_)
            buy_node_ = nodes_.back().get();
    }
}

void RidgesShopItem::attach(ShopHost& host) {
    // Without nodes the host is not remembered either, so the trades' later group rebuilds are
    // skipped too.
    if (nodes_.empty())
        return;
    host_ = &host;
    build_buy_vegetation_group(host);
    build_sell_group(host);
    build_buy_ridge_group(host);
}

ShopRidgeNode* RidgesShopItem::node_of(const Ridge* ridge) const {
    if (!ridge)
        return nullptr;
    for (const auto& node : nodes_) {
        if (node->ridge() == ridge)
            return node.get();
    }
    return nullptr;
}

// Searches in list order, which is the farm's own order of installed ridges; null when each of
// them is planted.
ShopRidgeNode* RidgesShopItem::first_empty_node() const {
    for (const auto& node : nodes_) {
        if (node->is_installed() && !node->ridge()->vegetation())
            return node.get();
    }
    return nullptr;
}

ShopRidgeNode* RidgesShopItem::first_vegetation_node() const {
    for (const auto& node : nodes_) {
        if (node->is_installed() && node->ridge()->vegetation())
            return node.get();
    }
    return nullptr;
}

ShopRidgeNode* RidgesShopItem::first_uninstalled_node() const {
    for (const auto& node : nodes_) {
        if (!node->is_installed())
            return node.get();
    }
    return nullptr;
}

// The first node containing the point wins where nodes overlap. A miss returns false and leaves
// the current node and the groups as they were.
bool RidgesShopItem::hit_test(const math::Point2I& point) {
    ShopRidgeNode* hovered = nullptr;
    for (const auto& node : nodes_) {
        if (node->contains(point)) {
            hovered = node.get();
            break;
        }
    }
    if (!hovered)
        return false;
    if (hovered != current_node_) {
        // This clears current_node_ as well as the highlight, so it has to run before the new node
        // is stored. The new node is highlighted in on_selected().
        on_deselected();
        current_node_ = hovered;
    }
    if (hovered->is_installed() && !hovered->ridge()->vegetation()) {
        if (buy_vegetation_group_)
            place_group(*buy_vegetation_group_, *hovered, false);
        buy_vegetation_ridge_ = hovered->ridge();
    } else if (hovered->is_installed()) {
        if (sell_group_) {
            place_group(*sell_group_, *hovered, false);
            sell_group_->set_price_text(price_text("root/shop_screen_zeda/price/@text", hovered->price()));
        }
        sell_ridge_ = hovered->ridge();
    } else {
        // Unlike the current node, this one survives deselection, so buy() still knows its target
        // once the cursor has left the ridge.
        buy_node_ = hovered;
        if (buy_ridge_group_) {
            place_group(*buy_ridge_group_, *hovered, false);
            buy_ridge_group_->set_price_text(price_text("root/shop_screen_zeda/price/@text", ridge_price_));
        }
        buy_ridge_ridge_ = hovered->ridge();
    }
    return true;
}

CursorKind RidgesShopItem::cursor_kind() const {
    if (!current_node_)
        return cursor_normal;
    if (!current_node_->is_installed())
        return cursor_buy;
    if (!game_.has_mark("shop_vegetation"))
        return cursor_normal;
    if (current_node_->ridge()->vegetation())
        return cursor_sell;
    // An empty ridge shows the buying cursor even if the money is short; only an empty list of
    // buyable plants gives the normal one.
    return current_farm(game_).buyable_vegetations().empty() ? cursor_normal : cursor_buy;
}

void RidgesShopItem::on_selected() {
    if (current_node_)
        current_node_->highlight();
}

void RidgesShopItem::on_deselected() {
    if (current_node_)
        current_node_->unhighlight();
    current_node_ = nullptr;
}

bool RidgesShopItem::on_click(ShopHost& host) {
    if (!current_node_)
        return true;
    const math::Point2I point = host.screens().input()->cursor_position();
    if (current_node_->is_installed()) {
        if (current_node_->ridge()->vegetation()) {
            open_sell_popup(current_node_, point, host.control());
        } else if (!current_farm(game_).buyable_vegetations().empty()) {
            open_vegetation_balloon(point);
        }
    } else {
        open_ridge_popup(point, host.control());
    }
    if (current_node_)
        current_node_->unhighlight();
    return true;
}

bool RidgesShopItem::can_buy_any_vegetation() const {
    for (const std::string& name : current_farm(game_).buyable_vegetations()) {
        // A temporary plant is given just the name in order to ask its price. The search stops at
        // the first affordable one.
        Vegetation plant;
        plant.set_name(name);
        if (game_.money() >= purchase_price(game_, plant.buy_price()))
            return true;
    }
    return false;
}

// The point is left untouched when false is returned.
bool RidgesShopItem::buy_vegetation_target(math::Point2I& point) const {
    if (!buy_vegetation_ridge_)
        return false;
    point = buy_vegetation_ridge_->position();
    return true;
}

// Holding a balloon is not enough: the screen system may have replaced or hidden it, so its
// present tooltip is compared.
bool RidgesShopItem::is_balloon_shown() const { return balloon_ && host_ && host_->screens().tooltip() == balloon_; }

void RidgesShopItem::buy() {
    if (!buy_node_)
        return;
    // The cost is copied now because refresh() below destroys the node. Money equal to the cost is
    // enough: at a price of 300, 300 buys and 299 does not.
    const int cost = buy_node_->price();
    if (game_.money() < cost)
        return;
    Zeda& farm = current_farm(game_);
    for (const auto& ridge : farm.uninstalled_ridges()) {
        if (ridge.get() != buy_node_->ridge())
            continue;
        farm.install_ridge(ridge);
        // Leaving at once matters, since installing the ridge can change the very list being
        // walked.
        break;
    }
    game_.add_money(-cost);
    on_deselected();
    refresh();
    if (host_) {
        build_buy_ridge_group(*host_);
        // The new place is an empty ridge, so a hidden buy-vegetation group may now have somewhere
        // to stand; a visible one is left in place.
        if (buy_vegetation_group_ && !buy_vegetation_group_->is_visible())
            build_buy_vegetation_group(*host_);
    }
    close_popup();
}

void RidgesShopItem::buy_vegetation(const std::shared_ptr<Vegetation>& vegetation, ShopRidgeNode* node) {
    // A stale chooser must not plant on a ridge that has been planted meanwhile, nor give the
    // plant for less than its price (the money stops at 0).
    if (!vegetation || !node || !node->is_installed() || node->ridge()->vegetation())
        return;
    const int cost = purchase_price(game_, vegetation->buy_price());
    if (game_.money() < cost)
        return;
    Ridge* ridge = node->ridge();
    game_.set_mark("first_vegetation");
    game_.tutorial().queue_hint("shop_location_1", "start_day");
    tandry::play_sound("data/sounds/vegetation_buy", false);
    close_balloon();
    game_.add_item(vegetation);
    // Plant and ridge must point at each other: sell_vegetation() goes from the plant to its ridge
    // and refuses the sale unless the ridge points back.
    ridge->set_vegetation(vegetation);
    vegetation->set_ridge(ridge);
    game_.add_money(-cost);
    on_deselected();
    refresh();
    if (host_) {
        build_buy_vegetation_group(*host_);
        if (sell_group_ && !sell_group_->is_visible())
            build_sell_group(*host_);
    }
}

void RidgesShopItem::sell_vegetation(const std::shared_ptr<Vegetation>& vegetation) {
    Ridge* ridge = vegetation ? vegetation->ridge() : nullptr;
    const ShopRidgeNode* node = node_of(ridge);
    // Rejects a null plant, a plant without a ridge, a ridge that is not in the list and a plant
    // no longer growing there, so a repeated call cannot pay twice.
    if (!node || ridge->vegetation() != vegetation)
        return;
    tandry::play_sound("data/sounds/vegetation_sell", false);
    if (host_)
        shrink_popup(cursor_point());
    game_.add_money(node->price());
    ridge->remove_vegetation();
    game_.remove_taken_items();
    if (popup_)
        popup_->detach();
    popup_.reset();
    on_deselected();
    refresh();
    if (host_) {
        if (buy_vegetation_group_ && !buy_vegetation_group_->is_visible())
            build_buy_vegetation_group(*host_);
        build_sell_group(*host_);
    }
}

bool RidgesShopItem::update(float dt) {
    bool redraw = false;
    for (const auto& node : nodes_)
        redraw = node->update(dt) || redraw;
    if (vegetation_chooser_)
        redraw = vegetation_chooser_->update(dt) || redraw;
    controllers_.update(dt);
    if (buy_vegetation_group_ && sell_group_ && buy_ridge_group_) {
        buy_vegetation_group_->update(dt);
        sell_group_->update(dt);
        buy_ridge_group_->update(dt);
    }
    // Backgrounds are chosen anew only when the money changes. With a ridge price of 400, a drop
    // from 500 to 300 swaps buy_rig_img for cant_buy_rig_img.
    if (game_.money() != last_money_) {
        if (group_properties_) {
            if (buy_vegetation_group_) {
                buy_vegetation_group_->set_background(group_background(
                    *group_properties_, can_buy_any_vegetation() ? "buy_veg_img" : "cant_buy_veg_img"));
            }
            if (buy_ridge_group_) {
                buy_ridge_group_->set_background(group_background(
                    *group_properties_, game_.money() >= ridge_price_ ? "buy_rig_img" : "cant_buy_rig_img"));
            }
        }
        last_money_ = game_.money();
    }
    return redraw;
}

void RidgesShopItem::draw(Lumo::Graphics& graphics) {
    // Ridges are drawn in a pass of their own so that no ridge covers a neighbour's plant; the
    // popup animations come last, on top of both.
    for (const auto& node : nodes_)
        node->draw_ridge(graphics);
    for (const auto& node : nodes_)
        node->draw_vegetation(graphics);
    controllers_.draw(graphics);
}

}  // namespace tovek::harvora
