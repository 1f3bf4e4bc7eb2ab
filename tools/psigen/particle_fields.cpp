/*
 * Turns a text source into the bytes of a settings file, and checks such bytes, both from one
 * table of fields. On the way in, each parsed line is looked up in the table, checked and written
 * at its field's offset; missing fields and reversed ranges are looked for once all lines are in.
 * On the way back, the fields are decoded from the same offsets and pass through the same value
 * check. Integers and floats go through two 32-bit helpers that fix the byte order, whatever the
 * machine's own is.
 */
#include "tools/psigen/particle_fields.h"

#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>

#include "tools/table_reader/table_reader.h"

namespace harvora::tools {

namespace {

using Kind = ParticleField::Kind;

// Two pi (6.28319) rounded up at the fourth decimal.
constexpr double kTurn = 6.2832;
constexpr double kMotion = 5000;  // pixels a second (squared), either way

// Pairs that are a range: the first may not exceed the second.
const char* const kRanges[][2] = {{"life_min", "life_max"}, {"speed_min", "speed_max"},         {"gravity_min", "gravity_max"},
                                  {"radial_min", "radial_max"}, {"tangential_min", "tangential_max"}};

// The reserved bytes after the relative flag.
constexpr std::size_t kReservedOffset = 29;
// Bytes 29 to 31 fill the gap between the one-byte flag at 28 and speed_min at 32. No table entry
// covers them, so they have a check of their own.
constexpr std::size_t kReservedBytes = 3;

// Starts at the highest byte, so 00 00 02 00 reads as 0x00020000. The unsigned cast keeps a byte
// above 0x7F from spreading its sign over the rest. The caller makes sure that four bytes lie at
// the offset.
std::uint32_t U32At(const std::string& bytes, std::size_t at) {
    std::uint32_t value = 0;
    for (int i = 3; i >= 0; --i) value = (value << 8) | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]);
    return value;
}

