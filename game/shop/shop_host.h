#pragma once
// What the shop items need of the shop control that lays them over the farm: the control
// their button groups and popups become children of, the popup operation, the screen system
// (its popup and cursor), and the HUD's controls the items fill: click-object button groups,
// the contents of the buy and sale popups, the vegetation chooser and the water popup. The
// game's HUD implements it; the items hold no HUD class of their own.
//
//     auto group = host.add_group({path + "/button", skin()->text(label), path + "/price", "", false});
//     group->set_background(picture);              // the group takes the picture's size
//     group->set_on_click([&] { host.open_item_popup(item, group->button_centre()); });
#include <functional>
#include <memory>
#include <string>

#include "foundation/math_types.h"

namespace Lumo {
class Image;
}

namespace tovek::tandry {
class Control;
class ScreenSystem;
}  // namespace tovek::tandry

namespace tovek::harvora {

class Game;
class ShopItem;
class Vegetation;
class Zeda;

// How a click-object button group is made.
struct ShopGroupSpec {
    // The button's property path; it has the style "root/button_styles/shop".
    std::string button_path;
    std::wstring label;
    // The price text's property path (resource group "shop", the language property manager,
    // centred); empty: the group has no price text.
    std::string price_path;
    // A group standing on its own is bound to a property holder of this group, which places
    // it, and writes its size to the holder's "dimensions" when it takes a background; empty:
    // the item places the group.
    std::string holder_path;
    // A group that moves fades out, jumps and fades in again (move_to).
    bool moving = false;
};

// A background picture with a button and maybe a price text, a child of the shop control.
class ShopGroup {
public:
    virtual ~ShopGroup() = default;
    // The background (null: none); the group takes its size.
    virtual void set_background(std::shared_ptr<Lumo::Image> picture) = 0;
    virtual void set_price_text(const std::wstring& text) = 0;
    virtual void set_on_click(std::function<void()> on_click) = 0;
    // Renders the button's state pictures again.
    virtual void refresh_button() = 0;
    // The button's centre in window coordinates.
    virtual math::Point2I button_centre() const = 0;
    virtual math::Dimensions2I dimensions() const = 0;
    virtual math::Point2I position() const = 0;
    virtual void set_position(const math::Point2I& position) = 0;
    // Fades out, jumps to the point and fades in while update runs; nothing when the point is
    // where it goes already.
    virtual void move_to(const math::Point2I& position) = 0;
    // True while it moves.
    virtual bool update(float dt) = 0;
    virtual void set_visible(bool visible) = 0;
    virtual bool is_visible() const = 0;
    // Leaves the shop control.
    virtual void detach() = 0;
};

// The balloon's list of buyable vegetation.
class VegetationChooser {
public:
    virtual ~VegetationChooser() = default;
    virtual std::shared_ptr<tandry::Control> control() = 0;
    // True while it blinks an entry the money does not cover.
    virtual bool update(float dt) = 0;
};

class ShopHost {
public:
    virtual ~ShopHost() = default;

    // The shop control: parent of the groups and popups.
    virtual tandry::Control& control() = 0;
    // The screen system the shop lives in (its popup and the cursor position).
    virtual tandry::ScreenSystem& screens() = 0;
    // The popup protocol (shop_item_list.h) for the item, growing from the point.
    virtual void open_item_popup(ShopItem& item, const math::Point2I& point) = 0;
    // Drops the shop's first-vegetation tutorial balloon.
    virtual void clear_tutorial_balloon() = 0;

    virtual std::shared_ptr<ShopGroup> add_group(const ShopGroupSpec& spec) = 0;
    // The content of a purchase popup; without on_buy its buy button stays hidden and does
    // nothing. It takes every cursor, press and key event while shown.
    virtual std::shared_ptr<tandry::Control> make_buy_content(Lumo::Image* picture, const std::wstring& title,
                                                              const std::wstring& price_line,
                                                              const std::wstring& description,
                                                              std::function<void()> on_buy,
                                                              std::function<void()> on_cancel) = 0;
    // The content of the sale popup (Enter sells, Escape cancels).
    virtual std::shared_ptr<tandry::Control> make_sell_content(Lumo::Image* picture, const std::wstring& title,
                                                               const std::wstring& price_line,
                                                               std::function<void()> on_sell,
                                                               std::function<void()> on_cancel) = 0;
    // The farm's buyable vegetation with their prices; calls back only for one the money
    // covers.
    virtual std::shared_ptr<VegetationChooser> make_vegetation_chooser(
        Zeda& farm, std::function<void(std::shared_ptr<Vegetation>)> on_choice, std::function<void()> on_close) = 0;
    // The water buying popup; on_bought runs after every purchase of water.
    virtual std::shared_ptr<tandry::Control> make_water_popup(Game& game, std::function<void()> on_bought) = 0;
};

}  // namespace tovek::harvora
