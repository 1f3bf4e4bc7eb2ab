#pragma once
// Shared by the fuzz targets of the game world: a data folder in the scratch folder that holds
// the items and skills documents (the input may replace one), made the working folder, with a
// fresh document cache and fresh run caches for every input.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "fuzz/media_fuzz_file.h"
#include "fuzz/quiet_log.h"
#include "game/app/resource_cache.h"
#include "game/zeda/item_kinds.h"
#include "platform/files.h"

namespace game_world_fuzz {

inline const char* const items_xml =
    "<weapons><simple_sword attack=\"1.5\" cursor=\"sword\" price=\"10\"/><golden_hoe attack=\"3\" price=\"250\"/>"
    "</weapons><items><water price=\"3\"/><wells><well price=\"400\" pail=\"pail\" pail_height=\"40\"/></wells>"
    "<upgrade_zeda_items><scarecrow price=\"300\"/></upgrade_zeda_items><ridges><location_1 price=\"20\"/></ridges>"
    "</items>";
inline const char* const skills_xml =
    "<character><skills><trade><l1><buy_goods k=\"0.2\"/></l1></trade></skills><skill_limits buy_goods=\"0.3\"/>"
    "<events><gather_product><s value=\"3\"><bonus k=\"0.2\"/></s></gather_product></events></character>"
    "<exp_levels><s l=\"100\"/><s l=\"200\"/></exp_levels>";

inline void write(const std::string& relative, const std::string& bytes) {
    const std::string path = media_fuzz::scratch().folder() + "/" + relative;
    platform::make_directories(path.substr(0, path.rfind('/')));
    media_fuzz::scratch().Write(relative, reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
}

// The data folder with both documents, the working folder, fresh caches.
inline void fresh_data(const std::string& items = items_xml, const std::string& skills = skills_xml) {
    fuzz_support::quiet_log();
    write("xml/locations/items.xml", items);
    write("xml/locations/skills.xml", skills);
    platform::set_current_directory(media_fuzz::scratch().folder());
    platform::forget_resolved_paths();
    tovek::harvora::ResourceManager::set_instance(std::make_shared<tovek::harvora::ResourceManager>());
    tovek::harvora::Weapon::reset_weapon_cache();
    tovek::harvora::Water::reset_water_price();
}

}  // namespace game_world_fuzz
