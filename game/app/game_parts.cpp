#include "game/app/game_parts.h"

#include "game/screens/bouquets_screen.h"
#include "game/towns/town.h"
#include "game/zeda/helper.h"
#include "game/zeda/vegetation.h"
#include "game/zeda/zeda.h"

namespace tovek::harvora {

GameParts default_game_parts() {
    GameParts parts;
    parts.make_zeda = [](Game& game, const std::string& location) { return std::make_shared<Zeda>(game, location); };
    parts.make_zeda_for_loading = [](Game& game) { return std::make_shared<Zeda>(game); };
    parts.make_helper_for_loading = [](Game&) { return std::make_shared<Helper>(); };
    parts.make_vegetation = [](const std::string& kind) -> std::shared_ptr<InventoryItem> {
        auto vegetation = std::make_shared<Vegetation>();
        vegetation->set_name(kind);
        return vegetation;
    };
    parts.make_town = [](Game& game, const std::string& location) {
        return std::make_shared<SimpleTown>(game, location);
    };
    parts.make_town_for_loading = [](Game& game) { return std::make_shared<SimpleTown>(game); };
    parts.open_bouquets_screen = open_bouquets_screen;
    return parts;
}

}  // namespace tovek::harvora
