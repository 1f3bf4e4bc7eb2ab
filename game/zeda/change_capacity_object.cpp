/*
 * Shows a fill level by redrawing a picture of the contents lower down as the level drops. The
 * constructor takes its own copies of contents and mask, and rebuild composes them into fill_,
 * which draw then lays over the container. Composing happens only at construction and when
 * set_progress sees a different level, so drawing costs no pixel work.
 */
#include "game/zeda/change_capacity_object.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "foundation/log.h"
#include "framework/display/Graphics.h"
#include "framework/display/MemoryImage.h"
#include "game/world/picture_copy.h"

namespace tovek::harvora {

ChangeCapacityObject::ChangeCapacityObject(Lumo::Image* container, Lumo::Image* contents, Lumo::Image* mask,
                                           std::int32_t progress_height)
    : container_(container),
      contents_(copy_picture(contents)),
      progress_height_(progress_height),
      fill_(std::make_shared<Lumo::MemoryImage>()) {
    const int width = contents_ ? contents_->GetWidth() : 0;
    const int height = contents_ ? contents_->GetHeight() : 0;
    if (mask && (mask->GetWidth() != width || mask->GetHeight() != height)) {
        error_log.default_stream() << "A fill mask of " << mask->GetWidth() << " x " << mask->GetHeight()
                                   << " does not fit contents of " << width << " x " << height
                                   << "; the contents show without it." << std::endl;
    } else {
        mask_ = copy_picture(mask);
    }
    dimensions_ = mask_ ? math::Dimensions2I(mask_->GetWidth(), mask_->GetHeight()) : math::Dimensions2I(width, height);
    rebuild();
}

ChangeCapacityObject::~ChangeCapacityObject() = default;

void ChangeCapacityObject::set_progress(float level) {
    // Compared with the level shown, so a level out of range given again is shown again.
    if (level == level_) return;
    // NaN is sorted out first because std::clamp would hand it through, and rebuild could not turn
    // it into a row count.
    level_ = std::isnan(level) ? 0.0f : std::clamp(level, 0.0f, 1.0f);
    rebuild();
}

void ChangeCapacityObject::rebuild() {
    ++rebuilds_;
    const int width = contents_ ? contents_->GetWidth() : 0;
    const int height = contents_ ? contents_->GetHeight() : 0;
    if (fill_->GetWidth() != width || fill_->GetHeight() != height) fill_->CreateEmpty(width, height);
    // Cleared before the early returns, so each of them leaves an empty fill and not the previous
    // level.
    fill_->ClearPixels();
    if (width == 0 || height == 0) return;
    // Rounds to the nearest row: level 0.25 with a progress height of 40 gives 30.5, cut to 30
    // rows of sinking.
    const auto sink_height = static_cast<std::int32_t>((1.0f - level_) * static_cast<float>(progress_height_) + 0.5f);
    // Empty means nothing shows, even if the picture is taller than the progress height: at 60
    // rows against 40, the top 20 would otherwise remain visible.
    if (sink_height == progress_height_) return;
    // The contents sink by s rows: the top s rows stay clear and the bottom s rows fall away.
    const std::size_t sink = static_cast<std::size_t>(std::clamp(sink_height, 0, height));
    const std::size_t row = static_cast<std::size_t>(width);
    // The clamp keeps this subtraction from wrapping: a sink of 35 in a picture of 30 rows becomes
    // 30 and shows nothing.
    const std::size_t shown = row * (static_cast<std::size_t>(height) - sink);
    const std::uint32_t* source = contents_->GetBits();
    const std::uint32_t* shape = mask_ ? mask_->GetBits() : nullptr;
    std::uint32_t* target = fill_->GetBits();
    if (!source || !target) return;
    target += row * sink;
    // Contents are read from their top row but the mask at the target's row, which is why the
    // shape stays still. Alpha 200 under mask alpha 128 gives 51455 / 510, so 100.
    for (std::size_t i = 0; i < shown; ++i) {
        const std::uint32_t pixel = source[i];
        std::uint32_t alpha = pixel >> 24;
        if (shape) {
            // alpha x (mask alpha / 255) + 0.5, truncated, in exact integers.
            alpha = (2 * alpha * (shape[i + row * sink] >> 24) + 255) / 510;
        }
        target[i] = (pixel & 0x00FFFFFFu) | alpha << 24;
    }
    fill_->MarkBitsChanged();
}

void ChangeCapacityObject::draw(Lumo::Graphics& graphics) {
    if (container_) graphics.DrawImage(container_, position_.x, position_.y);
    if (fill_->GetWidth() > 0 && fill_->GetHeight() > 0) graphics.DrawImage(fill_.get(), position_.x, position_.y);
}

}  // namespace tovek::harvora
