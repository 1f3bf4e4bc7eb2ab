#pragma once
// The parameters of a stack frame's function as the program's debug information describes
// them: names, types, and where each value lies at the frame's instruction. Read where the
// program was built with full debug information (its line tables alone name no parameter).
// Reading allocates and opens files: a crash handler reads in its copy of the process.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/crash.h"

namespace platform {

// The kinds of built-in types.
enum class BaseKind {
    None,  // not a built-in type
    Void,
    Char,      // char, signed char, unsigned char, char8_t
    WideChar,  // wchar_t, char16_t, char32_t
    Int,       // signed integers but long and long long
    UInt,      // unsigned integers but those of long and long long
    Long,      // long, long long
    ULong,     // unsigned long, unsigned long long
    Float,     // float, double, long double
    Bool,
    Complex,
    Other,
};

struct DebugType {
    // The type after its qualifiers and type aliases. A reference counts as a pointer.
    enum class Kind { Other, Base, Class, Pointer } kind = Kind::Other;
    // Pointer levels down to the pointed-to type (0 unless kind is Pointer).
    int pointer_depth = 0;
    // The type at the end of the pointers (the type itself for pointer_depth 0).
    Kind target = Kind::Other;
    // The target's name: a class's name with its namespaces and enclosing classes
    // ("tovek::math::Vector3<float>"), a built-in type's own name ("long int").
    std::string name;
    // The target's built-in kind: of a built-in type, or the type an enumeration is stored as.
    BaseKind base = BaseKind::None;
    std::size_t base_size = 0;  // its bytes
};

struct FrameParameter {
    std::string name;
    DebugType type;
    // Where the value lies at the frame's instruction. Unknown where the debug information
    // says nothing there, or where the value needs a register this frame no longer holds.
    enum class Where { Unknown, Memory, Register } where = Where::Unknown;
    std::uintptr_t address = 0;        // Memory: the value's first byte
    std::uint64_t register_value = 0;  // Register: the register that holds the value
};

// A place in the program's sources.
struct SourceLine {
    std::string file;  // as the compiler was given it (usually absolute)
    int line = 0;
};

// The source line of the frame's instruction (of the call, for a return address), from the
// line tables of the debug information. Nothing where the module holding it has no line
// table for it: built without debug information, or stripped.
std::optional<SourceLine> frame_source_line(const StackFrame& frame);

// Whether the module that holds the address carries debug information (so its addresses can
// be turned into source lines). False for an address in no module.
bool module_has_debug_info(std::uintptr_t address);

// The parameters of the frame's function, in their order, its own "this" among them. Nothing
// when the debug information lists no parameter for the function (or has no entry for it), so
// a function without parameters looks like one whose parameters are not described.
std::optional<std::vector<FrameParameter>> frame_parameters(const StackFrame& frame);

}  // namespace platform
