// Runs the fragment merger as the build does and reads its output with the game's property
// manager.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tandry/properties/tandry_property_manager.h"
#include "tests/support/temp_folder.h"
#include "tests/tools/tool_run.h"

namespace {

// Passes the manager's name, the output path and then the fragments in the order given, which lets
// a test vary that order. No test creates out/, so the tool has to make it.
tool_test::ToolRun Merge(const test_support::TempFolder& temp, const std::string& manager,
                         const std::vector<std::string>& fragments) {
    std::vector<std::string> arguments{manager, temp.file("out/properties.xml")};
    for (const std::string& fragment : fragments) arguments.push_back(temp.file(fragment));
    return tool_test::RunTool(HARVORA_PROPMERGE_TOOL, temp, arguments);
}

std::string Value(const tovek::tandry::TandryPropertyManager& manager, const std::string& group, const std::string& key) {
    const auto* properties = manager.find_properties(group);
    if (properties == nullptr) return "<no group>";
    const auto* property = properties->own_property(key);
    return property ? property->value() : "<no key>";
}

TEST(PropmergeTest, MergesTheFragmentsOfOneManagerInTheWritersFormat) {
    test_support::TempFolder temp;
    // Here position comes before dimensions, while the expected output has dimensions first: the
    // order of keys in a fragment does not carry over.
    temp.write("b.prop.xml",
               "<fragment manager=\"lang\">\n"
               "<root>\n"
               "  <bouquets><bouquet. items=\"1 1 2\"/></bouquets>\n"
               "  <menu image=\"data/images/menu.png\"><play position=\"10; 20\" dimensions=\"100; 30\"/></menu>\n"
               "</root>\n"
               "</fragment>\n");
    temp.write("a.prop.xml",
               "<?xml version=\"1.0\"?>\n<fragment manager=\"lang\">\n"
               "<!-- comments stay out -->\n"
               "<root><bouquets><bouquet. items=\"1 1 1\"/><bouquet. items=\"1 2 1\"/></bouquets></root>\n"
               "</fragment>\n");
    // Belongs to another manager, so a merge for "lang" must accept the file and leave its content
    // out.
    temp.write("c.prop.xml", "<fragment manager=\"common\"><root><vegetations list=\"romashka\"/></root></fragment>");

    // The fragments are given as b, c, a, yet the items of a come first in the expected text. The
    // order of arguments must not decide the result.
    const tool_test::ToolRun run = Merge(temp, "lang", {"b.prop.xml", "c.prop.xml", "a.prop.xml"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const std::string text = temp.read("out/properties.xml");
    // Compared byte for byte, including CRLF endings, the blank line after the declaration, one
    // key to a line and no line break at the end. Both fragments add to the one <bouquets> group:
    // two items from a, then one from b.
    EXPECT_EQ(text,
              "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\r\n\r\n"
              "<root>\r\n"
              "  <bouquets>\r\n"
              "    <bouquet.\r\n      items=\"1 1 1\"\r\n    />\r\n"
              "    <bouquet.\r\n      items=\"1 2 1\"\r\n    />\r\n"
              "    <bouquet.\r\n      items=\"1 1 2\"\r\n    />\r\n"
              "  </bouquets>\r\n"
              "  <menu\r\n    image=\"data/images/menu.png\"\r\n  >\r\n"
              "    <play\r\n      dimensions=\"100; 30\"\r\n      position=\"10; 20\"\r\n    />\r\n"
              "  </menu>\r\n"
              "</root>");
    // The first run found no file to replace, so there is nothing to back up.
    EXPECT_FALSE(temp.exists("out/properties.xml.bak"));

    // The game reads it back as merged, and saving it again gives the same bytes.
    tovek::tandry::TandryPropertyManager manager;
    // Comes before open, so that reading does not rewrite the file that later checks compare.
    manager.suppress_saving();
    ASSERT_TRUE(manager.open(temp.file("out/properties.xml")));
    // The reader turns the repeated name "bouquet." into numbered groups counted from 1 with five
    // digits. 00001 is the first item of a, and 00003 is the only item of b.
    EXPECT_EQ(Value(manager, "root/bouquets/bouquet.00001", "items"), "1 1 1");
    EXPECT_EQ(Value(manager, "root/bouquets/bouquet.00003", "items"), "1 1 2");
    EXPECT_EQ(Value(manager, "root/menu/play", "position"), "10; 20");
    EXPECT_EQ(manager.find_properties("root/vegetations"), nullptr) << "a common fragment in the language file";
    // Ties the tool's writer to the game's: a change of layout in either one has to be made in
    // both.
    EXPECT_EQ(manager.to_text(), text);

    // Running again over unchanged fragments writes the same file.
    ASSERT_EQ(Merge(temp, "lang", {"a.prop.xml", "c.prop.xml", "b.prop.xml"}).exitCode, 0);
    EXPECT_EQ(temp.read("out/properties.xml"), text);
    // Writes to the same output path, so from here on the file holds the common properties and no
    // longer equals text.
    ASSERT_EQ(Merge(temp, "common", {"a.prop.xml", "b.prop.xml", "c.prop.xml"}).exitCode, 0);
    EXPECT_NE(temp.read("out/properties.xml").find("list=\"romashka\""), std::string::npos);
}

// Pairs one good fragment with a faulty one. The good fragment must not be written on its own, so
// a fault anywhere stops the whole merge.
TEST(PropmergeTest, FaultsAreRefusedWithFileAndLineAndWriteNothing) {
    struct Case {
        const char* name;
        const char* second;  // y.prop.xml, merged after x.prop.xml
        const char* message;
    } cases[] = {
        {"group_twice", "<fragment manager=\"lang\">\n<root>\n<a k=\"2\"/></root></fragment>",
         "y.prop.xml:3: group root/a defined twice (first at "},
        {"non_ascii", "<fragment manager=\"lang\">\n<root b=\"caf\xC3\xA9\"/></fragment>",
         "y.prop.xml:2: byte 0xC3 is not printable ASCII"},
        {"bad_name", "<fragment manager=\"lang\">\n<root>\n\n<9lives k=\"1\"/></root></fragment>",
         "y.prop.xml:4: \"9lives\" cannot be an element name"},
        {"key_twice", "<fragment manager=\"lang\">\n<root>\n<b k=\"1\"\n   k=\"2\"/></root></fragment>",
         "y.prop.xml:4: key \"k\" set twice in one element"},
        {"bad_key", "<fragment manager=\"lang\">\n<root -k=\"1\"/></fragment>", "y.prop.xml:2: \"-k\" cannot be a key"},
        {"entity", "<fragment manager=\"lang\">\n<root k=\"a &amp; b\"/></fragment>", "y.prop.xml:2: '&'"},
        {"text", "<fragment manager=\"lang\">\n<root>words</root></fragment>", "y.prop.xml:2: text \"words\""},
        {"other_root", "<fragment manager=\"lang\"/>\n<root k=\"1\"/>", "y.prop.xml:2: <root> lies outside <fragment>"},
        {"unclosed", "<fragment manager=\"lang\">\n<root>\n", "y.prop.xml:3: the fragment ends inside an element"},
        {"mismatch", "<fragment manager=\"lang\">\n<root></rot></fragment>", "y.prop.xml:2: End 'rot' Doesn't Match"},
        {"header", "<fragments manager=\"lang\">", "y.prop.xml:1: a property fragment begins with"},
    };
    for (const Case& c : cases) {
        test_support::TempFolder temp;
        // Defines root/a, which is what group_twice collides with. The other cases fail on
        // y.prop.xml alone.
        temp.write("x.prop.xml", "<fragment manager=\"lang\"><root>\n<a k=\"1\"/></root></fragment>");
        temp.write("y.prop.xml", c.second);
        const tool_test::ToolRun run = Merge(temp, "lang", {"x.prop.xml", "y.prop.xml"});
        EXPECT_EQ(run.exitCode, 1) << c.name;
        // temp.file puts the folder in front of the whole message, giving the full path the tool
        // prints. rfind with position 0 can match only at the start, so this tests for a prefix.
        EXPECT_EQ(run.err.rfind(temp.file(c.message), 0), 0u) << c.name << ": " << run.err;
        EXPECT_FALSE(temp.exists("out/properties.xml")) << c.name;
    }
}

}  // namespace
