#pragma once
// The feedback layer over the farm field: heart rows over hit bugs and attacked plants, water
// bars over thirsty plants and short rising texts (points, bonuses, quest item counts, the
// no-room and no-water warnings). It listens to the game's events through its Impl
// (hint_layer_impl.h) and shows the rewards the farm tells (game/zeda/farm_rewards.h); a moment
// the farm took for a first-run hint (game/zeda/first_run_hints.h) shows no warning.
//
//     HintLayer hints(&field, &farm);                  // covers its parent
//     game.events().add_listener(hints.listener());
//     ...
//     game.events().remove_listener(hints.listener());
//
// Records only point at the farm's bugs and plants: at every update the layer drops the
// records of objects the farm no longer holds, so none ever reads a released object.
#include <memory>

#include "tandry/controls/piecewise_look.h"
#include "tandry/controls/control.h"

namespace tovek::harvora {

class GameEventsListener;
class Vegetation;
class Zeda;

class HintLayer : public tandry::Control {
public:
    class Impl;

    // The farm must outlive the layer.
    HintLayer(tandry::Control* parent, Zeda* farm);
    ~HintLayer() override;

    GameEventsListener* listener();
    Impl& impl() { return *impl_; }
    // Puts the water bar over the plant (or takes its values again).
    void show_hunger(Vegetation* vegetation);
    // Forgets every record, text and window (the controls are detached).
    void clear();

    void on_draw(Lumo::Graphics& graphics) override;
    bool describe_look(Lumo::DrawnLook& look) const override;
    bool changed_areas(std::vector<Lumo::Rect>& areas) const override;

private:
    // Its drawing, piece by piece: a change redraws only the pieces that changed.
    mutable tandry::PiecewiseLook look_;
    std::unique_ptr<Impl> impl_;
};

}  // namespace tovek::harvora
