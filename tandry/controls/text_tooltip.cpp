/*
 * Keeps a tooltip sized around one wrapped text. The constructor settles text, font and colour
 * from the main skin and then runs layout(), which measures the text and sets the frame's size.
 * Changing the text, the margins or the maximum width through the tooltip stores the value and
 * runs layout() again. Presses are first filtered by type in wants_event and then judged in
 * on_event, which runs the callback.
 */
#include "tandry/controls/text_tooltip.h"

#include <exception>

#include "foundation/code_page.h"
#include "framework/app/LumoAppBase.h"
#include "framework/media/MediaHost.h"
#include "framework/media/SysFont.h"
#include "tandry/skin/skin.h"
#include "tandry/controls/static_text.h"

namespace tovek::tandry {

namespace {

// The window the game is made for, when no application tells its own.
constexpr int default_window_width = 800;

// Read afresh at each call, so the next layout uses the width the application has by then.
int window_width() { return Lumo::gApplication ? Lumo::gApplication->width : default_window_width; }

std::string narrow_path(const std::wstring& text) {
    std::string narrow;
    wide_to_multibyte(text.c_str(), static_cast<int>(text.size()), narrow);
    return narrow;
}

}  // namespace

struct TextTooltip::Impl {
    std::shared_ptr<StaticText> text = std::make_shared<StaticText>();
    std::unique_ptr<Lumo::Font> fallback_font;
    int margin_left = 0;
    int margin_top = 0;
    int margin_right = 0;
    int margin_bottom = 0;
    int max_width = 0;
    std::function<void()> on_click;
};

TextTooltip::TextTooltip(const std::string& skin_path, const std::wstring& text)
    : Tooltip(skin_path), impl_(std::make_unique<Impl>()) {
    impl_->text->set_position({border_left(), border_top()});
    Skin* main_skin = skin();
    if (main_skin) {
        if (text.empty()) {
            impl_->text->set_text(main_skin->text(skin_path + "/text"));
        } else {
            // Skin paths are narrow strings, so the wide text has to be converted before it can be
            // looked up as one.
            const std::string as_path = narrow_path(text);
            impl_->text->set_text(main_skin->text_exist(as_path) ? main_skin->text(as_path) : text);
        }
        Lumo::Font* font = nullptr;
        try {
            font = main_skin->font(skin_path + "/font");
        } catch (const std::exception&) {
            // Reported by the skin; the system font stands in.
        }
        if (!font) {
            // Reached both when the skin throws and when it gives null. The text control gets a
            // raw pointer, so Impl owns this font.
            impl_->fallback_font =
                std::make_unique<Lumo::SysFont>(Lumo::GetMediaHost(), "SansSerif", 14, 0, false, false, false);
            font = impl_->fallback_font.get();
        }
        impl_->text->set_font(font);
        impl_->text->set_color(main_skin->color(skin_path + "/text"));
    } else {
        // No lookup is possible here: an empty text stays empty, and neither font nor colour is
        // set.
        impl_->text->set_text(text);
    }
    layout();
}

// The text leaves the frame before its font can go.
TextTooltip::~TextTooltip() { impl_->text->detach(); }

void TextTooltip::layout() {
    StaticText& text = *impl_->text;
    // With a window 800 wide and no maximum set, the text wraps at 800 / 3 = 266.
    const int wrap = impl_->max_width != 0 ? impl_->max_width : window_width() / 3;
    text.set_dimensions({wrap, 0});
    text.fit_to_text();
    // This runs the base class's update_layout(), which places and sizes by the paddings. The
    // position and size set below replace that with borders plus margins, so they have to come
    // after it. With borders of 10, margins of 5 and a text of 200 by 30, the text lands at (15,
    // 15) and the tooltip becomes 230 by 60.
    set_content(impl_->text);
    const int left = border_left() + impl_->margin_left;
    const int top = border_top() + impl_->margin_top;
    const int right = border_right() + impl_->margin_right;
    const int bottom = border_bottom() + impl_->margin_bottom;
    text.set_position({left, top});
    const math::Dimensions2I size = text.dimensions();
    set_dimensions({size.width + left + right, size.height + top + bottom});
}

void TextTooltip::set_text(const std::wstring& text) {
    impl_->text->set_text(text);
    layout();
}

const std::wstring& TextTooltip::text() const { return impl_->text->text(); }

void TextTooltip::set_margins(int left, int top, int right, int bottom) {
    impl_->margin_left = left;
    impl_->margin_top = top;
    impl_->margin_right = right;
    impl_->margin_bottom = bottom;
    layout();
}

void TextTooltip::set_max_width(int width) {
    impl_->max_width = width;
    layout();
}

void TextTooltip::set_on_click(std::function<void()> callback) { impl_->on_click = std::move(callback); }

StaticText& TextTooltip::text_control() { return *impl_->text; }

EventFilterResult TextTooltip::wants_event(const events::Event& event) {
    // Looks at the type alone; position, callback and earlier handling are left to on_event.
    return dynamic_cast<const SelectPressEvent*>(&event) != nullptr;
}

// Without a callback a press passes through to what lies below.
EventResult TextTooltip::on_event(const events::Event& event) {
    const auto* press = dynamic_cast<const SelectPressEvent*>(&event);
    // A press that something has already processed is left alone, so one click does not act twice.
    if (!press || press->processed_by() || !impl_->on_click || !contains(press->cursor_position()))
        return false;
    impl_->on_click();
    return true;
}

std::shared_ptr<Tooltip> create_text_tooltip(const std::string& skin_path, const std::wstring& text) {
    return std::make_shared<TextTooltip>(skin_path, text);
}

}  // namespace tovek::tandry
