#pragma once
// The farm shop's buy popup of an item: its picture, title, price line and description, a buy
// and a cancel button. The buy button stays hidden until the owner installs a buy callback,
// which it does only when the player can pay. Enter buys (while the button is there), Escape
// cancels; the popup takes every event that reaches it. It buys nothing itself.
//
//     auto popup = std::make_shared<BuyShopItemControl>(picture, title, L"Price: 1,500", description);
//     if (game.money() >= price) popup->set_buy_callback([&] { item.buy(); close(); });
//     popup->set_cancel_callback([&] { close(); });
#include <functional>
#include <memory>
#include <string>

#include "game/controls/popup_item_face.h"
#include "tandry/controls/control.h"
#include "tandry/spots/text_spot.h"

namespace tovek::tandry {
class StringPushButton;
}

namespace tovek::harvora {

class BuyShopItemControl : public tandry::Control {
public:
    BuyShopItemControl(Lumo::Image* picture, const std::wstring& title, const std::wstring& price_text,
                       const std::wstring& description);
    ~BuyShopItemControl() override;

    // Shows and enables the buy button, which then calls the callback, as Enter does.
    void set_buy_callback(std::function<void()> callback);
    // The cancel button and Escape call it.
    void set_cancel_callback(std::function<void()> callback);

    tandry::StringPushButton& buy_button() { return *buy_button_; }
    tandry::StringPushButton& cancel_button() { return *cancel_button_; }
    const PopupItemFace& face() const { return face_; }
    tandry::TextSpot& description() { return description_; }

    tandry::EventFilterResult wants_event(const tandry::events::Event& event) override;
    tandry::EventResult on_event(const tandry::events::Event& event) override;
    void on_draw(Lumo::Graphics& graphics) override;

private:
    PopupItemFace face_;
    tandry::TextSpot description_;
    std::unique_ptr<tandry::StringPushButton> buy_button_;
    std::unique_ptr<tandry::StringPushButton> cancel_button_;
    std::function<void()> cancel_callback_;
    std::function<void()> buy_callback_;
};

// Whether a popup takes the event: cursor moves, presses and key presses.
bool is_popup_event(const tandry::events::Event& event);
// The key code of a key press; 0 for every other event.
int pressed_key(const tandry::events::Event& event);

}  // namespace tovek::harvora
