#pragma once
// A fingerprint of what a widget's drawing shows besides its place, size, visibility and
// enabled state (changing those marks the widget already): the pictures, colours, texts and
// looks its Draw reads. The update pass compares a widget's fingerprint with the one of the
// update before and marks the widget only when they differ, so a widget at rest is not
// redrawn at every update.
//
// A picture drawn anew into the same object (or a new one at a freed one's address) looks
// unchanged by its address alone: add a count of its renderings beside it.
//
//     bool DescribeLook(DrawnLook& look) const override
//     {
//         look.Add(shownImage).Add(imageRenders).Add(textColor).Add(text);
//         return true;
//     }
#include <bit>
#include <cstdint>
#include <string>
#include <type_traits>

#include "framework/display/Color.h"

namespace Lumo {

class DrawnLook {
public:
    template <class T>
        requires std::is_integral_v<T> || std::is_enum_v<T>
    DrawnLook& Add(T value)
    {
        return Mix(static_cast<std::uint64_t>(value));
    }
    DrawnLook& Add(const void* pointer) { return Mix(reinterpret_cast<std::uintptr_t>(pointer)); }
    DrawnLook& Add(float value) { return Mix(std::bit_cast<std::uint32_t>(value)); }
    DrawnLook& Add(double value) { return Mix(std::bit_cast<std::uint64_t>(value)); }
    DrawnLook& Add(const Color& color)
    {
        return Mix((static_cast<std::uint64_t>(color.red & 0xFFFF) << 48) |
                   (static_cast<std::uint64_t>(color.green & 0xFFFF) << 32) |
                   (static_cast<std::uint64_t>(color.blue & 0xFFFF) << 16) |
                   static_cast<std::uint64_t>(color.alpha & 0xFFFF));
    }
    DrawnLook& Add(const std::wstring& text)
    {
        Mix(text.size());
        for (wchar_t c : text)
            Mix(static_cast<std::uint64_t>(c));
        return *this;
    }

    std::uint64_t Value() const { return value_; }

private:
    // splitmix64's finaliser over the running value: every bit of every part moves the result.
    DrawnLook& Mix(std::uint64_t part)
    {
        std::uint64_t z = value_ + 0x9E3779B97F4A7C15ULL + part;
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        value_ = z ^ (z >> 31);
        return *this;
    }

    std::uint64_t value_ = 0;
};

}  // namespace Lumo
