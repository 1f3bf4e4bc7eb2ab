#pragma once
// A click-object button group of the farm shop as the shop control makes it for the items: a
// background picture with a button in the style "root/button_styles/shop" and maybe a price
// text, held by a fading button group (a moving group fades out, jumps and fades in again;
// another one jumps at once). A group standing on its own follows its holder group's
// "position" and writes its size there when it takes a background.
//
//     auto group = std::make_shared<ShopGroupControl>(shop, spec);
//     group->set_background(picture);
//     group->set_on_click([&] { shop.open_item_popup(item, group->button_centre()); });
#include <memory>

#include "game/shop/shop_host.h"

namespace tovek::tandry {
class PropertyControlHolder;
class StringButton;
class TextSpotProp;
}  // namespace tovek::tandry

namespace tovek::harvora {

class ShopButtonCtrl;

class ShopGroupControl : public ShopGroup {
public:
    static constexpr const char* button_style = "root/button_styles/shop";

    ShopGroupControl(tandry::Control& shop, const ShopGroupSpec& spec);
    ~ShopGroupControl() override;

    void set_background(std::shared_ptr<Lumo::Image> picture) override;
    void set_price_text(const std::wstring& text) override;
    void set_on_click(std::function<void()> on_click) override;
    void refresh_button() override;
    math::Point2I button_centre() const override;
    math::Dimensions2I dimensions() const override;
    math::Point2I position() const override;
    void set_position(const math::Point2I& position) override;
    void move_to(const math::Point2I& position) override;
    bool update(float dt) override;
    void set_visible(bool visible) override;
    bool is_visible() const override;
    void detach() override;

    ShopButtonCtrl& frame() { return *frame_; }
    tandry::StringButton& button() { return *button_; }
    // The price text; null without one.
    tandry::TextSpotProp* price() const { return price_.get(); }

private:
    bool moving_;
    std::shared_ptr<ShopButtonCtrl> frame_;
    std::shared_ptr<tandry::StringButton> button_;
    std::unique_ptr<tandry::TextSpotProp> price_;
    std::unique_ptr<tandry::PropertyControlHolder> holder_;
};

}  // namespace tovek::harvora
