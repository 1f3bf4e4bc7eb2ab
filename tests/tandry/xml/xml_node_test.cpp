// The XML node layer: reading through the framework reader, element paths, and the writer's
// layout, escaping and encodings, checked against hand-written documents.
#include <gtest/gtest.h>

#include <string>

#include "tandry/xml/xml_node.h"
#include "tests/support/check_damage.h"
#include "tests/support/temp_folder.h"
#include "tests/tandry/support/tandry_test_support.h"

namespace {

using tovek::tandry::xml::Attribute;
using tovek::tandry::xml::Node;
using tovek::tandry::xml::NodePtr;
using tovek::tandry::xml::XmlNodeReader;

// Start of the text written for a document held as bytes (encoding 0); the two line ends leave an
// empty line before the first element. UTF-8 documents get a declaration of their own, checked in
// the encoding test.
const std::string declaration = "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\r\n\r\n";

// Writes the text to doc.xml, replacing that of an earlier call, and checks that loading succeeds
// or fails as expected. EXPECT is used because ASSERT needs a function returning void; the reader
// comes back even after a failed load, so a test can look at what was kept.
XmlNodeReader load(test_support::TempFolder& temp, const std::string& text, bool expect_ok = true) {
    XmlNodeReader reader;
    EXPECT_EQ(reader.load(temp.write("doc.xml", text)), expect_ok) << text;
    return reader;
}

// Attributes get a line each and are sorted, x before z although read the other way round, while
// an element without attributes stays on one line. Several top elements are accepted, and the
// second follows the first without a line break.
TEST(XmlNode, WritesTheDocumentedLayoutWithAttributesInNameOrder) {
    test_support::TempFolder temp;
    XmlNodeReader reader = load(temp, "<a z=\"2\" x=\"1\"><b/></a><top/>");
    EXPECT_EQ(reader.to_text(), declaration +
                                    "<a\r\n"
                                    "  x=\"1\"\r\n"
                                    "  z=\"2\"\r\n"
                                    ">\r\n"
                                    "  <b/>\r\n"
                                    "</a><top/>");
    // The test does not make the out folder, so save has to. Loading the result and writing it
    // again must give the same text, which fails if the line breaks and indents of the layout turn
    // into content.
    ASSERT_TRUE(reader.save(temp.file("out/saved.xml")));
    EXPECT_EQ(temp.read("out/saved.xml"), reader.to_text());
    XmlNodeReader again;
    ASSERT_TRUE(again.load(temp.file("out/saved.xml")));
    EXPECT_EQ(again.to_text(), reader.to_text());
}

// A node has a single text field, so the y after the child replaces the x before it. The writer
// puts the text after the children.
TEST(XmlNode, KeepsOnlyTheLastPieceOfTextAndWritesItIndented) {
    test_support::TempFolder temp;
    XmlNodeReader reader = load(temp, "<r>x<c/>y</r>");
    ASSERT_EQ(reader.nodes().size(), 1u);
    EXPECT_EQ(reader.nodes()[0]->text, L"y");
    EXPECT_EQ(reader.to_text(), declaration + "<r>\r\n  <c/>\r\n  y\r\n</r>");
}

TEST(XmlNode, EscapedTextAndValuesReadBackUnchanged) {
    test_support::TempFolder temp;
    XmlNodeReader reader;
    // The reader is empty, so this call creates root and item on the way and returns the node of
    // item.
    NodePtr node = reader.set_attribute("root/item", "v", L"a\"b<c>d'e&f\ng &amp;");
    node->text = L"1 < 2 & \"q\"";
    const std::string text = reader.to_text();
    // The line feed is written as the entity cr. The ampersand of the literal &amp; in the value
    // is escaped once more, as otherwise the value would read back as a lone ampersand.
    EXPECT_NE(text.find("v=\"a&quot;b&lt;c&gt;d&apos;e&amp;f&cr;g &amp;amp;\""), std::string::npos) << text;
    ASSERT_TRUE(reader.save(temp.file("e.xml")));
    XmlNodeReader again;
    ASSERT_TRUE(again.load(temp.file("e.xml")));
    std::wstring value;
    ASSERT_TRUE(again.get_attribute("root/item", "v", value));
    EXPECT_EQ(value, L"a\"b<c>d'e&f\ng &amp;");
    EXPECT_EQ(again.find_node("root/item")->text, L"1 < 2 & \"q\"");
}

TEST(XmlNode, EncodingFollowsTheByteOrderMarkAndTheCharacters) {
    test_support::TempFolder temp;
    // Every byte of a document without mark is one character and comes back as that byte.
    std::string latin = "<r v=\"";
    // b is an int because an unsigned char would wrap from 0xFF to 0 and the loop would not end.
    for (int b = 0xA0; b <= 0xFF; ++b) latin += static_cast<char>(b);
    latin += "\"/>";
    XmlNodeReader bytes = load(temp, latin);
    EXPECT_EQ(bytes.encoding(), 0);
    // The opening of the element takes 6 characters and 0xA0 to 0xFF are 96 bytes, so substr(6,
    // 96) is exactly the attribute's value.
    EXPECT_NE(bytes.to_text().find(latin.substr(6, 96)), std::string::npos);
    // rfind limited to position 0 asks whether the text starts with the declaration.
    EXPECT_EQ(bytes.to_text().rfind(declaration, 0), 0u);

    XmlNodeReader utf8 = load(temp, "\xEF\xBB\xBF<r v=\"\xD0\x96\"/>");
    EXPECT_EQ(utf8.encoding(), 1);
    // The bytes D0 96 are the one character U+0416; they come back unchanged, behind the mark and
    // a declaration that names utf-8.
    EXPECT_EQ(utf8.to_text(), "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n\r\n<r\r\n  v=\"\xD0\x96\"\r\n/>");

    // A character the byte form cannot hold makes the document UTF-8 with its mark; names
    // held as bytes are written as their characters.
    bytes.nodes()[0]->find_attribute("v")->set_value(L"\x0416");
    // In the byte form E9 is the character U+00E9, which UTF-8 writes as C3 A9, the name expected
    // after reading back.
    bytes.nodes()[0]->name = "r\xE9";
    ASSERT_TRUE(bytes.save(temp.file("wide.xml")));
    XmlNodeReader wide;
    ASSERT_TRUE(wide.load(temp.file("wide.xml")));
    EXPECT_EQ(wide.encoding(), 1);
    EXPECT_EQ(wide.nodes()[0]->find_attribute("v")->value(), L"\x0416");
    EXPECT_EQ(wide.nodes()[0]->name, "r\xC3\xA9") << "a UTF-8 document keeps its names in UTF-8";
}

TEST(XmlNode, ElementPaths) {
    test_support::TempFolder temp;
    XmlNodeReader reader = load(temp, "<root><item n=\"1\"/><item n=\"2\"/><a><b k=\"x\"/></a></root>");
    struct Case {
        const char* path;
        bool found;
    };
    // Both kinds of slash separate names and may be mixed. An empty segment, be it leading,
    // trailing, doubled or the whole path, finds nothing, and names are case sensitive.
    const Case cases[] = {{"root/a/b", true}, {"root\\a\\b", true}, {"root/a\\b", true}, {"/root/a", false},
                          {"root/a/", false}, {"root//a", false},   {"", false},         {"root/c", false},
                          {"Root/a", false}};
    for (const Case& c : cases) EXPECT_EQ(reader.find_node(c.path) != nullptr, c.found) << c.path;
    // With two elements of the same name, the first in document order is found.
    EXPECT_EQ(reader.find_node("root/item")->find_attribute("n")->value(), L"1");

    std::wstring out = L"unchanged";
    // A failed read leaves the output alone, so a caller can preset it with a default.
    EXPECT_FALSE(reader.get_attribute("root/a/b", "missing", out));
    EXPECT_EQ(out, L"unchanged");

    // set_attribute only fills in an attribute that is absent; changing an existing one goes
    // through set_value on the attribute, as the encoding test does.
    NodePtr b = reader.set_attribute("root/a/b", "k", L"new");
    EXPECT_EQ(b->find_attribute("k")->value(), L"x") << "an existing attribute keeps its value";
    reader.make_node_path("root/a/b");
    EXPECT_EQ(reader.find_node("root/a")->children.size(), 2u) << "the last segment is always new";
    // Two slashes hold no name at all, so there is nothing to create.
    EXPECT_EQ(reader.make_node_path("//"), nullptr);
    // root/a has two b children by now. Removing and finding both settle on the first, the one
    // that carried k.
    reader.remove_attribute("root/a/b", "k");
    EXPECT_EQ(reader.find_node("root/a/b")->find_attribute("k"), nullptr);

    // A node without a name is left out of the text together with its children, even if those have
    // names.
    auto nameless = std::make_shared<Node>();
    nameless->children.push_back(std::make_shared<Node>());
    nameless->children[0]->name = "hidden";
    reader.nodes().push_back(nameless);
    EXPECT_EQ(reader.to_text().find("hidden"), std::string::npos);
}

TEST(XmlNode, AttributeConversions) {
    struct Case {
        const wchar_t* value;
        int as_int;
        float as_float;
        bool as_bool;
    };
    // Numbers are read from the front: a leading blank is skipped and reading stops at the first
    // character that does not fit, so " -42x" gives -42 and "2.5" gives 2 as an int. Without
    // digits the result is 0. As a bool, the exact text "true" counts, but neither "1" nor "TRUE".
    const Case cases[] = {{L"true", 0, 0.0f, true},   {L"1", 1, 1.0f, false},      {L"TRUE", 0, 0.0f, false},
                          {L" -42x", -42, -42.0f, false}, {L"2.5", 2, 2.5f, false}, {L"", 0, 0.0f, false}};
    for (const Case& c : cases) {
        Attribute attribute("a", c.value);
        EXPECT_EQ(attribute.as_int(), c.as_int);
        EXPECT_FLOAT_EQ(attribute.as_float(), c.as_float);
        EXPECT_EQ(attribute.as_bool(), c.as_bool);
    }
}

// A stray entity name, a numeric character reference among them, costs its character, not the
// document: it reads as a lone '&'.
TEST(XmlNode, AnUnknownEntityReadsAsAnAmpersand) {
    test_support::TempFolder temp;
    // In the first value the unknown name shrinks to an ampersand and the 1 behind it stays. In
    // the second the known lt is decoded, while the reference to character 65 gives an ampersand,
    // not the letter A.
    XmlNodeReader reader = load(temp, "<a>\n<b k=\"&bar;1\"/><c x=\"&lt;&#65;\"/></a>");
    EXPECT_FALSE(reader.damaged());
    // ASSERT rather than EXPECT, because the lines below index into these vectors.
    ASSERT_EQ(reader.nodes().size(), 1u);
    ASSERT_EQ(reader.nodes()[0]->children.size(), 2u);
    EXPECT_EQ(reader.nodes()[0]->children[0]->attributes.at(0).value(), L"&1");
    EXPECT_EQ(reader.nodes()[0]->children[1]->attributes.at(0).value(), L"<&");
}

TEST(XmlNode, SyntaxErrorsAndDeepNestingFailButKeepWhatWasRead) {
    test_support::TempFolder temp;
    // Has to exist before the load whose message it is to catch.
    tandry_test::LogCapture log;
    // c is still open when the end tag of b arrives. The element a was complete by then and is
    // kept.
    XmlNodeReader broken = load(temp, "<a x=\"1\"/><b><c></b>", false);
    EXPECT_NE(log.text().find("doc.xml' line 1"), std::string::npos) << log.text();
    ASSERT_GE(broken.nodes().size(), 1u);
    EXPECT_EQ(broken.nodes()[0]->name, "a");

    // 300 levels must fail and 256 must load, so the reader's depth limit has to lie from 256 to
    // 299.
    std::string deep;
    for (int i = 0; i < 300; ++i) deep += "<d>";
    for (int i = 0; i < 300; ++i) deep += "</d>";
    load(temp, deep, false);
    std::string allowed;
    for (int i = 0; i < 256; ++i) allowed += "<d>";
    for (int i = 0; i < 256; ++i) allowed += "</d>";
    load(temp, allowed, true);

    // Unlike the broken document above, the tags match as far as they go, but b is never closed.
    XmlNodeReader cut = load(temp, "<a x=\"1\"/><b><c/>", false);
    EXPECT_TRUE(cut.damaged()) << "a document that ends inside an element is cut short";
    EXPECT_EQ(cut.nodes()[0]->name, "a");

    XmlNodeReader missing;
    // A file that does not exist and an empty path are both ordinary failures that return false
    // and leave no nodes.
    EXPECT_FALSE(missing.load(temp.file("none.xml")));
    EXPECT_FALSE(missing.load(""));
    EXPECT_TRUE(missing.nodes().empty());
}

TEST(XmlNode, AFailedSaveLeavesTheOldFile) {
    test_support::TempFolder temp;
    const std::string file = temp.write("keep.xml", "<old/>");
    // save turns the old file into keep.xml.bak before the new one takes its place. A folder of
    // that name blocks this step, and save must then give up with the old content still under its
    // own name.
    test_support::folder_that_stays(file + ".bak");  // the old file cannot become the backup
    XmlNodeReader reader = load(temp, "<new/>");
    EXPECT_FALSE(reader.save(file));
    EXPECT_EQ(temp.read("keep.xml"), "<old/>");
    EXPECT_FALSE(reader.save(""));
}

}  // namespace
