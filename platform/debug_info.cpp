/*
 * Reads this process's own debug information (DWARF, through elfutils) to give a stack frame its
 * source line and its function's parameters with their types and places. The lookups share one
 * module list, built on first use. For parameters, the function's entry is found first; each
 * parameter's type chain is then followed to its end, and its location expression is evaluated
 * with the registers the stack walk recovered. What cannot be found gives nullopt, or a parameter
 * without a place.
 */
#include "platform/debug_info.h"

#include <dwarf.h>
#include <elfutils/libdwfl.h>
#include <unistd.h>

#include <cstdlib>

#include "platform/memory.h"

namespace platform {

namespace {

// The modules of this process as the debug information reader sees them, reported once.
Dwfl* process_modules() {
    // Built once, on the first call; a failure is kept as null, so later calls do not try again
    // and the lookups then return nullopt or false.
    static Dwfl* modules = [] {
        static char* debuginfo_path = nullptr;
        // Static because the reader keeps pointers to the callbacks and the search path for as
        // long as it lives.
        static const Dwfl_Callbacks callbacks = {&dwfl_linux_proc_find_elf, &dwfl_standard_find_debuginfo, nullptr,
                                                 &debuginfo_path};
        Dwfl* reader = ::dwfl_begin(&callbacks);
        if (!reader)
            return static_cast<Dwfl*>(nullptr);
        if (::dwfl_linux_proc_report(reader, ::getpid()) != 0) {
            ::dwfl_end(reader);
            return static_cast<Dwfl*>(nullptr);
        }
        ::dwfl_report_end(reader, nullptr, nullptr);
        return reader;
    }();
    return modules;
}

// The type the attribute refers to (integrated through abstract origins and declarations).
bool referred_type(Dwarf_Die* die, Dwarf_Die* type) {
    Dwarf_Attribute attribute;
    // The attribute is looked up into a local before type is written, so die and type may be the
    // same object, as in the loop of describe_type.
    return ::dwarf_attr_integrate(die, DW_AT_type, &attribute) != nullptr &&
           ::dwarf_formref_die(&attribute, type) != nullptr;
}

// Passes over qualifiers and type aliases; false for void.
bool plain_type(Dwarf_Die* type) {
    for (;;) {
        switch (::dwarf_tag(type)) {
        case DW_TAG_const_type:
        case DW_TAG_volatile_type:
        case DW_TAG_restrict_type:
        case DW_TAG_atomic_type:
        case DW_TAG_typedef: {
            Dwarf_Die next;
            // const void has no type attribute, so a missing one is taken as void. For a typedef
            // of const int the loop passes two entries and stops at int.
            if (!referred_type(type, &next))
                return false;
            *type = next;
            break;
        }
        default:
            return true;
        }
    }
}

std::string name_of(Dwarf_Die* die) {
    Dwarf_Attribute attribute;
    const char* name = ::dwarf_attr_integrate(die, DW_AT_name, &attribute) ? ::dwarf_formstring(&attribute) : nullptr;
    return name ? name : "";
}

std::uint64_t unsigned_attribute(Dwarf_Die* die, unsigned int which) {
    Dwarf_Attribute attribute;
    Dwarf_Word value = 0;
    // A missing attribute reads as 0; for the encoding, base_kind then falls through to Other.
    if (::dwarf_attr_integrate(die, which, &attribute) == nullptr || ::dwarf_formudata(&attribute, &value) != 0)
        return 0;
    return value;
}

BaseKind base_kind(Dwarf_Die* base) {
    const std::string name = name_of(base);
    switch (unsigned_attribute(base, DW_AT_encoding)) {
    case DW_ATE_boolean:
        return BaseKind::Bool;
    case DW_ATE_float:
        return BaseKind::Float;
    case DW_ATE_complex_float:
        return BaseKind::Complex;
    case DW_ATE_signed_char:
    case DW_ATE_unsigned_char:
        return BaseKind::Char;
    case DW_ATE_UTF:
        return unsigned_attribute(base, DW_AT_byte_size) == 1 ? BaseKind::Char : BaseKind::WideChar;
    case DW_ATE_signed:
        if (name == "wchar_t")
            return BaseKind::WideChar;
        // The encoding is the same whatever the width, so only the name separates Long from Int;
        // short int becomes Int, and base_size carries its width.
        return name == "long int" || name == "long long int" ? BaseKind::Long : BaseKind::Int;
    case DW_ATE_unsigned:
        return name == "long unsigned int" || name == "long long unsigned int" ? BaseKind::ULong : BaseKind::UInt;
    default:
        return BaseKind::Other;
    }
}

// A class's name with the namespaces and classes around it.
std::string qualified_name(Dwarf_Die* die) {
    std::string name = name_of(die);
    Dwarf_Die* scopes = nullptr;
    const int count = ::dwarf_getscopes_die(die, &scopes);
    // Entry 0 is the type itself and the rest lead outwards, so each name goes in front: C becomes
    // b::C, then a::b::C. Scopes such as the compile unit are passed over. A failed lookup gives a
    // negative count, and the plain name is returned.
    for (int i = 1; i < count; ++i) {
        const int tag = ::dwarf_tag(&scopes[i]);
        if (tag != DW_TAG_namespace && tag != DW_TAG_class_type && tag != DW_TAG_structure_type &&
            tag != DW_TAG_union_type)
            continue;
        std::string scope = name_of(&scopes[i]);
        if (scope.empty())
            scope = tag == DW_TAG_namespace ? "(anonymous namespace)" : "<unnamed>";
        name = scope + "::" + name;
    }
    std::free(scopes);
    return name;
}

// Fills the description of the type at the end of the pointers.
void describe_target(Dwarf_Die* type, bool present, DebugType& description) {
    // Tested first, because type may never have been filled in when present is false.
    if (!present) {
        description.target = DebugType::Kind::Base;
        description.name = "void";
        description.base = BaseKind::Void;
        return;
    }
    switch (::dwarf_tag(type)) {
    case DW_TAG_base_type:
        description.target = DebugType::Kind::Base;
        description.name = name_of(type);
        description.base = base_kind(type);
        description.base_size = unsigned_attribute(type, DW_AT_byte_size);
        break;
    case DW_TAG_class_type:
    case DW_TAG_structure_type:
    case DW_TAG_union_type:
        description.target = DebugType::Kind::Class;
        description.name = qualified_name(type);
        break;
    case DW_TAG_enumeration_type: {
        // Described as nothing, but its value is that of the integer it is stored as.
        description.target = DebugType::Kind::Other;
        Dwarf_Die stored;
        if (referred_type(type, &stored) && plain_type(&stored) && ::dwarf_tag(&stored) == DW_TAG_base_type) {
            description.base = base_kind(&stored);
            description.base_size = unsigned_attribute(&stored, DW_AT_byte_size);
        }
        break;
    }
    default:
        description.target = DebugType::Kind::Other;
        break;
    }
}

bool is_pointer(Dwarf_Die* type) {
    const int tag = ::dwarf_tag(type);
    return tag == DW_TAG_pointer_type || tag == DW_TAG_reference_type || tag == DW_TAG_rvalue_reference_type;
}

DebugType describe_type(Dwarf_Die* parameter) {
    DebugType description;
    Dwarf_Die type;
    bool present = referred_type(parameter, &type) && plain_type(&type);
    // Each pointer or reference adds one level, and qualifiers between levels are dropped: const
    // char* const* gives depth 2 and target char, void* gives depth 1 and target void.
    while (present && is_pointer(&type)) {
        ++description.pointer_depth;
        present = referred_type(&type, &type) && plain_type(&type);
    }
    describe_target(&type, present, description);
    description.kind = description.pointer_depth > 0 ? DebugType::Kind::Pointer : description.target;
    return description;
}

std::optional<std::uint64_t> frame_register(const StackFrame& frame, std::uint64_t number) {
    // The range test also keeps the shift within 32 bits, as 16 is the highest register held. A
    // calling frame lacks the registers a call may change, and asking for one gives nullopt
    // instead of a stale value.
    if (number >= static_cast<std::uint64_t>(kFrameRegisterCount) || (frame.known_registers & (1u << number)) == 0)
        return std::nullopt;
    return frame.registers[number];
}

// The register an operation names (DW_OP_regN, DW_OP_regx, DW_OP_bregN, DW_OP_bregx), if any.
std::optional<std::uint64_t> register_number(const Dwarf_Op& op) {
    if (op.atom >= DW_OP_reg0 && op.atom <= DW_OP_reg31)
        return op.atom - DW_OP_reg0;
    if (op.atom >= DW_OP_breg0 && op.atom <= DW_OP_breg31)
        return op.atom - DW_OP_breg0;
    if (op.atom == DW_OP_regx || op.atom == DW_OP_bregx)
        return op.number;
    return std::nullopt;
}

bool is_register_location(const Dwarf_Op& op) {
    return (op.atom >= DW_OP_reg0 && op.atom <= DW_OP_reg31) || op.atom == DW_OP_regx;
}

std::int64_t register_offset(const Dwarf_Op& op) {
    return static_cast<std::int64_t>(op.atom == DW_OP_bregx ? op.number2 : op.number);
}

// The one-operation expression of the attribute that holds at the address.
bool expression_at(Dwarf_Attribute* attribute, Dwarf_Addr address, Dwarf_Op*& expression, std::size_t& length) {
    // An optimised variable may have a place in only part of the function; at an address outside
    // it no expression is found and this is false.
    return ::dwarf_getlocation_addr(attribute, address, &expression, &length, 1) == 1 && length > 0;
}

// The function's frame base: the canonical frame address, or a register with an offset.
std::optional<std::uint64_t> frame_base(Dwarf_Die* function, Dwarf_Addr address, const StackFrame& frame) {
    Dwarf_Attribute attribute;
    Dwarf_Op* expression = nullptr;
    std::size_t length = 0;
    if (::dwarf_attr_integrate(function, DW_AT_frame_base, &attribute) == nullptr ||
        !expression_at(&attribute, address, expression, length) || length != 1)
        return std::nullopt;
    const Dwarf_Op& op = expression[0];
    if (op.atom == DW_OP_call_frame_cfa) {
        // 0 marks a frame whose caller is not known, so parameters at offsets from this base stay
        // without a place.
        if (frame.frame_address == 0)
            return std::nullopt;
        return frame.frame_address;
    }
    const auto number = register_number(op);
    const auto value = number ? frame_register(frame, *number) : std::nullopt;
    if (!value)
        return std::nullopt;
    // The offset is added as an unsigned 64-bit number, so a negative one wraps round to the right
    // address: 0x1000 with -20 gives 0xFEC.
    return is_register_location(op) ? *value : *value + static_cast<std::uint64_t>(register_offset(op));
}

// A value in a register, at a frame-base offset or at a register-relative address (its
// address read from there once more when the expression ends in DW_OP_deref).
void locate(Dwarf_Die* function, Dwarf_Die* parameter, Dwarf_Addr address, const StackFrame& frame,
            FrameParameter& result) {
    Dwarf_Attribute attribute;
    Dwarf_Op* expression = nullptr;
    std::size_t length = 0;
    // Expressions of more than two operations are not evaluated, and result keeps its defaults.
    if (::dwarf_attr(parameter, DW_AT_location, &attribute) == nullptr ||
        !expression_at(&attribute, address, expression, length) || length > 2)
        return;
    const Dwarf_Op& op = expression[0];
    if (is_register_location(op)) {
        // With a second operation, such as a piece, the register alone need not be the whole
        // value, so none is given.
        const auto value = length == 1 ? frame_register(frame, *register_number(op)) : std::nullopt;
        if (!value)
            return;
        result.where = FrameParameter::Where::Register;
        result.register_value = *value;
        return;
    }
    std::optional<std::uint64_t> at;
    if (op.atom == DW_OP_fbreg) {
        const auto base = frame_base(function, address, frame);
        if (base)
            at = *base + op.number;
    } else if (const auto number = register_number(op)) {
        const auto value = frame_register(frame, *number);
        if (value)
            at = *value + static_cast<std::uint64_t>(register_offset(op));
    }
    if (!at)
        return;
    // The place found so far holds the value's address, not the value: with base 0x7000 and offset
    // -32 the 8 bytes at 0x6FE0 are read, and if they hold 0x9000 the parameter lies at 0x9000. A
    // failed read leaves it without a place.
    if (length == 2) {
        std::uint64_t pointer = 0;
        if (expression[1].atom != DW_OP_deref || !read_memory(*at, &pointer, sizeof pointer))
            return;
        at = pointer;
    }
    result.where = FrameParameter::Where::Memory;
    result.address = static_cast<std::uintptr_t>(*at);
}

// A return address may lie past its call, even past its function: the call's own byte
// belongs to the calling function.
Dwarf_Addr frame_instruction(const StackFrame& frame) { return frame.exact ? frame.address : frame.address - 1; }

}  // namespace

std::optional<SourceLine> frame_source_line(const StackFrame& frame) {
    Dwfl* modules = process_modules();
    if (!modules || frame.address == 0)
        return std::nullopt;
    // For a 5-byte call at 0x1000 the return address is 0x1005 and 0x1004 is looked up, which
    // gives the line of the call and not of what follows it.
    const Dwarf_Addr instruction = frame_instruction(frame);
    Dwfl_Module* module = ::dwfl_addrmodule(modules, instruction);
    Dwfl_Line* line = module ? ::dwfl_module_getsrc(module, instruction) : nullptr;
    if (!line)
        return std::nullopt;
    int number = 0;
    const char* file = ::dwfl_lineinfo(line, nullptr, &number, nullptr, nullptr, nullptr);
    if (!file || number <= 0)
        return std::nullopt;
    return SourceLine{file, number};
}

bool module_has_debug_info(std::uintptr_t address) {
    Dwfl* modules = process_modules();
    Dwfl_Module* module = modules ? ::dwfl_addrmodule(modules, address) : nullptr;
    Dwarf_Addr bias = 0;
    return module && ::dwfl_module_getdwarf(module, &bias) != nullptr;
}

std::optional<std::vector<FrameParameter>> frame_parameters(const StackFrame& frame) {
    Dwfl* modules = process_modules();
    if (!modules || frame.address == 0)
        return std::nullopt;
    const Dwarf_Addr instruction = frame_instruction(frame);
    Dwfl_Module* module = ::dwfl_addrmodule(modules, instruction);
    Dwarf_Addr bias = 0;
    Dwarf_Die* unit = module ? ::dwfl_module_addrdie(module, instruction, &bias) : nullptr;
    if (!unit)
        return std::nullopt;
    // DWARF addresses are those before loading, so the load bias comes off: with a bias of 0x5000,
    // 0x6120 becomes 0x1120.
    const Dwarf_Addr address = instruction - bias;

    Dwarf_Die* scopes = nullptr;
    const int count = ::dwarf_getscopes(unit, address, &scopes);
    // The innermost function that is no inlined piece is the frame's own.
    Dwarf_Die function;
    bool found = false;
    for (int i = 0; i < count && !found; ++i) {
        if (::dwarf_tag(&scopes[i]) != DW_TAG_subprogram)
            continue;
        // Copied, because the array of scopes is freed before the entry is used.
        function = scopes[i];
        found = true;
    }
    std::free(scopes);
    if (!found)
        return std::nullopt;

    std::vector<FrameParameter> parameters;
    Dwarf_Die child;
    // Both calls return 0 while there is an entry and another value at the end or on an error, so
    // either ends the loop with the parameters gathered so far.
    for (int more = ::dwarf_child(&function, &child); more == 0; more = ::dwarf_siblingof(&child, &child)) {
        if (::dwarf_tag(&child) != DW_TAG_formal_parameter)
            continue;
        FrameParameter parameter;
        parameter.name = name_of(&child);
        parameter.type = describe_type(&child);
        // A parameter whose place is not found is still added with its name and type, so the list
        // has no gaps.
        locate(&function, &child, address, frame, parameter);
        parameters.push_back(std::move(parameter));
    }
    // A function without parameters gives the same answer as one without debug information;
    // module_has_debug_info tells whether the module has any.
    if (parameters.empty())
        return std::nullopt;
    return parameters;
}

}  // namespace platform
