#include "foundation/call_stack_log.h"

#include <cstdio>

namespace tovek {

namespace {

struct Alias {
    const char* type_name;
    const char* alias;
};

// The spelling of these types in demangled names.
constexpr Alias kAliases[] = {
    {"std::__cxx11::basic_string<char, std::char_traits<char>, std::allocator<char> >", "string"},
    {"tovek::math::Vector3<float>", "Vector3F"},
    {"tovek::math::Vector3<int>", "Vector3I"},
    {"tovek::math::Point3<float>", "Point3F"},
    {"tovek::math::Point3<int>", "Point3I"},
};

bool name_char(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == ':';
}

}  // namespace

std::string type_alias(std::string_view type_name) {
    for (const Alias& alias : kAliases)
        if (type_name == alias.type_name) return alias.alias;
    return std::string(type_name);
}

std::string call_stack_line(const platform::StackFrame& frame) {
    if (frame.function.empty()) {
        char text[24];
        std::snprintf(text, sizeof text, "0x%08X();", static_cast<unsigned>(frame.module_offset & 0xFFFFFFFFu));
        return text;
    }
    std::string line = frame.function;
    for (const Alias& alias : kAliases) {
        const std::string_view name = alias.type_name;
        std::size_t at = 0;
        while ((at = line.find(name, at)) != std::string::npos) {
            // Only a whole name: "xtovek::math::Vector3<float>" is another type.
            if (at > 0 && name_char(line[at - 1])) {
                at += name.size();
                continue;
            }
            line.replace(at, name.size(), alias.alias);
            at += std::string_view(alias.alias).size();
        }
    }
    if (line.find('(') == std::string::npos) line += "()";
    line += ';';
    return line;
}

std::string call_stack_block(const std::vector<platform::StackFrame>& frames) {
    std::string block = "\nCallStack:\n\n";
    int count = 0;
    for (const auto& frame : frames) {
        if (count++ == kCallStackMaxFrames) break;
        block += call_stack_line(frame);
        block += '\n';
    }
    block += '\n';
    return block;
}

std::size_t call_stack_timeout_line(char* buffer, std::size_t size, unsigned milliseconds) {
    // Hand-made digits: snprintf is not safe inside a signal handler.
    static constexpr char kBefore[] = "\nCallStack - log timeout error ( ";
    static constexpr char kAfter[] = " ms )\n";
    char digits[12];
    std::size_t digit_count = 0;
    do {
        digits[digit_count++] = static_cast<char>('0' + milliseconds % 10);
        milliseconds /= 10;
    } while (milliseconds != 0);
    const std::size_t length = sizeof kBefore - 1 + digit_count + sizeof kAfter - 1;
    if (length > size) return 0;
    std::size_t at = 0;
    for (std::size_t i = 0; i + 1 < sizeof kBefore; ++i) buffer[at++] = kBefore[i];
    while (digit_count > 0) buffer[at++] = digits[--digit_count];
    for (std::size_t i = 0; i + 1 < sizeof kAfter; ++i) buffer[at++] = kAfter[i];
    return at;
}

}  // namespace tovek
