// The line tables and fragment headers of the content tools: what a good file gives, and
// that every bad line is reported with its file and line.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/temp_folder.h"
#include "tools/table_reader/fragment_header.h"
#include "tools/table_reader/table_reader.h"

namespace {

using harvora::tools::FragmentManager;
using harvora::tools::ParseTable;
using harvora::tools::TableError;
using harvora::tools::TableFormat;

// Both field bounds are inclusive, as the messages "3 to 4 belong" below show. Members not named
// here keep the defaults of TableFormat.
TableFormat Format(TableFormat::Split split, std::size_t low, std::size_t high) {
    TableFormat format;
    format.split = split;
    format.minFields = low;
    format.maxFields = high;
    return format;
}

TEST(TableReaderTest, ReadsRecordsSkippingCommentsAndEmptyLines) {
    const auto tabs = ParseTable("images.tsv", "# output\tsource\n\nui/a.png\ta.svg\t32\t16\r\n  \nui/b c.png\tb.svg\t8\t8",
                                 Format(TableFormat::Split::Tabs, 4, 5));
    ASSERT_EQ(tabs.size(), 2u);
    // Numbers count the lines of the text, not the records: the skipped lines make the two records
    // 3 and 5. An error could not point at the right line otherwise.
    EXPECT_EQ(tabs[0].number, 3);
    // The last field is "16", so the carriage return of a "\r\n" line end is not part of the
    // record.
    EXPECT_EQ(tabs[0].fields, (std::vector<std::string>{"ui/a.png", "a.svg", "32", "16"}));
    EXPECT_EQ(tabs[1].number, 5);
    EXPECT_EQ(tabs[1].fields[0], "ui/b c.png");  // blanks belong to a tab-separated field
    // Integer takes the field's index from zero: index 2 is "32", while error messages count
    // fields from one.
    EXPECT_EQ(tabs[0].Integer(2, 1, 1024, "width"), 32);

    // A run of spaces and a single tab each separate two fields here, which gives five fields in
    // all.
    const auto blanks = ParseTable("sfx.txt", "click   sine\tfreq=880 seed=7 gain=0.25\n", Format(TableFormat::Split::Blanks, 2, 8));
    ASSERT_EQ(blanks.size(), 1u);
    // The 2 is the index of the first key=value field; "click" and "sine" stand before it and are
    // not read as pairs.
    const auto values = harvora::tools::KeyValues(blanks[0], 2, {"freq", "seed", "gain"});
    EXPECT_EQ(values.at("freq"), "880");
    EXPECT_EQ(values.at("seed"), "7");
    double gain = 0;
    EXPECT_TRUE(harvora::tools::ParseNumber(values.at("gain"), 0, 1, gain));
    EXPECT_DOUBLE_EQ(gain, 0.25);
}

// Every case is parsed with 3 to 4 fields allowed, so a case about a bad byte or blank has a
// fitting field count and fails for its own reason only.
TEST(TableReaderTest, BadLinesNameTheFileAndLine) {
    struct Case {
        const char* text;
        TableFormat::Split split;
        const char* message;
    } cases[] = {
        {"a\tb\tc\n\na\t\tc\n", TableFormat::Split::Tabs, "t.txt:3: empty field 2"},
        {"a\tb\tc\na\tb\n", TableFormat::Split::Tabs, "t.txt:2: 2 fields where 3 to 4 belong"},
        {"a b c d e\n", TableFormat::Split::Blanks, "t.txt:1: 5 fields where 3 to 4 belong"},
        {"a\tb \tc\n", TableFormat::Split::Tabs, "t.txt:1: field 2 begins or ends with a blank"},
        {"# fine\na b \xC3\xA9\n", TableFormat::Split::Blanks, "t.txt:2: byte 0xC3 is not printable ASCII"},
        {"a b c\rd\n", TableFormat::Split::Blanks, "t.txt:1: a carriage return inside the line"},
        {"a b c\x01\n", TableFormat::Split::Blanks, "t.txt:1: byte 0x01"},
    };
    for (const Case& c : cases) {
        try {
            ParseTable("t.txt", c.text, Format(c.split, 3, 4));
            // Reached only when nothing was thrown; without it an accepted bad line would pass the
            // test silently.
            ADD_FAILURE() << "accepted: " << c.text;
        } catch (const TableError& error) {
            // rfind with position 0 can match only at the start, so the expected message is a
            // prefix and may stop early, as "byte 0x01" does.
            EXPECT_EQ(std::string(error.what()).rfind(c.message, 0), 0u) << error.what();
        }
    }
}

TEST(TableReaderTest, ValuesOutsideTheirRangeAreRefusedAtTheirLine) {
    const auto lines = ParseTable("f.txt", "\nsans 12 size=x size=3\nsans 0x10 1e400 nan\n", Format(TableFormat::Split::Blanks, 2, 8));
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_THROW(lines[0].Integer(1, 13, 20, "size"), TableError);
    // The same field passes once the lower limit is 1, so the refusal above comes from the range
    // and not from the text "12".
    EXPECT_EQ(lines[0].Integer(1, 1, 20, "size"), 12);
    EXPECT_THROW(lines[1].Integer(1, 0, 100, "size"), TableError);  // no hexadecimal
    // 1e400 is beyond the largest double, about 1.8e308, so it has to be refused although it is
    // written as a number.
    EXPECT_THROW(lines[1].Number(2, 0, 1e300, "gain"), TableError);
    // NaN compares false with both limits; a plain test for "below low or above high" would let it
    // through.
    EXPECT_THROW(lines[1].Number(3, -1, 1, "gain"), TableError);
    // The record has four fields, so index 9 must end in a TableError instead of a read past the
    // end.
    EXPECT_THROW(lines[1].Integer(9, 0, 1, "tenth"), TableError);
    try {
        // "size=x" is no number, yet the repeated key is what gets reported: KeyValues splits
        // pairs and leaves their values to the caller.
        harvora::tools::KeyValues(lines[0], 2, {"size"});
        ADD_FAILURE() << "a key given twice was taken";
    } catch (const TableError& error) {
        EXPECT_STREQ(error.what(), "f.txt:2: key \"size\" given twice");
        EXPECT_EQ(error.file(), "f.txt");
        EXPECT_EQ(error.line(), 2);
        EXPECT_EQ(error.text(), "key \"size\" given twice") << "the text alone, for reports that give the place themselves";
    }
    EXPECT_THROW(harvora::tools::KeyValues(lines[0], 2, {"width"}), TableError);
    EXPECT_THROW(harvora::tools::KeyValues(lines[1], 1, {}), TableError);  // "0x10" has no '='
}

TEST(TableReaderTest, AMissingFileIsReportedByName) {
    test_support::TempFolder temp;
    try {
        // The file is never written to the temporary folder, so opening it has to fail.
        harvora::tools::ReadTable(temp.file("none.txt"), TableFormat{});
        ADD_FAILURE();
    } catch (const TableError& error) {
        EXPECT_EQ(error.line(), 0);
        EXPECT_EQ(std::string(error.what()), temp.file("none.txt") + ": cannot be read");
    }
    temp.write("fonts.txt", "sans12 DejaVuSans.ttf 12\n");
    // A default TableFormat splits at blanks and accepts three fields.
    EXPECT_EQ(harvora::tools::ReadTable(temp.file("fonts.txt"), TableFormat{}).at(0).fields.size(), 3u);
}

TEST(TableReaderTest, FragmentHeaderNamesItsManager) {
    // What follows the opening tag does not disturb the result.
    EXPECT_EQ(harvora::tools::ReadFragmentHeader("a.prop.xml", "<fragment manager=\"common\">\n<root/></fragment>"),
              FragmentManager::Common);
    // An XML declaration and empty lines may come first, and blanks may surround the "=". The text
    // ends right after the tag, so no closing element is needed.
    EXPECT_EQ(harvora::tools::ReadFragmentHeader("a.prop.xml", "<?xml version=\"1.0\"?>\n\n<fragment  manager = \"lang\" >"),
              FragmentManager::Language);
    EXPECT_EQ(harvora::tools::ReadFragmentHeader("a.prop.xml", "<fragment\tmanager=\"lang\"/>"), FragmentManager::Language);
    struct Case {
        const char* text;
        const char* message;
    } cases[] = {
        {"<root/>", "a.prop.xml:1: a property fragment begins with"},
        {"<fragments manager=\"lang\">", "a.prop.xml:1: a property fragment begins with"},
        {"<?xml version=\"1.0\"?>\n<fragment>", "a.prop.xml:2: the fragment names no manager"},
        {"\n\n<fragment manager=\"both\">", "a.prop.xml:3: unknown manager \"both\""},
        {"<fragment manager=common>", "a.prop.xml:1: the manager is not in double quotes"},
        {"<fragment manager=\"lang\" extra=\"1\">", "a.prop.xml:1: the <fragment> element holds more"},
        {"<?xml version=\"1.0\"", "a.prop.xml:1: the XML declaration does not end"},
    };
    for (const Case& c : cases) {
        try {
            harvora::tools::ReadFragmentHeader("a.prop.xml", c.text);
            ADD_FAILURE() << "accepted: " << c.text;
        } catch (const TableError& error) {
            // As with the table lines, only the start of the message is compared.
            EXPECT_EQ(std::string(error.what()).rfind(c.message, 0), 0u) << error.what();
        }
    }
}

}  // namespace
