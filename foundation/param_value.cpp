/*
 * Turns a parameter described by debug information into text for a call-stack line. log_parameter
 * joins the declaration from format_param_decl with the first two values from render_param_values,
 * which packs the parameter's location into a ValuePlace and hands it to render_values. That walks
 * down the pointer levels, adding values as it goes, and leaves the last step to the helpers for
 * base types, strings and three-part classes. Reads of the parameter's memory report failure by
 * their result, which becomes a placeholder text.
 */
#include "foundation/param_value.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <sstream>

#include "foundation/code_page.h"
#include "platform/memory.h"

namespace tovek {

namespace {

// Pairs a full type name with its short form. class_value picks entries by index, so the order of
// the table is fixed: 0 is the string, 1 and 3 have float parts, 2 and 4 have int parts.
struct TypeAlias {
    const char* type_name;
    const char* alias;
};

// The spelling of these types in demangled names and in the debug information.
constexpr TypeAlias kTypeAliases[] = {
    {"std::__cxx11::basic_string<char, std::char_traits<char>, std::allocator<char> >", "string"},
    {"tovek::math::Vector3<float>", "Vector3F"},
    {"tovek::math::Vector3<int>", "Vector3I"},
    {"tovek::math::Point3<float>", "Point3F"},
    {"tovek::math::Point3<int>", "Point3I"},
};

constexpr const char* kBadPointer = "<bad ptr>";
constexpr const char* kBadString = "<bad string>";
// Longer text than this is taken for memory that merely never holds a zero.
constexpr std::size_t kMaxParameterText = 1 << 20;

// Where a value lies: in memory, in a register's bytes, or nowhere that can be read.
struct ValuePlace {
    platform::FrameParameter::Where where = platform::FrameParameter::Where::Unknown;
    std::uintptr_t address = 0;
    std::uint64_t register_value = 0;

    static ValuePlace memory(std::uintptr_t address) { return {platform::FrameParameter::Where::Memory, address, 0}; }

