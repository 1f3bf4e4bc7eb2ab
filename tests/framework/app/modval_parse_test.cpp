// The parts of the developer value reload that need no marked value: marker texts, the
// literal parsers, the re-parse of a source file into records of markers made here, and the
// search of a block of memory for markers.
#include <gtest/gtest.h>

#include <deque>
#include <string>

#include "framework/app/devtools/ModValParse.h"
#include "framework/app/devtools/ModValReload.h"
#include "platform/message_box.h"
#include "tests/support/temp_folder.h"

namespace {

using namespace Lumo;

// A marker's bytes, made at run time so that the program's image holds no such marker.
std::string MarkerBytes(const std::string& text)
{
    // The length 5 is given because the bytes hold zeros: a plain C string would end after the
    // \x01. The closing zero is added by hand since size() leaves out a std::string's own
    // terminator, and the scan test copies size() bytes. "game.cpp12,3" makes 5 + 10 + 12 + 1 = 28
    // bytes.
    return std::string("\x01\0\0\0\0", 5) + std::string("LUMO") + "MODVAL" + text + std::string(1, '\0');
}

const void* Address(const volatile char* marker) { return const_cast<const char*>(marker); }

TEST(ModValMarkerText, SplitsAFileNameAndTwoNumbers)
{
    const struct {
        const char* text;
        bool marker;
        const char* fileName;
        int line;
        int second;
    } cases[] = {
        {"game.cpp12,3", true, "game.cpp", 12, 3},
        {"src/a b.cpp7,0", true, "src/a b.cpp", 7, 0},
        {"x.cpp,12,3", true, "x.cpp,", 12, 3},        // only the first comma met is passed over
        {"ab1,2", true, "ab", 1, 2},
        {"a1,2", false, "", 0, 0},                   // the stop character is the first
        {"game.cpp12", false, "", 0, 0},             // one number
        {"game.cpp12,", false, "", 0, 0},            // no second number
        {"game.cpp,3", false, "", 0, 0},             // no first number
        {"game.cpp", false, "", 0, 0},               // the scan passed over nothing
        {"", false, "", 0, 0},
        {"x12,3", false, "", 0, 0},                  // every character after the first passed
        {"12,3", false, "", 0, 0},                   // every character passed
        {"a.cpp-1,2", true, "a.cpp-", 1, 2},         // a minus is no part of a number
        {"a.cpp99999999999,1", false, "", 0, 0},     // beyond 32 bits
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const auto parts = SplitMarkerText(c.text);
        ASSERT_EQ(parts.has_value(), c.marker);
        if (!parts)
            continue;
        EXPECT_EQ(parts->fileName, c.fileName);
        EXPECT_EQ(parts->line, c.line);
        EXPECT_EQ(parts->second, c.second);
    }
}

TEST(ModValLiterals, IntegersFloatingValuesAndStrings)
{
    // An integer counts only when the closing parenthesis follows it directly: "12" and "12 )"
    // fail. No digits at all give 0. Hexadecimal may fill all 32 bits, so 0xFFFFFFFF comes back as
    // -1, and a minus is taken before decimal digits but not before 0x.
    const struct {
        const char* text;
        bool isInt;
        int integer;
    } integers[] = {
        {"12)", true, 12},      {"-12)", true, -12},    {")", true, 0},           {"0x10)", true, 16},
        {"0X1f)", true, 31},    {"0xFFFFFFFF)", true, -1}, {"-)", true, 0},        {"-0x10)", false, 0},
        {"00x1)", false, 0},    {"12 )", false, 0},     {"12", false, 0},         {"1.5f)", false, 0},
        {" 12)", false, 0},     {"0x1g)", false, 0},
    };
    for (const auto& c : integers) {
        std::int32_t value = 0;
        EXPECT_EQ(ParseModInt(c.text, value), c.isInt) << c.text;
        if (c.isInt) {
            EXPECT_EQ(value, c.integer) << c.text;
        }
    }

    // Digits may be missing on either side of the point, and one lower-case f may follow;
    // exponents, a capital F and leading spaces are refused. "3)" passes here too, so a whole
    // number is told apart only by trying the integer parser before this one.
    const struct {
        const char* text;
        bool isDouble;
        double value;
    } doubles[] = {
        {"1.5f)", true, 1.5}, {"-2.25)", true, -2.25}, {".5)", true, 0.5},  {"3)", true, 3.0},  {"2.)", true, 2.0},
        {"1e5)", false, 0},   {"1.5F)", false, 0},     {" 1)", false, 0},   {"1.5ff)", false, 0}, {"1.5", false, 0},
    };
    for (const auto& c : doubles) {
        double value = 0.0;
        EXPECT_EQ(ParseModDouble(c.text, value), c.isDouble) << c.text;
        if (c.isDouble) {
            EXPECT_DOUBLE_EQ(value, c.value) << c.text;
        }
    }

    // Raw literals show the text as it stands in a source file, escapes unresolved. After the
    // closing quote the parser asks for nothing, unlike the number parsers: "a"  anything still
    // gives a. An unknown escape such as \q refuses the whole string.
    const struct {
        const char* text;
        bool isString;
        const char* value;
    } strings[] = {
        {R"("abc"))", true, "abc"},
        {R"("a\"b"))", true, "a\"b"},
        {R"("x\ty\n\\"))", true, "x\ty\n\\"},
        {R"("a"  anything)", true, "a"},
        {R"("a\qb"))", false, ""},
        {R"("abc)", false, ""},
        {R"( "a"))", false, ""},
        {"12)", false, ""},
    };
    for (const auto& c : strings) {
        std::string value;
        EXPECT_EQ(ParseModString(c.text, value), c.isString) << c.text;
        if (c.isString) {
            EXPECT_EQ(value, c.value) << c.text;
        }
    }
}

