// The call-stack lines of the crash log and the crash dump's format and reader.
#include <gtest/gtest.h>

#include <string>

#include "foundation/call_stack_log.h"
#include "foundation/crash_dump.h"

namespace {

platform::StackFrame named(const std::string& function, std::uintptr_t module_offset = 0) {
    platform::StackFrame frame;
    frame.function = function;
    frame.module_offset = module_offset;
    return frame;
}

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
    EXPECT_EQ(tovek::type_alias("int"), "int");
}

TEST(CallStackBlock, HeadedAndCutAtFiveHundredTwelveFrames) {
    EXPECT_EQ(tovek::call_stack_block({named("a()"), named("b")}), "\nCallStack:\n\na();\nb();\n\n");
    std::vector<platform::StackFrame> many(600, named("deep()"));
    const std::string block = tovek::call_stack_block(many);
    std::size_t lines = 0;
    for (std::size_t at = 0; (at = block.find("deep();\n", at)) != std::string::npos; ++at) ++lines;
    EXPECT_EQ(lines, 512u);
}

TEST(CallStackTimeoutLine, FormattedWithoutAllocation) {
    char line[64];
    const std::size_t length = tovek::call_stack_timeout_line(line, sizeof line, 5000);
    EXPECT_EQ(std::string(line, length), "\nCallStack - log timeout error ( 5000 ms )\n");
    EXPECT_EQ(std::string(line, tovek::call_stack_timeout_line(line, sizeof line, 0)),
              "\nCallStack - log timeout error ( 0 ms )\n");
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
    dump.maps = "00400000-00402000 r-xp 00000000 08:01 12 /usr/games/harvora\n";
    dump.stack_first = 0x7ffc0000;
    dump.stack = {1, 2, 3, 0, 255};
    return dump;
}

TEST(CrashDumpFormat, RoundTripAndListing) {
    const std::string bytes = tovek::encode_crash_dump(sample_dump());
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
    EXPECT_NE(listing.find("0x0000000000401234 /usr/games/harvora+0x1234"), std::string::npos) << listing;
    EXPECT_NE(listing.find("RIP  0000000000401234"), std::string::npos) << listing;
    EXPECT_NE(listing.find("000000007ffc0000: 01 02 03 00 ff"), std::string::npos) << listing;
}

TEST(CrashDumpFormat, BrokenDumpsAreRefusedWithAReason) {
    const std::string good = tovek::encode_crash_dump(sample_dump());
    std::string bad_version = good;
    bad_version[8] = 2;
    std::string too_many_frames = good;
    // The frame count follows the header (36 bytes), the register count and two registers
    // (12 bytes each): 513 frames.
    too_many_frames[64] = '\x01';
    too_many_frames[65] = '\x02';
    const struct {
        std::string bytes;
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
