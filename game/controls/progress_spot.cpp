/*
 * Draws a progress bar as two adjoining tinted slices of one picture, with a glass picture on top.
 * The free function does the slicing from fractions of the bar's width, and the spot supplies the
 * values, the live colours and the pictures.
 */
#include "game/controls/progress_spot.h"

#include "foundation/value_updater.h"
#include "framework/display/Graphics.h"
#include "framework/display/Image.h"
#include "game/base/region_blit.h"
#include "game/base/resource_cache.h"
#include "tandry/properties/property_value_types.h"

namespace tovek::harvora {

namespace {

// Half up, as the bar's pixel columns are counted.
int bar_columns(float amount) { return static_cast<int>(amount + 0.5f); }

}  // namespace

void draw_progress_parts(Lumo::Graphics& graphics, Lumo::Image* bar, const math::Point2I& position, float value,
                         float next_value, const Lumo::Color& first, const Lumo::Color& second) {
    if (!bar || !(value > 0.0f || next_value > 0.0f))
        return;
    // The blit goes to destination pixels, so the translation is added by hand. For a 200 pixel
    // bar with value 0.25 and next value 0.5, columns 0 to 49 get the first colour and 50 to 99
    // the second; a next value below the value leaves the second part out.
    const int width = bar->GetWidth();
    const int height = bar->GetHeight();
    const int x = bar_columns(static_cast<float>(position.x) + graphics.transX);
    const int y = bar_columns(static_cast<float>(position.y) + graphics.transY);
    const int reached = bar_columns(static_cast<float>(width) * value);
    const int preview = bar_columns(static_cast<float>(width) * (next_value - value));
    if (reached > 0)
        blit_in_region(graphics, bar, x, y, Lumo::Rect(0, 0, reached, height), first);
    if (preview > 0)
        blit_in_region(graphics, bar, x + reached, y, Lumo::Rect(reached, 0, preview, height), second);
}

// The property holder is the last member, so it is destroyed before the colours its updaters write
// to.
ProgressSpot::ProgressSpot(tandry::Control* owner, const std::string& name)
    : glass_(ResourceManager::instance().get_image("common", "data/game/level_up/glass")),
      own_bar_(ResourceManager::instance().get_image("common", "data/game/level_up/progress")),
      bar_(own_bar_.get()),
      holder_(this, owner, "root/level_up/progresses/" + name + "/progress", false, false) {
    progress_color_ = holder_.get_color("progress_color", progress_color_, properties::make_value_updater(&progress_color_));
    next_progress_color_ = holder_.get_color("next_progress_color", next_progress_color_,
                                             properties::make_value_updater(&next_progress_color_));
    // The size is taken from the bar loaded here; a picture set later does not change it.
    if (bar_)
        holder_.set_dimensions(math::Dimensions2I(bar_->GetWidth(), bar_->GetHeight()));
}

ProgressSpot::~ProgressSpot() = default;

// The glass comes last so that it covers the bar, and it is drawn even when both values are 0.
void ProgressSpot::on_draw(Lumo::Graphics& graphics) {
    draw_progress_parts(graphics, bar_, position(), value_, next_value_, progress_color_, next_progress_color_);
    if (glass_)
        graphics.DrawImage(glass_.get(), position().x, position().y);
}

}  // namespace tovek::harvora