float F32At(const std::string& bytes, std::size_t at) {
    const std::uint32_t bits = U32At(bytes, at);
    float value = 0;
    // Copies the bit pattern; a cast would convert the integer's value instead.
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// Lowest byte first, the reverse of U32At. It overwrites in place, so the string must already have
// its full length.
void PutU32(std::string& bytes, std::size_t at, std::uint32_t value) {
    for (std::size_t i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

void PutF32(std::string& bytes, std::size_t at, float value) {
    std::uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    PutU32(bytes, at, bits);
}

// A stream prints the bounds short, "0.01 to 60", where std::to_string would give "0.010000 to
// 60.000000".
std::string RangeText(const ParticleField& field) {
    std::ostringstream text;
    text << field.low << " to " << field.high;
    return text.str();
}

// The value (or values) of a field, as stored.
std::vector<double> Stored(const std::string& bytes, const ParticleField& field) {
    // A double holds each of these types exactly. An Integer passes through int32_t, so the word
    // 0xFFFFFFFF reads as -1 and not as 4294967295.
    switch (field.kind) {
        case Kind::Blend: return {static_cast<double>(U32At(bytes, field.offset))};
        case Kind::Integer: return {static_cast<double>(static_cast<std::int32_t>(U32At(bytes, field.offset)))};
        case Kind::Flag: return {static_cast<double>(static_cast<unsigned char>(bytes[field.offset]))};
        case Kind::Number: return {F32At(bytes, field.offset)};
        case Kind::Colour: {
            std::vector<double> values;
            for (std::size_t i = 0; i < 4; ++i) values.push_back(F32At(bytes, field.offset + 4 * i));
            return values;
        }
    }
    return {};
}

// Meant for fields of one value: of a colour it would give the first component. A key must be
// spelled as in the table, since an unknown one reads as 0.
double StoredNumber(const std::string& bytes, const char* key) {
    for (const ParticleField& field : ParticleFields())
        if (std::strcmp(field.key, key) == 0) return Stored(bytes, field).front();
    return 0;
}

// The fault of one value, or empty. The lifetime is -1 (endless) or inside its range.
std::string ValueFault(const ParticleField& field, double value) {
    // Must come before the range test: a NaN compares false with both bounds and would pass it.
    if (!std::isfinite(value)) return "is not a finite number";
    // Blend has two allowed words and no range; its bounds in the table are both 0 and would
    // refuse normal blending.
    if (field.kind == Kind::Blend)
        return value == 0 || value == kNormalBlendingWord ? "" : "is neither 0 (additive) nor 0x00020000 (normal)";
    // -1 lies below the field's low bound of 0.01, so it is let through here. A float holds it
    // exactly, so the comparison also works on a value read back from a file.
    if (std::strcmp(field.key, "lifetime") == 0 && value == -1) return "";
    if (value < field.low || value > field.high)
        return "is outside " + RangeText(field) + (std::strcmp(field.key, "lifetime") == 0 ? " (or -1: endless)" : "");
    return "";
}

// Fields 0 and 1 of the line are the key and the "=", so the values start at 2: a colour line has
// six fields, the others three. The code after a Fail counts on it not returning.
void Encode(std::string& bytes, const ParticleField& field, const TableLine& line) {
    const std::size_t values = field.kind == Kind::Colour ? 4 : 1;
    if (line.fields.size() != 2 + values)
        line.Fail(std::string(field.key) + " takes " + (values == 4 ? "4 values (red green blue alpha)" : "one value"));
    if (field.kind == Kind::Blend) {
        const std::string& mode = line.fields[2];
        if (mode != "additive" && mode != "normal") line.Fail("blend \"" + mode + "\" is neither additive nor normal");
        PutU32(bytes, field.offset, mode == "normal" ? kNormalBlendingWord : 0);
        return;
    }
    // Component i of a colour goes 4 * i bytes after the field's offset, so the alpha of
    // color_start (88) lands at 100.
    for (std::size_t i = 0; i < values; ++i) {
        double value = 0;
        const std::string& text = line.fields[2 + i];
        const bool integral = field.kind == Kind::Integer || field.kind == Kind::Flag;
        // The limits given to the parsers are far wider than those of the fields, so that a number
        // out of range gets the message with its range: "emission 5000 is outside 1 to 1000".
        long whole = 0;
        if (integral ? !ParseInteger(text, -1000000, 1000000, whole) : !ParseNumber(text, -1e30, 1e30, value))
            line.Fail(std::string(field.key) + " \"" + text + "\" is not " + (integral ? "a whole number" : "a number"));
        if (integral) value = static_cast<double>(whole);
        const std::string fault = ValueFault(field, value);
        if (!fault.empty()) line.Fail(std::string(field.key) + " " + text + " " + fault);
        // A Flag writes its one byte and leaves the reserved bytes behind it at zero.
        if (field.kind == Kind::Integer) PutU32(bytes, field.offset, static_cast<std::uint32_t>(static_cast<std::int32_t>(whole)));
        else if (field.kind == Kind::Flag) bytes[field.offset] = static_cast<char>(whole);
        else PutF32(bytes, field.offset + 4 * i, static_cast<float>(value));
    }
}

}  // namespace

// The table is built on the first call and lives until the program ends, so references to it stay
// valid. Its offsets must match the file's layout: without overlap, and with the last field, at
// 124, ending at byte 128. Its order is also the order in which missing fields and faults are
// reported.
const std::vector<ParticleField>& ParticleFields() {
    static const std::vector<ParticleField> kFields{
        {"blend", 0, Kind::Blend, 0, 0},
        {"emission", 4, Kind::Integer, 1, 1000},
        {"lifetime", 8, Kind::Number, 0.01, 60},
        {"life_min", 12, Kind::Number, 0.01, 60},
        {"life_max", 16, Kind::Number, 0.01, 60},
        {"direction", 20, Kind::Number, -kTurn, kTurn},
        {"spread", 24, Kind::Number, 0, kTurn},
        {"relative", 28, Kind::Flag, 0, 1},
        {"speed_min", 32, Kind::Number, -kMotion, kMotion},
        {"speed_max", 36, Kind::Number, -kMotion, kMotion},
        {"gravity_min", 40, Kind::Number, -kMotion, kMotion},
        {"gravity_max", 44, Kind::Number, -kMotion, kMotion},
        {"radial_min", 48, Kind::Number, -kMotion, kMotion},
        {"radial_max", 52, Kind::Number, -kMotion, kMotion},
        {"tangential_min", 56, Kind::Number, -kMotion, kMotion},
        {"tangential_max", 60, Kind::Number, -kMotion, kMotion},
        {"size_start", 64, Kind::Number, 0, 10},
        {"size_end", 68, Kind::Number, 0, 10},
        {"size_variation", 72, Kind::Number, 0, 1},
        {"spin_start", 76, Kind::Number, -100, 100},
        {"spin_end", 80, Kind::Number, -100, 100},
        {"spin_variation", 84, Kind::Number, 0, 1},
        {"color_start", 88, Kind::Colour, 0, 1},
        {"color_end", 104, Kind::Colour, 0, 1},
        {"color_variation", 120, Kind::Number, 0, 1},
        {"alpha_variation", 124, Kind::Number, 0, 1},
    };
    return kFields;
}

std::string ParticleFileFromSource(const std::string& file, const std::string& text) {
    TableFormat format;
    format.split = TableFormat::Split::Blanks;
    // Three fields are "key = value" and six a colour; Encode then holds each key to its exact
    // number. The "=" is a field of its own, so it needs blanks around it.
    format.minFields = 3;
    format.maxFields = 6;
    // Full length from the start, because the writers store by index; the zeros also become the
    // reserved bytes.
    std::string bytes(kParticleFileSize, '\0');
    std::map<std::string, int> given;  // key -> its line
    for (const TableLine& line : ParseTable(file, text, format)) {
        if (line.fields[1] != "=") line.Fail("a line is \"key = value\"");
        const std::string& key = line.fields[0];
        const ParticleField* field = nullptr;
        for (const ParticleField& candidate : ParticleFields())
            if (key == candidate.key) field = &candidate;
        if (field == nullptr) line.Fail("unknown field \"" + key + "\"");
        // emplace keeps the first line's number when the key is there already, which the message
        // then names.
        const auto [earlier, first] = given.emplace(key, line.number);
        if (!first) line.Fail(key + " is given again (line " + std::to_string(earlier->second) + " gives it)");
        Encode(bytes, *field, line);
    }
    // Must come before the ranges: a missing field would be compared as 0, and given.at would fail
    // for a key without a line.
    for (const ParticleField& field : ParticleFields())
        if (!given.count(field.key)) throw TableError(file, 0, std::string("the field ") + field.key + " is missing (every field is given)");
    // Equal ends are allowed. With speed_min = 50 and speed_max = 20, the error stands at the line
    // of speed_max.
    for (const auto& range : kRanges)
        if (StoredNumber(bytes, range[0]) > StoredNumber(bytes, range[1]))
            throw TableError(file, given.at(range[1]), std::string(range[1]) + " is below " + range[0]);
    return bytes;
}

std::string ReadParticleSource(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw TableError(path, 0, "cannot be read");
    return ParticleFileFromSource(path, std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()));
}

// Collects the faults instead of throwing at the first, so one pass over a file names them
// together.
std::vector<std::string> ParticleFileFaults(const std::string& bytes) {
    // Nothing else is checked at another size, since the decoding below indexes up to byte 127
    // without testing the length.
    if (bytes.size() != kParticleFileSize)
        return {std::to_string(bytes.size()) + " bytes where a settings file has " + std::to_string(kParticleFileSize)};
    std::vector<std::string> faults;
    for (const ParticleField& field : ParticleFields())
        for (const double value : Stored(bytes, field)) {
            const std::string fault = ValueFault(field, value);
            if (!fault.empty()) {
                std::ostringstream text;
                text << field.key << " " << value << " " << fault;
                faults.push_back(text.str());
                // One fault a field is enough: a colour with three bad components is named once,
                // with the first of them.
                break;
            }
        }
    // A NaN on either side compares false, so it is not reported here a second time.
    for (const auto& range : kRanges)
        if (StoredNumber(bytes, range[0]) > StoredNumber(bytes, range[1]))
            faults.push_back(std::string(range[1]) + " is below " + range[0]);
    // However many of the three bytes are set, they make one fault.
    for (std::size_t i = 0; i < kReservedBytes; ++i)
        if (bytes[kReservedOffset + i] != '\0') {
            faults.push_back("the reserved bytes after the relative flag are not zero");
            break;
        }
    return faults;
}

}  // namespace harvora::tools
