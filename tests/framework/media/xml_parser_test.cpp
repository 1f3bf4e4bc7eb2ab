/*
 * Feeds small documents to the XML reader and compares everything it reports: the elements in
 * order, the error text and the line it stopped on. ParseWith opens a file and pulls elements
 * until the parser returns false, turning each into one line of text with Describe, so that whole
 * documents compare as lists of strings. Most grammar and encoding cases sit in one table run by a
 * parameterised test. The tests after it cover what needs several steps: failing to open, reading
 * on after a failure, reusing a parser or a record, archives and the nesting limit.
 */
#include "framework/media/XMLParser.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "framework/media/PakFileFunctions.h"
#include "tests/framework/media/media_test_util.h"
#include "tests/support/temp_folder.h"

namespace {

using Lumo::ElementKind;
using Lumo::XMLElement;
using Lumo::XMLParser;

// A wide string as printable ASCII; other characters as \uXXXX.
std::string Show(std::wstring_view text) {
    std::string out;
    for (wchar_t c : text) {
        if (c >= 0x20 && c < 0x7F) {
            out += static_cast<char>(c);
        } else {
            // Backslash, u, four hex digits and the terminator take 7 bytes, and snprintf never
            // writes past the size it is given.
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04X", static_cast<unsigned>(c));
            out += escaped;
        }
    }
    return out;
}

// S|path|name|attr=value;... E|path|name T|path|text I|path|target|text
std::string Describe(const XMLElement& e) {
    std::string out;
    switch (e.kind) {
        case ElementKind::StartTag: out = "S"; break;
        case ElementKind::EndTag: out = "E"; break;
        case ElementKind::Text: out = "T"; break;
        case ElementKind::Instruction: out = "I"; break;
        // An unexpected kind becomes a visible "?" in the result, so the comparison fails instead
        // of passing it over.
        default: out = "?"; break;
    }
    // The root has no parents and so an empty path, which gives "S||a" with two bars in a row.
    out += "|" + Show(e.path) + "|" + Show(e.value);
    // For an instruction the value is its target and this is the rest of its text, leading blanks
    // included: <?pi  x ? y?> gives "pi|  x ? y".
    if (e.kind == ElementKind::Instruction) out += "|" + Show(e.instruction);
    if (!e.attributes.empty()) {
        out += "|";
        bool first = true;
        // Attributes come out in name order, not in document order: <a x="&#233;&#x41;"
        // &#x79;="&#10;"> lists "&" before "x".
        for (const auto& [name, value] : e.attributes) {
            if (!first) out += ";";
            first = false;
            out += Show(name) + "=" + Show(value);
        }
    }
    return out;
}

struct Outcome {
    std::vector<std::string> elements;
    std::string error;  // empty: the document ended normally
    // The first line is 1. The value stays 0 when the file could not be opened.
    int line = 0;
};

// The parser comes in by reference so that a caller can run several documents through one object
// and question it afterwards.
Outcome ParseWith(XMLParser& parser, const std::string& path) {
    Outcome outcome;
    if (!parser.OpenFile(path)) {
        outcome.error = Show(parser.GetErrorText());
        outcome.line = parser.GetCurrentLine();
        return outcome;
    }
    XMLElement element;
    // The guard ends the loop if a faulty parser never stops. It also cuts any longer document
    // after exactly 1000 elements, without an error, so tests that need more must read for
    // themselves.
    for (int guard = 0; guard < 1000 && parser.ReadNextElement(element); ++guard)
        outcome.elements.push_back(Describe(element));
    // ReadNextElement returns false both at the end and on a failure; only HasFailed tells them
    // apart.
    if (parser.HasFailed()) outcome.error = Show(parser.GetErrorText());
    outcome.line = parser.GetCurrentLine();
    return outcome;
}

Outcome ParseFile(const std::string& path) {
    XMLParser parser;
    return ParseWith(parser, path);
}

struct DocumentCase {
    const char* name;
    // A std::string rather than a C string, because some documents contain zero bytes.
    std::string bytes;
    std::vector<std::string> elements;
    std::string error;
    int line;
};

// A case prints as its name, not byte by byte (its padding and its strings' unused bytes
// are never set).
void PrintTo(const DocumentCase& c, std::ostream* os) { *os << c.name; }

class XMLDocumentTest : public testing::TestWithParam<DocumentCase> {};

TEST_P(XMLDocumentTest, ReadsTheElementsAndEndsAsExpected) {
    const DocumentCase& c = GetParam();
    test_support::TempFolder temp;
    // The document goes through a real file, so opening and the detection of the encoding are
    // tested along with the parsing.
    const Outcome outcome = ParseFile(temp.write("doc.xml", c.bytes));
    EXPECT_EQ(outcome.elements, c.elements);
    EXPECT_EQ(outcome.error, c.error);
    EXPECT_EQ(outcome.line, c.line);
}

// Puts the byte order mark first, then the two bytes of each unit. U+20AC becomes 20 AC in
// big-endian order and AC 20 in little-endian order; a character above U+FFFF is already two units
// in the literal and needs no special care.
std::string Utf16(const std::u16string& text, bool bigEndian) {
    std::string out = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
    for (char16_t unit : text) {
        const char high = static_cast<char>(unit >> 8), low = static_cast<char>(unit & 0xFF);
        out += bigEndian ? std::string{high, low} : std::string{low, high};
    }
    return out;
}

// Bytes are decoded as UTF-8 only after this mark. Without it C3 A9 reads as two characters, with
// it as the single U+00E9.
const std::string kUtf8Mark = "\xEF\xBB\xBF";

// Each case's name becomes part of a test name, so it must be unique and made of letters, digits
// and underscores. A document with a zero byte needs its length spelled out: 3 + 1 + 4 = 8. A hex
// escape takes in every hex digit that follows, so the letter after one must not be a to f; z and
// y are used. The line is one more than the line feeds read: " \r\n\t\n" has two and ends on 3.
// Tags left open at the end are no error, but a tag cut short is.
INSTANTIATE_TEST_SUITE_P(
    Documents, XMLDocumentTest,
    testing::Values(
        DocumentCase{"empty", "", {}, "", 1},
        DocumentCase{"only_white_space", " \r\n\t\n", {}, "", 3},
        DocumentCase{"attributes_and_text", "<a x=\"1\" y='2'>t  u</a>",
                     {"S||a|x=1;y='2'", "T|a|t u", "E|a|a"}, "", 1},
        DocumentCase{"self_closing_child", "<a><b/></a>", {"S||a", "S|a|b", "E|a/b|b", "E|a|a"}, "", 1},
        DocumentCase{"self_closing_with_blank", "<a><b /><c x=\"1\"/><d x=\"1\" /></a>",
                     {"S||a", "S|a|b", "E|a/b|b", "S|a|c|x=1", "E|a/c|c", "S|a|d|x=1", "E|a/d|d", "E|a|a"}, "", 1},
        DocumentCase{"lone_slash_between_blanks", "<a><b / ><c x=\"1\" /\t></a>",
                     {"S||a", "S|a|b", "E|a/b|b", "S|a|c|x=1", "E|a/c|c", "E|a|a"}, "", 1},
        DocumentCase{"name_slash_before_blank", "<a><br/ ></a>", {"S||a", "S|a|br", "E|a/br|br", "E|a|a"}, "", 1},
        // A self-closing tag's end tag is its name as written, read back as an end tag: a
        // slash in the name makes it end the part after the slash, blanks in quotes are joined.
        DocumentCase{"self_closing_names_read_back", "<r><c=d/><e&amp;f/><g?/></r>",
                     {"S||r", "S|r|c=d", "E|r/c=d|c=d", "S|r|e&f", "E|r/e&amp;f|e&f", "S|r|g?", "E|r/g?|g?", "E|r|r"},
                     "", 1},
        DocumentCase{"self_closing_name_with_slash", "<r><a/b/></r>", {"S||r", "S|r|a/b"},
                     "End 'a/b' Doesn't Match Start 'b'", 1},
        DocumentCase{"self_closing_quoted_name", "<r><a\"x  y\"/></r>", {"S||r", "S|r|ax  y"},
                     "End 'ax y' Doesn't Match Start 'ax  y'", 1},
        DocumentCase{"value_slash_marks_self_closing", "<a b=\"x/\">", {"S||a|b=x", "E|a|a"}, "", 1},
        DocumentCase{"value_slash_kept_before_blank", "<a b=\"x/\" >", {"S||a|b=x/"}, "", 1},
        DocumentCase{"self_closing_value_decoded_once", "<a b=\"x&amp;y&lt;z;\"/>", {"S||a|b=x&y<z;", "E|a|a"}, "", 1},
        DocumentCase{"self_closing_value_slash_decoded_once", "<a b=\"&amp;lt;/\">", {"S||a|b=&lt;", "E|a|a"}, "", 1},
        DocumentCase{"blanks_around_equals", "<a x = \"1\"  y= \"\" z =\"3\" >", {"S||a|x=1;y=;z=3"}, "", 1},
        DocumentCase{"later_attribute_wins", "<a x=\"1\" x=\"2\"/>", {"S||a|x=2", "E|a|a"}, "", 1},
        DocumentCase{"comment_needs_blank", "<!--note-->", {"S||!--note--"}, "", 1},
        DocumentCase{"comment_skipped", "<!-- note -- > -->\n<a/>", {"S||a", "E|a|a"}, "", 2},
        DocumentCase{"declaration", "<?xml version=\"1.0\" encoding=\"utf-8\"?><r/>",
                     {"I||xml| version=\"1.0\" encoding=\"utf-8\"", "S||r", "E|r|r"}, "", 1},
        DocumentCase{"instruction_inside", "<a><?pi  x ? y?></a>", {"S||a", "I|a|pi|  x ? y", "E|a|a"}, "", 1},
        DocumentCase{"greater_in_text", "<a>x>y</a>", {"S||a"}, "Unexpected '>'", 1},
        DocumentCase{"greater_in_quoted_text", "<a>\"x>y\" <b></a>", {"S||a", "T|a|\"x>y\"", "S|a|b"},
                     "End 'a' Doesn't Match Start 'b'", 1},
        DocumentCase{"quoted_text_keeps_blanks", "<a> \"p  q\"  r </a>", {"S||a", "T|a|\"p  q\" r", "E|a|a"}, "", 1},
        DocumentCase{"entities", "<a>&lt;b&gt; &amp;amp; &quot;&apos;&nbsp;&cr;x AT&T</a>",
                     {"S||a", "T|a|<b> &amp; \"' \\u000Ax AT&T", "E|a|a"}, "", 1},
        DocumentCase{"character_references_are_unknown_names",
                     "<a x=\"&#233;&#x41;\" &#x79;=\"&#10;\">&#65;&#x20AC;&#x1F600;</a>",
                     {"S||a|&=&;x=&&", "T|a|&&&", "E|a|a"}, "", 1},
        DocumentCase{"entities_in_names_not_in_paths", "<a&amp;b x&lt;=\"&gt;\"><c/></a&amp;b>",
                     {"S||a&b|x<=>", "S|a&amp;b|c", "E|a&amp;b/c|c", "E|a&amp;b|a&b"}, "", 1},
        DocumentCase{"end_of_file_in_tag", "<r>\n<a", {"S||r"}, "Unexpected End of File", 2},
        DocumentCase{"end_tag_mismatch", "<a>\n</b>", {"S||a"}, "End 'b' Doesn't Match Start 'a'", 2},
        DocumentCase{"end_without_start", "</a>", {}, "Unexpected End", 1},
        DocumentCase{"less_in_tag", "<a <b>", {}, "Unexpected '<'", 1},
        DocumentCase{"control_character", "<a>\x01</a>", {"S||a"}, "Illegal Character", 1},
        DocumentCase{"zero_byte", std::string("<a>\0</a>", 8), {"S||a"}, "Illegal Character", 1},
        DocumentCase{"text_after_root", "<a/>junk", {"S||a", "E|a|a"}, "Unexpected End of File", 1},
        DocumentCase{"blank_after_root", "<a/> \n ", {"S||a", "E|a|a"}, "", 2},
        DocumentCase{"open_tags_at_end", "<a><b>", {"S||a", "S|a|b"}, "", 1},
        DocumentCase{"line_feeds_in_comment_and_value", "<!-- a\nb -->\n<a x=\"1\n2\"\n>\n</b>",
                     {"S||a|x=1\\u000A2"}, "End 'b' Doesn't Match Start 'a'", 6},
        DocumentCase{"apostrophes_are_ordinary", "<a x='1 2'/>", {"S||a|2'/=;x='1"}, "", 1},
        DocumentCase{"bytes_without_mark", "<a>\xC3\xA9\xFF</a>", {"S||a", "T|a|\\u00C3\\u00A9\\u00FF", "E|a|a"}, "", 1},
        DocumentCase{"utf8_with_mark", kUtf8Mark + "<a>\xC3\xA9\xE2\x82\xAC</a>",
                     {"S||a", "T|a|\\u00E9\\u20AC", "E|a|a"}, "", 1},
        DocumentCase{"utf8_four_bytes", kUtf8Mark + "<a>\xF0\x9F\x98\x80z</a>", {"S||a", "T|a|\\uFFFDz", "E|a|a"}, "", 1},
        DocumentCase{"utf8_five_bytes", kUtf8Mark + "<a>\xF8\x88\x80\x80\x80z</a>", {"S||a", "T|a|\\uFFFDz", "E|a|a"},
                     "", 1},
        DocumentCase{"utf8_stray_continuation", kUtf8Mark + "<a>\x80</a>", {"S||a"}, "Illegal Character", 1},
        DocumentCase{"utf8_illegal_inside_text", kUtf8Mark + "<a>x\xC3(</a>", {"S||a"}, "Unexpected End of File", 1},
        DocumentCase{"utf8_overlong_two", kUtf8Mark + "<a>\xC0\x80</a>", {"S||a"}, "Illegal Character", 1},
        DocumentCase{"utf8_overlong_three", kUtf8Mark + "<a>\xE0\x80\x80</a>", {"S||a"}, "Illegal Character", 1},
        DocumentCase{"utf8_surrogate", kUtf8Mark + "<a>\xED\xA0\x80</a>", {"S||a"}, "Illegal Character", 1},
        DocumentCase{"utf8_six_byte_lead", kUtf8Mark + "<a>\xFC\x84\x80\x80\x80\x80</a>", {"S||a"},
                     "Illegal Character", 1},
        DocumentCase{"utf8_cut_short", kUtf8Mark + "<a>\xE2\x82", {"S||a"}, "Illegal Character", 1},
        DocumentCase{"utf16_little_endian", Utf16(u"<a x=\"\u00E9\">\u20AC</a>", false),
                     {"S||a|x=\\u00E9", "T|a|\\u20AC", "E|a|a"}, "", 1},
        DocumentCase{"utf16_big_endian", Utf16(u"<a>\u20AC\n</a>", true), {"S||a", "T|a|\\u20AC", "E|a|a"}, "", 2},
        DocumentCase{"utf16_surrogate_pair", Utf16(u"<a>\U0001F600z</a>", false), {"S||a", "T|a|\\uFFFDz", "E|a|a"},
                     "", 1},
        DocumentCase{"utf16_broken_pair", Utf16(u"<a>x\xD83Dy</a>", false), {"S||a"}, "Unexpected End of File", 1},
        DocumentCase{"utf16_lone_trailing_byte", Utf16(u"<a/>", false) + "\x20", {"S||a", "E|a|a"}, "", 1}),
    [](const testing::TestParamInfo<DocumentCase>& info) { return std::string(info.param.name); });

// An entity name the reader does not know reads as a lone '&' (the name and the ';' dropped),
// wherever it stands, a numeric character reference among them, and the document reads on to
// its end.
TEST(XMLParserTest, AnUnknownEntityReadsAsALoneAmpersand) {
    const std::string many = "<r>" + [] {
        std::string texts;
        for (int i = 0; i < 7; ++i) texts += "<t>&x" + std::to_string(i) + ";</t>\n";
        return texts;
    }() + "</r>";
    // There is no error column, since each of these documents must be read to its end without one.
    const struct {
        const char* name;
        std::string bytes;
        std::vector<std::string> elements;
        int line;
    } cases[] = {
        {"in a text", "<a>&lt;b&gt;&foo;</a>", {"S||a", "T|a|<b>&", "E|a|a"}, 1},
        {"in an attribute", "<a k=\"&bar;1\">t</a>", {"S||a|k=&1", "T|a|t", "E|a|a"}, 1},
        {"line of the element", "<r>\n<a x=\"1\">caf&eacute;</a>\n</r>", {"S||r", "S|r|a|x=1", "T|r/a|caf&", "E|r/a|a", "E|r|r"}, 3},
        {"a text over lines", "<r>\n\n  x &foo;\n  y\n</r>", {"S||r", "T|r|x & y", "E|r|r"}, 5},
        {"no character", "<r>\n<a\n x=\"&#0;\"/>\n</r>", {"S||r", "S|r|a|x=&", "E|r/a|a", "E|r|r"}, 4},
        {"in an instruction target", "<?p&q;i x?><a/>", {"I||p&i| x", "S||a", "E|a|a"}, 1},
        {"a long name", "<r>&" + std::string(100, 'n') + ";</r>", {"S||r", "T|r|&", "E|r|r"}, 1},
        {"seven in one document", many,
         {"S||r", "S|r|t", "T|r/t|&", "E|r/t|t", "S|r|t", "T|r/t|&", "E|r/t|t", "S|r|t", "T|r/t|&", "E|r/t|t",
          "S|r|t", "T|r/t|&", "E|r/t|t", "S|r|t", "T|r/t|&", "E|r/t|t", "S|r|t", "T|r/t|&", "E|r/t|t",
          "S|r|t", "T|r/t|&", "E|r/t|t", "E|r|r"},
         8},
        {"references beside known ones", "<a x=\"&amp;&#65;\">&lt;&#x42;</a>", {"S||a|x=&&", "T|a|<&", "E|a|a"}, 1},
    };
    for (const auto& c : cases) {
        // Adds the case's name to any failure message inside the loop; the file name is the same
        // for all of them.
        SCOPED_TRACE(c.name);
        test_support::TempFolder temp;
        const std::string path = temp.write("doc.xml", c.bytes);
        XMLParser parser;
        const Outcome outcome = ParseWith(parser, path);
        EXPECT_EQ(outcome.elements, c.elements);
        EXPECT_EQ(outcome.error, "");
        EXPECT_EQ(outcome.line, c.line);
    }
}

TEST(XMLParserTest, MissingFileFailsWithItsName) {
    test_support::TempFolder temp;
    XMLParser parser;
    // This only forms a path. Nothing is written there, so the open must fail.
    const std::string name = temp.file("no_such.xml");
    EXPECT_FALSE(parser.OpenFile(name));
    EXPECT_TRUE(parser.HasFailed());
    EXPECT_EQ(Show(parser.GetErrorText()), "Unable to open file " + name);
    EXPECT_EQ(parser.GetCurrentLine(), 0);
    EXPECT_EQ(parser.GetFileName(), "");
    XMLElement element;
    // Reading after a failed open is allowed and simply yields nothing.
    EXPECT_FALSE(parser.ReadNextElement(element));
}

TEST(XMLParserTest, FolderFailsLikeAMissingFile) {
    test_support::TempFolder temp;
    // Writing a file inside it is what creates the folder. On Linux fopen can succeed on a folder
    // and only the reading fails, so this path needs a check of its own.
    temp.write("data/inside.xml", "<a/>");
    XMLParser parser;
    EXPECT_FALSE(parser.OpenFile(temp.file("data")));
    EXPECT_EQ(Show(parser.GetErrorText()), "Unable to open file " + temp.file("data"));
    EXPECT_EQ(parser.GetCurrentLine(), 0);
}

TEST(XMLParserTest, StopsAfterAFailure) {
    test_support::TempFolder temp;
    XMLParser parser;
    // The first read delivers <a> and the second meets the stray '>'. Well-formed tags follow it,
    // so a parser that carried on would have something to return.
    ASSERT_TRUE(parser.OpenFile(temp.write("bad.xml", "<a>></a><b/>")));
    EXPECT_EQ(parser.GetFileName(), temp.file("bad.xml"));
    XMLElement element;
    EXPECT_TRUE(parser.ReadNextElement(element));
    EXPECT_FALSE(parser.ReadNextElement(element));
    EXPECT_TRUE(parser.HasFailed());
    EXPECT_FALSE(parser.ReadNextElement(element)) << "a failed parser reads nothing more";
    EXPECT_EQ(Show(parser.GetErrorText()), "Unexpected '>'");
}

TEST(XMLParserTest, LargeDocumentAcrossReadBlocks) {
    test_support::TempFolder temp;
    std::string doc = "<list>\n";
    // The lines add up to roughly 260 KB, so names, values and entities fall at many different
    // positions when the file is read in blocks.
    for (int i = 0; i < 5000; ++i) doc += "  <item id=\"" + std::to_string(i) + "\" name=\"n&amp;" + std::to_string(i) + "\">text " + std::to_string(i) + "</item>\n";
    doc += "</list>\n";
    XMLParser parser;
    ASSERT_TRUE(parser.OpenFile(temp.write("big.xml", doc)));
    XMLElement element;
    int items = 0;
    // Reads directly instead of through ParseWith: three elements for each item and two for the
    // list make 15002, far past the guard of 1000.
    while (parser.ReadNextElement(element)) {
        if (element.kind == ElementKind::StartTag && element.value == L"item") {
            // The same record is filled again for each element, so a value left over from an
            // earlier item would fail here. A missing attribute would compare as empty text.
            ASSERT_EQ(element.attributes[L"id"], std::to_wstring(items));
            ASSERT_EQ(element.attributes[L"name"], L"n&" + std::to_wstring(items));
            ++items;
        }
    }
    EXPECT_FALSE(parser.HasFailed()) << Show(parser.GetErrorText());
    EXPECT_EQ(items, 5000);
    EXPECT_EQ(parser.GetCurrentLine(), 5003);
}

// Gives the tests public access to IsReadingUtf8, called here as a subclass would call it.
class Utf8AwareParser : public XMLParser {
public:
    bool ReadsUtf8() const { return IsReadingUtf8(); }
};

TEST(XMLParserTest, DerivedParsersLearnTheEncoding) {
    test_support::TempFolder temp;
    Utf8AwareParser withMark;
    ASSERT_TRUE(withMark.OpenFile(temp.write("a.xml", kUtf8Mark + "<a/>")));
    // Asked before any element is read, so OpenFile itself must already have looked at the mark.
    EXPECT_TRUE(withMark.ReadsUtf8());
    Utf8AwareParser plain;
    ASSERT_TRUE(plain.OpenFile(temp.write("b.xml", "<a/>")));
    EXPECT_FALSE(plain.ReadsUtf8());
}

TEST(XMLParserTest, ReusedParserSeesOnlyTheNewDocument) {
    // The read block keeps the bytes of the last document behind the new one's end.
    test_support::TempFolder temp;
    // The loop below makes a document of more than 70 KB that begins with the mark, so both old
    // text and an old mark could leak into the next one.
    std::string big = kUtf8Mark + "<list>";
    while (big.size() < 70 * 1024) big += "<item a=\"1\">text</item>";
    big += "</list>";
    Utf8AwareParser parser;
    // At 23 bytes an item this holds over 3000 items, and ParseWith stops after 1000 elements:
    // <list> and 333 whole items. The parser is thus left in mid-document with <list> still open
    // when it is opened again.
    const Outcome first = ParseWith(parser, temp.write("big.xml", big));
    EXPECT_EQ(first.error, "");
    EXPECT_TRUE(parser.ReadsUtf8());

    const Outcome small = ParseWith(parser, temp.write("small.xml", "<b/>"));
    // The empty path before b shows that the open <list> was forgotten; otherwise it would read
    // "S|list|b".
    EXPECT_EQ(small.elements, (std::vector<std::string>{"S||b", "E|b|b"}));
    EXPECT_EQ(small.error, "");
    EXPECT_FALSE(parser.ReadsUtf8()) << "no mark in the new document";

    // Two bytes: shorter than a mark, with the old document's mark still in the block.
    const Outcome tiny = ParseWith(parser, temp.write("tiny.xml", "<c"));
    EXPECT_FALSE(parser.ReadsUtf8());
    EXPECT_TRUE(tiny.elements.empty());
    // Only the presence of an error matters here; the exact text for a tag cut short is checked in
    // the table.
    EXPECT_NE(tiny.error, "") << "a document that stops inside a tag fails";

    // Zero bytes read must count as an empty document, not as a reason to go on with what the
    // block still holds.
    const Outcome empty = ParseWith(parser, temp.write("empty.xml", ""));
    EXPECT_TRUE(empty.elements.empty());
    EXPECT_EQ(empty.error, "");
}

TEST(XMLParserTest, ReadsDocumentsFromAnArchive) {
    test_support::TempFolder temp;
    // The entry is stored with a backslash and in lower case but asked for below as XML/doc.xml,
    // so the lookup must ignore both differences.
    temp.write("xml.pak", media_test::BuiltArchive({{"xml\\doc.xml", "<a>\r\n<b c=\"d\"/>\r\n</a>"}}));
    Lumo::PakInterface reader;
    // The reader is never handed to the parser; adding the archive is enough for OpenFile to find
    // the entry.
    ASSERT_TRUE(reader.AddArchive(temp.file("xml.pak")));
    const Outcome archived = ParseFile("XML/doc.xml");
    EXPECT_EQ(archived.elements, (std::vector<std::string>{"S||a", "S|a|b|c=d", "E|a/b|b", "E|a|a"}));
    EXPECT_EQ(archived.error, "");
    EXPECT_EQ(archived.line, 3);
}

}  // namespace