// Runs ReparseModValFile on small source texts against a hand-made line map, with message boxes
// recorded so that a test can check both the stored values and the errors told.
class ModValReparse : public ::testing::Test {
protected:
    void SetUp() override
    {
        platform::clear_shown_message_boxes();
        platform::record_message_boxes(true);
    }
    void TearDown() override
    {
        platform::record_message_boxes(false);
        platform::clear_shown_message_boxes();
    }

    // A registered marker of its own (no file enters use) in the line map of `line`.
    ModValRecord* Mark(ModValFile& file, int line)
    {
        markers.push_back(MarkerBytes("sample.cpp" + std::to_string(line) + ",0"));
        const char* marker = markers.back().data();
        ModValRecord* record = CreateModValRecord(marker);
        file.lines[line] = ModValMarkerEntry{marker, 0};
        return record;
    }

    test_support::TempFolder folder{"harvora-modval"};
    // A deque keeps its elements in place on push_back, which the markers need: line maps hold
    // pointers into these strings, records are found by the same addresses, and some tests mark
    // several lines.
    std::deque<std::string> markers;
};

TEST_F(ModValReparse, StoresTheLiteralOfTheFirstValueSiteOnAMarkedLine)
{
    const struct {
        const char* name;
        const char* source;
        int markedLine;
        bool stored;
        std::int32_t integer;
        double floating;
        const char* text;
    } cases[] = {
        {"hexadecimal", "int a = M(0x10);\n", 1, true, 16, 0.0, ""},
        {"floating, the integer parser failing first", "float f = M(1.5f);\n", 1, true, 0, 1.5, ""},
        {"string with an escaped quote", "s = M(\"a\\\"b\");\n", 1, true, 0, 0.0, "a\"b"},
        {"numbered site", "x = M3(7);\n", 1, true, 7, 0.0, ""},
        {"two sites on a line: the first", "f(M(1), M(2));\n", 1, true, 1, 0.0, ""},
        {"the marked line among others", "a = M(1);\r\nb = M(22);\r\nc = M(3);\r\n", 2, true, 22, 0.0, ""},
        {"after a string holding a site", "s = \"M(5)\"; t = M(6);\n", 1, true, 6, 0.0, ""},
        {"after a character quote", "c = '\"' ? M(4) : 0;\n", 1, true, 4, 0.0, ""},
        {"after a digit separator", "n = 1'000 + M(8);\n", 1, true, 8, 0.0, ""},
        {"a string continued on the next line", "s = \"ab\\\ncd\"; x = M(9);\n", 2, true, 9, 0.0, ""},
        {"in a line comment", "// M(5)\n", 1, false, 0, 0.0, ""},
        {"in a continued line comment", "// one \\\n M(5)\n", 2, false, 0, 0.0, ""},
        {"in a block comment", "/* a\n M(5) */\n", 2, false, 0, 0.0, ""},
        {"after a block comment", "/* a */ x = M(5);\n", 1, true, 5, 0.0, ""},
        {"M preceded by a letter", "xM(5);\n", 1, false, 0, 0.0, ""},
        {"M at the start of the line", "M(5);\n", 1, false, 0, 0.0, ""},
        {"an unmarked line", "x = M(5);\n", 2, false, 0, 0.0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ModValFile file;
        ModValRecord* record = Mark(file, c.markedLine);
        const std::string path = folder.write("source.cpp", c.source);
        // True means that the file was read through without an error, not that a value was stored:
        // the comment cases and the unmarked line return true with overridden still 0.
        EXPECT_TRUE(ReparseModValFile(path, file));
        EXPECT_TRUE(platform::shown_message_boxes().empty());
        EXPECT_EQ(record->overridden, c.stored ? 1 : 0);
        EXPECT_EQ(record->intValue, c.integer);
        EXPECT_DOUBLE_EQ(record->floatValue, c.floating);
        EXPECT_EQ(record->stringValue, c.text);
        EXPECT_EQ(ModValRecordOf(markers.back().data()), record);
    }
}

TEST_F(ModValReparse, ErrorsStopTheReparseWithTheirBox)
{
    const struct {
        const char* name;
        const char* source;
        const char* title;
        const char* message;  // %s stands for the path
    } cases[] = {
        {"negative hexadecimal", "x = M(-0x10);\n", "MODVAL ERROR", "ERROR in %s on line 1.  Parsing Error."},
        {"a space before the literal", "\n\nx = M( 5);\n", "MODVAL ERROR", "ERROR in %s on line 3.  Parsing Error."},
        {"an unclosed string", "s = \"abc;\nx = M(1);\n", "MODVAL ERROR", "ERROR in %s on line 1: Error parsing quotes"},
        {"a string continued to the end", "s = \"abc\\", "MODVAL ERROR", "ERROR in %s on line 1: Error parsing quotes"},
        {"a block comment to the end", "/* a\nb\n", "MODVAL ERROR", "ERROR in %s on line 2: Error parsing c comment"},
        {"a line comment continued to the end", "x;\n// a \\", "MODVAL ERROR",
         "ERROR in %s on line 2: Error parsing c++ comment"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        platform::clear_shown_message_boxes();
        ModValFile file;
        Mark(file, 1);
        Mark(file, 3);
        const std::string path = folder.write("broken.cpp", c.source);
        EXPECT_FALSE(ReparseModValFile(path, file));
        const auto boxes = platform::shown_message_boxes();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].title, c.title);
        std::string expected = c.message;
        expected.replace(expected.find("%s"), 2, path);
        EXPECT_EQ(boxes[0].text, expected);
    }

    platform::clear_shown_message_boxes();
    ModValFile file;
    Mark(file, 1);
    EXPECT_FALSE(ReparseModValFile(folder.file("missing.cpp"), file));
    const auto boxes = platform::shown_message_boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].title, "MODVAL ERROR!");
    EXPECT_EQ(boxes[0].text, "ERROR: Unable to open " + folder.file("missing.cpp") + " for reparsing.");
    EXPECT_EQ(boxes[0].icon, platform::MessageBoxIcon::Error);
}

