/*
 * Passes the framework's widget callbacks on to the owning control. The skin step sets place and
 * size once from the main skin and then, unless the entry is shared, ties both to live properties
 * through the layout holder. Mouse callbacks run the Widget base first and the control's hook
 * after it. The owner is used without a null check, so it must be alive whenever the widget tree
 * calls in.
 */
#include "tandry/controls/control_impl.h"

#include "foundation/profiler.h"
#include "foundation/value_updater.h"
#include "framework/widgets/WidgetHost.h"
#include "framework/widgets/WidgetManager.h"
#include "tandry/controls/control.h"
#include "tandry/skin/skin.h"

namespace tovek::tandry {

namespace {
// The framework's update step when no application tells it.
constexpr int default_frame_ms = 10;
}  // namespace

Control_Impl_::Control_Impl_(Control* owner_control, std::string path, Control* parent)
    : owner(owner_control), skin_path(std::move(path)), parent_control(parent) {}

Control_Impl_::~Control_Impl_() = default;

void Control_Impl_::apply_skin() {
    // Without a skin path the control keeps its geometry and gets no layout holder.
    if (skin_path.empty())
        return;
    Skin* main_skin = skin();
    if (main_skin) {
        owner->set_position(main_skin->position(skin_path));
        owner->set_dimensions(main_skin->dimensions(skin_path));
        multi_instance = main_skin->get_bool(skin_path, "multi_instances");
    }
    // With no main skin the flag keeps its earlier value, false by default, so the holder is still
    // bound below.
    if (multi_instance)
        return;  // several controls share the skin entry: none of them owns its layout
    // On a repeated call the new holder is built before the assignment destroys the old one. The
    // updaters capture the bare control pointer, so they must not run after the control is gone.
    layout_holder = std::make_unique<ControlPropertyHolder>(owner, skin_path);
    Control* control = owner;
    layout_holder->get_point("position", control->position(),
                             properties::make_property_value_updater<const math::Point2I&>(
                                 [control](const math::Point2I& p) { control->set_position(p); }));
    layout_holder->get_dimensions("dimensions", control->dimensions(),
                                  properties::make_property_value_updater<const math::Dimensions2I&>(
                                      [control](const math::Dimensions2I& d) { control->set_dimensions(d); }));
}

void Control_Impl_::Update() {
    Widget::Update();
    // A disabled control still gets the base update but no on_calculate, so its own timing stands
    // still.
    if (disabled)
        return;
    ProfileNode scope("Control_Impl_::Update()");
    // Without a manager or application the step is 10 ms, which on_calculate receives in seconds
    // as 0.01.
    const int frame_ms = manager && manager->app ? manager->app->GetFrameTime() : default_frame_ms;
    owner->on_calculate(static_cast<float>(frame_ms / 1000.0));
}

void Control_Impl_::Draw(Lumo::Graphics* graphics) {
    ProfileNode scope("Control_Impl_::Draw()");
    owner->on_draw(*graphics);
}

bool Control_Impl_::PaintsOpaqueRect() const { return owner->paints_opaque(); }

bool Control_Impl_::DescribeLook(Lumo::DrawnLook& look) const { return owner->describe_look(look); }

bool Control_Impl_::ChangedAreas(std::vector<Lumo::Rect>& areas) const { return owner->changed_areas(areas); }

void Control_Impl_::OnMouseEnter() {
    Widget::OnMouseEnter();
    owner->on_mouse_enter();
}

void Control_Impl_::OnMouseLeave() {
    Widget::OnMouseLeave();
    owner->on_mouse_leave();
}

void Control_Impl_::OnMouseMove(int x, int y) {
    Widget::OnMouseMove(x, y);
    owner->on_mouse_move(x, y);
}

void Control_Impl_::OnMouseButtonDown(int x, int y, int button, int click_count) {
    Widget::OnMouseButtonDown(x, y, button, click_count);
    // A press counted 2 reaches only the double-click hook, not the press hook as well. Higher
    // counts and other buttons reach no hook.
    if (button == Lumo::kMouseButtonLeft && click_count == 1)
        owner->on_select_press(x, y);
    else if (button == Lumo::kMouseButtonLeft && click_count == 2)
        owner->on_select_double_click(x, y);
    else if (button == Lumo::kMouseButtonRight && click_count == 1)
        owner->on_context_press(x, y);
    else if (button == Lumo::kMouseButtonRight && click_count == 2)
        owner->on_context_double_click(x, y);
}

void Control_Impl_::OnMouseButtonUp(int x, int y, int button, int click_count) {
    Widget::OnMouseButtonUp(x, y, button, click_count);
    // Only releases counted 1 go on, so a press hook is matched by a release hook but a
    // double-click hook is not.
    if (click_count != 1)
        return;
    if (button == Lumo::kMouseButtonLeft)
        owner->on_select_release(x, y);
    else if (button == Lumo::kMouseButtonRight)
        owner->on_context_release(x, y);
}

}  // namespace tovek::tandry
