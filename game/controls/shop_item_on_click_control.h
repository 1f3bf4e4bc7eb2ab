#pragma once
// The base of the popups a shop item builds itself: a control that can ask its frame to close.
// The shop control installs the close callback when it frames the popup; before that, close
// does nothing.
//
//     class MyPopup : public ShopItemOnClickControl { ... exit_.set_on_click([this] { close(); }); };
//     popup->set_close_callback([&] { shop.close_popup(); });
#include <functional>

#include "tandry/controls/control.h"

namespace tovek::harvora {

class ShopItemOnClickControl : public tandry::Control {
public:
    ShopItemOnClickControl() = default;

    void set_close_callback(std::function<void()> callback) { close_callback_ = std::move(callback); }
    void close() {
        if (close_callback_)
            close_callback_();
    }

private:
    std::function<void()> close_callback_;
};

}  // namespace tovek::harvora
