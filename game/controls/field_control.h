#pragma once
// The farm field of the game screen: the location's picture and every object of the farm in
// depth order (the farm's own gathering and stable sort), the hint layer above them, and the
// player's mouse turned into farm actions: the cursor shows what a click would do, a left press
// clicks the farm (gather, pick up, hit) and a right press whistles to the helper. The control
// never takes an event, so the HUD above it and the screen's handlers still see every one.
//
//     FieldControl field(screen_root, &farm);   // covers its parent; the hint layer listens
//     field.show_hunger(plant);                 // a water bar over a thirsty plant
//
// Developer keys, only with "debug/@cheats_enabled": O obstacle outlines, W the way map, B the
// routes of bugs and helper, I the bug wave and group, F ends the day at once.
#include <memory>

#include "tandry/controls/piecewise_look.h"
#include "game/base/cursor_kinds.h"
#include "game/zeda/draw_order.h"
#include "tandry/controls/control.h"

namespace Lumo {
class Font;
class Image;
}  // namespace Lumo

namespace tovek::harvora {

class HintLayer;
class WellControl;
class Vegetation;
class Zeda;

class FieldControl : public tandry::Control {
public:
    // The farm must outlive the control.
    FieldControl(tandry::Control* parent, Zeda* farm);
    ~FieldControl() override;

    void show_hunger(Vegetation* vegetation);
    // The control that draws the farm's well among the field's objects; it must outlive the field.
    void set_well_view(WellControl* view) { well_view_ = view; }

    Zeda& zeda() const { return *zeda_; }
    HintLayer& hint_layer() const { return *hint_layer_; }
    CursorKind cursor_kind() const { return cursor_kind_; }
    bool shows_obstacles() const { return show_obstacles_; }
    bool shows_way_map() const { return show_way_map_; }
    bool shows_routes() const { return show_routes_; }
    bool shows_wave_info() const { return show_wave_info_; }

    tandry::EventFilterResult wants_event(const tandry::events::Event& event) override;
    tandry::EventResult on_event(const tandry::events::Event& event) override;
    void on_draw(Lumo::Graphics& graphics) override;
    bool describe_look(Lumo::DrawnLook& look) const override;
    bool changed_areas(std::vector<Lumo::Rect>& areas) const override;
    // The farm's picture fills the field.
    bool paints_opaque() const override;

private:
    // Its drawing, piece by piece: a change redraws only the pieces that changed.
    mutable tandry::PiecewiseLook look_;
    void on_key(int key_code);
    void draw_obstacles(Lumo::Graphics& graphics) const;
    void draw_way_map(Lumo::Graphics& graphics) const;
    void draw_routes(Lumo::Graphics& graphics) const;
    void draw_wave_info(Lumo::Graphics& graphics);

    Zeda* zeda_;
    std::shared_ptr<Lumo::Image> background_;
    CursorKind cursor_kind_ = cursor_none;
    std::shared_ptr<HintLayer> hint_layer_;
    bool show_obstacles_ = false;
    bool show_way_map_ = false;
    bool show_routes_ = false;
    bool show_wave_info_ = false;
    // Made when the wave lines first show, then kept: a system font is read from disk.
    std::unique_ptr<Lumo::Font> wave_font_;
    // Kept from draw to draw, so the field allocates no list per frame.
    DrawOrder order_;
    WellControl* well_view_ = nullptr;
};

}  // namespace tovek::harvora
