/*
 * Ties a screen's widgets, skin resources and transitions to its lifetime. The constructor loads
 * the resources and builds the root, the overlay and the effect control; the destructor undoes
 * this while the system can still be told. A transition is begun by start_effect, which hides the
 * screen, polled by on_calculate at each update and taken down by end_effect. Activation and
 * deactivation switch the overlay and the root's widget flags.
 */
#include "tandry/screens/basic_screen.h"

#include "foundation/profiler.h"
#include "foundation/reported_exceptions.h"
#include "framework/display/Color.h"
#include "framework/display/Rect.h"
#include "framework/widgets/WidgetFlags.h"
#include "framework/widgets/WidgetManager.h"
#include "tandry/controls/control_impl.h"
#include "tandry/screens/root_control.h"
#include "tandry/screens/screen_system.h"
#include "tandry/skin/skin.h"
#include "tandry/controls/static_controls.h"

namespace tovek::tandry {

namespace {

// The overlay darkens less the more modal screens already lie below it.
constexpr int overlay_base_alpha = 128;

// Replaces both masks, so the last call wins: on_activate overrides what set_mouse_transparent
// left on the root.
void set_flags_mod(Control& control, std::int32_t add, std::int32_t remove) {
    control.widget()->flagsMod.addFlags = add;
    control.widget()->flagsMod.removeFlags = remove;
}

}  // namespace

BasicScreen::BasicScreen(ScreenSystem* system, const std::string& skin_path) : BasicScreen(system, skin_path, nullptr) {}

BasicScreen::BasicScreen(ScreenSystem* system, const std::string& skin_path, ScreenControl* root)
    : screens::Screen(system), skin_path_(skin_path) {
    // Takes ownership first, so a failing resource load still frees the given root.
    std::unique_ptr<ScreenControl> given(root);
    if (!skin_path_.empty()) {
        ProfileNode scope("BasicScreen_Impl_() skin().load_resources(screen_skin_path)");
        skin()->load_resources(skin_path_);
    }
    try {
        // root_ is assigned only when the new control is complete; until then control() throws.
        root_ = given ? std::move(given) : std::make_unique<ScreenControl>(skin_path_, this);
        const math::Dimensions2I screen = screen_dimensions();
        overlay_ = std::make_unique<StaticFillRect>(std::string());
        overlay_->set_rect(Lumo::Rect(0, 0, screen.width, screen.height));
        // No modal screen gives 128, one gives 64, two give 42. Without a system the count is
        // taken as 0.
        const int alpha = overlay_base_alpha / ((system ? system->modal_count() : 0) + 1);
        overlay_->set_color(Lumo::Color(0, 0, 0, alpha));
        overlay_alpha_ = static_cast<float>(alpha / 255.0);
        overlay_->hide();
        effect_control_ = std::make_unique<ScreenEffectControl>(nullptr);
        effect_control_->set_position(math::Point2I(0, 0));
        effect_control_->set_dimensions(screen);
    } catch (...) {
        // The destructor doesn't run after a failed constructor, so the load is undone here.
        if (!skin_path_.empty())
            skin()->unload_resources(skin_path_);
        throw;
    }
}

BasicScreen::~BasicScreen() {
    ProfileNode scope("BasicScreen_Impl_::~BasicScreen_Impl_()");
    // The system is told while the root and the overlay still exist.
    if (ScreenSystem* system = screen_system())
        system->screen_going(this);
    if (Lumo::WidgetManager* manager = widget_manager()) {
        manager->RemoveChild(effect_control_->widget());
        if (manager->HasChild(overlay_->widget()))
            manager->RemoveChild(overlay_->widget());
    }
    // The root goes before the resources loaded for it are unloaded.
    root_.reset();
    if (!skin_path_.empty() && skin())
        skin()->unload_resources(skin_path_);
    effect_control_.reset();
    overlay_.reset();
}

ScreenControl* BasicScreen::control() const {
    if (!root_)
        throw_logic_error(TOVEK_SOURCE_LOCATION, "There is no control installed.");
    return root_.get();
}

ScreenSystem* BasicScreen::screen_system() const {
    // The cast holds because both constructors accept nothing but a ScreenSystem.
    return static_cast<ScreenSystem*>(screens::Screen::screen_system());
}

Lumo::WidgetManager* BasicScreen::widget_manager() const {
    ScreenSystem* system = screen_system();
    return system ? system->widget_manager() : nullptr;
}

math::Dimensions2I BasicScreen::dimensions() const { return control()->dimensions(); }

void BasicScreen::set_overlay_alpha(float fraction) {
    // Adding a half rounds to the nearest step: 0.5 gives 128, and overlay_alpha() then returns
    // about 0.502.
    const int alpha = static_cast<int>(fraction * 255.0f + 0.5f);
    overlay_->set_color(Lumo::Color(0, 0, 0, alpha));
    overlay_alpha_ = static_cast<float>(alpha / 255.0);
}

void BasicScreen::show(bool visible) {
    if (is_modal())
        overlay_->set_visible(visible);
    control()->set_visible(visible);
}

void BasicScreen::set_mouse_transparent(bool transparent) {
    const std::int32_t add = transparent ? 0 : Lumo::FlagMouse;
    const std::int32_t remove = transparent ? Lumo::FlagMouse : 0;
    set_flags_mod(*control(), add, remove);
    set_flags_mod(*overlay_, add, remove);
    control()->invalidate();
    overlay_->invalidate();
}

void BasicScreen::on_activate() {
    // While a push effect runs the overlay stays hidden; on_calculate shows it when the effect
    // ends.
    if (is_modal() && !push_effect_)
        overlay_->set_visible(true);
    set_flags_mod(*control(), Lumo::kAllWidgetFlags, 0);
    control()->invalidate();
}

void BasicScreen::on_deactivate() {
    // Covering the screen cuts a running push effect short, without on_push_effect_finished().
    // show() undoes the hiding done by start_effect, and the overlay it may raise is hidden again
    // just below.
    if (push_effect_) {
        end_effect(push_effect_);
        show();
    }
    if (is_modal())
        overlay_->hide();
    // A covered screen is neither updated nor drawn nor hit by the mouse.
    control()->invalidate();
    set_flags_mod(*control(), 0, Lumo::kAllWidgetFlags);
}

void BasicScreen::on_become_top() {
    if (ScreenSystem* system = screen_system())
        system->set_cursor(0);
    control()->set_centered(is_modal());
}

void BasicScreen::on_calculate() {
    // The slot is cleared before the hook runs, so the hook sees the screen shown and no push
    // effect.
    if (push_effect_ && !push_effect_->is_running()) {
        end_effect(push_effect_);
        show();
        on_push_effect_finished();
    }
    if (pop_effect_ && !pop_effect_->is_running()) {
        end_effect(pop_effect_);
        on_pop_effect_finished();
        hide();
        // The pop comes last; nothing in this method touches the screen after it.
        if (ScreenSystem* system = screen_system())
            system->pop_screen();
    }
}

void BasicScreen::attach_overlay() {
    if (Lumo::WidgetManager* manager = widget_manager())
        manager->AddChild(overlay_->widget());
}

void BasicScreen::detach_overlay() {
    if (Lumo::WidgetManager* manager = widget_manager())
        manager->RemoveChild(overlay_->widget());
}

void BasicScreen::start_push_effect() { start_effect(push_effect(), push_effect_); }

void BasicScreen::start_pop_effect() { start_effect(pop_effect(), pop_effect_); }

void BasicScreen::start_effect(ScreenEffect* effect, ScreenEffect*& slot) {
    // A null effect leaves the slot null and the screen as it is.
    slot = effect;
    if (!effect)
        return;
    if (Lumo::WidgetManager* manager = widget_manager())
        manager->AddChild(effect_control_->widget());
    // The effect and its control are linked both ways before start() is called.
    effect_control_->set_effect(effect);
    effect->set_control(effect_control_.get());
    hide();
    effect->start();
    effect->set_active(true);
}

// The slot must hold an effect; each caller tests it first. It is cleared last, so
// marks_own_changes() stays false until finish() has returned. The effect isn't deleted here.
void BasicScreen::end_effect(ScreenEffect*& slot) {
    ScreenEffect* effect = slot;
    if (Lumo::WidgetManager* manager = widget_manager())
        manager->RemoveChild(effect_control_->widget());
    effect_control_->set_effect(nullptr);
    effect->set_active(false);
    effect->finish();
    slot = nullptr;
}

}  // namespace tovek::tandry
