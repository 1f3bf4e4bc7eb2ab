/*
 * Ties markers in the program's memory to records that can hold override values. A marker starts
 * with a nonzero byte; its first lookup creates a record and overwrites the marker's head with a
 * zero byte and the record's number, and later lookups decode that number. The marker's text gives
 * the source file and line, and registering marks that file as in use.
 */
#include "framework/app/devtools/ModValRecords.h"

#include <deque>

#include "platform/memory.h"

namespace Lumo {

namespace {

// Records live as long as the process; a marker holds its record's index + 1.
std::deque<ModValRecord>& ModValRecordTable()
{
    // A deque, because appending leaves pointers to earlier records valid, and callers keep such
    // pointers. It is never destroyed, so lookups still work while the program exits.
    static std::deque<ModValRecord>* records = new std::deque<ModValRecord>;
    return *records;
}

bool IsDecimalDigit(char c) { return c >= '0' && c <= '9'; }

// Digits only, within 32 bits.
std::optional<std::int32_t> ParseMarkerNumber(std::string_view digits)
{
    if (digits.empty())
        return std::nullopt;
    std::int64_t value = 0;
    for (const char c : digits) {
        if (!IsDecimalDigit(c))
            return std::nullopt;
        value = value * 10 + (c - '0');
        // Checked after each digit, so the 64-bit value cannot overflow however long the text is.
        // 2147483647 passes and 2147483648 is refused.
        if (value > INT32_MAX)
            return std::nullopt;
    }
    return static_cast<std::int32_t>(value);
}

std::string_view MarkerTextOf(const volatile char* marker)
{
    // The marker's text is a constant of the image: only its first five bytes ever change.
    return std::string_view(const_cast<const char*>(marker) + kModValMarkerTextOffset);
}

}  // namespace

// Scans back from the end over digits and at most one comma; what is left in front is the file
// name. "src/a.cpp120,7" stops after the second "p" and gives "src/a.cpp", 120 and 7. Text without
// a comma, or with no digits on one side of it, gives nothing.
std::optional<ModValMarkerText> SplitMarkerText(std::string_view text)
{
    std::size_t stop = text.size();
    bool commaPassed = false;
    while (stop > 0) {
        const char c = text[stop - 1];
        if (IsDecimalDigit(c)) {
            --stop;
        } else if (c == ',' && !commaPassed) {
            commaPassed = true;
            --stop;
        } else {
            break;
        }
    }
    // stop is one past the stop character; the scan passed over text[stop..].
    if (stop == text.size() || stop <= 1)
        return std::nullopt;
    const std::string_view numbers = text.substr(stop);
    const std::size_t comma = numbers.find(',');
    if (comma == std::string_view::npos)
        return std::nullopt;
    const auto line = ParseMarkerNumber(numbers.substr(0, comma));
    const auto second = ParseMarkerNumber(numbers.substr(comma + 1));
    if (!line || !second)
        return std::nullopt;
    return ModValMarkerText{std::string(text.substr(0, stop)), *line, *second};
}

ModValFileMap& ModValFiles()
{
    static ModValFileMap* files = new ModValFileMap;
    return *files;
}

ModValRecord* CreateModValRecord(const volatile char* marker)
{
    std::deque<ModValRecord>& records = ModValRecordTable();
    records.emplace_back();
    // Taken after the append, so the first record is number 1 and 0 never names a record.
    const auto id = static_cast<std::uint32_t>(records.size());
    // The zero byte marks the marker as registered; the number follows low byte first, so 300 is
    // stored as 0, 0x2C, 1, 0, 0.
    const unsigned char head[kModValMarkerWordOffset] = {
        0, static_cast<unsigned char>(id), static_cast<unsigned char>(id >> 8), static_cast<unsigned char>(id >> 16),
        static_cast<unsigned char>(id >> 24)};
    platform::write_protected_memory(const_cast<char*>(marker), head, sizeof head);
    return &records.back();
}

ModValRecord* RegisterModValue(const volatile char* marker)
{
    // Text that cannot be split marks no file, but the marker still gets its record.
    if (const auto text = SplitMarkerText(MarkerTextOf(marker)))
        ModValFiles()[text->fileName].inUse = true;
    return CreateModValRecord(marker);
}

ModValRecord* ModValRecordOf(const volatile char* marker)
{
    if (marker[0] != 0)
        return RegisterModValue(marker);
    std::uint32_t id = 0;
    // Reads from the high byte down, the reverse of how CreateModValRecord stored them.
    for (int i = 4; i >= 1; --i)
        id = (id << 8) | static_cast<unsigned char>(marker[i]);
    std::deque<ModValRecord>& records = ModValRecordTable();
    return id >= 1 && id <= records.size() ? &records[id - 1] : nullptr;
}

}  // namespace Lumo
