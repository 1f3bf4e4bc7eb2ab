/*
 * Shows one tutorial hint as a modal screen: a darkened picture with an optional cut-out, and a
 * balloon holding the hint's text. Property updaters store each value and rebuild the balloon or
 * the darkening, so both follow property changes. The hints "flower" and "water" have no close
 * button while their plant can take the action; the balloon then passes cursor moves and clicks on
 * to the plant. The close button and a successful action both only raise a flag, and the next
 * on_calculate pops the screen.
 */
#include "game/screens/tutorial_screen.h"

#include <algorithm>
#include <functional>
#include <utility>

#include "foundation/value_updater.h"
#include "framework/display/Color.h"
#include "framework/display/Graphics.h"
#include "framework/display/Image.h"
#include "framework/display/MemoryImage.h"
#include "game/base/resource_cache.h"
#include "game/controls/place_tooltip.h"
#include "game/shell/app.h"
#include "game/world/game.h"
#include "game/world/session.h"
#include "game/zeda/product.h"
#include "game/zeda/ridge.h"
#include "game/zeda/vegetation.h"
#include "tandry/buttons/basic_button.h"
#include "tandry/buttons/string_button.h"
#include "tandry/controls/events.h"
#include "tandry/controls/tooltip.h"
#include "tandry/properties/property_value_types.h"
#include "tandry/properties/tandry_property_holder.h"
#include "tandry/screens/root_control.h"
#include "tandry/screens/screen_system.h"
#include "tandry/skin/skin.h"
#include "tandry/spots/text_spot.h"

namespace tovek::harvora {

namespace {

const char* const tutorial_group = "root/tutorial";

// These hints end when the player does the thing itself; other hints end by the close button.
bool is_action_hint(const std::string& hint) { return hint == "flower" || hint == "water"; }

// The hint's tutorial vegetation when it is planted and takes the hint's action.
Vegetation* tutorial_target(GameSession* session, const std::string& hint) {
    Game* game = session ? session->game() : nullptr;
    if (!game)
        return nullptr;
    // Callers look the plant up again for each event instead of keeping the pointer, since it can
    // be removed, or stop needing the action, between two events.
    auto* vegetation = dynamic_cast<Vegetation*>(game->tutorial_vegetation(hint).get());
    if (!vegetation || !tutorial_target_available(*vegetation, hint))
        return nullptr;
    return vegetation;
}

// The balloon's content: the hint's text and, for most hints, a close button under it.
class TextWithButton : public tandry::Control {
public:
    TextWithButton(GameSession* session, std::string hint, const std::wstring& text, std::function<void()> on_close,
                   bool with_button)
        : session_(session), on_close_(std::move(on_close)), hint_(std::move(hint)) {
        tandry::TandryPropertyHolder style(tutorial_group, false);
        if (with_button) {
            close_button_ = std::make_shared<tandry::StringButton>(this, std::string(tutorial_group) + "/close_button",
                                                                   "root/button_styles/normal_small", nullptr);
            // The button gets the same callback that act_at calls, so both ways of closing end
            // alike.
            close_button_->set_on_click(on_close_);
            close_button_->set_label(tandry::skin()->text("root/button/tutorial_baloon_close/@label"));
            close_button_->refresh();
        }
        text_.set_dimensions(style.get_dimensions("text_dim", math::Dimensions2I(300, 200)));
        text_.set_position(math::Point2I(0, 0));
        text_.set_font(tandry::skin()->find_font(style.get_string("text_font", "")));
        text_.set_color(style.get_color("text_color", Lumo::Color(255, 255, 255, 255)));
        text_.set_text(text);
        text_.fit_to_text();
        const math::Dimensions2I text_size = text_.dimensions();
        // Without a button the control is exactly as large as its text.
        if (!close_button_) {
            set_dimensions(text_size);
            return;
        }
        const math::Dimensions2I button = close_button_->dimensions();
        // The button is centred under the text. A text of 300x80 and a button of 100x30 give width
        // 300, the button at (100, 80) and a control of 300x110.
        const int width = std::max(text_size.width, button.width);
        close_button_->set_position(math::Point2I((width - button.width) / 2, text_size.height));
        set_dimensions(math::Dimensions2I(width, text_size.height + button.height));
    }

    tandry::StringButton* close_button() const { return close_button_.get(); }

