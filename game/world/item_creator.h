#pragma once
// The item catalogue of one game: one prototype per item name, built from the game data when a
// game is made or loaded. New items are copies (clone) of their prototype, so nobody ever holds
// a prototype itself.
//
//     ItemCreator catalogue(make_vegetation);
//     catalogue.load(holder);                          // vegetation, weapons, water, storages, ...
//     std::shared_ptr<InventoryItem> sword = catalogue.create("simple_sword");   // empty when unknown
//
// Vegetation prototypes follow the property "vegetations" of "root/vegetations" (common
// properties, default "romashka"): a change adds or replaces prototypes at once, never removes.
#include <functional>
#include <map>
#include <memory>
#include <string>

namespace tovek::tandry {
class TandryPropertyHolder;
}

namespace tovek::harvora {

class GameHolder;
class InventoryItem;

class ItemCreator {
public:
    // A vegetation item of the kind, or null when it cannot be made.
    using VegetationMaker = std::function<std::shared_ptr<InventoryItem>(const std::string& kind)>;

    // An empty catalogue, bound to "root/vegetations" while the common properties exist.
    explicit ItemCreator(VegetationMaker make_vegetation = {});
    ~ItemCreator();
    ItemCreator(const ItemCreator&) = delete;
    ItemCreator& operator=(const ItemCreator&) = delete;

    // Fills the catalogue in this order, later steps replacing earlier prototypes of a name:
    // vegetation, the weapons of "weapons", water, the two storage expansions (bound to the
    // holder), the wells of "items/wells", the farm upgrades of "items/upgrade_zeda_items".
    // An item whose data cannot be found raises ItemNotFound; what was added before stays.
    void load(const std::shared_ptr<GameHolder>& holder);
    // Stores a clone of the item under its name, replacing a prototype of that name.
    void add(const InventoryItem& item);
    bool contains(const std::string& name) const { return prototypes_.count(name) != 0; }
    // A clone of the prototype, or empty when no prototype has that name.
    std::shared_ptr<InventoryItem> create(const std::string& name) const;
    // Adds a vegetation prototype for each name of the ';'-separated list.
    void load_vegetations(const std::string& list);

    const std::map<std::string, std::shared_ptr<InventoryItem>>& prototypes() const { return prototypes_; }

private:
    VegetationMaker make_vegetation_;
    std::map<std::string, std::shared_ptr<InventoryItem>> prototypes_;
    std::unique_ptr<tandry::TandryPropertyHolder> holder_;
};

}  // namespace tovek::harvora
