#pragma once
// The base of every element of a screen. A control owns exactly one framework widget, its
// Control_Impl_, through which the widget tree updates, draws and routes the raw mouse to
// the control's hooks; keys and queued input arrive as events (wants_event, on_event).
// Controls form a tree mirroring the widget tree; a parent does not own its children.
// A control made from a skin path takes its place and size from the main skin and, unless the
// skin entry is "multi_instances", follows the live "position" and "dimensions" properties of
// that path through its layout holder.
//
//     Control menu("root/menu");
//     Control play(&menu, "root/menu/play");   // linked under menu's widget
//     manager.AddWidget(menu.widget());
#include <memory>
#include <string>
#include <vector>

#include "foundation/math_types.h"
#include "tandry/controls/events.h"
#include "tandry/base/vitality_informer.h"

namespace Lumo {
class DrawnLook;
struct DrawnPiece;
struct Rect;
class Graphics;
class Image;
class WidgetContainer;
}  // namespace Lumo

namespace tovek::tandry {

class Control_Impl_;
namespace screens {
class Screen;
}

class Control : public VitalityInformer {
public:
    Control();
    explicit Control(const std::string& skin_path);
    Control(Control* parent, const std::string& skin_path);
    // Leaves its parent and lets its children go (they become roots) before its widget goes.
    virtual ~Control();
    Control(const Control&) = delete;
    Control& operator=(const Control&) = delete;

    // Tree.
    void add_child(Control* child);
    Control* parent() const;
    void detach();
    Control_Impl_* widget() const { return impl_; }
    const std::string& skin_path() const;

    // Geometry: the position is relative to the parent's widget.
    math::Point2I position() const;
    math::Point2I absolute_position() const;
    math::Dimensions2I dimensions() const;
    void set_position(math::Point2I position);
    // Negative components become 0.
    void set_dimensions(math::Dimensions2I dimensions);

    // State.
    void set_visible(bool visible);
    void hide() { set_visible(false); }
    bool is_visible() const;
    void set_enabled(bool enabled);
    void disable() { set_enabled(false); }
    bool is_enabled() const;
    void set_hand_cursor(bool on);
    void clear_hand_cursor() { set_hand_cursor(false); }
    void set_tooltip(std::shared_ptr<Control> tooltip);
    // A copy of the mask is kept; null removes the mask.
    void set_input_mask(const Lumo::Image* mask);
    bool is_multi_instance() const;
    void invalidate();
    // Draws the control and its visible children into any Graphics at (x, y).
    void render_at(Lumo::Graphics& graphics, int x, int y);

    // Hit test of a point in window coordinates: the rectangle, then the mask's alpha.
    virtual bool contains(math::Point2I point) const;
    virtual std::shared_ptr<Control> tooltip() const;
    virtual bool is_layout_editable() const { return false; }
    virtual EventFilterResult wants_event(const events::Event&) { return {}; }
    virtual EventResult on_event(const events::Event&) { return {}; }
    virtual void on_calculate(float) {}
    virtual void on_draw(Lumo::Graphics&) {}
    // Whether on_draw paints every pixel of the control's rectangle opaquely: a screen lying
    // wholly under such a control is then not drawn.
    virtual bool paints_opaque() const { return false; }
    // Adds what on_draw shows besides the control's place, size, visibility and enabled state
    // (framework/display/DrawnLook.h) and returns true, so that it is redrawn only when that
    // changes; false (the default): redrawn at every update.
    virtual bool describe_look(Lumo::DrawnLook&) const { return false; }
    // describe_look of a control whose on_draw depends only on what it draws (pictures, texts,
    // numbers) and, drawn twice, draws the same: on_draw is drawn into a fingerprint without
    // pixels (framework/display/DrawingFingerprint.h). False when the drawing reads the target.
    // With `pieces`, each primitive drawn is kept there with the box it may paint.
    bool look_by_drawing(Lumo::DrawnLook& look, std::vector<Lumo::DrawnPiece>* pieces = nullptr) const;
    // After describe_look told a change: the areas of the control (its coordinates) where its
    // drawing can differ from the one before, so only they are redrawn; false (the default):
    // the whole control.
    virtual bool changed_areas(std::vector<Lumo::Rect>&) const { return false; }
    virtual void on_child_added() {}
    virtual void on_position_changing(math::Point2I&) {}
    virtual void on_position_changed();
    virtual void on_dimensions_changing(math::Dimensions2I&) {}
    virtual void on_dimensions_changed();
    virtual void on_visibility_changed() {}
    virtual void on_enabled_changed() {}
    virtual void on_mouse_move(int, int) {}
    virtual void on_mouse_enter() {}
    virtual void on_mouse_leave() {}
    virtual void on_select_press(int, int) {}
    virtual void on_select_release(int, int) {}
    virtual void on_select_double_click(int, int) {}
    virtual void on_context_press(int, int) {}
    virtual void on_context_release(int, int) {}
    virtual void on_context_double_click(int, int) {}

    // The screen whose root this control is; null for every other control.
    virtual const screens::Screen* root_of_screen() const { return nullptr; }
    // Whether that screen is on top of its stack; the screen's root answers, as the screen
    // stack lies above the controls.
    virtual bool root_screen_is_top() const { return false; }

private:
    Control_Impl_* impl_;
};

// The owner of the widget when it is a control's widget, else null.
Control* control_of_widget(Lumo::WidgetContainer* widget);
// Centres the control in its parent (nothing without one).
void center_in_parent(Control* control);
// Shifts the skin position left by the width ("right") or half of it ("center") when the
// skin path has "align" and "position".
void apply_skin_align(Control* control, const std::string& skin_path);
void apply_skin_align(Control* control);
// Whether the nearest screen root above the control belongs to the top screen.
bool is_on_top_screen(const Control* control);

// While on, static texts bind their font and colour to live properties.
void set_static_text_editable(bool on);
bool static_text_editable();

}  // namespace tovek::tandry