    tandry::EventFilterResult wants_event(const tandry::events::Event& event) override {
        // Without a button the control claims cursor events so that on_event can act on the plant;
        // with one it claims none for itself.
        return !close_button_ && dynamic_cast<const tandry::CursorEvent*>(&event) != nullptr;
    }

    tandry::EventResult on_event(const tandry::events::Event& event) override {
        if (const auto* moved = dynamic_cast<const tandry::PositionEvent*>(&event)) {
            // With no usable plant the cursor and the remembered kind stay as they were.
            if (Vegetation* vegetation = tutorial_target(session_, hint_)) {
                last_cursor_kind_ = vegetation->cursor_kind_at(moved->cursor_position());
                // A point without an action shows the normal cursor. The kind is kept because
                // act_at pours only if the last move showed the pour cursor.
                if (last_cursor_kind_ == cursor_none)
                    last_cursor_kind_ = cursor_normal;
                // session_ needs no check here: tutorial_target returns a plant only for a session
                // that is not null.
                if (App* app = session_->app())
                    app->cursor_manager().set_kind(last_cursor_kind_);
            }
        } else if (const auto* press = dynamic_cast<const tandry::SelectPressEvent*>(&event)) {
            act_at(press->cursor_position());
        }
        return {};
    }

    void on_draw(Lumo::Graphics& graphics) override { text_.draw(graphics); }
    bool describe_look(Lumo::DrawnLook& look) const override { return look_by_drawing(look); }

private:
    // Tries the hint's action at the clicked point. "flower" gathers products there; "water"
    // pours, provided the pour cursor was showing. A click that achieves nothing leaves the
    // balloon open.
    void act_at(const math::Point2I& point) {
        Vegetation* vegetation = tutorial_target(session_, hint_);
        if (!vegetation || !on_close_)
            return;
        bool done = false;
        if (hint_ == "flower")
            done = vegetation->products().gather(point, vegetation->draw_base());
        else if (hint_ == "water" && last_cursor_kind_ == cursor_pour)
            done = vegetation->pour(point);
        if (!done)
            return;
        // The callback may let this balloon go: everything it needs is copied first.
        Game* game = session_->game();
        std::function<void()> close = on_close_;
        // Clearing the entry may release the plant, so vegetation must not be used after this.
        if (game)
            game->set_tutorial_vegetation(hint_, nullptr);
        close();
    }

