// Runs the particle settings maker as the build does, compares its bytes with files written by
// hand and reads them back with the game's settings reader.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "tandry/particles/particle_settings.h"
#include "tests/support/temp_folder.h"
#include "tests/tools/tool_run.h"
#include "tools/psigen/particle_fields.h"

namespace {

// A source giving every field, in an order other than the file's.
const char kSource[] =
    "# water drops\n"
    "color_end       = 0.7 0.9 1 0\n"
    "blend           = normal\n"
    "emission        = 30\n"
    "lifetime        = 0.25\n"
    "life_min        = 0.4\n"
    "life_max        = 0.6\n"
    "direction       = -1.57\n"
    "spread          = 0.8\n"
    "relative        = 1\n"
    "speed_min       = 50\n"
    "speed_max       = 80\n"
    "gravity_min     = 400\n"
    "gravity_max     = 400\n"
    "radial_min      = -5\n"
    "radial_max      = 5\n"
    "tangential_min  = 0\n"
    "tangential_max  = 2\n"
    "size_start      = 1\n"
    "size_end        = 0.7\n"
    "size_variation  = 0.1\n"
    "spin_start      = 0\n"
    "spin_end        = 3\n"
    "spin_variation  = 0.5\n"
    "color_start     = 0.3 0.6 0.8 1\n"
    "color_variation = 0.2\n"
    "alpha_variation = 0.25\n";

// The file the source makes, written field by field: little-endian words and floats.
struct Fixture {
    // Starts as 128 zero bytes, the full size of a settings file, so bytes that are not written
    // stay zero as the format wants them.
    std::string bytes = std::string(128, '\0');
    // Stores the lowest byte first by shifting, which gives the same file on a machine of either
    // byte order: 1000 is 0x3E8 and becomes E8 03 00 00. The offset is not checked, so at + 3 must
    // stay below 128.
    void word(std::size_t at, std::uint32_t value) {
        for (std::size_t i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
    }
    // Copies the float's bits into an integer and stores them as a word. memcpy is used because
    // reading a float through an integer pointer is undefined. -1 has the bits 0xBF800000 and
    // becomes 00 00 80 BF.
    void number(std::size_t at, float value) {
        std::uint32_t bits = 0;
        std::memcpy(&bits, &value, 4);
        word(at, bits);
    }
};

// Builds the expected file without the tool's own field table, so a mistake in that table cannot
// hide in both sides of a comparison. The values must be kept in step with kSource.
std::string SourceFixture() {
    Fixture f;
    f.word(0, 0x00020000u);
    f.word(4, 30);
    f.number(8, 0.25f);
    f.number(12, 0.4f);
    f.number(16, 0.6f);
    f.number(20, -1.57f);
    f.number(24, 0.8f);
    // The relative flag takes a single byte. Bytes 29 to 31 stay zero and the floats go on at 32.
    f.bytes[28] = 1;
    // In file order: the minimum and maximum of speed, gravity, radial and tangential, then three
    // values each for size and spin, the two colours of four, and the two variations. These 24
    // floats fill 96 bytes, from 32 to the end at 128.
    const float rest[] = {50, 80, 400, 400, -5, 5, 0, 2, 1, 0.7f, 0.1f, 0, 3, 0.5f, 0.3f, 0.6f, 0.8f, 1, 0.7f, 0.9f, 1, 0, 0.2f, 0.25f};
    // color_start begins at index 14, so it lands at 32 + 4 * 14 = 88, the offset the next test
    // uses for it.
    for (std::size_t i = 0; i < std::size(rest); ++i) f.number(32 + 4 * i, rest[i]);
    return f.bytes;
}

// The source has the same name on each call, so a second call in one folder replaces the first
// source. The refusal test relies on that name, as the messages begin with its path.
tool_test::ToolRun MakeSettings(const test_support::TempFolder& temp, const std::string& source, const std::string& output) {
    temp.write("spark.psi.txt", source);
    return tool_test::RunTool(HARVORA_PSIGEN_TOOL, temp, {temp.file("spark.psi.txt"), temp.file(output)});
}

// Changes the first match in a copy of the text. The part to replace must match kSource down to
// its spaces; if it does not, the test is marked as failed and the text comes back unchanged.
std::string Replaced(std::string text, const std::string& from, const std::string& to) {
    const std::size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

TEST(PsigenToolTest, TheFileMatchesOneWrittenByHandAndReadsBack) {
    test_support::TempFolder temp;
    // The particles folder does not exist yet, so the tool must create it.
    const tool_test::ToolRun run = MakeSettings(temp, kSource, "particles/spark.psi");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(temp.read("particles/spark.psi"), SourceFixture());
    // Runs the tool's checker over the hand-written bytes, which shows that the two agree on what
    // a sound file looks like.
    EXPECT_TRUE(harvora::tools::ParticleFileFaults(SourceFixture()).empty());

    tovek::tandry::ParticleEmitterSettings settings;
    ASSERT_TRUE(tovek::tandry::load_particle_settings(temp.file("particles/spark.psi"), settings));
    EXPECT_TRUE(settings.normal_blending);
    EXPECT_EQ(settings.emission, 30);
    EXPECT_FLOAT_EQ(settings.lifetime, 0.25f);
    EXPECT_FLOAT_EQ(settings.direction, -1.57f);
    EXPECT_TRUE(settings.relative);
    // Motion is stored a second and read a step (0.01 s).
    EXPECT_FLOAT_EQ(settings.speed_min, 0.5f);
    EXPECT_FLOAT_EQ(settings.speed_max, 0.8f);
    // Gravity is scaled once by the step, like speed: 400 * 0.01 = 4.
    EXPECT_FLOAT_EQ(settings.gravity_max, 4.0f);
    EXPECT_FLOAT_EQ(settings.radial_acceleration_min, -0.05f);
    EXPECT_FLOAT_EQ(settings.tangential_acceleration_max, 0.02f);
    // Sizes and spin are read as stored, without the factor of 0.01 that motion gets.
    EXPECT_FLOAT_EQ(settings.size_end, 0.7f);
    EXPECT_FLOAT_EQ(settings.spin_end, 3.0f);
    // Exact equality works because the colours pass through as the same floats the literals give,
    // with no arithmetic on the way.
    EXPECT_EQ(settings.color_start, (std::array<float, 4>{0.3f, 0.6f, 0.8f, 1.0f}));
    EXPECT_EQ(settings.color_end, (std::array<float, 4>{0.7f, 0.9f, 1.0f, 0.0f}));
    EXPECT_FLOAT_EQ(settings.alpha_variation, 0.25f);

    // The same source gives the same bytes.
    ASSERT_EQ(MakeSettings(temp, kSource, "again.psi").exitCode, 0);
    EXPECT_EQ(temp.read("again.psi"), temp.read("particles/spark.psi"));
}

TEST(PsigenToolTest, EachFieldLandsAtItsPlace) {
    // One edit of the source, and the bytes it changes in the hand-written file.
    struct Case {
        const char* from;
        const char* to;
        std::size_t offset;
        // Built with an explicit length, since a plain literal would end at its first zero byte.
        // Printable characters stand for their codes: 5000 is 0x459C4000, stored as 00 40 9C 45,
        // where 40 is "@"; 1 is 0x3F800000, ending in 3F, which is "?".
        std::string bytes;
    } cases[] = {
        {"blend           = normal", "blend = additive", 0, std::string(4, '\0')},
        {"emission        = 30", "emission = 1000", 4, std::string("\xE8\x03\0\0", 4)},
        {"lifetime        = 0.25", "lifetime = -1", 8, std::string("\0\0\x80\xBF", 4)},
        {"relative        = 1", "relative = 0", 28, std::string(1, '\0')},
        {"speed_max       = 80", "speed_max = 5000", 36, std::string("\0@\x9C\x45", 4)},
        {"color_start     = 0.3 0.6 0.8 1", "color_start = 1 0 0 0.5", 88,
         std::string("\0\0\x80?\0\0\0\0\0\0\0\0\0\0\0?", 16)},
        {"alpha_variation = 0.25", "alpha_variation = 1", 124, std::string("\0\0\x80?", 4)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.to);
        test_support::TempFolder temp;
        const tool_test::ToolRun run = MakeSettings(temp, Replaced(kSource, c.from, c.to), "spark.psi");
        ASSERT_EQ(run.exitCode, 0) << run.err;
        std::string expected = SourceFixture();
        // Swaps in as many bytes as it takes out, so the size stays 128. Comparing the whole file
        // then also catches an edit that spills into a neighbouring field.
        expected.replace(c.offset, c.bytes.size(), c.bytes);
        EXPECT_EQ(temp.read("spark.psi"), expected);
        tovek::tandry::ParticleEmitterSettings settings;
        // Several edits sit on the edge of what is allowed, such as emission 1000, speed 5000 and
        // the endless lifetime -1, and the game's reader has to take them too.
        EXPECT_TRUE(tovek::tandry::load_particle_settings(temp.file("spark.psi"), settings));
    }
}

TEST(PsigenToolTest, BadSourcesAreRefusedWithFileAndLineAndNothingWritten) {
    struct Case {
        const char* from;
        const char* to;
        const char* message;
    } cases[] = {
        {"emission        = 30", "emission = 0", ":4: emission 0 is outside 1 to 1000"},
        {"emission        = 30", "emission = 2.5", ":4: emission \"2.5\" is not a whole number"},
        {"lifetime        = 0.25", "lifetime = -2", ":5: lifetime -2 is outside 0.01 to 60 (or -1: endless)"},
        {"life_min        = 0.4", "life_min = nan", ":6: life_min \"nan\" is not a number"},
        {"life_min        = 0.4", "life_min = inf", ":6: life_min \"inf\" is not a number"},
        {"life_max        = 0.6", "life_max = 0.3", ":7: life_max is below life_min"},
        {"direction       = -1.57", "direction = 7", ":8: direction 7 is outside -6.2832 to 6.2832"},
        {"relative        = 1", "relative = 2", ":10: relative 2 is outside 0 to 1"},
        {"speed_max       = 80", "speed_max = 9000", ":12: speed_max 9000 is outside -5000 to 5000"},
        {"color_start     = 0.3 0.6 0.8 1", "color_start = 0.3 0.6 0.8", ":25: color_start takes 4 values"},
        {"color_start     = 0.3 0.6 0.8 1", "color_start = 0.3 0.6 1.5 1", ":25: color_start 1.5 is outside 0 to 1"},
        {"blend           = normal", "blend = multiply", ":3: blend \"multiply\" is neither additive nor normal"},
        {"spread          = 0.8", "spread: 0.8 0", ":9: a line is \"key = value\""},
        {"spread          = 0.8", "spreading = 0.8", ":9: unknown field \"spreading\""},
        {"spread          = 0.8", "emission = 20", ":9: emission is given again (line 4 gives it)"},
        {"alpha_variation = 0.25\n", "", ": the field alpha_variation is missing (every field is given)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.to);
        test_support::TempFolder temp;
        // Putting "emission = 20" where spread stood leaves the source with two faults, a repeated
        // field and a missing one. The repeated one must be reported.
        const tool_test::ToolRun run = MakeSettings(temp, Replaced(kSource, c.from, c.to), "spark.psi");
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_EQ(run.err.rfind(temp.file("spark.psi.txt") + c.message, 0), 0u) << run.err;
        EXPECT_FALSE(temp.exists("spark.psi"));
    }
}

// Feeds altered bytes straight to the checker without running the tool, which reaches faults that
// the tool would not write.
TEST(PsigenToolTest, TheCheckFindsEveryFaultOfAFile) {
    const std::string good = SourceFixture();
    struct Case {
        // Offset 12 receives 0x7FC00000, a NaN, and the order of life_min and life_max must not
        // add a second fault for it. Offset 16 receives 0x3DCCCCCD, about 0.1, which is below the
        // life_min of 0.4.
        std::size_t offset;
        std::string bytes;
        const char* fault;
    } cases[] = {
        {0, std::string("\1\0\0\0", 4), "blend 1 is neither 0 (additive) nor 0x00020000 (normal)"},
        {4, std::string("\0\0\0\0", 4), "emission 0 is outside 1 to 1000"},
        {12, std::string("\0\0\xC0\x7F", 4), "life_min nan is not a finite number"},
        {16, std::string("\xCD\xCC\xCC\x3D", 4), "life_max is below life_min"},
        {29, std::string("\1", 1), "the reserved bytes after the relative flag are not zero"},
    };
    for (const Case& c : cases) {
        std::string bytes = good;
        bytes.replace(c.offset, c.bytes.size(), c.bytes);
        const std::vector<std::string> faults = harvora::tools::ParticleFileFaults(bytes);
        // Has to stop the test here, because front() on an empty vector is undefined.
        ASSERT_EQ(faults.size(), 1u) << c.fault;
        EXPECT_EQ(faults.front(), c.fault);
    }
    // One byte short. The size is the only fault given, so no field of a file with the wrong
    // length is judged.
    EXPECT_EQ(harvora::tools::ParticleFileFaults(good.substr(0, 127)),
              std::vector<std::string>{"127 bytes where a settings file has 128"});
}

}  // namespace
