#pragma once
// Object-stream operators for enumerations, the standard containers and the math types
// (points, vectors, quaternions and 4x4 matrices as their raw little-endian components).
//
// Containers are an int32 element count, then each element with its own operator (maps: key,
// then value, in key order). Writers stop after the first element that leaves the stream not
// good (the count is written all the same). Readers clear the container first; vectors and
// lists take a count of -2 as a marker followed by the real count. A reader stops at the first
// element that fails, and a count that is negative or larger than the bytes left fails the
// stream before anything is made for it.
//
//     out << names << scores;         // std::vector<std::string>, std::map<std::string, int>
//     in >> names >> scores;
//     write_enum(out, weather);
//     read_enum(in, weather);
//
// Elements of the game's own types use the operators of those types (found by argument-
// dependent lookup); Ptr and shared-pointer elements use shared_objects.h.
#include <algorithm>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <list>
#include <map>
#include <set>
#include <string>
#include <type_traits>
#include <vector>

#include "foundation/math_types.h"
#include "foundation/object_stream.h"

namespace tovek::io {

namespace detail {

// Containers never reserve more than this many elements ahead of the data.
inline constexpr std::size_t reserve_limit = 1024;

// Numbers that vectors carry as one block of little-endian values (bool is excluded: any byte
// but 0 and 1 would make an invalid bool).
template <class T>
concept PlainNumber = (std::is_integral_v<T> || std::is_floating_point_v<T>) && !std::is_same_v<T, bool>;

// Reads an int32; whether it arrived (the stream was good and stayed so).
inline bool read_arrived(IStream& in, std::int32_t& value) {
    const bool was_good = in.good();
    std::int32_t read = 0;
    in >> read;
    if (!was_good || in.failed()) return false;
    value = read;
    return true;
}

// The element count of a vector or list: -2 announces the real count. Whether elements follow.
inline bool read_sequence_count(IStream& in, std::int32_t& count) {
    if (!read_arrived(in, count)) return false;
    if (count == -2 && !read_arrived(in, count)) return false;
    return count != 0 && in.check_stored_count(count, "element count");
}

// The element count of a set or map. Whether elements follow.
inline bool read_plain_count(IStream& in, std::int32_t& count) {
    if (!read_arrived(in, count)) return false;
    return count != 0 && in.check_stored_count(count, "element count");
}

inline bool write_count(OStream& out, std::size_t size) {
    if (size > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())) {
        out.fail("Container too large for a stream.");
        return false;
    }
    out << static_cast<std::int32_t>(size);
    return true;
}

template <class Container>
OStream& write_elements(OStream& out, const Container& items) {
    if (!write_count(out, items.size())) return out;
    for (const auto& item : items) {
        out << item;
        if (!out.good()) break;
    }
    return out;
}

template <class Container>
OStream& write_entries(OStream& out, const Container& items) {
    if (!write_count(out, items.size())) return out;
    for (const auto& [key, value] : items) {
        out << key << value;
        if (!out.good()) break;
    }
    return out;
}

// Appends default elements and reads into them; a failed element is dropped and ends it.
template <class Sequence>
IStream& read_sequence(IStream& in, Sequence& items) {
    items.clear();
    std::int32_t count = 0;
    if (!read_sequence_count(in, count)) return in;
    if constexpr (requires { items.reserve(std::size_t{}); }) {
        items.reserve(std::min<std::size_t>(static_cast<std::size_t>(count), reserve_limit));
    }
    for (std::int32_t i = 0; i < count; ++i) {
        items.emplace_back();
        in >> items.back();
        if (in.failed()) {
            items.pop_back();
            break;
        }
    }
    return in;
}

// A vector of plain numbers: one block per piece, so the storage grows only with the data.
template <class T, class A>
IStream& read_number_vector(IStream& in, std::vector<T, A>& items) {
    items.clear();
    std::int32_t count = 0;
    if (!read_arrived(in, count)) return in;
    if (count == -2 && !read_arrived(in, count)) return in;
    if (count == 0 || !in.check_stored_count(count, "element count", sizeof(T))) return in;
    constexpr std::size_t piece = 64 * 1024 / sizeof(T);
    const auto total = static_cast<std::size_t>(count);
    std::size_t done = 0;
    while (done < total) {
        const std::size_t wanted = std::min(total - done, piece);
        items.resize(done + wanted);
        const std::size_t got = in.read_array(items.data() + done, wanted, sizeof(T));
        done += got;
        if (got < wanted) {
            items.resize(done);
            break;
        }
    }
    return in;
}

}  // namespace detail

