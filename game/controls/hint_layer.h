#pragma once
// The feedback layer over the farm field: heart rows over hit bugs and attacked plants, water
// bars over thirsty plants and short rising texts (points, bonuses, quest item counts, the
// no-room and no-water warnings). It listens to the game's events through its Impl
// (hint_layer_impl.h) and carries the rules of those moments: the experience for gathering
// and watering with bonuses for fast work, one coin for a bug killed on an empty farm, and the
// water top-up of a player who runs dry for the first time.
//
//     HintLayer hints(&field, &farm);                  // covers its parent
//     game.events().add_listener(hints.listener());
//     ...
//     game.events().remove_listener(hints.listener());
//
// Records only point at the farm's bugs and plants: at every update the layer drops the
// records of objects the farm no longer holds, so none ever reads a released object.
#include <memory>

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

private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace tovek::harvora
