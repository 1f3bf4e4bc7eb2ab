#pragma once
// A flower of the bouquets: one lying on the bouquets screen's area, one the player carries, one
// placed into an order's slot, or one an order asks for (then drawn pale). A flower made from a
// product (ProductBouquetItem) shows that product; placing it into an order takes the product out
// of the inventory, and taking it out of the order again gives the product back.
//
//     auto flower = std::make_shared<ProductBouquetItem>(product);   // at the product's place
//     bouquet.add_flower(flower);
//     flower->draw(graphics);                                        // shadow, then picture
//
// Records (object-stream records, written through shared pointers):
//   BouquetItem part     int32 0, position (two int32)
//   ProductBouquetItem   int32 0, the BouquetItem part, the product as a shared pointer record
#include <cstdint>
#include <memory>
#include <string>

#include "foundation/factory.h"
#include "foundation/math_types.h"
#include "foundation/object_stream.h"

namespace Lumo {
class Graphics;
class Image;
}  // namespace Lumo

namespace tovek::harvora {

class Game;
class InventoryItem;

class BouquetItem : public io::Object {
public:
    static constexpr std::int32_t base_version = 0;
    // The scale of a carried flower away from any matching slot.
    static constexpr float carried_scale = 1.25f;

    BouquetItem() = default;
    BouquetItem(const BouquetItem&) = default;
    BouquetItem& operator=(const BouquetItem&) = default;
    ~BouquetItem() override = default;

    void write(io::OStream& out) const override;
    void read(io::IStream& in) override;

    // The flower's picture, its shadow and its picture inside a finished bouquet; null when
    // there is none.
    virtual Lumo::Image* image() = 0;
    virtual Lumo::Image* shadow_image() = 0;
    virtual Lumo::Image* bouquet_image() = 0;
    // How far from its centre a click still picks the flower up.
    virtual int pick_radius() = 0;
    // Whether the other flower may fill a slot that asks for this one.
    virtual bool is_same_kind(const BouquetItem& other) const = 0;
    virtual int price() const = 0;
    // Marks what the flower shows as taken out of the inventory (the next clean-up drops it).
    virtual void take() = 0;
    virtual void take_if_any() = 0;
    // Puts what the flower shows back into the game's inventories.
    virtual void give_back(Game& game) = 0;
    // Whether what the flower shows finds room there (the boxes hold no more than their
    // capacity).
    virtual bool has_room_back(Game& game) const = 0;
    // Hands the flower's position to what it shows, which keeps it for the next visit.
    virtual void sync_position() {}

    const math::Point2I& position() const { return position_; }
    void set_position(const math::Point2I& position) { position_ = position; }
    float scale() const { return scale_; }
    void set_scale(float scale) { scale_ = scale; }

    // The shadow, then the picture, stretched by the scale and centred on the position.
    void draw(Lumo::Graphics& graphics);

private:
    math::Point2I position_{0, 0};
    float scale_ = 1.0f;
};

// What a flower needs of the product it shows. The farm's products provide it; a flower refuses
// an item without it.
class BouquetProduct {
public:
    // The product's picture of its kind (the skin's error without one) and its pick-up radius.
    virtual Lumo::Image* product_image() = 0;
    virtual int node_radius() = 0;
    // Where the product lies on the bouquets screen; (0, 0) while it has no place there.
    virtual math::Point2I bouquet_position() const = 0;
    virtual void set_bouquet_position(const math::Point2I& position) = 0;

protected:
    ~BouquetProduct() = default;
};

class ProductBouquetItem : public BouquetItem {
public:
    static constexpr const char* stream_name = "class tovek::harvora::ProductBouquetItem";
    static constexpr std::int32_t record_version = 0;

    // No product: what the stream reads into.
    ProductBouquetItem() = default;
    // The flower of the product, at the product's place on the bouquets screen. An item that is
    // not a product a flower can show raises an Exception.
    explicit ProductBouquetItem(std::shared_ptr<InventoryItem> product);

    void write(io::OStream& out) const override;
    // A product record of another class fails the stream.
    void read(io::IStream& in) override;

    // Each picture is looked up on the first call and kept.
    Lumo::Image* image() override;
    // "data/products/<name>_shadow" and "data/bouquet_products/<name>" of the main skin.
    Lumo::Image* shadow_image() override;
    Lumo::Image* bouquet_image() override;
    int pick_radius() override;
    // Another product flower whose product has the same name.
    bool is_same_kind(const BouquetItem& other) const override;
    // The product's price; 0 without a product.
    int price() const override;
    void take() override;
    void take_if_any() override;
    void give_back(Game& game) override;
    // Without a product there is nothing to take room.
    bool has_room_back(Game& game) const override;
    void sync_position() override;

    const std::shared_ptr<InventoryItem>& product() const { return product_; }
    // The product's kind name, empty without a product.
    std::string product_name() const;

private:
    // The product's side as a bouquet product; null without a product.
    BouquetProduct* looks() const;

    std::shared_ptr<InventoryItem> product_;
    Lumo::Image* image_ = nullptr;
    bool image_looked_up_ = false;
    std::shared_ptr<Lumo::Image> shadow_;
    bool shadow_looked_up_ = false;
    std::shared_ptr<Lumo::Image> bouquet_picture_;
    bool bouquet_picture_looked_up_ = false;
};

extern const tovek::Factory<ProductBouquetItem> product_bouquet_item_factory;

}  // namespace tovek::harvora
