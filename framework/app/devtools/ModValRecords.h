#pragma once
// Tuning values marked for the developer reload (Alt+R): each carries a marker in the
// program's image that names the source file and line of its literal; a reload re-parses
// those files and stores the literals it finds in per-value records that the values read.
// Source code marks a value with the M() form of ModValue.h.
//
// A marker's bytes:
//   0      registration flag: not 0 until the value is registered, 0 afterwards
//   1-4    the id of the value's record (little-endian), valid once the flag is 0; ids stand
//          in for the record's address, which does not fit in four bytes on this system
//   5-14   the marker word "LUMOMODVAL" (no terminator)
//   15...  the marker text, ended by a zero byte: the source file's name directly followed
//          by the value's line number, a comma and a second number, both decimal
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

namespace Lumo {

inline constexpr char kModValMarkerWord[] = "LUMOMODVAL";
inline constexpr std::size_t kModValMarkerWordOffset = 5;
inline constexpr std::size_t kModValMarkerTextOffset = 15;

struct ModValRecord {
    std::int32_t overridden = 0;  // 1 once a reload stored a value
    std::int32_t intValue = 0;
    double floatValue = 0.0;
    std::string stringValue;
};

// The parts of a marker text.
struct ModValMarkerText {
    std::string fileName;
    std::int32_t line = 0;
    std::int32_t second = 0;
};

// Scans the text backwards from its end over digits and the first comma it meets, and stops
// at the first other character. Not a marker (nothing) when the scan passed over nothing or
// over every character after the first; otherwise the text after the stop character must be
// two decimal numbers (each within 32 bits) separated by that comma, and the file name is the
// text up to and including the stop character.
std::optional<ModValMarkerText> SplitMarkerText(std::string_view text);

// The marker's line map entry: where the marker is and its second number.
struct ModValMarkerEntry {
    const volatile char* marker = nullptr;
    std::int32_t second = 0;
};

struct ModValFile {
    bool inUse = false;  // a value of the file has been registered
    std::map<std::int32_t, ModValMarkerEntry> lines;
};

using ModValFileMap = std::map<std::string, ModValFile>;

// The files behind the markers, made on first use and kept for the life of the process.
ModValFileMap& ModValFiles();

// A new record (overridden 0, kept for the life of the process), written into the marker:
// its flag becomes 0 and its bytes 1-4 the record's id, the marker's page made writable for
// the write where the image maps it read-only.
ModValRecord* CreateModValRecord(const volatile char* marker);

// Called by a marked value at its first use, while the marker's flag is not 0: the file the
// marker names enters use, and the value gets its record.
ModValRecord* RegisterModValue(const volatile char* marker);

// The record of a marker, registering the value when this is its first use.
ModValRecord* ModValRecordOf(const volatile char* marker);

// The value a marked literal stands for: its compiled literal until a reload stored one, then
// the stored value of its own type. An integer read from a literal written with a fraction
// takes its whole part, a floating value from a literal without one takes the integer.
template <typename T>
T ReadModValue(const volatile char* marker, T literal)
{
    const ModValRecord* record = ModValRecordOf(marker);
    if (record == nullptr || record->overridden == 0)
        return literal;
    if constexpr (std::is_same_v<T, const char*>) {
        return record->stringValue.c_str();
    } else if constexpr (std::is_floating_point_v<T>) {
        return static_cast<T>(record->floatValue != 0.0 ? record->floatValue : record->intValue);
    } else {
        static_assert(std::is_integral_v<T>, "a marked value is an integer, a floating value or a string");
        return record->floatValue != 0.0 ? static_cast<T>(record->floatValue) : static_cast<T>(record->intValue);
    }
}

}  // namespace Lumo
