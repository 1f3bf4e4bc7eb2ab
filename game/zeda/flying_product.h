#pragma once
// A product on the field: thrown off a vegetation, it follows its drop controller while it falls,
// then lies on its landing cell (a way-map occupant, so nothing else lands there) until the
// player clicks it or the helper picks it up. The farm keeps them by value; a copy shares the
// controller, the product and the vegetation.
//
// Record: int32 version (0); the controller, the vegetation copy and the product as shared
// references (the controller null once it finished); the position (two floats); the occupant id.
#include <cstdint>
#include <memory>

#include "foundation/math_types.h"
#include "game/zeda/visual_object.h"

namespace tovek::io {
class IStream;
class OStream;
}  // namespace tovek::io

namespace tovek::harvora {

class DropProductController;
class Product;
class Vegetation;
class WayMap;

class FlyingProduct : public VisualObject {
public:
    static constexpr std::int32_t record_version = 0;

    FlyingProduct() = default;
    // The vegetation copy is a clone of the vegetation the product came from.
    FlyingProduct(std::int32_t occupant, std::shared_ptr<DropProductController> controller,
                  std::shared_ptr<Product> product, const Vegetation& vegetation);

    // The centre's y plus half the picture's height, after following the flight.
    int draw_priority() override;
    void draw(Lumo::Graphics& graphics) override;

    // Takes the flight's point; a finished flight is let go, and the product lies still.
    void follow();
    bool has_landed() const { return !controller_; }
    std::int32_t occupant_id() const { return occupant_; }
    const math::Point2F& position() const { return position_; }
    const std::shared_ptr<DropProductController>& controller() const { return controller_; }
    const std::shared_ptr<Product>& product() const { return product_; }
    const std::shared_ptr<Vegetation>& vegetation() const { return vegetation_; }
    // Frees the landing cell's occupant and ends a flight still running.
    void release(WayMap& way_map);

    friend void write_flying_product(io::OStream& out, const FlyingProduct& flying);
    // A damaged record fails the stream and leaves the flying product as it was.
    friend void read_flying_product(io::IStream& in, FlyingProduct& flying);

private:
    std::shared_ptr<DropProductController> controller_;
    std::shared_ptr<Vegetation> vegetation_;
    std::shared_ptr<Product> product_;
    math::Point2F position_{0.0f, 0.0f};
    std::int32_t occupant_ = -1;
};

void write_flying_product(io::OStream& out, const FlyingProduct& flying);
void read_flying_product(io::IStream& in, FlyingProduct& flying);

}  // namespace tovek::harvora
