/*
 * Builds tooltip frames around a text in two looks. Each builder first makes its text control and
 * then passes it to one shared helper, which creates the frame, flips it and hands the content
 * over. The hint look reads its style once, while the pointer look keeps its style group alive
 * with the text so that later colour changes reach it.
 */
#include "game/screens/tutorial_balloon.h"

#include "foundation/value_updater.h"
#include "framework/display/Color.h"
#include "framework/media/ImageFont.h"
#include "framework/widgets/WidgetFlags.h"
#include "game/base/resource_cache.h"
#include "tandry/controls/control_impl.h"
#include "tandry/controls/static_text.h"
#include "tandry/controls/tooltip.h"
#include "tandry/properties/property_value_types.h"
#include "tandry/properties/tandry_property_holder.h"
#include "tandry/skin/skin.h"

namespace tovek::harvora {

namespace {

// The text of a pointer balloon keeps the holder whose live colour it follows, and the font.
class PointerBalloonText : public tandry::StaticText {
public:
    PointerBalloonText(const std::wstring& text, const std::string& style_group, MouseThrough through)
        : style_(style_group, false) {
        font_ = ResourceManager::instance().get_font("common", style_.get_string("font", ""));
        set_font(font_.get());
        // The returned value sets the first colour; the updater repeats set_color whenever the
        // property changes.
        set_color(style_.get_color("color", Lumo::Color(0, 0, 0, 255),
                                   properties::make_property_value_updater<const Lumo::Color&>(
                                       [this](const Lumo::Color& color) { set_color(color); })));
        set_text(text);
        // The fit comes after font and text are set because it measures both; the 800 is only the
        // starting width.
        set_dimensions(math::Dimensions2I(800, 0));
        fit_to_text();
        if (through == MouseThrough::yes)
            let_mouse_through(*this);
    }

private:
    // set_font gets a raw pointer, so this reference keeps the font alive as long as the text.
    // style_ is declared after it and is destroyed first, taking the updater that captures this.
    std::shared_ptr<Lumo::ImageFont> font_;
    tandry::TandryPropertyHolder style_;
};

std::shared_ptr<tandry::Tooltip> framed(std::shared_ptr<tandry::Control> content, BalloonFlips flips) {
    auto balloon = std::make_shared<tandry::Tooltip>("root/tutorial/baloon");
    if (flips.horizontal)
        balloon->flip_horizontal();
    if (flips.vertical)
        balloon->flip_vertical();
    balloon->set_content(std::move(content));
    return balloon;
}

}  // namespace

void let_mouse_through(tandry::Control& control) {
    // Both masks are assigned rather than merged, so an earlier flag change on this widget is
    // lost.
    Lumo::FlagsMod& mod = control.widget()->flagsMod;
    mod.addFlags = 0;
    mod.removeFlags = Lumo::FlagMouse;
}

std::shared_ptr<tandry::Tooltip> make_hint_balloon(const std::wstring& text, BalloonFlips flips) {
    tandry::TandryPropertyHolder style("root/tutorial", false);
    auto content = std::make_shared<tandry::StaticText>();
    content->set_dimensions(style.get_dimensions("text_dim", math::Dimensions2I(300, 200)));
    content->set_position(math::Point2I(0, 0));
    content->set_font(tandry::skin()->find_font(style.get_string("text_font", "")));
    content->set_color(style.get_color("text_color", Lumo::Color(255, 255, 255, 255)));
    content->set_text(text);
    content->fit_to_text();
    return framed(std::move(content), flips);
}

std::shared_ptr<tandry::Tooltip> make_pointer_balloon(const std::wstring& text, const std::string& style_group,
                                                      BalloonFlips flips, MouseThrough through) {
    auto balloon = framed(std::make_shared<PointerBalloonText>(text, style_group, through), flips);
    // The text dropped the mouse in its constructor, but the frame is a separate control and would
    // still take clicks.
    if (through == MouseThrough::yes)
        let_mouse_through(*balloon);
    return balloon;
}

}  // namespace tovek::harvora
