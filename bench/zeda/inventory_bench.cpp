// The inventory at the size of a late game: 1,000 items over 20 names in one section. Adding,
// counting and the clean-up pass are each to take at most 2 us a call (at least 500,000 calls a
// second), re-filing after one item changed its name at most 1 ms (1,000 a second). Each
// benchmark reports its calls a second as "items_per_second".
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "game/world/inventory.h"
#include "game/world/inventory_item.h"

namespace {

using tovek::harvora::InventoryItem;
using tovek::harvora::InventoryManager;

class BenchItem : public InventoryItem {
public:
    explicit BenchItem(std::string name) : name_(std::move(name)) {}
    int buy_price() const override { return 1; }
    int sell_price() const override { return 1; }
    const char* name() const override { return name_.c_str(); }
    const char* category() const override { return "vegetation"; }
    std::shared_ptr<tovek::tandry::AnimationSpot> make_picture() const override { return {}; }
    std::shared_ptr<InventoryItem> clone() const override { return std::make_shared<BenchItem>(name_); }
    void rename(const std::string& name) { name_ = name; }

private:
    std::string name_;
};

constexpr int item_count = 1000;
constexpr int name_count = 20;

std::string name_of(int index) { return "vegetation_" + std::to_string(index % name_count); }

// The inventory and its items, filed in name order round-robin.
struct LateInventory {
    LateInventory() {
        inventory.add_listener([this](const InventoryManager&) { ++changes; });
        for (int i = 0; i < item_count; ++i) {
            items.push_back(std::make_shared<BenchItem>(name_of(i)));
            inventory.add(items.back());
        }
    }
    InventoryManager inventory;
    std::vector<std::shared_ptr<BenchItem>> items;
    long changes = 0;
};

// The calls made, so the rate says how many a second (500,000 a second is 2 us a call).
void report_per_call(benchmark::State& state, double calls_per_iteration) {
    state.SetItemsProcessed(static_cast<std::int64_t>(static_cast<double>(state.iterations()) * calls_per_iteration));
}

// One item added to the 1,000 (the lists grow while the benchmark runs).
void InventoryAdd(benchmark::State& state) {
    LateInventory late;
    std::vector<std::shared_ptr<BenchItem>> extra;
    for (int i = 0; i < 4096; ++i) extra.push_back(std::make_shared<BenchItem>(name_of(i)));
    std::size_t next = 0;
    for (auto _ : state) {
        late.inventory.add(extra[next++ & 4095]);
    }
    report_per_call(state, 1.0);
}
BENCHMARK(InventoryAdd);

void InventoryCount(benchmark::State& state) {
    LateInventory late;
    int index = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(late.inventory.count(*late.items[static_cast<std::size_t>(index++ % item_count)]));
    }
    report_per_call(state, 1.0);
}
BENCHMARK(InventoryCount);

// The clean-up pass over the 1,000 items with one of them marked; the item is filed again
// afterwards (an add, a small part of the time) so every pass has the same work.
void InventoryRemoveTaken(benchmark::State& state) {
    LateInventory late;
    std::size_t index = 0;
    for (auto _ : state) {
        const std::shared_ptr<BenchItem>& item = late.items[index++ % item_count];
        item->mark_removed();
        late.inventory.remove_taken();
        late.inventory.add(item);
    }
    report_per_call(state, 1.0);
}
BENCHMARK(InventoryRemoveTaken);

// One item changes its name and the section is re-filed; it changes back and is re-filed again.
void InventoryRefile(benchmark::State& state) {
    LateInventory late;
    tovek::harvora::InventorySection& section = *late.inventory.section("vegetation");
    std::size_t index = 0;
    for (auto _ : state) {
        BenchItem& item = *late.items[index++ % item_count];
        const std::string old_name = item.name();
        item.rename(name_of(static_cast<int>(index) + 7));
        section.refile();
        item.rename(old_name);
        section.refile();
    }
    report_per_call(state, 2.0);
}
BENCHMARK(InventoryRefile);

}  // namespace