    GameSession* session_;
    std::function<void()> on_close_;
    std::string hint_;
    tandry::TextSpot text_;
    CursorKind last_cursor_kind_ = cursor_none;
    std::shared_ptr<tandry::StringButton> close_button_;
};

// Clamps to 0..1 and rounds to the nearest byte: 0.5 gives 127.5 + 0.5 = 128, and anything from 1
// up gives 255.
int alpha_byte(float fraction) { return static_cast<int>(std::clamp(fraction, 0.0f, 1.0f) * 255.0f + 0.5f); }

}  // namespace

// A plant must stand on a ridge, alive and not removed, whatever the hint. "flower" also needs
// products to gather and "water" a hungry plant; any other hint asks nothing more.
bool tutorial_target_available(const Vegetation& vegetation, const std::string& hint) {
    if (!vegetation.ridge() || vegetation.is_dead() || vegetation.is_removed())
        return false;
    if (hint == "flower")
        return vegetation.has_products();
    if (hint == "water")
        return vegetation.is_hungry();
    return true;
}

TutorialScreen::TutorialScreen(GameSession& session, const std::string& hint)
    : BasicScreen(&session.app()->zeda_screen_system(), ""),
      session_(session),
      hint_(hint),
      properties_(std::make_unique<tandry::TandryPropertyHolder>(std::string(tutorial_group) + "/" + hint, false)),
      push_effect_(this, *session.app(), 0.25f) {
    App& app = *session.app();
    // The size must be set before the updaters below are registered, because rebuild_fader takes
    // the picture's size from this control.
    control()->set_dimensions(math::Dimensions2I(app.width, app.height));
    // The darkening is drawn from fader_ in on_draw, so the base screen's overlay is set to zero.
    set_overlay_alpha(0.0f);
    using properties::make_property_value_updater;
    // The results of these getters are dropped: values arrive only through the updaters. An
    // updater may run while later properties are still unread, so the rebuilds must cope with
    // members at their initial values.
    properties_->get_string("baloon_base", std::string(tutorial_group) + "/baloon",
                            make_property_value_updater<const std::string&>([this](const std::string& base) {
                                balloon_base_ = base;
                                rebuild_balloon();
                                place_balloon();
                            }));
    properties_->get_point("baloon_pos", math::Point2I(0, 0),
                           make_property_value_updater<const math::Point2I&>([this](const math::Point2I& point) {
                               balloon_pos_ = point;
                               rebuild_balloon();
                               place_balloon();
                           }));
    properties_->get_string("unfade_img_path", "",
                            make_property_value_updater<const std::string&>([this](const std::string& path) {
                                unfade_image_path_ = path;
                                rebuild_fader();
                            }));
    properties_->get_point("unfade_img_pos", math::Point2I(0, 0),
                           make_property_value_updater<const math::Point2I&>([this](const math::Point2I& point) {
                               unfade_image_pos_ = point;
                               rebuild_fader();
                           }));
    properties_->get_float("fader_alpha", 0.5f, make_property_value_updater<float>([this](float alpha) {
                               fader_alpha_ = alpha;
                               rebuild_fader();
                           }));
    // This group is shared by all hints, unlike properties_, which belongs to this hint alone.
    common_properties_ = std::make_unique<tandry::TandryPropertyHolder>(tutorial_group, false);
    common_properties_->get_int("baloon_x_offset", 20,
                                make_property_value_updater<std::int32_t>([this](std::int32_t x) {
                                    balloon_x_offset_ = x;
                                    rebuild_balloon();
                                    place_balloon();
                                }));
    // Built once even when no updater ran (a property text that reads as no value).
    if (!balloon_) {
        rebuild_balloon();
        place_balloon();
    }
    // on_draw uses fader_ unconditionally, so one must exist when the constructor ends.
    if (!fader_)
        rebuild_fader();
}

TutorialScreen::~TutorialScreen() {
    // The updaters are filed under the holders: they go before what they write into.
    common_properties_.reset();
    properties_.reset();
    // The root control was given only a raw pointer to the balloon, so the balloon leaves it
    // before being released.
    if (balloon_)
        balloon_->detach();
}

// Depends on the hint's name alone; balloon_with_button_ tells whether the current balloon has a
// button.
bool TutorialScreen::closes_by_action() const { return is_action_hint(hint_); }

Vegetation* TutorialScreen::action_target() const { return tutorial_target(&session_, hint_); }

// Pushes a raw pointer to this screen, so the caller must keep the object alive while it is shown.
void TutorialScreen::show() {
    if (tandry::ScreenSystem* screens = screen_system())
        screens->push_modal_screen(this);
}

// Both pictures depend on the position: the balloon moves with it, and so does the cut-out in the
// darkening.
void TutorialScreen::set_hint_position(const math::Point2I& position) {
    hint_pos_ = position;
    has_hint_pos_ = true;
    rebuild_balloon();
    place_balloon();
    rebuild_fader();
}

// Replaces the balloon without placing it, so each caller follows with place_balloon. The old one
// is detached first because the root control refers to it by raw pointer.
void TutorialScreen::rebuild_balloon() {
    if (balloon_)
        balloon_->detach();
    // An action hint also gets the button when its plant is missing or cannot take the action, as
    // it could not be closed otherwise. on_calculate compares this flag with the plant's later
    // state.
    balloon_with_button_ = !closes_by_action() || action_target() == nullptr;
    auto balloon = std::make_shared<tandry::Tooltip>(balloon_base_.empty() ? std::string(tutorial_group) + "/baloon"
                                                                           : balloon_base_);
    // The callback only raises a flag, because it runs inside an event handler of the balloon's
    // own content; popping the screen there could destroy the control still being executed.
    balloon->set_content(std::make_shared<TextWithButton>(
        &session_, hint_, tandry::skin()->text(std::string(tutorial_group) + "/@" + hint_),
        [this] { close_requested_ = true; }, balloon_with_button_));
    balloon_ = std::move(balloon);
}

// Without a hint position, balloon_pos_ is itself the screen point. With one it is an offset: (10,
// -20) and a hint at (200, 300) give (210, 280).
math::Point2I TutorialScreen::pointed_at() const {
    if (!has_hint_pos_)
        return balloon_pos_;
    return math::Point2I(balloon_pos_.x + hint_pos_.x, balloon_pos_.y + hint_pos_.y);
}

// Runs right after rebuild_balloon, so the balloon added here is new and not yet a child.
void TutorialScreen::place_balloon() {
    if (!balloon_)
        return;
    const math::Point2I point = pointed_at();
    place_tooltip(*balloon_, point.x, point.y, balloon_x_offset_);
    control()->add_child(balloon_.get());
}

void TutorialScreen::rebuild_fader() {
    const math::Dimensions2I size = control()->dimensions();
    auto fader = std::make_unique<Lumo::MemoryImage>();
    fader->CreateEmpty(size.width, size.height);
    fader->ClearPixels();
    std::uint32_t* bits = fader->GetBits();
    // Black with only the alpha byte set: an alpha of 0.5 becomes 128, giving 0x80000000.
    const std::uint32_t dark = static_cast<std::uint32_t>(alpha_byte(fader_alpha_)) << 24;
    std::fill(bits, bits + static_cast<std::size_t>(size.width) * size.height, dark);
    // With no image the darkening stays uniform.
    const std::shared_ptr<Lumo::Image> cut = ResourceManager::instance().get_image("common", unfade_image_path_);
    if (cut) {
        // A hint placed at a thing carries its cut-out along, counted from the balloon's point.
        math::Point2I at = unfade_image_pos_;
        if (has_hint_pos_) {
            const math::Point2I point = pointed_at();
            at = math::Point2I(at.x + point.x, at.y + point.y);
        }
        // A memory image is read straight from its pixel array; other images go through GetPixel
        // for each point.
        auto* memory = dynamic_cast<Lumo::MemoryImage*>(cut.get());
        const std::uint32_t* from = memory ? memory->GetBits() : nullptr;
        for (int row = 0; row < cut->GetHeight(); ++row) {
            const int y = at.y + row;
            // The cut-out may hang over a screen edge; rows and columns outside are skipped, which
            // keeps the writes inside bits.
            if (y < 0 || y >= size.height)
                continue;
            for (int column = 0; column < cut->GetWidth(); ++column) {
                const int x = at.x + column;
                if (x < 0 || x >= size.width)
                    continue;
                const std::uint32_t pixel =
                    from ? from[row * cut->GetWidth() + column] : cut->GetPixel(column, row).ToInt();
                std::uint32_t& target = bits[static_cast<std::size_t>(y) * size.width + x];
                const std::uint32_t a = target >> 24;
                // Only the cut-out's alpha counts, not its colour. On a darkness of 128, an opaque
                // pixel leaves 0, a transparent one leaves 128, and alpha 127 leaves 128 * 128 /
                // 255, rounded to 64.
                const std::uint32_t kept =
                    static_cast<std::uint32_t>(static_cast<double>(a) * (255 - (pixel >> 24)) / 255.0 + 0.5);
                target = (target & 0x00FFFFFFu) | (kept << 24);
            }
        }
    }
    // The pixels were written directly through GetBits, so the image has to be told that they
    // changed.
    fader->MarkBitsChanged();
    fader_ = std::move(fader);
}

// Null when there is no balloon, or when the current one waits for the player's action and has no
// button.
tandry::StringButton* TutorialScreen::close_button() const {
    auto* content = balloon_ ? dynamic_cast<TextWithButton*>(balloon_->content()) : nullptr;
    return content ? content->close_button() : nullptr;
}

void TutorialScreen::on_calculate() {
    BasicScreen::on_calculate();
    // The vegetation went while the balloon waited for the player's action: it gets its button.
    if (closes_by_action() && !balloon_with_button_ && !action_target()) {
        // The rebuild finds no target and so sets balloon_with_button_, which keeps this from
        // repeating on every update.
        rebuild_balloon();
        place_balloon();
    }
    if (close_requested_) {
        // The flag is cleared before the pop, and nothing of the screen is touched after it, since
        // popping may let the screen go.
        close_requested_ = false;
        if (tandry::ScreenSystem* system = screen_system())
            system->pop_screen();
    }
}

void TutorialScreen::on_draw(Lumo::Graphics& graphics) { graphics.DrawImage(fader_.get(), 0, 0); }

}  // namespace tovek::harvora
