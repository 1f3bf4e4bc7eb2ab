#pragma once
// The shop's items and how the shop control drives them: the list built from the current
// farm's location document ("zeda/shop/buy", attribute "items", kind names separated by ';'),
// the tick and the draw of every item, the item under the cursor (the first listed one whose
// hit test is true, although later ones draw on top), the selection and the cursor kind, and
// the popup rule for a pressed item.
//
//     ShopItemList shop(game);
//     shop.build(host);                          // items made, filtered and attached
//     CursorKind cursor = shop.move_cursor({420, 310});  // the cursor kind to show
//     if (ShopItem* item = shop.press({420, 310})) host.open_item_popup(*item, {420, 310});
#include <memory>
#include <string>
#include <vector>

#include "foundation/math_types.h"
#include "game/base/cursor_kinds.h"

namespace Lumo {
class Graphics;
class Image;
}  // namespace Lumo

namespace tovek::tandry {
class Control;
}

namespace tovek::harvora {

class Game;
class RidgesShopItem;
class ShopHost;
class ShopItem;

// What the popup rule gives for a pressed item.
struct ShopPopup {
    // none: the item handled the press or is busy, the old popup stays; empty: the item has
    // neither a popup of its own nor a picture, a new empty frame replaces the old popup and
    // nothing is shown.
    enum class Kind { none, empty, own, standard };
    Kind kind = Kind::none;
    // The item's own popup (Kind::own).
    std::shared_ptr<tandry::Control> own;
    // The standard popup (Kind::standard): the price line is the skin text
    // "root/shop_screen_zeda/buy_item_price/@text" with the delimited price; the buy button is
    // offered only when the money covered the price when the popup opened.
    Lumo::Image* picture = nullptr;
    std::wstring title;
    std::wstring price_line;
    std::wstring description;
    bool can_buy = false;
};

// The popup rule: none when on_click answers true or the item is busy; else the item's own
// popup when it has one; else the standard popup when the item has a picture; else empty.
ShopPopup choose_popup(ShopItem& item, ShopHost& host, const Game& game);

class ShopItemList {
public:
    explicit ShopItemList(Game& game);
    // The items leave the shop with their groups.
    ~ShopItemList();
    ShopItemList(const ShopItemList&) = delete;
    ShopItemList& operator=(const ShopItemList&) = delete;

    // Drops the items there were, then makes every listed kind of the current farm's location
    // document through the game's registry, keeps those available and attaches them. A kind
    // the registry does not know is skipped with a warning naming the document.
    void build(ShopHost& host);
    // Appends the item and attaches it (the first ridges item is remembered).
    void append(std::shared_ptr<ShopItem> item, ShopHost& host);
    void clear();

    // Every item's tick; true when one of them asks for a redraw.
    bool update(float dt);
    void draw(Lumo::Graphics& graphics);

    // The first listed item whose hit test is true, or null.
    ShopItem* item_at(const math::Point2I& point) const;
    // The cursor moved: the selection follows the item under the point; returns the cursor
    // kind to show (1, normal, where no item answers).
    CursorKind move_cursor(const math::Point2I& point);
    // A press: the cursor goes back to normal and the item under the point (or null) is
    // returned for the popup operation.
    ShopItem* press(const math::Point2I& point);

    CursorKind cursor_kind() const { return cursor_; }
    ShopItem* selected() const { return selected_; }
    const std::vector<std::shared_ptr<ShopItem>>& items() const { return items_; }
    // The first ridges item, for the shop's tutorial hints; null without one.
    RidgesShopItem* ridges() const { return ridges_; }

private:
    Game& game_;
    std::vector<std::shared_ptr<ShopItem>> items_;
    ShopItem* selected_ = nullptr;
    RidgesShopItem* ridges_ = nullptr;
    CursorKind cursor_;
};

}  // namespace tovek::harvora