template <class E>
    requires std::is_enum_v<E> || (std::is_integral_v<E> && sizeof(E) == 4)
OStream& write_enum(OStream& out, E value) {
    return out << static_cast<std::int32_t>(value);
}

template <class E>
    requires std::is_enum_v<E> || (std::is_integral_v<E> && sizeof(E) == 4)
IStream& read_enum(IStream& in, E& value) {
    std::int32_t raw = 0;
    if (detail::read_arrived(in, raw)) value = static_cast<E>(raw);
    return in;
}

template <class T, class A>
OStream& operator<<(OStream& out, const std::vector<T, A>& items) {
    if constexpr (detail::PlainNumber<T>) {
        if (detail::write_count(out, items.size())) out.write_array(items.data(), items.size(), sizeof(T));
        return out;
    } else {
        return detail::write_elements(out, items);
    }
}

template <class T, class A>
    requires(!std::is_same_v<T, bool>)
IStream& operator>>(IStream& in, std::vector<T, A>& items) {
    if constexpr (detail::PlainNumber<T>) {
        return detail::read_number_vector(in, items);
    } else {
        return detail::read_sequence(in, items);
    }
}

template <class T, class A>
OStream& operator<<(OStream& out, const std::list<T, A>& items) {
    return detail::write_elements(out, items);
}

template <class T, class A>
IStream& operator>>(IStream& in, std::list<T, A>& items) {
    return detail::read_sequence(in, items);
}

template <class K, class C, class A>
OStream& operator<<(OStream& out, const std::set<K, C, A>& items) {
    return detail::write_elements(out, items);
}

template <class K, class C, class A>
IStream& operator>>(IStream& in, std::set<K, C, A>& items) {
    items.clear();
    std::int32_t count = 0;
    if (!detail::read_plain_count(in, count)) return in;
    for (std::int32_t i = 0; i < count; ++i) {
        K key{};
        in >> key;
        if (in.failed()) break;
        items.insert(std::move(key));
    }
    return in;
}

template <class K, class V, class C, class A>
OStream& operator<<(OStream& out, const std::map<K, V, C, A>& items) {
    return detail::write_entries(out, items);
}

template <class K, class V, class C, class A>
IStream& operator>>(IStream& in, std::map<K, V, C, A>& items) {
    items.clear();
    std::int32_t count = 0;
    if (!detail::read_plain_count(in, count)) return in;
    for (std::int32_t i = 0; i < count; ++i) {
        K key{};
        V value{};
        in >> key;
        if (in.failed()) break;
        in >> value;
        if (in.failed()) break;
        items.insert_or_assign(std::move(key), std::move(value));
    }
    return in;
}

// The named forms the game's records use.
inline OStream& write_string_list(OStream& out, const std::list<std::string>& items) { return out << items; }
inline IStream& read_string_list(IStream& in, std::list<std::string>& items) { return in >> items; }
inline OStream& write_string_set(OStream& out, const std::set<std::string>& items) { return out << items; }
inline IStream& read_string_set(IStream& in, std::set<std::string>& items) { return in >> items; }
inline OStream& write_string_int_map(OStream& out, const std::map<std::string, std::int32_t>& items) {
    return out << items;
}
inline IStream& read_string_int_map(IStream& in, std::map<std::string, std::int32_t>& items) { return in >> items; }
inline OStream& write_string_map(OStream& out, const std::map<std::string, std::string>& items) {
    return out << items;
}
inline IStream& read_string_map(IStream& in, std::map<std::string, std::string>& items) { return in >> items; }

}  // namespace tovek::io

