#pragma once
// The dispatcher's snapshot of the cursor and the keyboard, read by controls through events.
// It starts at (0, 0) with every key up; key codes outside 0..255 change nothing and read as up.
#include <array>

#include "foundation/math_types.h"

namespace tovek::tandry {

class Input {
public:
    static constexpr int key_count = 256;

    Input() = default;
    virtual ~Input() = default;

    math::Point2I cursor_position() const { return cursor_; }
    void set_cursor_position(const math::Point2I& point) { cursor_ = point; }
    void move_cursor(const math::Vector2I& offset) { cursor_ = cursor_ + offset; }

    bool is_key_down(int key) const { return key >= 0 && key < key_count && keys_[static_cast<std::size_t>(key)]; }
    void set_key_state(int key, bool down) {
        if (key >= 0 && key < key_count)
            keys_[static_cast<std::size_t>(key)] = down;
    }

private:
    math::Point2I cursor_{0, 0};
    std::array<bool, key_count> keys_{};
};

}  // namespace tovek::tandry
