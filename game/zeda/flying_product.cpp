/*
 * Draws a thrown product and keeps its place on the field. While a controller is held, follow()
 * copies its point, and both drawing calls go through it, so the picture keeps up without an
 * update of its own. A null controller means the product has landed. Saving stores the shared
 * parts, and reading checks each one's class before anything is taken over.
 */
#include "game/zeda/flying_product.h"

#include "foundation/object_stream.h"
#include "foundation/shared_objects.h"
#include "framework/display/Graphics.h"
#include "framework/display/Image.h"
#include "game/world/record_checks.h"
#include "game/zeda/drop_product_controller.h"
#include "game/zeda/product.h"
#include "game/zeda/vegetation.h"
#include "game/zeda/way_map.h"

namespace tovek::harvora {

namespace {

constexpr const char* flying_record = "Flying product";

// A shared reference of the stream that must be of class T when present.
template <class T>
bool read_typed(io::IStream& in, std::shared_ptr<T>& typed, const char* problem) {
    std::shared_ptr<io::Object> object;
    in >> object;
    if (in.failed()) return false;
    typed = std::dynamic_pointer_cast<T>(object);
    // A null reference is accepted and leaves typed null, as with the controller of a landed
    // product; only an object of another class is refused.
    if (object && !typed) return refuse_record(in, flying_record, problem);
    return true;
}

}  // namespace

// position_ stays at (0, 0) until the first follow() asks the controller.
FlyingProduct::FlyingProduct(std::int32_t occupant, std::shared_ptr<DropProductController> controller,
                             std::shared_ptr<Product> product, const Vegetation& vegetation)
    : controller_(std::move(controller)),
      vegetation_(std::static_pointer_cast<Vegetation>(vegetation.clone())),
      product_(std::move(product)),
      occupant_(occupant) {}

void FlyingProduct::follow() {
    if (!controller_) return;
    position_ = controller_->position();
    // Let go only after its point was copied, or the landing point would be lost.
    if (controller_->is_finished()) controller_.reset();
}

int FlyingProduct::draw_priority() {
    follow();
    Lumo::Image* picture = product_ ? product_->image(product_->name()) : nullptr;
    // A product at y 100 with a picture 31 high gets 100 + 15 = 115, so things sort by their lower
    // edge. Without a picture the centre's y is used.
    return static_cast<int>(position_.y + static_cast<float>(picture ? picture->GetHeight() / 2 : 0));
}

void FlyingProduct::draw(Lumo::Graphics& graphics) {
    follow();
    if (!product_) return;
    Lumo::Image* picture = product_->image(product_->name());
    graphics.DrawImageF(picture, position_.x - static_cast<float>(picture->GetWidth() / 2),
                        position_.y - static_cast<float>(picture->GetHeight() / 2));
}

void FlyingProduct::release(WayMap& way_map) {
    way_map.remove_occupant(occupant_);
    // The controller is finished but not dropped, so copies of this product sharing it also see
    // the flight end at their next follow().
    if (controller_) controller_->finish();
}

void write_flying_product(io::OStream& out, const FlyingProduct& flying) {
    // The order must match the reads in read_flying_product().
    out << FlyingProduct::record_version << flying.controller_ << flying.vegetation_ << flying.product_
        << flying.position_.x << flying.position_.y << flying.occupant_;
}

void read_flying_product(io::IStream& in, FlyingProduct& flying) {
    std::int32_t version = 0;
    if (!read_record_version(in, flying_record, FlyingProduct::record_version, version)) return;
    // Everything is read into a local and assigned at the end, so a failure halfway leaves the
    // caller's product untouched.
    FlyingProduct read;
    if (!read_typed(in, read.controller_, "its flight is no drop controller.")) return;
    if (!read_typed(in, read.vegetation_, "its source is no vegetation.")) return;
    if (!read_typed(in, read.product_, "it carries no product.")) return;
    if (!read_finite_float(in, flying_record, read.position_.x) || !read_finite_float(in, flying_record, read.position_.y)) {
        return;
    }
    in >> read.occupant_;
    if (in.failed()) return;
    flying = read;
}

}  // namespace tovek::harvora
