/*
 * Files shared items in nested maps, where an item's own category() and name() decide which
 * section and list a call looks in. Items leave in two ways: remove() takes them out of their list
 * at once, while items marked elsewhere stay listed, counted and saved until remove_taken() sweeps
 * them. The manager passes its owner game down to a section before work that may run item hooks,
 * and tells listeners after the section has changed. Reading builds new maps aside and moves them
 * in only when the whole record was good.
 */
#include "game/world/inventory.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <ostream>
#include <utility>

#include "foundation/log.h"
#include "foundation/shared_objects.h"
#include "game/world/game.h"
#include "game/world/inventory_item.h"
#include "game/world/item_creator.h"
#include "game/world/item_errors.h"
#include "game/world/record_checks.h"

namespace tovek::harvora {

namespace {

constexpr std::int32_t section_version = 0;

// Null equals nothing here, not even another null, so items without a key never match each other.
bool same_text(const char* a, const char* b) { return a != nullptr && b != nullptr && std::strcmp(a, b) == 0; }

}  // namespace

// --- InventorySection ---

void InventorySection::add(const std::shared_ptr<InventoryItem>& item) {
    if (!item) return;
    // An item that was taken out earlier still carries its mark, and the next remove_taken() would
    // drop it again.
    item->clear_removed();
    ItemList& list = items_[item->name()];
    bool placed = false;
    if (const char* key = item->unique_key()) {
        for (auto& listed : list) {
            if (same_text(listed->unique_key(), key)) {
                // The new item takes over the old one's place: with keys "a" and "b" listed,
                // adding another "b" overwrites the second entry and the list stays at two.
                listed = item;
                placed = true;
                break;
            }
        }
    }
    if (!placed) list.push_back(item);
    if (owner_ != nullptr) item->on_added(*owner_);
}

int InventorySection::remove(const InventoryItem& item, int n) {
    // For an unknown name this files an empty list, which stays until remove_taken() drops it.
    ItemList& list = items_[item.name()];
    // Clamped before the cast: with five listed, n = 3 takes three, n = 9 takes five and n = -2
    // takes none. A negative n cast directly would become a huge size and empty the list.
    const std::size_t taken = std::min(list.size(), static_cast<std::size_t>(std::max(n, 0)));
    const auto end = list.begin() + static_cast<std::ptrdiff_t>(taken);
    // Marked before the erase, so whoever still shares an item can see that it has left the
    // inventory. The erase may free the very object the parameter refers to, so the parameter is
    // not used after it.
    for (auto it = list.begin(); it != end; ++it) (*it)->mark_removed();
    list.erase(list.begin(), end);
    return static_cast<int>(taken);
}

bool InventorySection::remove_taken() {
    bool erased = false;
    for (auto it = items_.begin(); it != items_.end();) {
        ItemList& list = it->second;
        // The call stands on the right of |=, so it runs for each list even when an earlier one
        // has already set the flag. A list that was empty beforehand is dropped below without
        // counting as a change.
        erased |= std::erase_if(list, [](const std::shared_ptr<InventoryItem>& item) { return item->is_removed(); }) > 0;
        it = list.empty() ? items_.erase(it) : std::next(it);
    }
    return erased;
}

void InventorySection::refile() {
    // One pass per moved item, restarted after each move, so lists fill in the same order as
    // a walk that moves one item at a time.
    for (bool moved = true; moved;) {
        moved = false;
        for (auto& [name, list] : items_) {
            for (auto it = list.begin(); it != list.end(); ++it) {
                const char* item_name = (*it)->name();
                if (item_name != nullptr && name == item_name) continue;
                // This copy keeps the item, and the name text it may own, alive once the list
                // entry is erased.
                std::shared_ptr<InventoryItem> item = *it;
                list.erase(it);
                items_[item_name ? item_name : ""].push_back(std::move(item));
                moved = true;
                break;
            }
            // The erase has invalidated the list's iterator, so the outer walk stops too and
            // starts over from the first list.
            if (moved) break;
        }
    }
}

int InventorySection::total_count() const {
    int total = 0;
    for (const auto& [name, list] : items_) total += static_cast<int>(list.size());
    return total;
}

bool InventorySection::contains_unique(const InventoryItem& item) const {
    const auto found = items_.find(item.name());
    if (found == items_.end()) return false;
    const char* key = item.unique_key();
    for (const auto& listed : found->second)
        if (same_text(listed->unique_key(), key)) return true;
    return false;
}

std::shared_ptr<InventoryItem> InventorySection::find(const InventoryItem& item) const {
    // Only the list of the item's present name is searched, so an item whose name has changed is
    // not found until refile() has moved it.
    const auto found = items_.find(item.name());
    if (found == items_.end()) return {};
    for (const auto& listed : found->second)
        if (listed.get() == &item) return listed;
    return {};
}

void InventorySection::new_day() {
    std::vector<std::shared_ptr<InventoryItem>> all;
    // The copied pointers also keep an item alive when an earlier hook removes it, and it still
    // gets its own call.
    for (const auto& [name, list] : items_) all.insert(all.end(), list.begin(), list.end());
    if (owner_ == nullptr) return;
    for (const auto& item : all) item->on_new_day(*owner_);
}

void InventorySection::register_prototypes(Game& game) const {
    for (const auto& [name, list] : items_) {
        if (list.empty()) continue;
        // The try sits inside the loop so that one unknown item does not keep the later lists from
        // registering. Exceptions of other types pass through to the caller.
        try {
            game.item_creator().add(*list.front());
        } catch (const ItemNotFound& e) {
            // The data no longer know this item: the saved item stays, it just makes no prototype.
            warning_log.default_stream() << "The saved item '" << name << "' makes no prototype: " << e.what()
                                         << std::endl;
        }
    }
}

void InventorySection::write(io::OStream& out) const {
    // Every list is written, also one a removal has emptied and the clean-up has not yet dropped.
    out << section_version << static_cast<std::int32_t>(items_.size());
    for (const auto& [name, list] : items_) {
        out << name << static_cast<std::int32_t>(list.size());
        for (const auto& item : list) {
            io::write_shared_ptr(out, item);
            if (!out.good()) return;
        }
    }
}

void InventorySection::read(io::IStream& in) {
    std::int32_t version = 0;
    if (!read_record_version(in, "inventory section", section_version, version)) return;
    std::int32_t names = 0;
    if (!read_record_count(in, "name count", InventoryManager::max_names, 4, names, false)) return;
    std::map<std::string, ItemList> read_items;
    for (std::int32_t i = 0; i < names; ++i) {
        std::string name;
        in >> name;
        std::int32_t count = 0;
        if (in.failed() || !read_record_count(in, "item count", InventoryManager::max_items, 4, count, true)) return;
        // A name that occurs twice in the record continues the same list.
        ItemList& list = read_items[name];
        for (std::int32_t k = 0; k < count; ++k) {
            std::shared_ptr<InventoryItem> item;
            io::read_shared_ptr(in, item);
            if (in.failed()) return;
            // The other methods dereference listed pointers without checking, so a null must not
            // get in.
            if (!item) {
                in.fail("An inventory list of '" + name + "' holds an empty item.");
                return;
            }
            // Filed directly and not through add(), so a saved removed mark survives and on_added
            // does not run for loaded items.
            list.push_back(std::move(item));
        }
    }
    items_ = std::move(read_items);
}

// --- InventoryManager ---

void InventoryManager::add(const std::shared_ptr<InventoryItem>& item) {
    if (!item) return;
    InventorySection& target = sections_[item->category()];
    // A section created by the line above has no owner yet, and without one its add() would skip
    // on_added.
    target.set_owner(owner_);
    target.add(item);
    notify_changed();
}

int InventoryManager::remove(const InventoryItem& item, int n) {
    const auto found = sections_.find(item.category());
    if (found == sections_.end()) return 0;
    const int removed = found->second.remove(item, n);
    // A call that takes nothing, such as n = 0, stays silent.
    if (removed > 0) notify_changed();
    return removed;
}

int InventoryManager::count(const InventoryItem& item) const { return count(item.category(), item.name()); }

// Items marked but not yet swept still count: three listed with one marked give 3, and 2 after
// remove_taken().
int InventoryManager::count(const std::string& category, const std::string& name) const {
    const auto found = sections_.find(category);
    if (found == sections_.end()) return 0;
    const auto list = found->second.items().find(name);
    return list == found->second.items().end() ? 0 : static_cast<int>(list->second.size());
}

InventorySection* InventoryManager::section(const std::string& category) {
    const auto found = sections_.find(category);
    if (found == sections_.end()) return nullptr;
    found->second.set_owner(owner_);
    return &found->second;
}

const InventorySection* InventoryManager::section(const std::string& category) const {
    const auto found = sections_.find(category);
    return found == sections_.end() ? nullptr : &found->second;
}

void InventoryManager::add_section(const std::string& category) {
    InventorySection fresh;
    fresh.set_owner(owner_);
    sections_.insert_or_assign(category, std::move(fresh));
}

void InventoryManager::remove_taken() {
    bool erased = false;
    // All sections are swept before the single notification, so listeners see the finished state.
    for (auto& [category, section] : sections_) erased |= section.remove_taken();
    if (erased) notify_changed();
}

void InventoryManager::notify_changed() const {
    if (listeners_.empty()) return;
    // A listener may add or remove listeners (or itself): the ids are taken first, and an id
    // gone by its turn is skipped. The callback is copied, so it outlives its own removal.
    std::vector<int> ids;
    ids.reserve(listeners_.size());
    // Listeners added during the round are not in this list and first hear of the next change. A
    // listener that changes the inventory itself starts a nested round before this one goes on.
    for (const auto& [id, listener] : listeners_) ids.push_back(id);
    for (int id : ids) {
        const auto found = listeners_.find(id);
        if (found == listeners_.end()) continue;
        const Listener listener = found->second;
        listener(*this);
    }
}

bool InventoryManager::contains_unique(const InventoryItem& item) const {
    if (item.unique_key() == nullptr) return false;
    const InventorySection* found = section(item.category());
    return found != nullptr && found->contains_unique(item);
}

std::shared_ptr<InventoryItem> InventoryManager::find(const InventoryItem& item) const {
    const InventorySection* found = section(item.category());
    return found ? found->find(item) : std::shared_ptr<InventoryItem>();
}

void InventoryManager::on_new_day() {
    // A hook may add an item of a new category, since inserting into a map keeps its iterators
    // valid. Such a section is still visited in this pass if its category sorts after the current
    // one.
    for (auto& [category, section] : sections_) {
        section.set_owner(owner_);
        section.new_day();
    }
}

int InventoryManager::add_listener(Listener listener) {
    const int id = next_listener_id_++;
    listeners_.emplace(id, std::move(listener));
    return id;
}

void InventoryManager::remove_listener(int id) { listeners_.erase(id); }

void InventoryManager::write(io::OStream& out) const {
    out << record_version << static_cast<std::int32_t>(sections_.size());
    for (const auto& [category, section] : sections_) {
        out << category;
        section.write(out);
        if (!out.good()) return;
    }
}

void InventoryManager::read(io::IStream& in) {
    std::int32_t version = 0;
    if (!read_record_version(in, "inventory", record_version, version)) return;
    std::int32_t count = 0;
    if (!read_record_count(in, "section count", max_sections, 4, count, false)) return;
    std::map<std::string, InventorySection> read_sections;
    for (std::int32_t i = 0; i < count; ++i) {
        std::string category;
        in >> category;
        if (in.failed()) return;
        InventorySection section;
        section.read(in);
        if (in.failed()) return;
        // Unlike a repeated name inside a section, a repeated category replaces the section read
        // before it.
        read_sections.insert_or_assign(std::move(category), std::move(section));
    }
    sections_ = std::move(read_sections);
    // Prototypes wait until every section has been read, so a damaged record adds none to the
    // catalogue.
    for (auto& [category, section] : sections_) {
        section.set_owner(owner_);
        if (owner_ != nullptr) section.register_prototypes(*owner_);
    }
}

}  // namespace tovek::harvora