    bool read(void* out, std::size_t count) const {
        switch (where) {
        case platform::FrameParameter::Where::Memory: return address != 0 && platform::read_memory(address, out, count);
        case platform::FrameParameter::Where::Register:
            // register_value holds 8 bytes, so a larger value, such as three floats (12 bytes),
            // counts as unreadable.
            if (count > sizeof register_value) return false;
            std::memcpy(out, &register_value, count);  // the register's low bytes
            return true;
        case platform::FrameParameter::Where::Unknown: break;
        }
        return false;
    }
};

// The colon counts as part of a name, so the end of a longer qualified name is not taken for an
// aliased type.
bool is_name_char(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == ':';
}

template <typename T>
std::string streamed(T value) {
    std::ostringstream out;
    out << value;
    return out.str();
}

// Copies size bytes (1 to 8) into the low end of a zeroed integer, which relies on little-endian
// order, then fills the upper bits when the sign bit is set: the single byte 0xFE becomes
// 0xFFFFFFFFFFFFFFFE, or -2. At size 8 the fill is skipped, as shifting a 64-bit value by 64 is
// undefined.
std::int64_t signed_value(const unsigned char* bytes, std::size_t size) {
    std::uint64_t value = 0;
    std::memcpy(&value, bytes, size);
    if (size < sizeof value && (bytes[size - 1] & 0x80) != 0) value |= ~std::uint64_t{0} << (8 * size);
    return static_cast<std::int64_t>(value);
}

std::uint64_t unsigned_value(const unsigned char* bytes, std::size_t size) {
    std::uint64_t value = 0;
    std::memcpy(&value, bytes, size);
    return value;
}

// Chooses the type by size alone. What is neither float nor double is copied as a long double, so
// bytes must have room for a whole one, whatever size says.
std::string floating_value(const unsigned char* bytes, std::size_t size) {
    if (size == sizeof(float)) {
        float value;
        std::memcpy(&value, bytes, sizeof value);
        return streamed(value);
    }
    if (size == sizeof(double)) {
        double value;
        std::memcpy(&value, bytes, sizeof value);
        return streamed(value);
    }
    long double value;
    std::memcpy(&value, bytes, sizeof value);
    return streamed(value);
}

std::string render_base_value(platform::BaseKind kind, std::size_t size, const ValuePlace& place) {
    unsigned char bytes[16] = {};
    // A size of 0 or above 16 is replaced by 4, which keeps the read inside bytes and the size
    // non-zero for signed_value, which looks at bytes[size - 1].
    if (size == 0 || size > sizeof bytes) size = 4;
    if (!place.read(bytes, size)) return kBadPointer;
    switch (kind) {
    case platform::BaseKind::Char: return std::string("'") + static_cast<char>(bytes[0]) + "'";
    case platform::BaseKind::WideChar:
    case platform::BaseKind::UInt:
    case platform::BaseKind::ULong: return std::to_string(unsigned_value(bytes, size > 8 ? 8 : size));
    case platform::BaseKind::Int:
    case platform::BaseKind::Long: return std::to_string(signed_value(bytes, size > 8 ? 8 : size));
    case platform::BaseKind::Float: return floating_value(bytes, size);
    case platform::BaseKind::Bool: return bytes[0] != 0 ? "true" : "false";
    default: return std::string();
    }
}

// The zero-terminated text of units of unit_size bytes (1, 2 or 4) at the address; false
// when it cannot be read to its end.
bool read_parameter_text(std::uintptr_t address, std::size_t unit_size, std::string& text) {
    // Reads never cross a 4 KiB boundary: what lies beyond one may be unreadable although the
    // text ends before it.
    constexpr std::uintptr_t kBoundary = 4096;
    std::wstring wide;
    unsigned char chunk[256];
    for (std::size_t read = 0; read < kMaxParameterText;) {
        // At an address ending in 0xFF0 only 16 bytes are left before the boundary, so 16 are read
        // and the next chunk starts right on it.
        std::size_t count = std::min<std::size_t>(sizeof chunk, kBoundary - address % kBoundary);
        // Rounds down to whole units. When less than one unit is left, a full unit is read all the
        // same, since the loop below takes whole units and a count of 0 would never advance.
        count = count < unit_size ? unit_size : count - count % unit_size;
        if (!platform::read_memory(address, chunk, count)) return false;
        for (std::size_t at = 0; at < count; at += unit_size) {
            std::uint32_t unit = 0;
            std::memcpy(&unit, chunk + at, unit_size);
            if (unit == 0) {
                // Wide units are converted in one go once the end is found; until then text stays
                // untouched.
                if (unit_size > 1) wide_to_multibyte(wide.c_str(), text, code_page_system);
                return true;
            }
            if (unit_size == 1)
                text += static_cast<char>(unit);
            else
                wide += static_cast<wchar_t>(unit);
        }
        address += count;
        read += count;
    }
    return false;
}

// The string object's text, read through the character pointer it holds first.
std::string string_object_value(const ValuePlace& place) {
    // In the libstdc++ string layout the first member points to the characters, even for short
    // strings held inside the object. The length is not read, so the text shown ends at its first
    // zero.
    std::uintptr_t text_address = 0;
    std::string text;
    if (!place.read(&text_address, sizeof text_address) || text_address == 0 ||
        !read_parameter_text(text_address, 1, text))
        return kBadPointer;
    return "\"" + text + "\"";
}

template <typename T>
std::string three_parts_value(const ValuePlace& place) {
    T parts[3];
    if (!place.read(parts, sizeof parts)) return kBadPointer;
    return "{" + streamed(parts[0]) + ", " + streamed(parts[1]) + ", " + streamed(parts[2]) + "}";
}

std::string class_value(const std::string& type_name, const ValuePlace& place) {
    if (type_name == kTypeAliases[0].type_name) return string_object_value(place);
    if (type_name == kTypeAliases[1].type_name || type_name == kTypeAliases[3].type_name)
        return three_parts_value<float>(place);
    if (type_name == kTypeAliases[2].type_name || type_name == kTypeAliases[4].type_name)
        return three_parts_value<std::int32_t>(place);
    return std::string();
}

bool is_character(platform::BaseKind kind) {
    return kind == platform::BaseKind::Char || kind == platform::BaseKind::WideChar;
}

// Recurses with depth as the number of pointer levels still to follow. An int* to 42 yields its
// address, then "42"; a char** yields its address, then the quoted text, because at depth 1 a
// character pointer gives its text and no address.
void render_values(const platform::DebugType& type, const ValuePlace& place, int depth,
                   std::vector<std::string>& values) {
    if (depth == 1 && type.target == platform::DebugType::Kind::Base && is_character(type.base)) {
        std::uintptr_t text_address = 0;
        std::string text;
        if (!place.read(&text_address, sizeof text_address) || text_address == 0)
            values.push_back(kBadPointer);
        else if (!read_parameter_text(text_address, type.base_size == 2 || type.base_size == 4 ? type.base_size : 1,
                                      text))
            values.push_back(kBadString);
        else
            values.push_back("\"" + text + "\"");
        return;
    }
    if (depth == 0) {
        std::string value;
        if (type.base != platform::BaseKind::None)
            value = render_base_value(type.base, type.base_size, place);
        else if (type.target == platform::DebugType::Kind::Class)
            value = class_value(type.name, place);
        if (!value.empty()) values.push_back(value);
        return;
    }
    std::uintptr_t pointer = 0;
    if (!place.read(&pointer, sizeof pointer)) {
        values.push_back(kBadPointer);
        return;
    }
    // Null is spelled out because the stream's text for a null pointer depends on the library. The
    // walk still goes on: reading at address 0 fails, so a null int* gives "0x00000000" and then
    // "<bad ptr>".
    values.push_back(pointer == 0 ? "0x00000000" : streamed(reinterpret_cast<const void*>(pointer)));
    render_values(type, ValuePlace::memory(pointer), depth - 1, values);
}

}  // namespace

std::string type_alias(std::string_view type_name) {
    for (const TypeAlias& alias : kTypeAliases)
        if (type_name == alias.type_name) return alias.alias;
    return std::string(type_name);
}

std::string with_type_aliases(std::string text) {
    for (const TypeAlias& alias : kTypeAliases) {
        const std::string_view name = alias.type_name;
        std::size_t at = 0;
        while ((at = text.find(name, at)) != std::string::npos) {
            // Only a whole name: "xtovek::math::Vector3<float>" is another type.
            if (at > 0 && is_name_char(text[at - 1])) {
                at += name.size();
                continue;
            }
            text.replace(at, name.size(), alias.alias);
            // Continues behind the inserted alias, so replaced text is not searched again for the
            // same name.
            at += std::string_view(alias.alias).size();
        }
    }
    return text;
}

const char* base_type_name(int number) {
    switch (number) {
    case 0: return "no_type";
    case 1: return "void";
    case 2: return "char";
    case 3: return "WCHAR";
    case 6: return "int";
    case 7: return "UINT";
    case 8: return "float";
    case 9: return "BCD";
    case 10: return "bool";
    case 13: return "long";
    case 14: return "ULONG";
    case 25: return "currency";
    case 26: return "date";
    case 27: return "variant";
    case 28: return "complex";
    case 29: return "bit";
    case 30: return "BSTR";
    case 31: return "HRESULT";
    default: return "unknown_type";
    }
}

// Apart from -1, the numbers given here are ones base_type_name has a name for: Int gives 6 and so
// "int", while -1 ends up as "unknown_type".
int base_type_number(platform::BaseKind kind) {
    switch (kind) {
    case platform::BaseKind::Void: return 1;
    case platform::BaseKind::Char: return 2;
    case platform::BaseKind::WideChar: return 3;
    case platform::BaseKind::Int: return 6;
    case platform::BaseKind::UInt: return 7;
    case platform::BaseKind::Float: return 8;
    case platform::BaseKind::Bool: return 10;
    case platform::BaseKind::Long: return 13;
    case platform::BaseKind::ULong: return 14;
    case platform::BaseKind::Complex: return 28;
    default: return -1;
    }
}

std::string format_param_decl(const platform::FrameParameter& parameter) {
    const platform::DebugType& type = parameter.type;
    std::string type_name;
    switch (type.target) {
    case platform::DebugType::Kind::Base: type_name = base_type_name(base_type_number(type.base)); break;
    case platform::DebugType::Kind::Class: type_name = type.name; break;
    default:
        // A type that is no built-in type, class or pointer has no description; a pointer
        // to such a type names no type.
        if (type.kind != platform::DebugType::Kind::Pointer) return std::string();
        // type_name stays empty here, so the declaration is just the stars and the parameter's
        // name, such as "* p".
        break;
    }
    std::string declaration = type_alias(type_name);
    for (int level = 0; level < type.pointer_depth; ++level) declaration += '*';
    return declaration + " " + parameter.name;
}

std::vector<std::string> render_param_values(const platform::FrameParameter& parameter) {
    std::vector<std::string> values;
    ValuePlace place;
    place.where = parameter.where;
    place.address = parameter.address;
    place.register_value = parameter.register_value;
    render_values(parameter.type, place, parameter.type.pointer_depth, values);
    return values;
}

// An int parameter reads like "int n = 5", an int* like "int* p = 0x7ffc10(42)". Values past the
// second, such as the last one of an int**, are dropped.
std::string log_parameter(const platform::FrameParameter& parameter) {
    std::string text = format_param_decl(parameter);
    const std::vector<std::string> values = render_param_values(parameter);
    if (!values.empty()) text += " = " + values[0];
    if (values.size() > 1) text += "(" + values[1] + ")";
    return text;
}

}  // namespace tovek
