#pragma once
// The sale popup of a ridge's vegetation: its picture, name and price with a sell and a
// cancel button, both shown from the start. Enter sells, Escape cancels; the popup takes every
// event that reaches it. The owner sells on the callback.
//
//     auto popup = std::make_shared<SellShopVegetation>(plant->image(), L"Rose", L"You get 12");
//     popup->set_sell_callback([&] { sell(plant); });
//     popup->set_cancel_callback([&] { close(); });
#include <functional>
#include <memory>
#include <string>

#include "game/controls/popup_item_face.h"
#include "tandry/controls/control.h"

namespace tovek::tandry {
class StringPushButton;
}

namespace tovek::harvora {

class SellShopVegetation : public tandry::Control {
public:
    SellShopVegetation(Lumo::Image* picture, const std::wstring& title, const std::wstring& price_text);
    ~SellShopVegetation() override;

    void set_sell_callback(std::function<void()> callback);
    void set_cancel_callback(std::function<void()> callback);

    tandry::StringPushButton& sell_button() { return *sell_button_; }
    tandry::StringPushButton& cancel_button() { return *cancel_button_; }
    const PopupItemFace& face() const { return face_; }

    tandry::EventFilterResult wants_event(const tandry::events::Event& event) override;
    tandry::EventResult on_event(const tandry::events::Event& event) override;
    void on_draw(Lumo::Graphics& graphics) override;

private:
    PopupItemFace face_;
    std::unique_ptr<tandry::StringPushButton> sell_button_;
    std::unique_ptr<tandry::StringPushButton> cancel_button_;
    std::function<void()> sell_callback_;
    std::function<void()> cancel_callback_;
};

}  // namespace tovek::harvora
