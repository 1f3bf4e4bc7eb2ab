/*
 * Turns the kind names in a location's document into attached shop items and passes ticks, drawing
 * and cursor events on to them. Items are owned by the list, while the selection and the
 * remembered ridges item are bare pointers into it. Cursor moves change the selection, and a press
 * returns an item for which choose_popup then decides what to open.
 */
#include "game/shop/shop_item_list.h"

#include "foundation/log.h"
#include "game/base/cursor_kinds.h"
#include "game/base/resource_cache.h"
#include "game/shop/ridges_shop_item.h"
#include "game/shop/shop_host.h"
#include "game/shop/shop_item.h"
#include "game/shop/shop_item_registry.h"
#include "game/shop/shop_prices.h"
#include "game/world/game.h"
#include "game/zeda/name_list.h"
#include "tandry/xml/xml_node.h"
#include "tandry/xml/xml_text.h"

namespace tovek::harvora {

namespace {

// The kind names the location's shop lists; none without the node or the attribute.
std::vector<std::string> listed_kinds(const std::string& location) {
    const auto document = location_document(location);
    const tandry::xml::NodePtr buy = document ? document->find_node("zeda/shop/buy") : nullptr;
    const tandry::xml::Attribute* items = buy ? buy->find_attribute("items") : nullptr;
    return items ? split_names(tandry::narrow_text(items->value())) : std::vector<std::string>();
}

}  // namespace

ShopPopup choose_popup(ShopItem& item, ShopHost& host, const Game& game) {
    ShopPopup popup;
    // on_click runs first, so a busy item still gets the press; being busy just prevents the
    // popup.
    if (item.on_click(host) || item.is_busy())
        return popup;
    if (std::shared_ptr<tandry::Control> own = item.buy_control()) {
        popup.kind = ShopPopup::Kind::own;
        popup.own = std::move(own);
        return popup;
    }
    if (!item.picture()) {
        popup.kind = ShopPopup::Kind::empty;
        return popup;
    }
    popup.kind = ShopPopup::Kind::standard;
    popup.picture = item.picture();
    popup.title = item.title();
    popup.price_line = price_text("root/shop_screen_zeda/buy_item_price/@text", item.price());
    popup.description = item.description();
    popup.can_buy = game.money() >= item.price();
    return popup;
}

ShopItemList::ShopItemList(Game& game) : game_(game), cursor_(cursor_normal) {}

ShopItemList::~ShopItemList() = default;

// The bare pointers are reset along with the items they point into, so none outlives its item.
void ShopItemList::clear() {
    selected_ = nullptr;
    ridges_ = nullptr;
    items_.clear();
    cursor_ = cursor_normal;
}

void ShopItemList::build(ShopHost& host) {
    clear();
    const std::string location = game_.current_zeda()->location_name();
    for (const std::string& kind : listed_kinds(location)) {
        std::shared_ptr<ShopItem> item = game_.shop_items().create(kind);
        if (!item) {
            warning_log.default_stream() << "The shop of xml/locations/" << location << ".xml lists '" << kind
                                         << "', which is no kind of shop item; skipped" << std::endl;
            continue;
        }
        if (item->is_available(game_))
            append(std::move(item), host);
    }
}

void ShopItemList::append(std::shared_ptr<ShopItem> item, ShopHost& host) {
    // The bare pointer is taken before the move below empties the parameter. A later ridges item
    // does not replace the first.
    if (!ridges_)
        ridges_ = dynamic_cast<RidgesShopItem*>(item.get());
    items_.push_back(std::move(item));
    items_.back()->attach(host);
}

bool ShopItemList::update(float dt) {
    bool redraw = false;
    // The item's update stands left of the || on purpose: the other way round, one true result
    // would skip the ticks of the items after it.
    for (const auto& item : items_)
        redraw = item->update(dt) || redraw;
    return redraw;
}

void ShopItemList::draw(Lumo::Graphics& graphics) {
    for (const auto& item : items_)
        item->draw(graphics);
}

ShopItem* ShopItemList::item_at(const math::Point2I& point) const {
    for (const auto& item : items_) {
        if (item->hit_test(point))
            return item.get();
    }
    return nullptr;
}

CursorKind ShopItemList::move_cursor(const math::Point2I& point) {
    ShopItem* under = item_at(point);
    // The old item is deselected before the new one is selected. Moving from an item to bare
    // ground sets the normal cursor here, and the block below is then skipped.
    if (under != selected_) {
        if (selected_) {
            selected_->deselect();
            cursor_ = cursor_normal;
        }
        selected_ = under;
        if (selected_)
            selected_->select();
    }
    if (selected_) {
        selected_->on_mouse_move(point);
        // Tested again because on_mouse_move may have changed what the item answers for this
        // point. On a miss the cursor keeps its previous kind.
        if (selected_->hit_test(point))
            cursor_ = selected_->cursor_kind();
    }
    return cursor_;
}

ShopItem* ShopItemList::press(const math::Point2I& point) {
    // The selection stays as it is, so the next move over the same item sets its cursor kind again
    // without a new select().
    cursor_ = cursor_normal;
    return item_at(point);
}

}  // namespace tovek::harvora
