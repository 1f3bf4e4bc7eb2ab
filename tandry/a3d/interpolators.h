#pragma once
// Keyframe interpolators: a set of keys (a value at a time) that gives a value for any time.
// LinearInterpolator blends the two keys around the time (spherically for rotations);
// DiscreteInterpolator holds each key's value until the next key. Both are stream objects,
// which is how their keys reach the ".a3d" files.
//
//     LinearInterpolator<LinearKey<float>> alpha;
//     alpha.insert({0.0f, 0.0f});        // value 0 at time 0
//     alpha.insert({1.0f, 2.0f});        // value 1 at time 2
//     alpha.value_at(0.5f);              // 0.25
//
// Keys are kept in ascending time; a key whose time is already present is not taken (the
// earlier one stays). The span fields are stored values, never derived from the keys: the
// controllers take their time range from them. Evaluating an interpolator without keys gives
// the value type's zero.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "foundation/math_types.h"
#include "foundation/object_stream.h"
#include "foundation/stream_operators.h"
#include "tandry/a3d/stream_names.h"

namespace tovek::g {

template <class T>
struct LinearKey {
    using value_type = T;
    T value{};
    float time = 0.0f;
};

template <class T>
struct DiscreteKey {
    using value_type = T;
    T value{};
    float time = 0.0f;
};

// The linear blend of two values at u (0 gives a, 1 gives b), per component in float; for
// rotations the spherical blend along the shorter way, not normalised.
float blend(float a, float b, float u);
math::Vector3F blend(const math::Vector3F& a, const math::Vector3F& b, float u);
math::QuaternionF blend(const math::QuaternionF& a, const math::QuaternionF& b, float u);

// What both kinds share: the span, the key set and the key block of their records.
template <class Key>
class KeyedInterpolator : public io::Object {
public:
    using key_type = Key;
    using value_type = typename Key::value_type;
    using const_iterator = typename std::vector<Key>::const_iterator;

    // The largest float and the smallest positive normal float: no span yet.
    static constexpr float no_min_time = 3.4028235e38f;
    static constexpr float no_max_time = 1.1754944e-38f;

    float min_time() const { return min_time_; }
    float max_time() const { return max_time_; }
    void set_span(float min_time, float max_time) {
        min_time_ = min_time;
        max_time_ = max_time;
    }

    const std::vector<Key>& keys() const { return keys_; }
    bool is_empty() const { return keys_.empty(); }
    // Takes the key unless one of the same time is present.
    void insert(const Key& key);
    void clear() { keys_.clear(); }
    // Whether every key time is a finite number.
    bool times_finite() const;

    // The key at or before t and the key after it; the second is null before the first key and
    // at or after the last one (the first is then the first or the last key). Both null without
    // keys.
    std::pair<const Key*, const Key*> find_keys(float t) const;

protected:
    // The first key whose time is strictly greater than t (end when none is).
    const_iterator upper_bound(float t) const;
    // min_time, max_time, the key count and the keys.
    void write_span_and_keys(io::OStream& out) const;
    // The key count and the keys, each taken as it arrives; a key cut short by the end of the
    // stream, and every key after it, is left out. A negative count fails the stream.
    void read_keys(io::IStream& in);
    // Inserts the keys in their order.
    void merge(std::vector<Key>& arrived);

    float min_time_ = no_min_time;
    float max_time_ = no_max_time;
    std::vector<Key> keys_;
};

// Record: int32 tag -255, min_time, max_time, key count, keys (value, then time).
template <class Key>
class LinearInterpolator : public KeyedInterpolator<Key> {
public:
    using typename KeyedInterpolator<Key>::value_type;
    static constexpr const char* stream_name = tandry::a3d::stream_names::linear_keys<value_type>;
    static constexpr std::int32_t record_tag = -255;
    static constexpr std::int32_t block_tag = -256;

    value_type value_at(float t) const;

    void write(io::OStream& out) const override;
    // Reads the tagged form (-255) and the block form (-256); a record that starts with
    // anything else is the untagged oldest form, read from its first byte.
    void read(io::IStream& in) override;
};

// Record: uint8 version 0, min_time, max_time, key count, keys.
template <class Key>
class DiscreteInterpolator : public KeyedInterpolator<Key> {
public:
    using typename KeyedInterpolator<Key>::value_type;
    static constexpr const char* stream_name = tandry::a3d::stream_names::discrete_keys<value_type>;

    // The value of the last key at or before t; the first key's before the first key.
    value_type value_at(float t) const;
    void add_key(float time, const value_type& value) { this->insert(Key{value, time}); }