namespace {

// `depth` nested start tags named `name`, then as many end tags, one per line.
std::string Nested(int depth, const std::string& name = "d") {
    std::string doc;
    for (int i = 0; i < depth; ++i) doc += "<" + name + ">\n";
    for (int i = 0; i < depth; ++i) doc += "</" + name + ">\n";
    return doc;
}

TEST(XMLParserTest, DocumentsNestedDeeperThanTheLimitAreRefusedAtTheTagThatGoesTooDeep) {
    test_support::TempFolder temp;
    struct Case {
        const char* name;
        std::string doc;
        std::size_t elements;  // read before the end or the failure
        bool refused;
        int line;
    } cases[] = {
        {"at_the_limit", Nested(256), 512, false, 513},
        {"one_deeper", Nested(257), 256, true, 257},
        {"far_deeper", Nested(100000), 256, true, 257},
        // A slash in a name makes a further level of the path.
        {"a_name_with_a_slash_at_the_limit", "<a/b>\n" + Nested(254) + "</b>\n</a>\n", 511, false, 512},
        {"a_name_with_a_slash_past_it", "<a/b>\n" + Nested(255), 255, true, 256},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        XMLParser parser;
        ASSERT_TRUE(parser.OpenFile(temp.write("deep.xml", c.doc)));
        XMLElement element;
        std::size_t read = 0;
        std::size_t deepest = 0;
        while (parser.ReadNextElement(element)) {
            ++read;
            deepest = std::max(deepest, element.path.size());
        }
        EXPECT_EQ(parser.HasFailed(), c.refused);
        // Callers can tell this refusal from other errors without comparing the message.
        EXPECT_EQ(parser.HasFailedOnDepth(), c.refused);
        EXPECT_EQ(Show(parser.GetErrorText()), c.refused ? "Elements Nested Deeper Than 256" : "");
        EXPECT_EQ(parser.GetCurrentLine(), c.line);
        EXPECT_EQ(read, c.elements);
        // 256 one-letter names joined by 255 slashes make 511 characters, just under the bound of
        // 512.
        EXPECT_LE(deepest, 2u * 256) << "no path holds more than the limit's levels";
    }
}

// Every element owns its path: records kept past later reads keep theirs.
TEST(XMLParserTest, KeptElementsKeepTheirPaths) {
    test_support::TempFolder temp;
    XMLParser parser;
    ASSERT_TRUE(parser.OpenFile(temp.write("kept.xml", "<r><a><b/></a><c>t</c></r>")));
    // Holds copies, described only after the parser has finished, so a path that pointed into the
    // parser's own state would show up wrong.
    std::vector<XMLElement> kept;
    XMLElement element;
    while (parser.ReadNextElement(element)) kept.push_back(element);
    std::vector<std::string> seen;
    for (const XMLElement& e : kept) seen.push_back(Describe(e));
    // A start tag's path ends with its parent, an end tag's with the element itself: b opens under
    // "r/a" and closes under "r/a/b".
    EXPECT_EQ(seen, (std::vector<std::string>{"S||r", "S|r|a", "S|r/a|b", "E|r/a/b|b", "E|r/a|a", "S|r|c", "T|r/c|t",
                                              "E|r/c|c", "E|r|r"}));
}

// A record passed again gets its path right whatever was done with it meanwhile: kept as it
// was, replaced, cleared, or exchanged for another record.
TEST(XMLParserTest, ARecordPassedAgainGetsItsWholePath) {
    test_support::TempFolder temp;
    XMLParser parser;
    ASSERT_TRUE(parser.OpenFile(temp.write("again.xml", "<r><long><b/></long><c>t</c><d><e/></d></r>")));
    XMLElement first;
    XMLElement second;
    std::vector<std::string> seen;
    int read = 0;
    for (;;) {
        // Reads 2, 5, 8 and 11 fill second and all others fill first, so a record often comes back
        // holding a path that is several elements old.
        XMLElement& element = read % 3 == 2 ? second : first;
        if (!parser.ReadNextElement(element)) break;
        // Described before the changes below, so each change can only affect the next read into
        // the same record.
        seen.push_back(Describe(element));
        // Read 4 uses this record again and must give "r/long". The path cleared after read 5
        // returns at read 8 as "r", and the one replaced after read 7 returns at read 9 as "r/d".
        if (read == 3) element.path = L"xyz";        // replaced, of another length
        if (read == 5) element.path.clear();           // cleared
        if (read == 7) element.path = std::wstring();  // a new empty buffer
        ++read;
    }
    EXPECT_FALSE(parser.HasFailed());
    EXPECT_EQ(seen, (std::vector<std::string>{"S||r", "S|r|long", "S|r/long|b", "E|r/long/b|b", "E|r/long|long",
                                              "S|r|c", "T|r/c|t", "E|r/c|c", "S|r|d", "S|r/d|e", "E|r/d/e|e",
                                              "E|r/d|d", "E|r|r"}));
}

TEST(XMLParserTest, ThePathOfAnElementHoldsUntilTheNextReadAndTracksSlashesInNames) {
    test_support::TempFolder temp;
    XMLParser parser;
    // <a/b> turns the path into r/a/b. </b> removes only the last part and leaves r/a, so <d/> is
    // reported there and </r> then meets a, which was never closed.
    ASSERT_TRUE(parser.OpenFile(temp.write("p.xml", "<r><a/b><c/></b><d/></r>")));
    XMLElement element;
    std::vector<std::string> seen;
    while (parser.ReadNextElement(element)) seen.push_back(Describe(element));
    // The end tag "b" closes the part after the last slash, as the path reads.
    EXPECT_EQ(seen, (std::vector<std::string>{"S||r", "S|r|a/b", "S|r/a/b|c", "E|r/a/b/c|c", "E|r/a/b|b", "S|r/a|d",
                                              "E|r/a/d|d"}));
    EXPECT_EQ(Show(parser.GetErrorText()), "End 'r' Doesn't Match Start 'a'") << "the name's first part stays open";
}

}  // namespace
