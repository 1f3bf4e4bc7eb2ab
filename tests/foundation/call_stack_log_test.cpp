// The call-stack lines of the crash log and the crash dump's format and reader.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "foundation/call_stack_log.h"
#include "foundation/crash_dump.h"
#include "foundation/math_types.h"

namespace {

// Checks the text that the crash log and the crash dump reader produce, against frames, parameters
// and dumps built by hand, so no real crash is needed. Small helpers fill in the stack frames,
// debug types and parameters that the log functions take, and the tests compare the resulting
// lines letter by letter. Parameter values are read out of live local variables through their
// addresses, so those locals must outlive the call that formats them. The dump tests encode one
// sample, decode it again and list it, then damage copies of its bytes to see each one refused.
platform::StackFrame named(const std::string& function, std::uintptr_t module_offset = 0) {
    platform::StackFrame frame;
    frame.function = function;
    frame.module_offset = module_offset;
    return frame;
}

// A nameless frame is written as its module offset, cut to the low 32 bits: 0x1800000AB becomes
// 0x800000AB. Short type names replace whole qualified names only, so
// my::tovek::math::Vector3<float> stays as it is although it contains a known name.
TEST(CallStackLine, NamesWithShortTypesAndAddressesWithoutNames) {
    const struct {
        platform::StackFrame frame;
        const char* line;
    } cases[] = {
        {named("tovek::harvora::Zeda::update(float)"), "tovek::harvora::Zeda::update(float);"},
        {named("main"), "main();"},
        {named("f(std::__cxx11::basic_string<char, std::char_traits<char>, std::allocator<char> > const&, int)"),
         "f(string const&, int);"},
        {named("g(tovek::math::Vector3<float>, tovek::math::Point3<int>*)"), "g(Vector3F, Point3I*);"},
        {named("h(tovek::math::Vector3<int>&, tovek::math::Point3<float>)"), "h(Vector3I&, Point3F);"},
        {named("k(my::tovek::math::Vector3<float>)"), "k(my::tovek::math::Vector3<float>);"},
        {named("", 0x1234), "0x00001234();"},
        {named("", 0x1'8000'00AB), "0x800000AB();"},
    };
    for (const auto& c : cases) EXPECT_EQ(tovek::call_stack_line(c.frame), c.line) << c.frame.function;
    EXPECT_EQ(tovek::type_alias("tovek::math::Vector3<float>"), "Vector3F");
    // A type without a short name comes back unchanged, so callers need no check of their own.
    EXPECT_EQ(tovek::type_alias("int"), "int");
}

// The name "b" has no parameter list and gains "()", while "a()" must not get a second pair. Both
// end with a semicolon, and a blank line closes the block.
TEST(CallStackBlock, HeadedAndCutAtFiveHundredTwelveFrames) {
    EXPECT_EQ(tovek::call_stack_block({named("a()"), named("b")}), "\nCallStack:\n\na();\nb();\n\n");
    std::vector<platform::StackFrame> many(600, named("deep()"));
    const std::string block = tovek::call_stack_block(many);
    std::size_t lines = 0;
    // The step past each hit is needed, or find would return the same place for ever. Of the 600
    // frames given, 512 lines must remain.
    for (std::size_t at = 0; (at = block.find("deep();\n", at)) != std::string::npos; ++at) ++lines;
    EXPECT_EQ(lines, 512u);
}

using platform::BaseKind;
using Kind = platform::DebugType::Kind;

// The kind says what the parameter itself is, and the target what lies at the end of its pointers.
// With depth 2 and Int this describes an int**: kind Pointer, target Base, and the size is that of
// the int, not of a pointer.
platform::DebugType base_type(BaseKind base, std::size_t size, int depth = 0) {
    platform::DebugType type;
    type.kind = depth > 0 ? Kind::Pointer : Kind::Base;
    type.target = Kind::Base;
    type.pointer_depth = depth;
    type.base = base;
    type.base_size = size;
    return type;
}

platform::DebugType class_type(const std::string& name, int depth = 0) {
    platform::DebugType type;
    type.kind = depth > 0 ? Kind::Pointer : Kind::Class;
    type.target = Kind::Class;
    type.pointer_depth = depth;
    type.name = name;
    return type;
}

// The address is where the parameter itself lies, not what it points to. For an int* parameter the
// caller therefore passes the address of the pointer variable, and the formatter follows one more
// step to reach the int.
platform::FrameParameter in_memory(const std::string& name, platform::DebugType type, const void* address) {
    platform::FrameParameter parameter;
    parameter.name = name;
    parameter.type = type;
    parameter.where = platform::FrameParameter::Where::Memory;
    parameter.address = reinterpret_cast<std::uintptr_t>(address);
    return parameter;
}

// The value stands for the raw 64 bits of the register, so a narrower type has to be cut out of it
// by its size.
platform::FrameParameter in_register(const std::string& name, platform::DebugType type, std::uint64_t value) {
    platform::FrameParameter parameter = in_memory(name, type, nullptr);
    parameter.where = platform::FrameParameter::Where::Register;
    parameter.register_value = value;
    return parameter;
}

// Addresses differ from run to run, so the expected texts are put together with the stream's own
// form of a pointer.
std::string pointer_text(const void* pointer) {
    std::ostringstream out;
    out << pointer;
    return out.str();
}

TEST(CallStackParameters, DeclarationsAndValues) {
    const int five = 5;
    const int* five_pointer = &five;
    const int* const* five_pointer_pointer = &five_pointer;
    const int* null_int = nullptr;
    const char* null_text = nullptr;
    const char* bee = "bee";
    // A pointer that is not null but leads to memory that cannot be read. The log must survive it
    // and write <bad string>, where a null text gives <bad ptr>.
    const char* unreadable_text = reinterpret_cast<const char*>(16);
    // The middle character does not fit the log's narrow text and is written as a question mark,
    // giving h?!.
    const wchar_t* wide = L"h\u0100!";
    const char* arguments[] = {"prog", nullptr};
    // A real pointer variable is needed here: the address of the array would lead straight to the
    // first text pointer, one level short of a char**.
    const char* const* argv = arguments;
    const tovek::math::Vector3<float> vector{1.0f, 2.5f, 3.0f};
    const tovek::math::Point3<int> point{4, -5, 6};
    const std::string hello = "hello";
    const std::string* hello_pointer = &hello;
    const bool yes = true;
    const char letter = 'x';
    const float one_and_a_half = 1.5f;
    // An eight-byte Float is read as a double, yet its type is still written as float.
    const double quarter = 2.25;
    const long minus_seven = -7;
    const std::string string_type = "std::__cxx11::basic_string<char, std::char_traits<char>, std::allocator<char> >";

    platform::DebugType enumeration;  // an enumeration: no description, the value of its integer
    enumeration.base = BaseKind::Int;
    enumeration.base_size = 4;
    // Only the place is changed to Unknown, so the type and name are still written and just the
    // value becomes <bad ptr>.
    platform::FrameParameter unknown = in_memory("gone", base_type(BaseKind::Int, 4), nullptr);
    unknown.where = platform::FrameParameter::Where::Unknown;

    const struct {
        const char* name;
        platform::FrameParameter parameter;
        // A std::string, since several expected texts contain addresses known only at run time.
        std::string text;
    } cases[] = {
        {"int", in_memory("count", base_type(BaseKind::Int, 4), &five), "int count = 5"},
        {"pointer to int", in_memory("p", base_type(BaseKind::Int, 4, 1), &five_pointer),
         "int* p = " + pointer_text(&five) + "(5)"},
        {"null pointer to int", in_memory("p", base_type(BaseKind::Int, 4, 1), &null_int), "int* p = 0x00000000(<bad ptr>)"},
        {"two levels: two values written", in_memory("pp", base_type(BaseKind::Int, 4, 2), &five_pointer_pointer),
         "int** pp = " + pointer_text(&five_pointer) + "(" + pointer_text(&five) + ")"},
        {"null character pointer", in_memory("name", base_type(BaseKind::Char, 1, 1), &null_text), "char* name = <bad ptr>"},
        {"text", in_memory("name", base_type(BaseKind::Char, 1, 1), &bee), "char* name = \"bee\""},
        {"unreadable text", in_memory("name", base_type(BaseKind::Char, 1, 1), &unreadable_text),
         "char* name = <bad string>"},
        {"wide text", in_memory("w", base_type(BaseKind::WideChar, sizeof(wchar_t), 1), &wide), "WCHAR* w = \"h?!\""},
        {"arguments", in_memory("argv", base_type(BaseKind::Char, 1, 2), &argv),
         "char** argv = " + pointer_text(arguments) + "(\"prog\")"},
        {"vector", in_memory("v", class_type("tovek::math::Vector3<float>"), &vector), "Vector3F v = {1, 2.5, 3}"},
        {"point", in_memory("p", class_type("tovek::math::Point3<int>"), &point), "Point3I p = {4, -5, 6}"},
        {"string", in_memory("s", class_type(string_type), &hello), "string s = \"hello\""},
        {"string by reference", in_memory("s", class_type(string_type, 1), &hello_pointer),
         "string* s = " + pointer_text(&hello) + "(\"hello\")"},
        {"other class", in_memory("farm", class_type("tovek::harvora::Farm"), &five), "tovek::harvora::Farm farm"},
        {"pointer to another class", in_memory("this", class_type("Lumo::Widget", 1), &five_pointer),
         "Lumo::Widget* this = " + pointer_text(&five)},
        {"bool", in_memory("b", base_type(BaseKind::Bool, 1), &yes), "bool b = true"},
        {"char", in_memory("c", base_type(BaseKind::Char, 1), &letter), "char c = 'x'"},
        {"float", in_memory("f", base_type(BaseKind::Float, 4), &one_and_a_half), "float f = 1.5"},
        {"double", in_memory("d", base_type(BaseKind::Float, 8), &quarter), "float d = 2.25"},
        {"long", in_memory("l", base_type(BaseKind::Long, 8), &minus_seven), "long l = -7"},
        {"int in a register", in_register("r", base_type(BaseKind::Int, 4), 0x1234'FFFF'FFFF), "int r = -1"},
        {"unsigned in a register", in_register("u", base_type(BaseKind::UInt, 4), 0xFFFF'FFFF), "UINT u = 4294967295"},
        {"text through a register", in_register("name", base_type(BaseKind::Char, 1, 1), reinterpret_cast<std::uintptr_t>(bee)),
         "char* name = \"bee\""},
        {"a value nowhere to be read", unknown, "int gone = <bad ptr>"},
        {"enumeration", in_memory("kind", enumeration, &five), " = 5"},
    };
    // In the register rows the type's size decides: 0x1234FFFFFFFF as a four-byte int keeps
    // FFFFFFFF and reads -1, and the same low bits as unsigned read 4294967295.
    for (const auto& c : cases) EXPECT_EQ(tovek::log_parameter(c.parameter), c.text) << c.name;
}

TEST(CallStackParameters, FrameLinesWithParameters) {
    const int five = 5;
    const char* bee = "bee";
    const std::vector<platform::FrameParameter> parameters = {
        in_memory("count", base_type(BaseKind::Int, 4), &five), in_memory("name", base_type(BaseKind::Char, 1, 1), &bee)};
    // The parameters with their values take the place of the list in the demangled name, and the
    // const after it is dropped.
    EXPECT_EQ(tovek::call_stack_line(named("tovek::harvora::Zeda::plant(int, char const*) const"), parameters),
              "tovek::harvora::Zeda::plant(int count = 5, char* name = \"bee\");");
    // Without a function name the address form is used and the parameters are left out.
    EXPECT_EQ(tovek::call_stack_line(named(""), parameters), "0x00000000();");

    const struct {
        const char* demangled;
        const char* name;
    } names[] = {
        {"f(int)", "f"},
        {"(anonymous namespace)::f(int, char const*)", "(anonymous namespace)::f"},
        {"Lumo::Widget::Draw(Lumo::Graphics*) const", "Lumo::Widget::Draw"},
        {"g(void (*)(int)) [clone .isra.0]", "g"},
        {"Lumo::Thing::operator()(int) &&", "Lumo::Thing::operator()"},
        {"main", "main"},
    };
    // The cut must fall at the parameter list, not at the first parenthesis: "(anonymous
    // namespace)" and "operator()" contain parentheses that belong to the name.
    for (const auto& c : names) EXPECT_EQ(tovek::function_name_only(c.demangled), c.name) << c.demangled;

    EXPECT_STREQ(tovek::base_type_name(6), "int");
    EXPECT_STREQ(tovek::base_type_name(14), "ULONG");
    EXPECT_STREQ(tovek::base_type_name(31), "HRESULT");
    EXPECT_STREQ(tovek::base_type_name(4), "unknown_type");
}

TEST(CallStackTimeoutLine, FormattedWithoutAllocation) {
    char line[64];
    const std::size_t length = tovek::call_stack_timeout_line(line, sizeof line, 5000);
    EXPECT_EQ(std::string(line, length), "\nCallStack - log timeout error ( 5000 ms )\n");
    // The inner call fills the buffer before the string is built from it, because arguments are
    // evaluated before the constructor runs.
    EXPECT_EQ(std::string(line, tovek::call_stack_timeout_line(line, sizeof line, 0)),
              "\nCallStack - log timeout error ( 0 ms )\n");
    // The limit passed is 10 although the array holds 64 bytes. A line that does not fit gives
    // length 0, not a shortened text.
    EXPECT_EQ(tovek::call_stack_timeout_line(line, 10, 5000), 0u) << "too small a buffer";
}

tovek::CrashDump sample_dump() {
    tovek::CrashDump dump;
    dump.signal = 11;
    dump.code = 1;
    dump.fault_address = 0x10;
    dump.thread_id = 4242;
    dump.registers = {{"RIP", 0x401234}, {"RSP", 0x7ffc0000}};
    dump.frames = {0x401234, 0x401300};
    // The listing depends on this range: it starts at 0x400000 with file offset 0 and covers both
    // frame addresses.
    dump.maps = "00400000-00402000 r-xp 00000000 08:01 12 /usr/games/harvora\n";
    dump.stack_first = 0x7ffc0000;
    // The zero in the middle shows that the stack is kept as counted bytes and does not end at a
    // NUL.
    dump.stack = {1, 2, 3, 0, 255};
    return dump;
}

TEST(CrashDumpFormat, RoundTripAndListing) {
    const std::string bytes = tovek::encode_crash_dump(sample_dump());
    // The length is given because the eighth byte is a NUL, at which a plain literal would end
    // after seven.
    EXPECT_EQ(bytes.substr(0, 8), std::string("HRVDUMP\0", 8));
    tovek::CrashDump read;
    std::string error;
    ASSERT_TRUE(tovek::decode_crash_dump(bytes, read, error)) << error;
    EXPECT_EQ(read.signal, 11);
    EXPECT_EQ(read.code, 1);
    EXPECT_EQ(read.fault_address, 0x10u);
    EXPECT_EQ(read.thread_id, 4242u);
    EXPECT_EQ(read.registers, sample_dump().registers);
    EXPECT_EQ(read.frames, sample_dump().frames);
    EXPECT_EQ(read.maps, sample_dump().maps);
    EXPECT_EQ(read.stack_first, 0x7ffc0000u);
    EXPECT_EQ(read.stack, sample_dump().stack);

    const std::string listing = tovek::print_crash_dump(read);
    EXPECT_NE(listing.find("Signal: 11 (code 1)"), std::string::npos) << listing;
    // The module offset is the frame address less the start of its mapping: 0x401234 - 0x400000 =
    // 0x1234.
    EXPECT_NE(listing.find("0x0000000000401234 /usr/games/harvora+0x1234"), std::string::npos) << listing;
    EXPECT_NE(listing.find("RIP  0000000000401234"), std::string::npos) << listing;
    EXPECT_NE(listing.find("000000007ffc0000: 01 02 03 00 ff"), std::string::npos) << listing;
}

TEST(CrashDumpFormat, BrokenDumpsAreRefusedWithAReason) {
    const std::string good = tovek::encode_crash_dump(sample_dump());
    std::string bad_version = good;
    // Byte 8 is the first after the eight-byte mark at the start of the dump, where the version
    // begins.
    bad_version[8] = 2;
    std::string too_many_frames = good;
    // The frame count follows the header (36 bytes), the register count and two registers
    // (12 bytes each): 513 frames.
    too_many_frames[64] = '\x01';
    // The count starts at 36 + 4 + 2 * 12 = 64 with its low byte first, so 01 02 reads as 0x0201 =
    // 513. The dump still holds two frames, so the count itself must be refused before the missing
    // data is noticed.
    too_many_frames[65] = '\x02';
    const struct {
        std::string bytes;
        // A fragment that the error must contain, so the rest of its wording may change.
        const char* reason;
    } cases[] = {
        {"", "not a crash dump"},
        {"HRVDUMP", "not a crash dump"},
        {bad_version, "version"},
        {good.substr(0, 20), "cut short in the header"},
        {good.substr(0, good.size() - 1), "cut short in the stack"},
        {good + "x", "bytes after the end"},
        {too_many_frames, "too many frames"},
    };
    for (const auto& c : cases) {
        tovek::CrashDump dump;
        std::string error;
        EXPECT_FALSE(tovek::decode_crash_dump(c.bytes, dump, error)) << c.reason;
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    }
}

}  // namespace
