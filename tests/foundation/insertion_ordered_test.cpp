// Maps and sets by pointer that go through their entries in insertion order, never by address.
#include <gtest/gtest.h>

#include <array>
#include <stdexcept>
#include <string>
#include <vector>

#include "foundation/insertion_ordered.h"

namespace {

using tovek::InsertionOrderedMap;
using tovek::InsertionOrderedSet;

// Objects whose addresses rise with their index, inserted from the last: address order and
// insertion order are each other's reverse.
struct Things {
    // Neighbouring array elements guarantee the rising addresses, and each value equals its index,
    // so a key read through its pointer tells which object it is.
    std::array<int, 5> objects{0, 1, 2, 3, 4};
    const int* at(int i) const { return &objects[static_cast<std::size_t>(i)]; }
};

// Lists the objects the keys point to, in the order the map's own iteration gives them.
template <class Map>
std::vector<int> keys_of(const Map& map) {
    std::vector<int> keys;
    for (const auto& [key, value] : map) keys.push_back(*key);
    return keys;
}

TEST(InsertionOrderedMap, GoesThroughKeysInTheOrderOfTheirFirstInsertion) {
    Things things;
    InsertionOrderedMap<const int*, std::string> map;
    for (int i = 4; i >= 0; --i) map[things.at(i)] = std::to_string(i);
    EXPECT_EQ(keys_of(map), (std::vector<int>{4, 3, 2, 1, 0}));

    // Assigning to a key already present changes its value but not its place, while try_emplace
    // changes neither: key 4 still holds "4" below.
    map[things.at(2)] = "again";
    EXPECT_FALSE(map.try_emplace(things.at(4), "not taken").second);
    EXPECT_EQ(keys_of(map), (std::vector<int>{4, 3, 2, 1, 0})) << "a key already there keeps its place";
    EXPECT_EQ(map.at(things.at(2)), "again");
    EXPECT_EQ(map.at(things.at(4)), "4");

    EXPECT_EQ(map.erase(things.at(3)), 1u);
    EXPECT_EQ(map.erase(things.at(3)), 0u);
    // Erasing gave up the old place between 4 and 2, so this counts as a first insertion and goes
    // to the end.
    map[things.at(3)] = "back";
    EXPECT_EQ(keys_of(map), (std::vector<int>{4, 2, 1, 0, 3})) << "erased and inserted again: the last";
    EXPECT_EQ(map.size(), 5u);
    EXPECT_EQ(map.count(things.at(1)), 1u);
    EXPECT_EQ(map.find(things.at(1))->second, "1");
}

TEST(InsertionOrderedMap, ErasesWhileWalkingAndByPredicate) {
    Things things;
    InsertionOrderedMap<const int*, int> map;
    for (int i = 4; i >= 0; --i) map[things.at(i)] = i;
    // Taken before the erasures below, to show that removing other entries leaves this reference
    // usable.
    int& two = map.at(things.at(2));
    // An erased entry's iterator can't be advanced, so the walk goes on from the one erase returns
    // and uses std::next only for entries that stay.
    for (auto it = map.begin(); it != map.end();) it = it->second == 3 ? map.erase(it) : std::next(it);
    EXPECT_EQ(keys_of(map), (std::vector<int>{4, 2, 1, 0}));
    // Of the remaining 4, 2, 1, 0 the predicate matches 4 and 0, hence the count of 2.
    EXPECT_EQ(erase_if(map, [](const auto& entry) { return entry.second % 2 == 0 && entry.second != 2; }), 2u);
    EXPECT_EQ(keys_of(map), (std::vector<int>{2, 1}));
    two = 20;
    EXPECT_EQ(map.at(things.at(2)), 20) << "a reference stays valid while its entry stays";
    EXPECT_FALSE(map.contains(things.at(4)));
    EXPECT_THROW(map.at(things.at(4)), std::out_of_range);

    InsertionOrderedMap<const int*, int> moved(std::move(map));
    EXPECT_EQ(keys_of(moved), (std::vector<int>{2, 1}));
    EXPECT_EQ(moved.at(things.at(1)), 1) << "the index follows the entries it moved with";
    moved.clear();
    EXPECT_TRUE(moved.empty());
    // Clearing must empty the lookup as well as the entries, or this search would find a key whose
    // entry is gone.
    EXPECT_EQ(moved.find(things.at(1)), moved.end());
}

TEST(InsertionOrderedSet, KeepsEachKeyOnceInInsertionOrder) {
    Things things;
    InsertionOrderedSet<const int*> set;
    // The second 0 is ignored and the first keeps its place, so five insertions leave four keys.
    for (int i : {3, 0, 4, 0, 1}) set.insert(things.at(i));
    std::vector<int> keys;
    for (const int* key : set) keys.push_back(*key);
    EXPECT_EQ(keys, (std::vector<int>{3, 0, 4, 1}));
    EXPECT_FALSE(set.insert(things.at(4)).second);
    EXPECT_EQ(set.erase(things.at(0)), 1u);
    EXPECT_EQ(set.count(things.at(0)), 0u);
    EXPECT_EQ(set.size(), 3u);
    // The set's elements are the pointers themselves, so dereferencing the iterator gives the key,
    // not the int behind it.
    EXPECT_EQ(*set.find(things.at(1)), things.at(1));
}

}  // namespace
