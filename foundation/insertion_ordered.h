#pragma once
// A map and a set that go through their entries in the order the keys were first inserted.
// Keyed by pointers they keep the one thing an ordered map by address loses: the same order
// on every run, with every allocator and in every build, so what is drawn, written or decided
// in that order never depends on where memory happened to be. Lookups go through a hash index
// (the index itself is never walked); erasing an entry leaves the others' order alone, and
// references to entries stay valid until their entry is erased.
//
//     InsertionOrderedMap<const Bug*, Hearts> hearts;
//     hearts[bug].hold = 1.0f;                            // appended when the key is new
//     for (auto& [bug, record] : hearts) draw(record);    // the first inserted first
#include <cstddef>
#include <functional>
#include <iterator>
#include <list>
#include <stdexcept>
#include <tuple>
#include <unordered_map>
#include <utility>

namespace tovek {

namespace insertion_ordered {

// The list of entries and the index from each key to its entry. Element is what iteration
// gives; KeyOf takes its key out of it.
template <class Element, class Key, class KeyOf, class Hash>
class Table {
public:
    using value_type = Element;
    using key_type = Key;
    using size_type = std::size_t;
    using iterator = typename std::list<Element>::iterator;
    using const_iterator = typename std::list<Element>::const_iterator;

    Table() = default;
    // The index points into this table's own list.
    Table(const Table&) = delete;
    Table& operator=(const Table&) = delete;
    // Moving keeps the list's nodes, so the index stays right.
    Table(Table&&) = default;
    Table& operator=(Table&&) = default;

    iterator begin() { return items_.begin(); }
    iterator end() { return items_.end(); }
    const_iterator begin() const { return items_.begin(); }
    const_iterator end() const { return items_.end(); }
    bool empty() const { return items_.empty(); }
    size_type size() const { return items_.size(); }

    iterator find(const Key& key) {
        const auto found = index_.find(key);
        return found == index_.end() ? items_.end() : found->second;
    }
    const_iterator find(const Key& key) const {
        const auto found = index_.find(key);
        return found == index_.end() ? items_.end() : const_iterator(found->second);
    }
    size_type count(const Key& key) const { return index_.count(key); }
    bool contains(const Key& key) const { return index_.count(key) != 0; }

    // The entry after the erased one.
    iterator erase(const_iterator position) {
        index_.erase(KeyOf()(*position));
        return items_.erase(position);
    }
    size_type erase(const Key& key) {
        const auto found = index_.find(key);
        if (found == index_.end())
            return 0;
        items_.erase(found->second);
        index_.erase(found);
        return 1;
    }
    void clear() {
        index_.clear();
        items_.clear();
    }

    // Erases every entry the predicate holds for; how many went.
    template <class Predicate>
    friend size_type erase_if(Table& table, Predicate predicate) {
        size_type erased = 0;
        for (auto it = table.items_.begin(); it != table.items_.end();) {
            if (predicate(std::as_const(*it))) {
                it = table.erase(it);
                ++erased;
            } else {
                ++it;
            }
        }
        return erased;
    }

protected:
    // Appends an entry made from the arguments unless the key is there; the entry of the key,
    // and whether it is new.
    template <class... Args>
    std::pair<iterator, bool> append(const Key& key, Args&&... args) {
        const auto found = index_.find(key);
        if (found != index_.end())
            return {found->second, false};
        items_.emplace_back(std::forward<Args>(args)...);
        const iterator added = std::prev(items_.end());
        index_.emplace(key, added);
        return {added, true};
    }

private:
    std::list<Element> items_;
    std::unordered_map<Key, iterator, Hash> index_;
};

template <class Key, class Value>
struct FirstOf {
    const Key& operator()(const std::pair<const Key, Value>& entry) const { return entry.first; }
};

template <class Key>
struct Itself {
    const Key& operator()(const Key& key) const { return key; }
};

}  // namespace insertion_ordered

template <class Key, class Value, class Hash = std::hash<Key>>
class InsertionOrderedMap
    : public insertion_ordered::Table<std::pair<const Key, Value>, Key, insertion_ordered::FirstOf<Key, Value>, Hash> {
    using Base = insertion_ordered::Table<std::pair<const Key, Value>, Key, insertion_ordered::FirstOf<Key, Value>, Hash>;

public:
    using mapped_type = Value;
    using typename Base::iterator;

    // The key's value, a default one appended when the key is new.
    Value& operator[](const Key& key) { return this->append(key, key, Value()).first->second; }
    // Throws std::out_of_range when the key is not there.
    Value& at(const Key& key) {
        const iterator found = this->find(key);
        if (found == this->end())
            throw std::out_of_range("InsertionOrderedMap::at: no such key");
        return found->second;
    }
    const Value& at(const Key& key) const { return const_cast<InsertionOrderedMap&>(*this).at(key); }
    // Appends the key with a value made from the arguments, unless the key is there.
    template <class... Args>
    std::pair<iterator, bool> try_emplace(const Key& key, Args&&... args) {
        return this->append(key, std::piecewise_construct, std::forward_as_tuple(key),
                            std::forward_as_tuple(std::forward<Args>(args)...));
    }
};

template <class Key, class Hash = std::hash<Key>>
class InsertionOrderedSet : public insertion_ordered::Table<Key, Key, insertion_ordered::Itself<Key>, Hash> {
    using Base = insertion_ordered::Table<Key, Key, insertion_ordered::Itself<Key>, Hash>;

public:
    // As in std::set, iteration never changes a key.
    using iterator = typename Base::const_iterator;
    using const_iterator = typename Base::const_iterator;

    iterator begin() const { return Base::begin(); }
    iterator end() const { return Base::end(); }
    iterator find(const Key& key) const { return Base::find(key); }
    // Appends the key unless it is there.
    std::pair<iterator, bool> insert(const Key& key) { return this->append(key, key); }
};

}  // namespace tovek
