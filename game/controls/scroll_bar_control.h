#pragma once
// The skinned scroll bar whose width, height and thumb length follow the language properties
// of the group named by its skin path ("width" and "height", by default the skin's size;
// "thumb_height", -1 for the proportional thumb), and whose thumb is measured from the up
// button's height.
//
//     auto bar = std::make_unique<ScrollBarControl>("root/select_user/list_box/scrollbar");
//     bar->attach(&list);
#include <memory>
#include <string>

#include "tandry/widgets/scroll_bar.h"

namespace tovek::tandry {
class TandryPropertyHolder;
}

namespace tovek::harvora {

class ScrollBarControl : public tandry::ScrollBar {
public:
    explicit ScrollBarControl(const std::string& skin_path);
    ~ScrollBarControl() override;

    // Pixels from the bar's start: the up button's height, plus the thumb's share of the free
    // track. A range no larger than the page keeps the thumb at the start.
    int GetThumbPosition() const override;

private:
    std::unique_ptr<tandry::TandryPropertyHolder> properties_;
};

}  // namespace tovek::harvora
