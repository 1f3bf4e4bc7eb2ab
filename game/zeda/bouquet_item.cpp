/*
 * Turns a product into something the bouquets screen can draw, pick and trade: the picture, radius
 * and place come from its BouquetProduct side, the name and price from the inventory item.
 * Pictures are fetched on first use and cached until read replaces the product. Taking, giving
 * back and syncing act on the product, while the flower keeps its pointer to it, so the same
 * flower can go into an order and come out again.
 */
#include "game/zeda/bouquet_item.h"

#include <string>

#include "foundation/exception.h"
#include "foundation/shared_objects.h"
#include "foundation/stream_operators.h"
#include "framework/display/Graphics.h"
#include "framework/display/Image.h"
#include "game/world/game.h"
#include "game/world/inventory_item.h"
#include "game/world/record_checks.h"
#include "tandry/skin/skin.h"

namespace tovek::harvora {

const tovek::Factory<ProductBouquetItem> product_bouquet_item_factory;

namespace {

std::shared_ptr<Lumo::Image> main_skin_image(const std::string& path) {
    tandry::Skin* main_skin = tandry::skin();
    return main_skin ? main_skin->shared_image(path) : nullptr;
}

}  // namespace

// --- BouquetItem ---

void BouquetItem::write(io::OStream& out) const { out << base_version << position_; }

void BouquetItem::read(io::IStream& in) {
    std::int32_t version = 0;
    if (!read_record_version(in, "bouquet item", base_version, version)) return;
    math::Point2I position{0, 0};
    in >> position;
    // A failed read keeps the old position. The scale is not part of the record and stays as it
    // was.
    if (!in.failed()) position_ = position;
}

void BouquetItem::draw(Lumo::Graphics& graphics) {
    const auto stretched = [&](Lumo::Image* picture) {
        if (picture == nullptr) return;
        // At scale 1.25 a picture 40 wide at x 100 is drawn 50 wide from x 75, so it grows evenly
        // around the position.
        const float width = scale_ * static_cast<float>(picture->GetWidth());
        const float height = scale_ * static_cast<float>(picture->GetHeight());
        graphics.DrawImageStretched(picture, static_cast<int>(static_cast<float>(position_.x) - width / 2),
                                    static_cast<int>(static_cast<float>(position_.y) - height / 2),
                                    static_cast<int>(width + 0.5f), static_cast<int>(height + 0.5f));
    };
    stretched(shadow_image());
    stretched(image());
}

// --- ProductBouquetItem ---

ProductBouquetItem::ProductBouquetItem(std::shared_ptr<InventoryItem> product) : product_(std::move(product)) {
    BouquetProduct* shown = looks();
    // A null product is let through and makes an empty flower; only an item lacking the
    // BouquetProduct side throws.
    if (product_ && shown == nullptr)
        throw Exception(("A flower cannot show the item " + std::string(product_->name())).c_str());
    // A product without a place hands over (0, 0), which BouquetItems::add takes as a request for
    // a free spot.
    if (shown) set_position(shown->bouquet_position());
}

BouquetProduct* ProductBouquetItem::looks() const { return dynamic_cast<BouquetProduct*>(product_.get()); }

void ProductBouquetItem::write(io::OStream& out) const {
    out << record_version;
    BouquetItem::write(out);
    io::write_shared_ptr(out, product_);
}

void ProductBouquetItem::read(io::IStream& in) {
    std::int32_t version = 0;
    if (!read_record_version(in, "product bouquet item", record_version, version)) return;
    BouquetItem::read(in);
    if (in.failed()) return;
    std::shared_ptr<InventoryItem> product;
    io::read_shared_ptr(in, product);
    if (in.failed()) return;
    // The cast is tested before product_ is assigned, so a refused record leaves the old product
    // and its pictures in place.
    if (product && dynamic_cast<BouquetProduct*>(product.get()) == nullptr) {
        in.fail("the product of a bouquet item is of another class");
        return;
    }
    product_ = std::move(product);
    // The cached pictures belong to the previous product. The flags must fall together with the
    // pointers, or the getters would keep returning null for the new one.
    image_ = nullptr;
    image_looked_up_ = shadow_looked_up_ = bouquet_picture_looked_up_ = false;
    shadow_.reset();
    bouquet_picture_.reset();
}

std::string ProductBouquetItem::product_name() const { return product_ ? product_->name() : std::string(); }

Lumo::Image* ProductBouquetItem::image() {
    // The flag and not the pointer tells whether the lookup was done, so a null result is
    // remembered too and not looked up again at every draw.
    if (!image_looked_up_) {
        image_looked_up_ = true;
        if (BouquetProduct* shown = looks()) image_ = shown->product_image();
    }
    return image_;
}

Lumo::Image* ProductBouquetItem::shadow_image() {
    if (!shadow_looked_up_) {
        shadow_looked_up_ = true;
        if (product_) shadow_ = main_skin_image("data/products/" + product_name() + "_shadow");
    }
    return shadow_.get();
}

Lumo::Image* ProductBouquetItem::bouquet_image() {
    if (!bouquet_picture_looked_up_) {
        bouquet_picture_looked_up_ = true;
        if (product_) bouquet_picture_ = main_skin_image("data/bouquet_products/" + product_name());
    }
    return bouquet_picture_.get();
}

int ProductBouquetItem::pick_radius() {
    BouquetProduct* shown = looks();
    return shown ? shown->node_radius() : 0;
}

bool ProductBouquetItem::is_same_kind(const BouquetItem& other) const {
    const auto* flower = dynamic_cast<const ProductBouquetItem*>(&other);
    // Names are compared, not instances, so two separate products of one name match. A flower
    // without a product matches nothing, not even another empty one.
    return flower && flower->product_ && product_ && flower->product_name() == product_name();
}

int ProductBouquetItem::price() const { return product_ ? product_->sell_price() : 0; }

void ProductBouquetItem::take() {
    // This only sets the mark; BouquetItems::put_into_slot follows it with the game's
    // remove_taken_items.
    if (product_) product_->mark_removed();
}

void ProductBouquetItem::take_if_any() { take(); }

void ProductBouquetItem::give_back(Game& game) {
    if (product_) game.add_item(product_);
}

bool ProductBouquetItem::has_room_back(Game& game) const { return !product_ || !product_->is_max_reached(game); }

void ProductBouquetItem::sync_position() {
    if (BouquetProduct* shown = looks()) shown->set_bouquet_position(position());
}

}  // namespace tovek::harvora
