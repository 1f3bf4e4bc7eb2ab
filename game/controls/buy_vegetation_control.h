#pragma once
// The vegetation choice of a ridge in the farm shop: one column per vegetation the farm sells,
// its picture standing on a common bottom line over a centred text with its name and price.
// Entries the money did not cover when the control was built are grey; a click on one makes
// every price blink red (red, normal, red, normal, 0.075 s each) instead of calling the buy
// callback. The owner buys on the callback and builds a new control to show new money.
//
//     auto choice = std::make_shared<BuyVegetationControl>(&farm, [&](auto plant) { plant_it(plant); },
//                                                          [&] { close(); });
//     if (choice->update_blink(dt)) redraw();
#include <functional>
#include <memory>
#include <vector>

#include "foundation/math_types.h"
#include "tandry/controls/control.h"

namespace tovek::tandry {
class TextSpot;
}

namespace tovek::harvora {

class Vegetation;
class Zeda;

class BuyVegetationControl : public tandry::Control {
public:
    struct Entry {
        std::shared_ptr<Vegetation> vegetation;
        math::Point2I picture_position;
        math::Dimensions2I picture_size;
        std::shared_ptr<tandry::TextSpot> text;
        int price = 0;
        bool affordable = false;
    };

    static constexpr float blink_interval = 0.075f;
    static constexpr int blink_start_count = 3;

    BuyVegetationControl(Zeda* farm, std::function<void(std::shared_ptr<Vegetation>)> buy_callback,
                         std::function<void()> close_callback);
    ~BuyVegetationControl() override;

    // One blink step; true while blinking was on at the call.
    bool update_blink(float dt);
    bool is_blinking() const { return blinking_; }
    // Whether the prices are drawn red now.
    bool shows_red() const { return blinking_ && blink_count_ % 2 != 0; }

    const std::vector<Entry>& entries() const { return entries_; }
    const Entry* hovered() const { return hovered_; }
    // Where the entry's picture is drawn: centred over a wider text.
    math::Point2I drawn_picture_position(const Entry& entry) const;

    tandry::EventFilterResult wants_event(const tandry::events::Event& event) override;
    tandry::EventResult on_event(const tandry::events::Event& event) override;
    void on_draw(Lumo::Graphics& graphics) override;

private:
    void hover_at(const math::Point2I& point);

    std::vector<Entry> entries_;
    const Entry* hovered_ = nullptr;
    float blink_timer_ = 0.0f;
    int blink_count_ = 0;
    bool blinking_ = false;
    std::function<void(std::shared_ptr<Vegetation>)> buy_callback_;
    std::function<void()> close_callback_;
};

}  // namespace tovek::harvora
