#pragma once
// A window message kept for later: the in-house application queues these in its window
// procedure and hands them to the screen system one update step at a time. The three values
// are kept bit for bit.
#include <cstdint>

namespace tovek::tandry {

class MessageEntry {
public:
    MessageEntry() = default;
    MessageEntry(std::uint32_t message, std::uint32_t wparam, std::uint32_t lparam)
        : message_(message), wparam_(wparam), lparam_(lparam) {}

    std::uint32_t message() const { return message_; }
    std::uint32_t wparam() const { return wparam_; }
    std::uint32_t lparam() const { return lparam_; }
    void set_message(std::uint32_t value) { message_ = value; }
    void set_wparam(std::uint32_t value) { wparam_ = value; }
    void set_lparam(std::uint32_t value) { lparam_ = value; }

    friend bool operator==(const MessageEntry&, const MessageEntry&) = default;

private:
    std::uint32_t message_ = 0;
    std::uint32_t wparam_ = 0;
    std::uint32_t lparam_ = 0;
};

}  // namespace tovek::tandry
