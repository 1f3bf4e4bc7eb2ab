#pragma once
// Value updaters turn the text of one property into a typed value and deliver it: a
// ValueUpdater stores it into a variable (then runs an optional callback), a
// PropertyValueUpdater calls a setter. A property holder runs one when the key is read, and
// the group's change cascade runs it again on every later change of the key.
//
//     holder.get_int("speed", speed_, make_value_updater(&speed_));
//     holder.get_point("position", pos, make_property_value_updater<const Point2I&>(
//                                           [this](const Point2I& p) { move_to(p); }));
//
// Texts that do not read as the type are not errors: numbers read as the C library reads
// them, and a point, size or vector text that does not hold exactly two integers delivers
// nothing. Other value types take part by specialising ValueText (and SetterText where a
// setter reads the text more leniently than a stored value).
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>

#include "foundation/math_types.h"
#include "foundation/value_text.h"

namespace tovek::properties {

class PropertyValueUpdaterBase {
public:
    virtual ~PropertyValueUpdaterBase() = default;
    // Converts and delivers; never fails on bad text. The base does nothing.
    virtual void update(const std::string& text) { (void)text; }
};

using PropertyValueUpdaterPtr = std::shared_ptr<PropertyValueUpdaterBase>;

// How a stored value reads from a property text: false when the text gives no value.
template <class T>
struct ValueText;

template <>
struct ValueText<bool> {
    static bool read(const std::string& text, bool& value) {
        value = text_to_bool(text);
        return true;
    }
};
template <>
struct ValueText<int> {
    static bool read(const std::string& text, int& value) {
        value = text_to_int(text);
        return true;
    }
};
template <>
struct ValueText<float> {
    static bool read(const std::string& text, float& value) {
        value = text_to_float(text);
        return true;
    }
};
template <>
struct ValueText<std::string> {
    static bool read(const std::string& text, std::string& value) {
        value = text;
        return true;
    }
};
template <>
struct ValueText<math::Point2I> {
    static bool read(const std::string& text, math::Point2I& value) {
        return parse_exact_int_pair(text, value.x, value.y);
    }
};
template <>
struct ValueText<math::Vector2I> {
    static bool read(const std::string& text, math::Vector2I& value) {
        return parse_exact_int_pair(text, value.x, value.y);
    }
};
template <>
struct ValueText<math::Dimensions2I> {
    static bool read(const std::string& text, math::Dimensions2I& value) {
        return parse_exact_int_pair(text, value.width, value.height);
    }
};

// How a setter's argument reads from the text; the stored value's reading unless a type says
// otherwise.
template <class T>
struct SetterText : ValueText<T> {};

template <class T>
class ValueUpdater : public PropertyValueUpdaterBase {
public:
    using Callback = std::function<void()>;

    ValueUpdater(T* target, Callback on_change) : target_(target), on_change_(std::move(on_change)) {}

    void update(const std::string& text) override {
        T value{};
        if (!ValueText<T>::read(text, value)) return;
        *target_ = std::move(value);
        if (on_change_) on_change_();
    }

private:
    T* target_;
    Callback on_change_;
};

// T may be a value type or a const reference to one (const Point2I&).
template <class T>
class PropertyValueUpdater : public PropertyValueUpdaterBase {
public:
    using Value = std::remove_cvref_t<T>;
    using Setter = std::function<void(T)>;

    // The setter must not be empty.
    explicit PropertyValueUpdater(Setter setter) : setter_(std::move(setter)) {}

    void update(const std::string& text) override {
        Value value{};
        if (!SetterText<Value>::read(text, value)) return;
        setter_(value);
    }

private:
    Setter setter_;
};

template <class T>
PropertyValueUpdaterPtr make_value_updater(T* target, std::function<void()> on_change = {}) {
    return std::make_shared<ValueUpdater<T>>(target, std::move(on_change));
}

template <class T>
PropertyValueUpdaterPtr make_property_value_updater(std::function<void(T)> setter) {
    return std::make_shared<PropertyValueUpdater<T>>(std::move(setter));
}

// A member function of an object as the setter.
template <class T, class Object, class Result>
PropertyValueUpdaterPtr make_property_value_updater(Object* object, Result (Object::*member)(T)) {
    return make_property_value_updater<T>([object, member](T value) { (object->*member)(value); });
}

}  // namespace tovek::properties