namespace tovek::math {

namespace detail {

// Reads two 4-byte components; the target changes only when both arrived.
template <class T>
io::IStream& read_pair(io::IStream& in, T& first, T& second) {
    const bool was_good = in.good();
    T a{};
    T b{};
    in >> a >> b;
    if (was_good && !in.failed()) {
        first = a;
        second = b;
    }
    return in;
}

template <class T>
io::IStream& read_triple(io::IStream& in, T& first, T& second, T& third) {
    const bool was_good = in.good();
    T a{};
    T b{};
    T c{};
    in >> a >> b >> c;
    if (was_good && !in.failed()) {
        first = a;
        second = b;
        third = c;
    }
    return in;
}

template <class T, std::size_t N>
io::IStream& read_components(io::IStream& in, T* const (&targets)[N]) {
    const bool was_good = in.good();
    T values[N] = {};
    for (T& value : values) in >> value;
    if (was_good && !in.failed()) {
        for (std::size_t i = 0; i < N; ++i) *targets[i] = values[i];
    }
    return in;
}

}  // namespace detail

// Two-component values are 8 bytes: x then y (width then height), each a little-endian int32
// or float.
template <class T>
io::OStream& operator<<(io::OStream& out, const Point2<T>& p) {
    return out << p.x << p.y;
}
template <class T>
io::IStream& operator>>(io::IStream& in, Point2<T>& p) {
    return detail::read_pair(in, p.x, p.y);
}
template <class T>
io::OStream& operator<<(io::OStream& out, const Vector2<T>& v) {
    return out << v.x << v.y;
}
template <class T>
io::IStream& operator>>(io::IStream& in, Vector2<T>& v) {
    return detail::read_pair(in, v.x, v.y);
}
template <class T>
io::OStream& operator<<(io::OStream& out, const Dimensions2<T>& d) {
    return out << d.width << d.height;
}
template <class T>
io::IStream& operator>>(io::IStream& in, Dimensions2<T>& d) {
    return detail::read_pair(in, d.width, d.height);
}

// Three-component values are 12 bytes: x, y, z.
template <class T>
io::OStream& operator<<(io::OStream& out, const Point3<T>& p) {
    return out << p.x << p.y << p.z;
}
template <class T>
io::IStream& operator>>(io::IStream& in, Point3<T>& p) {
    return detail::read_triple(in, p.x, p.y, p.z);
}
template <class T>
io::OStream& operator<<(io::OStream& out, const Vector3<T>& v) {
    return out << v.x << v.y << v.z;
}
template <class T>
io::IStream& operator>>(io::IStream& in, Vector3<T>& v) {
    return detail::read_triple(in, v.x, v.y, v.z);
}

// Quaternions are 16 bytes: x, y, z, then w.
template <class T>
io::OStream& operator<<(io::OStream& out, const Quaternion<T>& q) {
    return out << q.x << q.y << q.z << q.w;
}
template <class T>
io::IStream& operator>>(io::IStream& in, Quaternion<T>& q) {
    T* const targets[] = {&q.x, &q.y, &q.z, &q.w};
    return detail::read_components(in, targets);
}

// A 4x4 matrix is 64 bytes: its 16 floats row by row.
inline io::OStream& operator<<(io::OStream& out, const Matrix4F& m) {
    for (float value : m.m) out << value;
    return out;
}
inline io::IStream& operator>>(io::IStream& in, Matrix4F& m) {
    float* const targets[] = {&m.m[0], &m.m[1], &m.m[2],  &m.m[3],  &m.m[4],  &m.m[5],  &m.m[6],  &m.m[7],
                              &m.m[8], &m.m[9], &m.m[10], &m.m[11], &m.m[12], &m.m[13], &m.m[14], &m.m[15]};
    return detail::read_components(in, targets);
}

}  // namespace tovek::math