    void write(io::OStream& out) const override;
    void read(io::IStream& in) override;
};

// ---- templates ----

// Key times in ascending order; a time that is not a number sorts after every other.
inline bool earlier_time(float a, float b) { return a < b || (!std::isnan(a) && std::isnan(b)); }

template <class Key>
void KeyedInterpolator<Key>::insert(const Key& key) {
    if (keys_.empty() || keys_.back().time < key.time) {
        keys_.push_back(key);
        return;
    }
    const auto place = std::lower_bound(keys_.begin(), keys_.end(), key,
                                        [](const Key& a, const Key& b) { return earlier_time(a.time, b.time); });
    if (place != keys_.end() && place->time == key.time) return;
    keys_.insert(place, key);
}

template <class Key>
void KeyedInterpolator<Key>::merge(std::vector<Key>& arrived) {
    if (arrived.empty()) return;
    // The keys present come first, so of two keys with one time the earlier one stays, as
    // when they are inserted one by one; sorted all at once, a long key block stays cheap.
    keys_.insert(keys_.end(), arrived.begin(), arrived.end());
    std::stable_sort(keys_.begin(), keys_.end(),
                     [](const Key& a, const Key& b) { return earlier_time(a.time, b.time); });
    keys_.erase(std::unique(keys_.begin(), keys_.end(), [](const Key& a, const Key& b) { return a.time == b.time; }),
                keys_.end());
}

template <class Key>
bool KeyedInterpolator<Key>::times_finite() const {
    for (const Key& key : keys_) {
        if (!std::isfinite(key.time)) return false;
    }
    return true;
}

template <class Key>
typename KeyedInterpolator<Key>::const_iterator KeyedInterpolator<Key>::upper_bound(float t) const {
    // Key sets are small; a binary search keeps long ones cheap all the same.
    auto first = keys_.begin();
    auto count = keys_.end() - first;
    while (count > 0) {
        const auto half = count / 2;
        const auto middle = first + half;
        if (!(t < middle->time)) {
            first = middle + 1;
            count -= half + 1;
        } else {
            count = half;
        }
    }
    return first;
}

template <class Key>
void KeyedInterpolator<Key>::write_span_and_keys(io::OStream& out) const {
    out << min_time_ << max_time_ << static_cast<std::int32_t>(keys_.size());
    for (const Key& key : keys_) {
        out << key.value << key.time;
        if (!out.good()) break;
    }
}

template <class Key>
void KeyedInterpolator<Key>::read_keys(io::IStream& in) {
    std::int32_t count = 0;
    in >> count;
    if (in.failed()) return;
    if (count < 0) {
        in.fail("Invalid key count (" + std::to_string(count) + ").");
        return;
    }
    std::vector<Key> arrived;
    try {
        for (std::int32_t i = 0; i < count; ++i) {
            Key key{value_type{}, 0.0f};
            in >> key.value >> key.time;
            if (in.failed()) break;
            arrived.push_back(key);
        }
    } catch (...) {
        merge(arrived);
        throw;
    }
    merge(arrived);
}

template <class Key>
std::pair<const Key*, const Key*> KeyedInterpolator<Key>::find_keys(float t) const {
    if (keys_.empty()) return {nullptr, nullptr};
    const auto next = upper_bound(t);
    if (next == keys_.begin()) return {&*next, nullptr};
    if (next == keys_.end()) return {&keys_.back(), nullptr};
    return {&*(next - 1), &*next};
}

template <class Key>
typename LinearInterpolator<Key>::value_type LinearInterpolator<Key>::value_at(float t) const {
    const auto [prev, next] = this->find_keys(t);
    if (!prev) return value_type{};
    if (!next) return prev->value;
    const float u = (t - prev->time) / (next->time - prev->time);
    return blend(prev->value, next->value, u);
}

template <class Key>
void LinearInterpolator<Key>::write(io::OStream& out) const {
    out << record_tag;
    this->write_span_and_keys(out);
}

template <class Key>
void LinearInterpolator<Key>::read(io::IStream& in) {
    std::int32_t tag = 0;
    in >> tag;
    if (tag != record_tag && tag != block_tag) {
        in.seekg(-4, std::ios_base::cur);
        tag = block_tag;
    }
    in >> this->min_time_ >> this->max_time_;
    if (tag == record_tag) this->keys_.clear();
    this->read_keys(in);
}

template <class Key>
typename DiscreteInterpolator<Key>::value_type DiscreteInterpolator<Key>::value_at(float t) const {
    const Key* at_or_before = this->find_keys(t).first;
    return at_or_before ? at_or_before->value : value_type{};
}

template <class Key>
void DiscreteInterpolator<Key>::write(io::OStream& out) const {
    out << std::uint8_t(0);
    this->write_span_and_keys(out);
}

template <class Key>
void DiscreteInterpolator<Key>::read(io::IStream& in) {
    std::uint8_t version = 0;
    in >> version >> this->min_time_ >> this->max_time_;
    this->keys_.clear();
    this->read_keys(in);
}

// The instances the animations use.
using LinearIntKeys = LinearInterpolator<LinearKey<std::int32_t>>;
using LinearFloatKeys = LinearInterpolator<LinearKey<float>>;
using LinearVectorKeys = LinearInterpolator<LinearKey<math::Vector3F>>;
using LinearRotationKeys = LinearInterpolator<LinearKey<math::QuaternionF>>;
using DiscreteIntKeys = DiscreteInterpolator<DiscreteKey<std::int32_t>>;
using DiscreteFloatKeys = DiscreteInterpolator<DiscreteKey<float>>;
using DiscreteVectorKeys = DiscreteInterpolator<DiscreteKey<math::Vector3F>>;
using DiscreteRotationKeys = DiscreteInterpolator<DiscreteKey<math::QuaternionF>>;

}  // namespace tovek::g
