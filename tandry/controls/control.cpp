/*
 * Implements Control as a front over a Control_Impl_, the widget that holds its state in the Lumo
 * widget tree. A parent is recorded twice, in that tree and in parent_control, and add_child() and
 * detach() change both together. Setters of position, size, visibility and enabling return when
 * nothing changes, otherwise update the widget and then call a hook; position and size also call
 * one beforehand. The free functions find a widget's Control, place controls by parent or skin,
 * and tell whether a control's screen is on top.
 */
#include "tandry/controls/control.h"

#include <algorithm>
#include <vector>

#include "framework/display/DrawingFingerprint.h"
#include "framework/display/Graphics.h"
#include "framework/widgets/WidgetManager.h"
#include "tandry/base/library_state.h"
#include "tandry/controls/control_impl.h"
#include "tandry/skin/skin.h"

namespace tovek::tandry {

Control::Control() : impl_(new Control_Impl_(this, std::string(), nullptr)) {}

Control::Control(const std::string& skin_path) : impl_(new Control_Impl_(this, skin_path, nullptr)) {
    impl_->apply_skin();
}

Control::Control(Control* parent, const std::string& skin_path) : impl_(new Control_Impl_(this, skin_path, parent)) {
    // The skin comes first, so the parent's on_child_added() meets a child that already has it.
    // Parts of a derived class are not built yet at that moment.
    impl_->apply_skin();
    if (parent)
        parent->add_child(this);
}

Control::~Control() {
    detach();
    // Children outlive their parent as roots: their parent link would dangle otherwise.
    std::vector<Control*> children;
    // Collected first, because detach() removes from the very list this loop walks. Widgets that
    // are not Controls are left out.
    for (Lumo::Widget* child : impl_->GetChildren())
        if (Control* control = control_of_widget(child))
            children.push_back(control);
    for (Control* child : children)
        child->detach();
    delete impl_;
}

void Control::add_child(Control* child) {
    if (!child)
        return;
    child->detach();
    impl_->AddChild(child->impl_);
    child->impl_->parent_control = this;
    on_child_added();
}

Control* Control::parent() const { return impl_->parent_control; }

void Control::detach() {
    Control* parent = impl_->parent_control;
    if (!parent)
        return;
    parent->impl_->RemoveChild(impl_);
    impl_->parent_control = nullptr;
}

const std::string& Control::skin_path() const { return impl_->skin_path; }

math::Point2I Control::position() const { return math::Point2I(impl_->x, impl_->y); }

math::Point2I Control::absolute_position() const {
    const Lumo::Point point = impl_->GetScreenPosition();
    return math::Point2I(point.x, point.y);
}

math::Dimensions2I Control::dimensions() const { return math::Dimensions2I(impl_->width, impl_->height); }

void Control::set_position(math::Point2I position) {
    const math::Point2I current = this->position();
    if (position == current)
        return;
    on_position_changing(position);
    // The hook may have altered the position, so it is compared again: a control at 5, 5 sent to
    // 9, 5 and put back to 5, 5 by the hook neither moves nor reports a change.
    if (position == current)
        return;
    impl_->Move(position.x, position.y);
    on_position_changed();
}

void Control::set_dimensions(math::Dimensions2I dimensions) {
    // Clamped before the comparison: a control of 0 by 20 asked for -3 by 20 counts as unchanged
    // and calls no hook.
    dimensions.width = std::max(dimensions.width, 0);
    dimensions.height = std::max(dimensions.height, 0);
    const math::Dimensions2I current = this->dimensions();
    if (dimensions == current)
        return;
    on_dimensions_changing(dimensions);
    if (dimensions == current)
        return;
    impl_->Resize(impl_->x, impl_->y, dimensions.width, dimensions.height);
    on_dimensions_changed();
}

void Control::on_position_changed() {
    if (impl_->layout_holder)
        impl_->layout_holder->control_position_changed();
}

void Control::on_dimensions_changed() {
    if (impl_->layout_holder)
        impl_->layout_holder->control_dimensions_changed();
}

void Control::set_visible(bool visible) {
    if (visible == impl_->visible)
        return;
    impl_->SetVisible(visible);
    on_visibility_changed();
}

bool Control::is_visible() const { return impl_->visible; }

void Control::set_enabled(bool enabled) {
    if (enabled == is_enabled())
        return;
    impl_->SetDisabled(!enabled);
    on_enabled_changed();
}

bool Control::is_enabled() const { return !impl_->disabled; }

void Control::set_hand_cursor(bool on) { impl_->handCursor = on; }

void Control::set_tooltip(std::shared_ptr<Control> tooltip) { impl_->tooltip = std::move(tooltip); }

std::shared_ptr<Control> Control::tooltip() const { return impl_->tooltip; }

void Control::set_input_mask(const Lumo::Image* mask) {
    if (!mask) {
        impl_->input_mask.reset();
        return;
    }
    // The picture is copied, so the caller's image may go away afterwards; the finished copy then
    // replaces any earlier mask.
    auto copy = std::make_unique<Lumo::MemoryImage>();
    copy->CreateEmpty(mask->GetWidth(), mask->GetHeight());
    Lumo::Graphics graphics(copy.get());
    // Drawing reads the source image only.
    graphics.DrawImage(const_cast<Lumo::Image*>(mask), 0, 0);
    impl_->input_mask = std::move(copy);
}

bool Control::is_multi_instance() const { return impl_->multi_instance; }

void Control::invalidate() { impl_->MarkChildDirty(impl_); }

bool Control::look_by_drawing(Lumo::DrawnLook& look, std::vector<Lumo::DrawnPiece>* pieces) const {
    Lumo::DrawingFingerprint target(pieces);
    Lumo::Graphics graphics(&target);
    graphics.Translate(Lumo::DrawingFingerprint::kOrigin, Lumo::DrawingFingerprint::kOrigin);
    // As the widget tree draws its widgets.
    graphics.SetNearestStretch(true);
    // This is the control's real on_draw(), so whatever else it changes does change here. If the
    // target then cannot tell the look, the caller's look is left untouched.
    const_cast<Control*>(this)->on_draw(graphics);
    if (!target.Told())
        return false;
    look.Add(target.Look().Value());
    return true;
}

bool Control::contains(math::Point2I point) const {
    const math::Point2I origin = absolute_position();
    const math::Dimensions2I size = dimensions();
    const int local_x = point.x - origin.x;
    const int local_y = point.y - origin.y;
    // The far edges are outside: with origin x 100 and width 20, 119 is in and 120 is out.
    if (local_x < 0 || local_y < 0 || local_x >= size.width || local_y >= size.height)
        return false;
    Lumo::MemoryImage* mask = impl_->input_mask.get();
    if (!mask)
        return true;
    if (local_x >= mask->GetWidth() || local_y >= mask->GetHeight())
        return false;
    const std::uint32_t* bits = mask->GetBits();
    // True when the highest byte of the pixel, the alpha in ARGB order, is not zero: 0x01000000
    // counts and 0x00FFFFFF does not.
    return bits && bits[static_cast<std::size_t>(local_y) * static_cast<std::size_t>(mask->GetWidth()) +
                        static_cast<std::size_t>(local_x)] > 0x00FFFFFFu;
}

void Control::render_at(Lumo::Graphics& graphics, int x, int y) {
    if (!is_visible())
        return;
    Lumo::LayerFlags flags;
    if (impl_->manager)
        impl_->manager->MakeModalFlags(&flags);
    const Lumo::FlagsMod saved_mod = impl_->flagsMod;
    // Forces the draw flag on for this call, so that modal flags which would remove it do not hide
    // the control.
    impl_->flagsMod.addFlags |= Lumo::FlagDraw;
    impl_->flagsMod.removeFlags &= ~Lumo::FlagDraw;
    const bool saved_nearest = graphics.GetNearestStretch();
    const float saved_x = graphics.transX;
    const float saved_y = graphics.transY;
    // Assigned, not added: x and y replace the current translation, which is put back after
    // drawing with the other saved state.
    graphics.transX = static_cast<float>(x);
    graphics.transY = static_cast<float>(y);
    impl_->DrawTree(&flags, &graphics);
    graphics.transX = saved_x;
    graphics.transY = saved_y;
    graphics.SetNearestStretch(saved_nearest);
    impl_->flagsMod = saved_mod;
}

Control* control_of_widget(Lumo::WidgetContainer* widget) {
    auto* impl = dynamic_cast<Control_Impl_*>(widget);
    return impl ? impl->owner : nullptr;
}

void center_in_parent(Control* control) {
    const Control* parent = control->parent();
    if (!parent)
        return;
    const math::Dimensions2I outer = parent->dimensions();
    const math::Dimensions2I inner = control->dimensions();
    // Integer halves are cut towards zero: 40 inside 101 gives 30, and 40 inside 25 gives -7,
    // sticking out on both sides.
    control->set_position(math::Point2I((outer.width - inner.width) / 2, (outer.height - inner.height) / 2));
}

void apply_skin_align(Control* control, const std::string& skin_path) {
    Skin* main_skin = skin();
    if (!main_skin)
        return;
    std::string align;
    if (!main_skin->try_string_value(skin_path, "align", align))
        return;
    if (!main_skin->key_exist(skin_path, "position"))
        return;
    math::Point2I position = main_skin->position(skin_path);
    const int width = control->dimensions().width;
    // The skin's position is the anchor: with x 200 and width 51, center gives 175, right gives
    // 149 and another word leaves 200. It is read afresh, so repeated calls do not add up, but the
    // width must be final by now.
    if (align == "center")
        position.x -= width / 2;
    else if (align == "right")
        position.x -= width;
    control->set_position(position);
}

void apply_skin_align(Control* control) { apply_skin_align(control, control->skin_path()); }

bool is_on_top_screen(const Control* control) {
    for (const Lumo::WidgetContainer* widget = control ? control->widget() : nullptr; widget; widget = widget->parent) {
        const auto* impl = dynamic_cast<const Control_Impl_*>(widget);
        if (!impl)
            continue;
        // The nearest root of a screen decides, counting the control itself. A null control, or
        // one under no such root, gives false.
        if (impl->owner->root_of_screen())
            return impl->owner->root_screen_is_top();
    }
    return false;
}

namespace {
struct StaticTextEditing {
    bool on = false;
};

// Kept in LibraryState rather than in a static variable, so the flag belongs to the state in use;
// it is off until set.
bool& static_text_editable_flag() { return LibraryState::in_use().part<StaticTextEditing>().on; }
}  // namespace

void set_static_text_editable(bool on) { static_text_editable_flag() = on; }
bool static_text_editable() { return static_text_editable_flag(); }

}  // namespace tovek::tandry