TEST_F(ModValReparse, ValuesStoredBeforeAFailureStayStored)
{
    ModValFile file;
    ModValRecord* first = Mark(file, 1);
    ModValRecord* broken = Mark(file, 2);
    const std::string path = folder.write("half.cpp", "a = M(5);\nb = M(x);\n");
    EXPECT_FALSE(ReparseModValFile(path, file));
    EXPECT_EQ(first->overridden, 1);
    EXPECT_EQ(first->intValue, 5);
    EXPECT_EQ(broken->overridden, 0);
}

TEST(ModValScan, ABlockGivesItsMarkersToTheFilesLineMaps)
{
    // Noise, a marker whose text is no marker text, a good one, a word with no room for the
    // bytes before it, and a good one across the seam of the search's 1 MiB pieces.
    constexpr std::size_t kSeam = 1 << 20;
    std::string block(kSeam + 4096, 'x');
    const std::string good = MarkerBytes("game.cpp12,3");
    const std::string bad = MarkerBytes("game.cpp12");
    const std::string across = MarkerBytes("other.cpp7,1");
    block.replace(0, 10, std::string("LUMO") + "MODVAL");
    block.replace(100, bad.size(), bad);
    block.replace(300, good.size(), good);
    // The five leading bytes take kSeam - 8 to kSeam - 4, so LUM lies before the seam and OMODVAL
    // after it. Neither side of the seam holds the whole word.
    const std::size_t acrossAt = kSeam - 8;
    block.replace(acrossAt, across.size(), across);
    const auto first = reinterpret_cast<std::uintptr_t>(block.data());

    ModValFileMap files;
    EXPECT_TRUE(ScanBlockForMarkers(first, first + block.size(), files));
    // The size is checked before any operator[], which would add an entry for a missing name and
    // so hide that the scan had not found it.
    ASSERT_EQ(files.size(), 2u);
    EXPECT_FALSE(files["game.cpp"].inUse);
    ASSERT_EQ(files["game.cpp"].lines.size(), 1u);
    // A marker's address is that of its \x01 byte, not of its text 15 bytes further on.
    EXPECT_EQ(Address(files["game.cpp"].lines[12].marker), block.data() + 300);
    EXPECT_EQ(files["game.cpp"].lines[12].second, 3);
    EXPECT_EQ(Address(files["other.cpp"].lines[7].marker), block.data() + acrossAt);

    // A block that ends before a marker text's zero byte holds no marker.
    ModValFileMap none;
    // The good marker fills 300 to 327, its zero byte last; ending at 320 cuts its text after
    // "game.". The bad marker at 100 lies whole within this range and still adds nothing.
    EXPECT_FALSE(ScanBlockForMarkers(first, first + 320, none));
    EXPECT_FALSE(ScanBlockForMarkers(first + 5000, first + 6000, none));
    EXPECT_TRUE(none.empty());
}

}  // namespace
