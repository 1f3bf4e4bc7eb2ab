#pragma once
// Input as event objects. The dispatcher turns each window message into one or two events and
// offers them to the controls; a control tells events apart by dynamic type and reads the
// cursor and the keyboard through the dispatcher's snapshot. processed_by marks the first
// control that took the event, so controls asked later can leave it alone.
//
// Two names stand twice. events::CursorEvent and events::KeyboardEvent are the bare kinds of
// the event model: they carry nothing but the processed_by mark. CursorEvent and
// KeyboardEvent of tovek::tandry derive from them and from BasicEvent and are what the
// dispatcher sends: they read the cursor position and the keys from its snapshot (Input). A
// control that wants the cursor's position casts to tovek::tandry::CursorEvent.
//
//     if (auto* press = dynamic_cast<const SelectPressEvent*>(&event))
//         if (!press->processed_by() && contains(press->cursor_position())) ...
#include <cstdint>

#include "foundation/math_types.h"

namespace tovek::tandry {

class Control;
class Input;

namespace events {

class Event {
public:
    Event() = default;
    Event(const Event&) = default;
    Event& operator=(const Event&) = default;
    virtual ~Event() = default;

    Control* processed_by() const { return processed_by_; }
    void set_processed_by(Control* control) { processed_by_ = control; }

private:
    Control* processed_by_ = nullptr;
};

class CursorEvent : public Event {};
class KeyboardEvent : public Event {};

// Part of the event model; nothing in this library creates them.
class ActivatedEvent : public Event {
public:
    explicit ActivatedEvent(void* activated) : activated_(activated) {}
    void* activated() const { return activated_; }

private:
    void* activated_;
};
class CursorActivatedEvent : public ActivatedEvent {
public:
    using ActivatedEvent::ActivatedEvent;
};
class KeyboardActivatedEvent : public ActivatedEvent {
public:
    using ActivatedEvent::ActivatedEvent;
};

}  // namespace events

// The answer of Control::wants_event: true asks for on_event.
struct EventFilterResult {
    EventFilterResult() = default;
    EventFilterResult(bool wanted) : value(wanted) {}  // NOLINT: answers are written as bools
    bool value = false;
};

// The answer of Control::on_event: true means the control took the event.
struct EventResult {
    EventResult() = default;
    EventResult(bool taken) : value(taken) {}  // NOLINT: answers are written as bools
    bool value = false;
};

// Selects modifier keys for KeyboardEvent::modifiers_down; every one is selected by default.
struct Modifiers {
    bool shift = true;
    bool control = true;
    bool alt = true;
    bool windows = true;
};

// Second base of every in-house event: the dispatcher's snapshot (not owned).
class BasicEvent {
public:
    explicit BasicEvent(Input* input) : input_(input) {}
    Input* input() const { return input_; }

private:
    Input* input_;
};

class CursorEvent : public events::CursorEvent, public BasicEvent {
public:
    explicit CursorEvent(Input* input) : BasicEvent(input) {}
    math::Point2I cursor_position() const;
    bool is_key_down(int key) const;
};

// The cursor moved; the snapshot already holds the new position.
class PositionEvent : public CursorEvent {
public:
    PositionEvent(Input* input, const math::Vector2I& offset) : CursorEvent(input), offset_(offset) {}
    math::Vector2I offset() const { return offset_; }

private:
    math::Vector2I offset_;
};

#define TANDRY_CURSOR_EVENT(Name)                                  \
    class Name : public CursorEvent {                              \
    public:                                                        \
        explicit Name(Input* input) : CursorEvent(input) {}        \
    }
TANDRY_CURSOR_EVENT(SelectPressEvent);
TANDRY_CURSOR_EVENT(SelectReleaseEvent);
TANDRY_CURSOR_EVENT(MiddlePressEvent);
TANDRY_CURSOR_EVENT(MiddleReleaseEvent);
TANDRY_CURSOR_EVENT(ContextPressEvent);
TANDRY_CURSOR_EVENT(ContextReleaseEvent);
// A left double click, sent after its SelectPressEvent.
TANDRY_CURSOR_EVENT(OpenEvent_);
// A right double click, sent after its ContextPressEvent.
TANDRY_CURSOR_EVENT(ContextOpenEvent);
#undef TANDRY_CURSOR_EVENT

class WheelEvent : public CursorEvent {
public:
    // delta: the signed wheel rotation; one notch is 120.
    WheelEvent(Input* input, std::int32_t wheel_delta) : CursorEvent(input), delta(wheel_delta) {}
    std::int32_t delta;
};

class KeyboardEvent : public events::KeyboardEvent, public BasicEvent {
public:
    explicit KeyboardEvent(Input* input) : BasicEvent(input) {}
    bool is_key_down(int key) const;
    bool any_modifier_down() const;
    // Whether at least one selected modifier is down (either Windows key for windows).
    bool modifiers_down(const Modifiers& selection) const;
};

class KeyEvent : public KeyboardEvent {
public:
    KeyEvent(Input* input, std::int32_t key_code, bool repeat)
        : KeyboardEvent(input), key_code_(key_code), repeat_(repeat) {}
    std::int32_t key_code() const { return key_code_; }
    bool is_repeat() const { return repeat_; }

private:
    std::int32_t key_code_;
    bool repeat_;
};

// While it is delivered the snapshot still shows the key as it was before the press.
class KeyPressEvent : public KeyEvent {
public:
    KeyPressEvent(Input* input, std::int32_t key_code, bool repeat) : KeyEvent(input, key_code, repeat) {}
};

// While it is delivered the snapshot still shows the key down.
class KeyReleaseEvent : public KeyEvent {
public:
    KeyReleaseEvent(Input* input, std::int32_t key_code) : KeyEvent(input, key_code, false) {}
};

// A character message; only the low byte of the character code is kept.
class CharEvent : public KeyboardEvent {
public:
    CharEvent(Input* input, std::uint32_t character_code, bool repeat)
        : KeyboardEvent(input), character_(static_cast<unsigned char>(character_code & 0xFF)), repeat_(repeat) {}
    unsigned char character() const { return character_; }
    bool is_repeat() const { return repeat_; }

private:
    unsigned char character_;
    bool repeat_;
};

}  // namespace tovek::tandry
