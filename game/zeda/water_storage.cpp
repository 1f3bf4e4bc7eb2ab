/*
 * Supplies the barrel's side of the level storage: its names, and a fill measured from the water
 * the host holds.
 */
#include "game/zeda/water_storage.h"

namespace tovek::harvora {

namespace {

constexpr LevelStorage::Kind barrel_kind() {
    return {"root/water_storage/", "barrel", "water", "zeda/water_storage", "Water storage"};
}

}  // namespace

WaterStorage::WaterStorage(StorageHost& host) : LevelStorage(host, barrel_kind()) {}

std::int32_t WaterStorage::level_capacity(std::size_t index) const {
    return index < static_cast<std::size_t>(level_count()) ? level(static_cast<std::int32_t>(index)).capacity : 0;
}

float WaterStorage::held_fill() {
    // With no capacity the fill is 0, which avoids a division by zero.
    const std::int32_t room = capacity();
    return room > 0 ? static_cast<float>(host_.water_held()) / static_cast<float>(room) : 0.0f;
}

// Holding 12 with room for 10 removes 2.
void WaterStorage::take_surplus() {
    const std::int32_t held = host_.water_held();
    if (held > capacity()) host_.remove_water(held - capacity());
}

}  // namespace tovek::harvora
