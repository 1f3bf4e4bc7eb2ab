// Fuzz target for the items document: the input is "xml/locations/items.xml". Its check gives
// messages naming the file; the catalogue loads from it, or stops at an item it cannot find,
// keeping what it made; every prototype it holds makes an item of its own name.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/game_world_fuzz.h"
#include "game/world/game_holder.h"
#include "game/world/item_creator.h"
#include "game/base/item_documents.h"
#include "game/world/item_errors.h"
#include "game/world/inventory_item.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    game_world_fuzz::fresh_data(std::string(reinterpret_cast<const char*>(data), size));
    const auto document = tovek::harvora::items_document();
    for (const std::string& message : tovek::harvora::validate_items_document(*document, "items.xml"))
        media_fuzz::Check(message.rfind("items.xml: node '", 0) == 0, "every message names the file and the node");
    tovek::harvora::ItemCreator catalogue;
    try {
        catalogue.load(std::make_shared<tovek::harvora::GameHolder>());
    } catch (const tovek::harvora::ItemNotFound&) {
    }
    for (const auto& [name, prototype] : catalogue.prototypes()) {
        media_fuzz::Check(name == prototype->name(), "a prototype is filed under its name");
        const auto made = catalogue.create(name);
        media_fuzz::Check(made && name == made->name(), "a prototype makes an item of its name");
    }
    return 0;
}
