#pragma once
// A controller of one scalar: its keys (shared, may be absent) give the value at the local
// time, a default value stands in without keys, and apply_value() hands it on. The method
// controllers call a setter of their target with it (a material's alpha, a morph's time).
//
// After reading, the controller's range is the span of its keys: from their min_time to their
// max_time, or from 3.4028235e38 to 0 without keys.
#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>

#include "foundation/ptr.h"
#include "foundation/shared_objects.h"
#include "tandry/a3d/controller.h"
#include "tandry/a3d/interpolators.h"

namespace tovek::g {

template <class T>
class LinearController : public Controller {
public:
    using Keys = LinearInterpolator<LinearKey<T>>;

    // Without keys the span starts at the largest float, so a keyless controller has an
    // empty range.
    static constexpr float no_span_start = 3.4028235e38f;

    void update(float time) override {
        if (!is_enabled()) return;
        const float local = local_time(time);
        apply_value(keys_ ? keys_->value_at(local) : default_value_);
    }
    virtual void apply_value(T value) = 0;

    // The base record, uint8 0, the keys as a Ptr record, the default value.
    void write(io::OStream& out) const override {
        Controller::write(out);
        out << std::uint8_t(0) << keys_ << default_value_;
    }
    void read(io::IStream& in) override {
        Controller::read(in);
        std::uint8_t unused = 0;
        in >> unused >> keys_ >> default_value_;
        take_span_of_keys();
    }
    std::string damage() const override {
        return keys_ && !keys_->times_finite() ? "a key time is not a finite number" : std::string();
    }

    const Ptr<Keys>& keys() const { return keys_; }
    void set_keys(Ptr<Keys> keys) { keys_ = std::move(keys); }
    T default_value() const { return default_value_; }
    void set_default_value(T value) { default_value_ = value; }
    float span_start() const { return span_start_; }
    float span_end() const { return span_end_; }

    // The span of the keys becomes the range.
    void take_span_of_keys() {
        span_start_ = no_span_start;
        span_end_ = 0.0f;
        if (keys_) {
            span_start_ = std::min(span_start_, keys_->min_time());
            span_end_ = std::max(span_end_, keys_->max_time());
        }
        set_range_start(span_start_);
        set_range_end(span_end_);
    }

private:
    Ptr<Keys> keys_;
    T default_value_{};
    float span_start_ = 0.0f;
    float span_end_ = 1.0f;
};

// The stream name of a method controller, given beside the class whose setter it calls.
template <class Object, auto Setter>
inline constexpr const char* method_controller_name = nullptr;

template <class Object, class T, void (Object::*Setter)(T)>
class MethodLinearController final : public LinearController<T> {
public:
    static constexpr const char* stream_name = method_controller_name<Object, Setter>;

    // Nothing when the target is not of the setter's class.
    void apply_value(T value) override {
        if (auto* object = dynamic_cast<Object*>(this->target())) (object->*Setter)(value);
    }
};

}  // namespace tovek::g
