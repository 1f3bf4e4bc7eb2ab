#pragma once
// The game's modal message box: a text on the dialog roll with an ok button (button set 0) or
// a yes and a no button (button set 1). The opener holds it, pushes it modal and learns the
// answer through the callback, which runs while the box is still the top screen; the box then
// pops itself. Escape answers ok or no, Enter ok or yes.
//
//     question_ = std::make_shared<MessageScreen>(app, MessageScreen::yes_no, L"Delete?",
//                                                 [this](MessageScreen::ButtonType answer) { answer_ = answer; });
//     app.zeda_screen_system().push_modal_screen(question_.get());
#include <functional>
#include <memory>
#include <string>

#include "game/screens/fader.h"
#include "tandry/screens/basic_screen.h"

namespace Lumo {
class Image;
}

namespace tovek::tandry {
class StringButton;
class TextSpotProp;
}  // namespace tovek::tandry

namespace tovek::harvora {

class App;

class MessageScreen : public tandry::BasicScreen {
public:
    enum ButtonType : int { ok = 0, yes = 1, no = 2 };
    // The button sets.
    static constexpr int ok_only = 0;
    static constexpr int yes_no = 1;

    using Callback = std::function<void(ButtonType)>;

    // Any button set other than 0 and 1 raises an Exception ("unknown button set type"). The
    // callback may be empty: the box then only closes.
    MessageScreen(App& app, int button_set, const std::wstring& text, Callback callback);
    ~MessageScreen() override;

    // Tells the callback, then queues the box's own pop.
    void answer(ButtonType button);

    int button_set() const { return button_set_; }
    tandry::TextSpotProp& text() { return *text_; }
    tandry::StringButton& ok_button() { return *ok_; }
    tandry::StringButton& yes_button() { return *yes_; }
    tandry::StringButton& no_button() { return *no_; }

    void on_escape() override;
    void on_enter() override;
    void on_draw(Lumo::Graphics& graphics) override;
    tandry::ScreenEffect* push_effect() override { return &fader_; }

private:
    Callback callback_;
    int button_set_;
    std::unique_ptr<tandry::TextSpotProp> text_;
    std::unique_ptr<tandry::StringButton> ok_;
    std::unique_ptr<tandry::StringButton> yes_;
    std::unique_ptr<tandry::StringButton> no_;
    FaderPushScreenEffect fader_;
    // The root control's background; the cache may let its copy go.
    std::shared_ptr<Lumo::Image> background_;
};

}  // namespace tovek::harvora
