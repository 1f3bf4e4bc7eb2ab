#include "game/app/registry.h"

#include "game/app/game_holder.h"
#include "game/zeda/item_kinds.h"

namespace tovek::harvora {

std::vector<SavedClass> saved_classes() {
    // Vegetation, products, the two drop controllers and the bouquet item join this list with
    // their modules.
    return {
        {"class tovek::harvora::Vegetation", nullptr},
        {"class tovek::harvora::Product", nullptr},
        {Weapon::stream_name, &weapon_factory},
        {Water::stream_name, &water_factory},
        {WellItem::stream_name, &well_item_factory},
        {UpgradeZedaItem::stream_name, &upgrade_zeda_item_factory},
        {WaterStorageItem::stream_name, &water_storage_item_factory},
        {ProductStorageItem::stream_name, &product_storage_item_factory},
        {QuestItem::stream_name, &quest_item_factory},
        {"class tovek::harvora::DropProductController", nullptr},
        {"class tovek::harvora::DropBugItemController", nullptr},
        {"class tovek::harvora::ProductBouquetItem", nullptr},
        {GameHolder::stream_name, &game_holder_factory},
    };
}

}  // namespace tovek::harvora
