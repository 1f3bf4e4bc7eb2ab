/*
 * Sells the next level of a farm's water or product storage. The item keeps no price or level
 * itself: both subclasses share this code, and kind() tells the farm which storage is meant. The
 * price is found through the stored game holder, while buying and the limit check use the game
 * passed in.
 */
#include "foundation/shared_objects.h"
#include "game/world/game.h"
#include "game/world/game_holder.h"
#include "game/world/item_kinds.h"
#include "game/world/record_checks.h"
#include "tandry/spots/animation_spot.h"

namespace tovek::harvora {

const tovek::Factory<WaterStorageItem> water_storage_item_factory;
const tovek::Factory<ProductStorageItem> product_storage_item_factory;

namespace {

// The farm whose storage an expansion acts on: the current farm of the holder's game.
std::shared_ptr<ZedaSite> storage_farm(const std::shared_ptr<GameHolder>& holder) {
    // An item without a holder, or whose holder has no game, has no farm; buy_price then answers
    // 0.
    if (!holder || holder->game() == nullptr) return {};
    return holder->game()->current_zeda();
}

}  // namespace

void StorageItem::write(io::OStream& out) const {
    out << record_version;
    InventoryItem::write(out);
    io::write_shared_ptr(out, holder_);
}

void StorageItem::read(io::IStream& in) {
    std::int32_t version = 0;
    if (!read_record_version(in, stream_name_of_kind(), record_version, version)) return;
    InventoryItem::read(in);
    if (in.failed()) return;
    std::shared_ptr<GameHolder> holder;
    io::read_shared_ptr(in, holder);
    // The holder is replaced only after a complete read, so a failed stream keeps the old one.
    if (!in.failed()) holder_ = std::move(holder);
}

const char* StorageItem::stream_name_of_kind() const {
    // Any kind other than water gets the product name, so a new StorageKind needs its own case
    // here.
    return kind() == StorageKind::water ? WaterStorageItem::stream_name : ProductStorageItem::stream_name;
}

int StorageItem::buy_price() const {
    const std::shared_ptr<ZedaSite> zeda = storage_farm(holder_);
    return zeda ? zeda->next_storage_price(kind()) : 0;
}

std::shared_ptr<tandry::AnimationSpot> StorageItem::make_picture() const {
    return make_item_picture(std::string("root/shop_items/") + name());
}

// The game must have a current farm, as the pointer is used unchecked.
void StorageItem::on_added(Game& game) { game.current_zeda()->add_storage_level(kind()); }

bool StorageItem::is_max_reached(Game& game) const { return !game.current_zeda()->can_add_storage_level(kind()); }

// The clone shares the holder, so it asks the same game for its price.
std::shared_ptr<InventoryItem> WaterStorageItem::clone() const { return std::make_shared<WaterStorageItem>(holder()); }

std::shared_ptr<InventoryItem> ProductStorageItem::clone() const {
    return std::make_shared<ProductStorageItem>(holder());
}

}  // namespace tovek::harvora
