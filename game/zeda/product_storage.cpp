/*
 * Measures how full the storage boxes are from the farm's product count, and has the farm drop
 * what exceeds their capacity.
 */
#include "game/zeda/product_storage.h"

#include <algorithm>

namespace tovek::harvora {

namespace {

constexpr LevelStorage::Kind box_kind() {
    return {"root/product_storage/", "storage", "content", "zeda/product_storage", "Product storage"};
}

}  // namespace

ProductStorage::ProductStorage(StorageHost& host) : LevelStorage(host, box_kind()) {}

float ProductStorage::held_fill() {
    // Without capacity the division is skipped; 30 products over room for 40 give 0.75, and an
    // unknown count gives 0.
    const std::int32_t room = capacity();
    if (room <= 0) return 0.0f;
    const float fill = static_cast<float>(host_.products_held().value_or(0)) / static_cast<float>(room);
    return std::clamp(fill, 0.0f, 1.0f);
}

void ProductStorage::take_surplus() {
    const std::optional<std::int32_t> held = host_.products_held();
    if (held && *held > capacity()) host_.remove_products(*held - capacity());
}

}  // namespace tovek::harvora
