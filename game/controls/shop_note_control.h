#pragma once
// The farm shop's note: why a click on an item buys and opens nothing (a full barrel, a box
// before the first day). The item's name as a title centred over the note, the text under it
// in lines centred on the same middle, and one OK button centred below; as wide as the shop's
// buy popups (the picture box and the description column), wider for a longer title. OK,
// Enter and Escape close it; it takes every cursor move, press and key press that reaches it.
//
//     auto note = std::make_shared<ShopNoteControl>(L"Barrel", L"The barrel is full.");
//     note->set_close_callback([&] { close_popup(); });
#include <functional>
#include <memory>
#include <string>

#include "tandry/controls/control.h"
#include "tandry/spots/text_spot.h"

namespace Lumo {
class Font;
}

namespace tovek::tandry {
class StringPushButton;
}

namespace tovek::harvora {

class ShopNoteControl : public tandry::Control {
public:
    ShopNoteControl(const std::wstring& title, const std::wstring& text);
    ~ShopNoteControl() override;

    // The OK button, Enter and Escape call it.
    void set_close_callback(std::function<void()> callback);

    const std::wstring& title() const { return title_; }
    int title_width() const;
    // The title's top centre.
    const math::Point2I& title_anchor() const { return title_anchor_; }
    tandry::TextSpot& text() { return text_; }
    tandry::StringPushButton& ok_button() { return *ok_button_; }

    tandry::EventFilterResult wants_event(const tandry::events::Event& event) override;
    tandry::EventResult on_event(const tandry::events::Event& event) override;
    void on_draw(Lumo::Graphics& graphics) override;

private:
    std::wstring title_;
    Lumo::Font* title_font_;
    math::Point2I title_anchor_;
    tandry::TextSpot text_;
    std::unique_ptr<tandry::StringPushButton> ok_button_;
    std::function<void()> close_callback_;
};

}  // namespace tovek::harvora
