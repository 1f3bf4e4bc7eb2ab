#pragma once
// One kind of upgrade on sale in the farm shop (the well, the water and product storages, the
// ridges with their vegetation). An item draws its part of the farm, answers hit tests and
// cursor moves, names the cursor to show, and either handles a click itself or supplies what
// the shop's standard buy popup shows (title, description, picture, price) and carries out
// the purchase. The shop (shop_item_list.h) drives the items; each item reads the game state
// through the Game it was made for.
//
//     std::shared_ptr<ShopItem> well = game.shop_items().create("well");   // a refreshed clone
//     if (well && well->is_available(game)) well->attach(host);
//     well->update(0.01f);
//     well->draw(graphics);
#include <memory>
#include <string>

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
class ShopHost;

class ShopItem {
public:
    virtual ~ShopItem() = default;

    // Once per tick with its length in seconds; true when the shop must be redrawn.
    virtual bool update(float) { return false; }
    // After the shop's background, in list order.
    virtual void draw(Lumo::Graphics&) {}
    // Every cursor move while the item is selected, before hit_test with the same point.
    virtual void on_mouse_move(const math::Point2I&) {}
    // A press on the item; true when the item has done what the click asks (or nothing can
    // be bought), and no popup opens.
    virtual bool on_click(ShopHost&) { return false; }
    // The purchase the standard popup's buy button makes.
    virtual void buy() {}
    // Rebuilds the item's view from the game state; every fresh clone gets it before use.
    virtual void refresh() {}
    // The item joins the shop and may put its button groups on it.
    virtual void attach(ShopHost&) {}
    // Whether the current shop offers the item at all.
    virtual bool is_available(Game&) { return true; }

    // The standard popup's content; with a null picture (and no popup of its own) the shop's
    // popup frame is replaced by an empty one that is not shown.
    virtual const std::wstring& title() const = 0;
    virtual int price() const = 0;
    virtual Lumo::Image* picture() const = 0;
    virtual const std::wstring& description() const = 0;
    // True blocks every popup of the item.
    virtual bool is_busy() const = 0;
    // A popup of the item's own, shown instead of the standard one; null for none.
    virtual std::shared_ptr<tandry::Control> buy_control() { return nullptr; }
    // Whether the point (window coordinates) belongs to the item.
    virtual bool hit_test(const math::Point2I&) { return false; }
    // A new, unrefreshed item of the same kind for the same game.
    virtual std::shared_ptr<ShopItem> clone() const = 0;
    // The cursor kind (cursor_kinds.h) while the cursor lies on the item.
    virtual CursorKind cursor_kind() const = 0;
    // The cursor entered / left the item.
    virtual void on_selected() {}
    virtual void on_deselected() {}

    void select() {
        selected_ = true;
        on_selected();
    }
    void deselect() {
        selected_ = false;
        on_deselected();
    }
    bool is_selected() const { return selected_; }

protected:
    ShopItem() = default;
    ShopItem(const ShopItem&) = default;
    ShopItem& operator=(const ShopItem&) = default;

private:
    bool selected_ = false;
};

}  // namespace tovek::harvora
