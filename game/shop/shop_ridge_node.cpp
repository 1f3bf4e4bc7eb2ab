/*
 * Works out the middle of a bed's picture once, at construction, then tests hits against that
 * fixed point and draws the bed solid or as a ghost.
 */
#include "game/shop/shop_ridge_node.h"

#include "framework/display/Image.h"
#include "game/zeda/obstacle.h"
#include "game/zeda/ridge.h"
#include "game/zeda/ridge_plant.h"
#include "tandry/base/draw_utils.h"

namespace tovek::harvora {

ShopRidgeNode::ShopRidgeNode(Ridge* ridge, int price, bool installed)
    : ridge_(ridge), installed_(installed), price_(price) {
    const Obstacle* bed = ridge_ ? ridge_->obstacle().get() : nullptr;
    if (bed && bed->image()) {
        // With the bed at x 100, an offset of -10 and a picture 41 wide, the centre is at 100 - 10
        // + 20 = 110, as the half is rounded down.
        centre_ = math::Point2I(bed->position().x + bed->image_offset().x + bed->image()->GetWidth() / 2,
                                bed->position().y + bed->image_offset().y + bed->image()->GetHeight() / 2);
    }
}

bool ShopRidgeNode::contains(const math::Point2I& point) const {
    const long long dx = point.x - centre_.x;
    const long long dy = point.y - centre_.y;
    // The squares are taken in 64 bits so that distant points do not overflow. An offset of (9,
    // 12) gives 225 and misses; (9, 11) gives 202 and hits.
    return dx * dx + dy * dy < static_cast<long long>(reach) * reach;
}

void ShopRidgeNode::draw_ridge(Lumo::Graphics& graphics) const {
    const std::shared_ptr<Obstacle>& bed = ridge_->obstacle();
    if (!bed)
        return;
    if (installed_ || highlighted_) {
        bed->draw(graphics);
        return;
    }
    if (!bed->image())
        return;
    tandry::draw_image_alpha(graphics, bed->image(),
                             {bed->position().x + bed->image_offset().x, bed->position().y + bed->image_offset().y},
                             ghost_alpha);
}

void ShopRidgeNode::draw_vegetation(Lumo::Graphics& graphics) const {
    if (const std::shared_ptr<RidgePlant>& plant = ridge_->vegetation())
        plant->draw(graphics);
}

}  // namespace tovek::harvora
