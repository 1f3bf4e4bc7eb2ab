#pragma once
// One ridge place of the farm as the ridges shop item shows it: installed or for sale, its
// price, its hot spot (the middle of its bed's picture) and whether the cursor highlights it.
// A place for sale draws as a 60 % opaque ghost until highlighted.
//
//     ShopRidgeNode node(ridge, 20, false);
//     if (node.contains(cursor)) node.highlight();
//     node.draw_ridge(graphics);
//     node.draw_vegetation(graphics);
#include "foundation/math_types.h"

namespace Lumo {
class Graphics;
}

namespace tovek::harvora {

class Ridge;

class ShopRidgeNode {
public:
    // The alpha of a place for sale: the integer part of 0.6 × 255 + 0.5.
    static constexpr int ghost_alpha = 153;
    // The hot spot's reach: points closer than this hit the node.
    static constexpr int reach = 15;

    // The centre is the bed's position plus its picture offset plus half the picture's size;
    // (0, 0) without a picture.
    ShopRidgeNode(Ridge* ridge, int price, bool installed);

    bool update(float) { return false; }
    // dx² + dy² < 225.
    bool contains(const math::Point2I& point) const;
    void highlight() { highlighted_ = true; }
    void unhighlight() { highlighted_ = false; }
    bool is_highlighted() const { return highlighted_; }
    bool is_installed() const { return installed_; }
    Ridge* ridge() const { return ridge_; }
    int price() const { return price_; }
    const math::Point2I& centre() const { return centre_; }

    // The bed as the farm draws it when installed or highlighted, else its ghost.
    void draw_ridge(Lumo::Graphics& graphics) const;
    // The vegetation growing on the ridge, if any.
    void draw_vegetation(Lumo::Graphics& graphics) const;

private:
    Ridge* ridge_;
    bool installed_;
    bool highlighted_ = false;
    int price_;
    math::Point2I centre_{0, 0};
};

}  // namespace tovek::harvora
