#include "foundation/call_stack_log.h"

#include <cstdio>

namespace tovek {

namespace {

std::string address_line(const platform::StackFrame& frame) {
    char text[24];
    std::snprintf(text, sizeof text, "0x%08X();", static_cast<unsigned>(frame.module_offset & 0xFFFFFFFFu));
    return text;
}

bool ends_with(std::string_view text, std::string_view end) {
    return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

}  // namespace

std::string call_stack_line(const platform::StackFrame& frame) {
    if (frame.function.empty()) return address_line(frame);
    std::string line = with_type_aliases(frame.function);
    if (line.find('(') == std::string::npos) line += "()";
    line += ';';
    return line;
}

std::string call_stack_line(const platform::StackFrame& frame, const std::vector<platform::FrameParameter>& parameters) {
    if (frame.function.empty()) return address_line(frame);
    std::string line = with_type_aliases(std::string(function_name_only(frame.function)));
    line += '(';
    for (std::size_t i = 0; i < parameters.size(); ++i) {
        if (i > 0) line += ", ";
        line += log_parameter(parameters[i]);
    }
    line += ");";
    return line;
}

std::string_view function_name_only(std::string_view name) {
    for (bool cut = true; cut;) {
        cut = false;
        const std::size_t clone = name.rfind(" [clone ");
        if (clone != std::string_view::npos && ends_with(name, "]")) {
            name = name.substr(0, clone);
            cut = true;
        }
        for (const std::string_view qualifier : {" const", " volatile", " &&", " &", " noexcept"}) {
            if (ends_with(name, qualifier)) {
                name.remove_suffix(qualifier.size());
                cut = true;
            }
        }
    }
    if (!ends_with(name, ")")) return name;
    // The parameter list is the parenthesised group at the end.
    int depth = 0;
    for (std::size_t at = name.size(); at-- > 0;) {
        if (name[at] == ')') ++depth;
        if (name[at] == '(' && --depth == 0) return name.substr(0, at);
    }
    return name;
}

std::string call_stack_block(const std::vector<platform::StackFrame>& frames) {
    std::string block = "\nCallStack:\n\n";
    int count = 0;
    for (const auto& frame : frames) {
        if (count++ == kCallStackMaxFrames) break;
        const auto parameters = platform::frame_parameters(frame);
        block += parameters ? call_stack_line(frame, *parameters) : call_stack_line(frame);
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
