#pragma once
// Time controllers: each turns the animation time into a value and hands it to what it
// controls. The base maps the animation time to the controller's own time (scale, offset,
// then clamped, looped or ping-ponged inside its range); the subclasses evaluate their keys
// at that time in update().
//
//     controller.set_range_start(2.0f);
//     controller.set_range_end(5.0f);
//     controller.set_mode(Controller::mode_loop);
//     controller.local_time(6.0f);       // 3: one period later
//
// The target (the object controlled) is not owned: the owner binds it before every update.
// A record names it as an object reference; an object the record itself holds is kept by the
// controller for as long as it lives. A copy points at the copy made of the target within the
// same copy (foundation's copy registry, object_copy.h), else at nothing until its owner binds
// it.
#include <cstdint>
#include <initializer_list>
#include <limits>
#include <memory>
#include <string>

#include "foundation/object_stream.h"

namespace tovek::g {

class Controller : public io::Object {
public:
    static constexpr std::int32_t mode_clamp = 0;
    static constexpr std::int32_t mode_loop = 1;
    static constexpr std::int32_t mode_ping_pong = 2;  // and every other value
    static constexpr float unbounded = std::numeric_limits<float>::infinity();

    // The record tags of the base record: the oldest form (enabled and target only), the form
    // without the remove flag, and the current form.
    static constexpr std::uint16_t tag_oldest = 0xFF00;
    static constexpr std::uint16_t tag_without_remove = 0xFF01;
    static constexpr std::uint16_t tag_current = 0xFF02;

    Controller() = default;
    Controller(const Controller& other);
    Controller& operator=(const Controller& other);
    ~Controller() override = default;

    // The base record: tag 0xFF02, enabled, remove, a null target, mode, range, offset, scale.
    void write(io::OStream& out) const override;
    // Every form of the base record. The target is read as an object reference (none, an
    // object read before, or a new object).
    void read(io::IStream& in) override;

    // Applies the value at the time to the target (nothing while disabled).
    virtual void update(float time) = 0;
    virtual bool reserved_query() const { return false; }
    // What makes the data read unusable (a key time or a matrix that is not finite, ...), or
    // empty when nothing does.
    virtual std::string damage() const { return std::string(); }

    // The time of the controller at the animation time; also kept as current().
    float local_time(float time);

    io::Object* target() const { return target_; }
    void set_target(io::Object* target) { target_ = target; }
    bool is_enabled() const { return enabled_; }
    void set_enabled(bool enabled) { enabled_ = enabled; }
    // Set: the owning list drops the controller at its next update.
    bool remove_flag() const { return remove_; }
    void set_remove_flag(bool remove) { remove_ = remove; }
    std::int32_t mode() const { return mode_; }
    void set_mode(std::int32_t mode) { mode_ = mode; }
    float range_start() const { return range_start_; }
    float range_end() const { return range_end_; }
    void set_range_start(float start) { range_start_ = start; }
    void set_range_end(float end) { range_end_ = end; }
    float offset() const { return offset_; }
    void set_offset(float offset) { offset_ = offset; }
    float scale() const { return scale_; }
    void set_scale(float scale) { scale_ = scale; }
    float current() const { return current_; }

private:
    void read_target(io::IStream& in);

    io::Object* target_ = nullptr;
    // A target object that the record held.
    std::unique_ptr<io::Object> read_target_;
    bool enabled_ = true;
    bool remove_ = false;
    std::int32_t mode_ = mode_loop;
    float range_start_ = 0.0f;
    float range_end_ = unbounded;
    float offset_ = 0.0f;
    float scale_ = 1.0f;
    float current_ = 0.0f;
};

// The first of the texts that is not empty.
std::string first_damage(std::initializer_list<std::string> damages);

}  // namespace tovek::g
