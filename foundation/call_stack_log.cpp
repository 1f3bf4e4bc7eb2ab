/*
 * Formats stack frames as the text of a crash's log block. Each frame line takes the best that is
 * known: the name with parameter values, else the demangled name as it stands, else the offset in
 * the module. These lines are built in allocated strings, while call_stack_timeout_line writes
 * only into its caller's buffer.
 */
#include "foundation/call_stack_log.h"

#include <cstdio>
#include <cstring>

#include "foundation/crash_text.h"

namespace tovek {

namespace {

std::string address_line(const platform::StackFrame& frame) {
    char text[24];
    // Only the low 32 bits are printed: offset 0x1234 gives "0x00001234();", 13 characters, which
    // fits the buffer.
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
    // Suffixes can follow one another, so passes repeat until one cuts nothing: "A::f(int) const
    // [clone .isra.0]" loses the clone mark, then " const", and the parameter list is then at the
    // end.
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
    // Counting from the end finds the bracket that opens the last group: "operator()(int)" gives
    // "operator()", where a search for the first '(' would give "operator".
    for (std::size_t at = name.size(); at-- > 0;) {
        if (name[at] == ')') ++depth;
        if (name[at] == '(' && --depth == 0) return name.substr(0, at);
    }
    return name;
}

std::string call_stack_header() { return "\nCallStack:\n\n"; }

std::string call_stack_frame_line(const platform::StackFrame& frame, bool with_parameters) {
    // An empty list still counts as known and gives "f();". Only nullopt falls back to the name
    // with its own parameter types.
    const auto parameters = with_parameters ? platform::frame_parameters(frame) : std::nullopt;
    std::string line = parameters ? call_stack_line(frame, *parameters) : call_stack_line(frame);
    line += '\n';
    return line;
}

std::string call_stack_block(const std::vector<platform::StackFrame>& frames) {
    std::string block = call_stack_header();
    int count = 0;
    for (const auto& frame : frames) {
        if (count++ == kCallStackMaxFrames) break;
        block += call_stack_frame_line(frame, true);
    }
    block += '\n';
    return block;
}

std::size_t call_stack_timeout_line(char* buffer, std::size_t size, unsigned milliseconds) {
    CrashText<64> line;
    line.add("\nCallStack - log timeout error ( ").add_number(milliseconds).add(" ms )\n");
    // A buffer that is too small gets nothing, not a cut line. No terminating zero is written, so
    // the caller must go by the returned length.
    if (line.view().size() > size) return 0;
    std::memcpy(buffer, line.view().data(), line.view().size());
    return line.view().size();
}

std::string call_stack_cut_short_line(unsigned milliseconds) {
    return "CallStack - cut short at the time limit ( " + std::to_string(milliseconds) + " ms )\n";
}

}  // namespace tovek
