/*
 * Builds one column per vegetation a farm sells, then answers pointer moves, presses and Escape,
 * and paints the result. The constructor fixes prices and layout in two passes; after it no entry
 * is added or removed, which keeps the hovered_ pointer into entries_ valid. Pointer moves set
 * hovered_, and a press acts on that entry: it calls the buy callback or starts the blink. The
 * blink advances through update_blink(), which the owner has to call, and on_draw() reads its
 * phase from shows_red().
 */
#include "game/controls/buy_vegetation_control.h"

#include <algorithm>

#include "framework/display/Graphics.h"
#include "framework/display/Image.h"
#include "game/controls/item_popup.h"
#include "game/shop/shop_prices.h"
#include "game/world/game.h"
#include "game/zeda/vegetation.h"
#include "game/zeda/zeda.h"
#include "tandry/skin/skin.h"
#include "tandry/spots/text_spot.h"

namespace tovek::harvora {

namespace {

constexpr int column_gap = 5;

std::wstring entry_text(tandry::Skin& skin, const Vegetation& vegetation, int price) {
    return skin.text_substituted("root/shop_screen_zeda/buy_veg_buy/@text",
                                 {{L"%vegetation_name%", skin.text(std::string("root/item_names/@") + vegetation.name())},
                                  {L"%price%", price_number(price)}});
}

}  // namespace

// The farm must not be null. It is used here and not stored, so later changes of price or money do
// not reach the entries.
BuyVegetationControl::BuyVegetationControl(Zeda* farm, std::function<void(std::shared_ptr<Vegetation>)> buy_callback,
                                           std::function<void()> close_callback)
    : buy_callback_(std::move(buy_callback)), close_callback_(std::move(close_callback)) {
    tandry::Skin& skin = popup_skin();
    Lumo::Font* font = skin.font("root/font/buy_vegetation");
    Game& game = farm->game();
    int running_x = 0;
    int tallest_picture = 0;
    int tallest_text = 0;
    for (const std::string& name : farm->buyable_vegetations()) {
        Entry entry;
        entry.vegetation = std::make_shared<Vegetation>();
        entry.vegetation->set_name(name);
        entry.picture_position = {running_x, 0};
        if (Lumo::Image* picture = entry.vegetation->image())
            entry.picture_size = {picture->GetWidth(), picture->GetHeight()};
        entry.price = purchase_price(game, entry.vegetation->buy_price());
        entry.affordable = game.money() >= entry.price;
        entry.text = std::make_shared<tandry::TextSpot>();
        entry.text->set_font(font);
        entry.text->set_break_words(false);
        entry.text->set_alignment(1);
        entry.text->set_color(entry.affordable ? Lumo::Color(255, 255, 255, 255) : Lumo::Color(160, 160, 160, 255));
        entry.text->set_text(entry_text(skin, *entry.vegetation, entry.price));
        // The picture's width is the starting width, but the fitted text may come out wider; the
        // column step below and the second pass both allow for that.
        entry.text->set_dimensions({entry.picture_size.width, 0});
        entry.text->fit_to_text();
        const math::Dimensions2I text_size = entry.text->dimensions();
        tallest_text = std::max(tallest_text, text_size.height);
        tallest_picture = std::max(tallest_picture, entry.picture_size.height);
        // A column is as wide as the wider of its picture and text. Columns of 80 and 60 start at
        // 0 and 85 and leave running_x at 150, one gap more than the final width of 145.
        running_x += std::max(entry.picture_size.width, text_size.width) + column_gap;
        entries_.push_back(std::move(entry));
    }
    // A second pass is needed because the tallest picture and text are known only after the first.
    // Pictures 50 and 80 high get y 30 and 0, so both end at 80, where the text area begins.
    for (Entry& entry : entries_) {
        const math::Dimensions2I text_size = entry.text->dimensions();
        entry.picture_position.y = tallest_picture - entry.picture_size.height;
        const int text_y = tallest_picture + (tallest_text - text_size.height) / 2;
        if (entry.picture_size.width < text_size.width)
            entry.text->set_position({entry.picture_position.x, text_y});
        else
            entry.text->set_position({entry.picture_position.x + (entry.picture_size.width - text_size.width) / 2, text_y});
        // With equal text heights, picture top plus picture height plus text height gives the
        // control's bottom in each column; hover_at() uses that sum.
        entry.text->set_dimensions({text_size.width, tallest_text});
    }
    // Without entries the gap is not taken off: an empty chooser has no size, and its owner
    // does not show it.
    const int width = entries_.empty() ? 0 : running_x - column_gap;
    set_position({0, 0});
    set_dimensions({width, tallest_picture + tallest_text});
}

BuyVegetationControl::~BuyVegetationControl() = default;

bool BuyVegetationControl::update_blink(float dt) {
    if (!blinking_)
        return false;
    // A call ends at most one phase, and time beyond the interval is dropped, so a long dt cannot
    // skip a colour.
    blink_timer_ -= dt;
    if (blink_timer_ > 0.0f)
        return true;
    // From 3 the count goes through 2, 1 and 0, and the blink ends when it reaches -1: four
    // phases. The call that ends it still returns true.
    if (--blink_count_ < 0)
        blinking_ = false;
    else
        blink_timer_ = blink_interval;
    return true;
}

// A picture 60 wide at x 85 over a text 80 wide is drawn at x 95. The stored position stays at the
// column's left edge.
math::Point2I BuyVegetationControl::drawn_picture_position(const Entry& entry) const {
    const int text_width = entry.text->dimensions().width;
    if (entry.picture_size.width < text_width)
        return {entry.picture_position.x + (text_width - entry.picture_size.width) / 2, entry.picture_position.y};
    return entry.picture_position;
}

tandry::EventFilterResult BuyVegetationControl::wants_event(const tandry::events::Event& event) {
    return is_popup_event(event);
}

void BuyVegetationControl::hover_at(const math::Point2I& point) {
    // Cleared first, so a pointer outside the control or between columns leaves nothing hovered.
    hovered_ = nullptr;
    if (contains(point)) {
        const math::Point2I at = absolute_position();
        const math::Point2I inside(point.x - at.x, point.y - at.y);
        for (const Entry& entry : entries_) {
            const math::Point2I& corner = entry.picture_position;
            const int height = entry.picture_size.height + entry.text->dimensions().height;
            if (inside.x >= corner.x && inside.x < corner.x + entry.picture_size.width && inside.y >= corner.y &&
                inside.y < corner.y + height)
                hovered_ = &entry;
        }
    }
    invalidate();
}

tandry::EventResult BuyVegetationControl::on_event(const tandry::events::Event& event) {
    if (const auto* moved = dynamic_cast<const tandry::PositionEvent*>(&event)) {
        hover_at(moved->cursor_position());
    } else if (dynamic_cast<const tandry::SelectPressEvent*>(&event)) {
        // A press is judged by the last pointer position, so before any move over an entry it does
        // nothing. The callback gets the entry's own vegetation object, not a copy.
        if (hovered_ && hovered_->affordable) {
            if (buy_callback_)
                buy_callback_(hovered_->vegetation);
        } else if (hovered_ && !blinking_) {
            // Reached only when no blink is running, so repeated clicks do not restart it.
            blink_count_ = blink_start_count;
            blink_timer_ = blink_interval;
            blinking_ = true;
        }
    } else if (pressed_key(event) == popup_escape_key && close_callback_) {
        close_callback_();
    }
    return true;
}

void BuyVegetationControl::on_draw(Lumo::Graphics& graphics) {
    const int height = dimensions().height;
    for (const Entry& entry : entries_) {
        const math::Point2I picture_at = drawn_picture_position(entry);
        if (Lumo::Image* picture = entry.vegetation->image())
            graphics.DrawImage(picture, picture_at.x, picture_at.y);
        if (shows_red()) {
            // The red is lent for one draw and the entry's own colour put back, so white and grey
            // survive the blink.
            const Lumo::Color own = entry.text->color();
            entry.text->set_color(Lumo::Color(255, 0, 0, 255));
            entry.text->draw(graphics);
            entry.text->set_color(own);
        } else {
            entry.text->draw(graphics);
        }
        if (&entry == hovered_) {
            const Lumo::Color saved = graphics.GetColor();
            const int w = entry.picture_size.width;
            graphics.SetColor(entry.affordable ? Lumo::Color(255, 255, 0, 255) : Lumo::Color(190, 190, 190, 255));
            graphics.DrawRect(picture_at.x, 0, w - 1, height - 3);
            graphics.SetColor(entry.affordable ? Lumo::Color(255, 255, 0, 150) : Lumo::Color(190, 190, 190, 150));
            // One pixel inside the first frame on each side, hence 2 less in width and height, and
            // partly transparent.
            graphics.DrawRect(picture_at.x + 1, 1, w - 3, height - 5);
            graphics.SetColor(saved);
        }
    }
}

}  // namespace tovek::harvora
