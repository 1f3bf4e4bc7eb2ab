#pragma once
// The base of the farm shop's popups about one item (buying it, selling it): the item's face
// (picture, title, price) and two buttons, the accepting one and cancel. Each popup lays out
// its own texts and then puts the buttons under them (lay_out_popup_buttons). Enter accepts
// while the accepting button is enabled and has its callback; Escape cancels. The popup takes
// every cursor move, press and key press that reaches it.
//
//     class SellPopup : public ItemPopup { ... set_accept_callback([&] { sell(); }); };
#include <functional>
#include <memory>
#include <string>

#include "game/controls/popup_item_face.h"
#include "tandry/controls/control.h"

namespace tovek::tandry {
class StringPushButton;
}

namespace tovek::harvora {

// Whether a popup takes the event: cursor moves, presses and key presses.
bool is_popup_event(const tandry::events::Event& event);
// The key code of a key press; 0 for every other event.
int pressed_key(const tandry::events::Event& event);

class ItemPopup : public tandry::Control {
public:
    ~ItemPopup() override;

    // The cancel button and Escape call it.
    void set_cancel_callback(std::function<void()> callback);

    const PopupItemFace& face() const { return face_; }
    tandry::StringPushButton& cancel_button() { return *cancel_button_; }

    tandry::EventFilterResult wants_event(const tandry::events::Event& event) override;
    tandry::EventResult on_event(const tandry::events::Event& event) override;
    void on_draw(Lumo::Graphics& graphics) override;

protected:
    // The accepting button is labelled by the text of accept_label_path + "/@label".
    ItemPopup(Lumo::Image* picture, const std::wstring& title, const std::wstring& price_text,
              const std::string& title_font, const std::string& price_font, const std::string& accept_label_path);

    // The accepting button and Enter call it.
    void set_accept_callback(std::function<void()> callback);
    tandry::StringPushButton& accept_button() { return *accept_button_; }
    PopupItemFace& mutable_face() { return face_; }
    // The buttons side by side 10 pixels under the extent's y, the popup as large as the
    // extent and the buttons (lay_out_popup_buttons).
    void place_buttons(const math::Point2I& extent);

private:
    PopupItemFace face_;
    std::unique_ptr<tandry::StringPushButton> accept_button_;
    std::unique_ptr<tandry::StringPushButton> cancel_button_;
    std::function<void()> accept_callback_;
    std::function<void()> cancel_callback_;
};

}  // namespace tovek::harvora
