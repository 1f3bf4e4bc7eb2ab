#pragma once
// The items a player owns, filed by category (sections) and, inside a category, by item name;
// each name list keeps the order items came in. The game world has one inventory and every
// farm has one. Listeners (item counters, shop screens) are told after every change.
//
//     InventoryManager inventory(&game);
//     int id = inventory.add_listener([](const InventoryManager& changed) { ... });
//     inventory.add(water);                       // section "water", list "water"
//     inventory.remove(*water, 3);                // the first three of that name, marked removed
//     inventory.remove_taken();                   // drops what is marked removed
//
// Record: int32 version (0), int32 section count, then per section in category order the
// category, int32 section version (0), int32 name count and per name in name order the name,
// int32 item count (-2 announces the real count) and the items as polymorphic shared
// references. A reader takes any version, refuses counts beyond the data, and leaves the
// inventory as it was when the record is damaged.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace tovek::io {
class IStream;
class OStream;
}  // namespace tovek::io

namespace tovek::harvora {

class Game;
class InventoryItem;

// The items of one name in the order they came in (contiguous, so the clean-up pass over a late
// game's thousand items stays cheap).
using ItemList = std::vector<std::shared_ptr<InventoryItem>>;

class InventorySection {
public:
    InventorySection() = default;

    // Files the item: a keyed item replaces the first listed item of its name with an equal
    // key, any other is appended; then on_added with the owner game, when there is one.
    void add(const std::shared_ptr<InventoryItem>& item);
    // Marks up to n items of the item's name removed, from the front; how many.
    int remove(const InventoryItem& item, int n);
    // Erases the items marked removed and every empty list; whether an item was erased.
    bool remove_taken();
    // Moves items whose name no longer equals their list's name to the list of their name.
    void refile();
    int total_count() const;
    const std::map<std::string, ItemList>& items() const { return items_; }
    bool contains_unique(const InventoryItem& item) const;
    // The listed pointer that holds exactly this object, or empty.
    std::shared_ptr<InventoryItem> find(const InventoryItem& item) const;
    // Every item's on_new_day with the owner game (the items are collected first, so a hook
    // may change the lists).
    void new_day();
    // The first item of every list becomes a prototype of the game's catalogue.
    void register_prototypes(Game& game) const;

    Game* owner() const { return owner_; }
    void set_owner(Game* owner) { owner_ = owner; }

    void write(io::OStream& out) const;
    // Replaces the lists; a damaged record fails the stream and leaves them as they were.
    void read(io::IStream& in);

private:
    Game* owner_ = nullptr;
    std::map<std::string, ItemList> items_;
};

class InventoryManager {
public:
    using Listener = std::function<void(const InventoryManager&)>;

    // The newest record version; newer ones are refused.
    static constexpr std::int32_t record_version = 0;
    // Most sections, names and items a record may hold.
    static constexpr std::int32_t max_sections = 1024;
    static constexpr std::int32_t max_names = 65536;
    static constexpr std::int32_t max_items = 1 << 20;

    explicit InventoryManager(Game* owner = nullptr) : owner_(owner) {}
    InventoryManager(const InventoryManager&) = delete;
    InventoryManager& operator=(const InventoryManager&) = delete;

    void add(const std::shared_ptr<InventoryItem>& item);
    int remove(const InventoryItem& item, int n);
    int count(const InventoryItem& item) const;
    // The count of a name in a category; 0 when either is missing.
    int count(const std::string& category, const std::string& name) const;
    // The section with its owner refreshed, or null.
    InventorySection* section(const std::string& category);
    const InventorySection* section(const std::string& category) const;
    // An empty section under the name, replacing one that was there.
    void add_section(const std::string& category);
    void remove_taken();
    // Calls every listener in id order; a listener removed by an earlier one is skipped.
    void notify_changed() const;
    bool contains_unique(const InventoryItem& item) const;
    std::shared_ptr<InventoryItem> find(const InventoryItem& item) const;
    void on_new_day();
    // The listener under the next id (never reused); that id.
    int add_listener(Listener listener);
    void remove_listener(int id);
    std::size_t listener_count() const { return listeners_.size(); }

    const std::map<std::string, InventorySection>& sections() const { return sections_; }
    Game* owner() const { return owner_; }

    void write(io::OStream& out) const;
    // Replaces the sections and registers the read prototypes with the owner game; a damaged
    // record fails the stream and leaves the inventory as it was.
    void read(io::IStream& in);

private:
    Game* owner_;
    std::map<std::string, InventorySection> sections_;
    std::map<int, Listener> listeners_;
    int next_listener_id_ = 0;
};

}  // namespace tovek::harvora
