/*
 * Turns an amount into a centred row of heart pictures, the last one scaled down to the remainder.
 * The number of hearts, the offset and the picture come from a property group whose updaters write
 * straight into the fields, so a changed property shows at the next draw.
 */
#include "game/controls/heart_progress.h"

#include <algorithm>
#include <cmath>

#include "foundation/value_updater.h"
#include "framework/display/Color.h"
#include "framework/display/Graphics.h"
#include "framework/display/Image.h"
#include "game/base/resource_cache.h"
#include "tandry/properties/tandry_property_holder.h"

namespace tovek::harvora {

HeartProgress::HeartProgress(const std::string& group)
    : properties_(std::make_unique<tandry::TandryPropertyHolder>(group, false)) {
    using properties::make_property_value_updater;
    // With the default of 0, draw returns at once until the group supplies a count.
    properties_->get_int("max_hearts", 0, properties::make_value_updater(&max_hearts_));
    properties_->get_vector("center_offset", center_offset_,
                            make_property_value_updater<const math::Vector2I&>(
                                [this](const math::Vector2I& offset) { center_offset_ = offset; }));
    properties_->get_string("image", "",
                            make_property_value_updater<const std::string&>([this](const std::string& name) {
                                image_ = ResourceManager::instance().get_image("common", name);
                            }));
}

// The updaters hold this object's address, so the holder goes before the fields they write to.
HeartProgress::~HeartProgress() { properties_.reset(); }

void HeartProgress::set_alpha(float alpha) { alpha_ = std::clamp(alpha, 0.0f, 1.0f); }

void HeartProgress::draw(Lumo::Graphics& graphics) {
    if (!image_ || max_hearts_ < 1 || alpha_ <= 0.0f)
        return;
    // An endless amount would never finish its row.
    if (!std::isfinite(value_) || !std::isfinite(max_))
        return;
    Lumo::Image* heart = image_.get();
    const int width = heart->GetWidth();
    const int height = heart->GetHeight();
    // A maximum of 20 with 5 hearts makes each heart worth 4. A maximum of 3 with 5 hearts keeps
    // one point per heart, so a small maximum gives a shorter row.
    const float per_heart = max_ > static_cast<float>(max_hearts_) ? max_ / static_cast<float>(max_hearts_) : 1.0f;
    // The extra one stands for the partial heart: 7 at 4 per heart gives 1 + 1 = 2 hearts to
    // centre.
    const int count = static_cast<int>(value_ / per_heart) + 1;
    int x = position_.x + center_offset_.x - width * count / 2;
    const int y = position_.y + center_offset_.y;

    const bool faded = alpha_ < 1.0f;
    const Lumo::Color colour = graphics.GetColor();
    const bool tinted = graphics.GetTintImages();
    if (faded) {
        // White tinting leaves the picture's colours alone and applies only the alpha: 0.5 becomes
        // 128.
        graphics.SetTintImages(true);
        graphics.SetColor(Lumo::Color(255, 255, 255, static_cast<int>(alpha_ * 255.0f + 0.5f)));
    }
    for (float remaining = value_; remaining > 0.0f; remaining -= per_heart, x += width) {
        if (remaining > per_heart) {
            graphics.DrawImage(heart, x, y);
            continue;
        }
        // With 7 at 4 per heart, the second heart has 3 left, a share of 0.75. A picture 20 wide
        // is then drawn 15 wide and moved in by 2 pixels, so it shrinks towards its own middle.
        const float share = remaining / per_heart;
        const int part_width = static_cast<int>(static_cast<float>(width) * share + 0.5f);
        const int part_height = static_cast<int>(static_cast<float>(height) * share + 0.5f);
        if (faded) {
            graphics.PushState();
            graphics.ClipRect(0, 0, 800, 600);
        }
        graphics.DrawImageStretched(heart, x + (width - part_width) / 2, y + (height - part_height) / 2, part_width,
                                    part_height);
        if (faded)
            graphics.PopState();
    }
    if (faded) {
        // Colour and tinting belong to the caller's graphics, so both go back to what they were.
        graphics.SetColor(colour);
        graphics.SetTintImages(tinted);
    }
}

}  // namespace tovek::harvora
