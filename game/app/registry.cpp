#include "game/app/registry.h"

#include <typeinfo>

#include "foundation/factory.h"
#include "game/world/game_holder.h"
#include "game/zeda/drop_bug_item_controller.h"
#include "game/zeda/drop_product_controller.h"
#include "game/zeda/bouquet_item.h"
#include "game/world/item_kinds.h"
#include "game/zeda/product.h"
#include "game/zeda/vegetation.h"

namespace tovek::harvora {

namespace {

// The factory of a class whose factory is private to its source. Naming the class's type links
// that source (it holds the type's virtual functions, and so its type information) into every
// program that asks, and the factory registered there is then found by its key.
const AbstractFactory* registered_factory(const std::type_info&, const char* key) { return find_factory(key); }

}  // namespace

std::vector<SavedClass> saved_classes() {
    return {
        {Vegetation::stream_name, &vegetation_factory},
        {Product::stream_name, &product_factory},
        {Weapon::stream_name, &weapon_factory},
        {Water::stream_name, &water_factory},
        {WellItem::stream_name, &well_item_factory},
        {UpgradeZedaItem::stream_name, &upgrade_zeda_item_factory},
        {WaterStorageItem::stream_name, &water_storage_item_factory},
        {ProductStorageItem::stream_name, &product_storage_item_factory},
        {QuestItem::stream_name, &quest_item_factory},
        {DropProductController::stream_name,
         registered_factory(typeid(DropProductController), DropProductController::stream_name)},
        {DropBugItemController::stream_name,
         registered_factory(typeid(DropBugItemController), DropBugItemController::stream_name)},
        {ProductBouquetItem::stream_name, &product_bouquet_item_factory},
        {GameHolder::stream_name, &game_holder_factory},
    };
}

}  // namespace tovek::harvora
