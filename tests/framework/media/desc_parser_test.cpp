// The descriptor statement language: statements, lists, quotes, escapes, comments, the
// three encodings, line numbers of reports and every error text of the parser.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "font_test_support.h"
#include "tests/support/temp_folder.h"

namespace {

using font_test::RecordingParser;
using Lumo::DescParserW;

// One file and what reading it must produce. `bytes` is the raw content, so it can hold any
// encoding, and `statements` lists the text form of each statement in order. `errorLine` counts
// from 1 and is not looked at when `error` is empty. `name` also becomes part of the test's name,
// so it must be unique and made of letters, digits or underscores.
struct ParseCase {
    const char* name;
    std::string bytes;
    std::vector<std::wstring> statements;
    std::wstring error;  // empty: the read succeeds
    int errorLine;
};

using font_test::Utf16;

// Wraps one token in `depth` lists: a depth of 2 gives "Foo ((x))".
std::string NestedList(int depth) { return "Foo " + std::string(depth, '(') + "x" + std::string(depth, ')'); }

// A case prints as its name, not byte by byte (its padding and its strings' unused bytes are
// never set).
void PrintTo(const ParseCase& c, std::ostream* os) { *os << c.name; }

class DescParserFiles : public ::testing::TestWithParam<ParseCase> {};

// Writes the bytes to a real file and reads them back through the parser, so that decoding and
// line counting are tested along with the grammar.
TEST_P(DescParserFiles, ReadsStatementsAndReportsErrors)
{
    const ParseCase& c = GetParam();
    test_support::TempFolder temp;
    const std::string file = temp.write("font.txt", c.bytes);
    RecordingParser parser;
    EXPECT_EQ(parser.ReadDescriptor(file), c.error.empty());
    // Compared for failing reads too: statements handled before the error stay recorded, and so
    // does a statement whose own handling failed. One with a syntax error never gets that far.
    EXPECT_EQ(parser.statements, c.statements);
    if (c.error.empty()) {
        EXPECT_TRUE(parser.errors.empty());
    } else {
        // A read stops at its first error, so there is exactly one report.
        ASSERT_EQ(parser.errors.size(), 1u);
        EXPECT_EQ(parser.errors[0], c.error);
        EXPECT_EQ(parser.errorLines[0], c.errorLine);
        EXPECT_EQ(parser.errorText, c.error);
    }
    // Outside a read the parser holds no statement.
    EXPECT_TRUE(parser.statementText.empty());
    EXPECT_EQ(parser.currentLine, 0);
}

const ParseCase kParseCases[] = {
    {"Empty", "", {}, L"", 0},
    {"OnlyCommentsAndBlanks", "# one\n\n   # two\r\n\t\n", {}, L"", 0},
    {"TwoStatementsOnALine", "a b;c d", {L"(a, b)", L"(c, d)"}, L"", 0},
    {"StatementSpansLines", "Foo a\r\nb;\n", {L"(Foo, a, b)"}, L"", 0},
    {"NumberSignInsideAToken", "Foo a#b", {L"(Foo, a#b)"}, L"", 0},
    {"CommaSeparatesLikeABlank", "Foo (1,2) (1 2)", {L"(Foo, (1, 2), (1, 2))"}, L"", 0},
    {"NestedLists", "Foo (1 (2, 3) 4)", {L"(Foo, (1, (2, 3), 4))"}, L"", 0},
    {"ListThenToken", "Foo (a)b", {L"(Foo, (a), b)"}, L"", 0},
    {"QuotesKeepSeparators", "Foo 'a;b, c' \"d (e)\"", {L"(Foo, 'a;b, c', \"d (e)\")"}, L"", 0},
    {"EscapedQuoteInQuotes", "Foo 'it\\'s'", {L"(Foo, 'it's')"}, L"", 0},
    {"EscapedCommaOutsideQuotes", "Foo a\\,b", {L"(Foo, a,b)"}, L"", 0},
    {"CommentAfterSemicolon", "Foo ;  # note\n   Bar", {L"(Foo)", L"(Bar)"}, L"", 0},
    {"BlankStatementsSkipped", ";;  ;\nFoo", {L"(Foo)"}, L"", 0},
    {"SingleBytesAboveAscii", "Foo \xE9", {L"(Foo, \u00E9)"}, L"", 0},
    {"OneByteFile", "A", {L"(A)"}, L"", 0},
    {"LittleEndian", Utf16(L"Foo \u20AC;Bar", true), {L"(Foo, \u20AC)", L"(Bar)"}, L"", 0},
    {"BigEndian", Utf16(L"Foo \u20AC;Bar", false), {L"(Foo, \u20AC)", L"(Bar)"}, L"", 0},
    {"SixtyFourLevels", NestedList(64), {L"(Foo, " + std::wstring(64, L'(') + L"x" + std::wstring(64, L')') + L")"}, L"",
     0},
    {"UnexpectedListEnd", "Foo )", {}, L"Unexpected List End", 1},
    {"UnexpectedListStart", "Foo(", {}, L"Unexpected List Start", 1},
    {"UnterminatedList", "Foo (1 (2)", {}, L"Unterminated List", 1},
    {"UnterminatedSingleQuotes", "Foo 'a", {}, L"Unterminated Single Quotes", 1},
    {"UnterminatedDoubleQuotes", "Foo \"a", {}, L"Unterminated Double Quotes", 1},
    {"MissingCommand", "(a) b", {}, L"Missing Command", 1},
    {"DeeperThanSixtyFourLevels", NestedList(65), {}, L"Unterminated List", 1},
    {"LineOfTheStatementsFirstCharacter", "\n\n# c\n  FAIL\n x;", {L"(FAIL, x)"}, L"Failed", 4},
    {"StopsAtTheFailingStatement", "A;\nFAIL;\nB", {L"(A)", L"(FAIL)"}, L"Failed", 2},
    {"LineNumbersInSixteenBits", Utf16(L"A;\r\n\r\nFAIL", true), {L"(A)", L"(FAIL)"}, L"Failed", 3},
};

// Names each test after its row, so a failure points to the table entry instead of an index.
INSTANTIATE_TEST_SUITE_P(Table, DescParserFiles, ::testing::ValuesIn(kParseCases),
                         [](const ::testing::TestParamInfo<ParseCase>& info) { return info.param.name; });

// A file that can't be opened is told apart by the return value alone; no error text is recorded.
TEST(DescParser, MissingFileFailsWithoutReport)
{
    RecordingParser parser;
    EXPECT_FALSE(parser.ReadDescriptor("/no/such/folder/font.txt"));
    EXPECT_TRUE(parser.errors.empty());
}

TEST(DescParser, ColumnOneStartsAStatementWhenAsked)
{
    RecordingParser parser;
    // With both flags set, a semicolon still ends a statement, and so does a line that starts in
    // its first column. The indented "b" therefore continues Foo, while "Bar" begins a new
    // statement without a semicolon before it.
    parser.flags = DescParserW::kSemicolonEndsStatement | DescParserW::kColumnOneStartsStatement;
    EXPECT_TRUE(parser.ReadDescriptorText(L"Foo a\n  b\nBar c"));
    EXPECT_EQ(parser.statements, (std::vector<std::wstring>{L"(Foo, a, b)", L"(Bar, c)"}));
}

TEST(DescParser, LiteralsAndUnquoting)
{
    struct Case {
        std::wstring text;
        bool literal;
        std::wstring unquoted;
    };
    // Numbers with or without a sign and quoted texts are literals; a bare name and the empty text
    // are not. Inside quotes, a quote that directly follows another of its kind is kept: 'it''s'
    // keeps one, and four in a row keep three. A single quote between double quotes is an ordinary
    // character.
    const Case cases[] = {
        {L"12", true, L"12"},     {L"-3", true, L"-3"},       {L"+3", true, L"+3"},
        {L"'abc'", true, L"abc"}, {L"'it''s'", true, L"it's"}, {L"\"a'b\"", true, L"a'b"},
        {L"''''", true, L"'''"},  {L"Name", false, L"Name"},  {L"", false, L""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DescParserW::IsLiteral(c.text), c.literal) << std::string(c.text.begin(), c.text.end());
        EXPECT_EQ(DescParserW::Unquote(c.text), c.unquoted) << std::string(c.text.begin(), c.text.end());
    }
}

TEST(DescParser, TokenizeContinuesFromAPosition)
{
    RecordingParser parser;
    Lumo::ListDataElement list;
    // The position goes in and out. Starting at 4 skips "Foo " so that the name is missing from
    // the list, and the call leaves it at 11, the length of the text.
    int position = 4;
    EXPECT_TRUE(parser.Tokenize(L"Foo (a b) c", &list, false, &position));
    EXPECT_EQ(DescParserW::ElementToText(&list), L"((a, b), c)");
    EXPECT_EQ(position, 11);
}

// A parser whose conversions run against definitions the test stores.
class ConversionParser : public RecordingParser {
public:
    // Defines one single value and one list. The value is stored with its quotes, so a lookup that
    // forgot to remove them would return '3' instead of 3. The test keeps no pointer to these
    // elements and frees none of them.
    ConversionParser()
    {
        SetDefinition(L"Gap", new Lumo::SingleDataElementW(L"'3'"));
        auto* list = new Lumo::ListDataElement;
        list->items.push_back(new Lumo::SingleDataElementW(L"1"));
        list->items.push_back(new Lumo::SingleDataElementW(L"2"));
        SetDefinition(L"Pair", list);
    }
    // Turns text into the argument list that the conversions take; each top-level item becomes one
    // entry of `items`.
    Lumo::ListDataElement Parse(const std::wstring& text)
    {
        Lumo::ListDataElement list;
        EXPECT_TRUE(Tokenize(text, &list, false, nullptr));
        return list;
    }
};

TEST(DescParser, ConversionsLookUpNamesWithoutRegardToCase)
{
    ConversionParser parser;
    // The items by index: 0 and 1 are the same name in two spellings, 2 a quoted text, 3 a list
    // with a name inside, 4 the name of a list, 5 a plain list and 6 an undefined name.
    const Lumo::ListDataElement args = parser.Parse(L"gap GAP 'q' (1 'x' Pair) Pair (a) Nope");
    std::wstring text;
    EXPECT_TRUE(parser.DataToString(args.items[0], text));
    EXPECT_EQ(text, L"3");
    EXPECT_TRUE(parser.DataToString(args.items[1], text));
    EXPECT_EQ(text, L"3");
    EXPECT_TRUE(parser.DataToString(args.items[2], text));
    EXPECT_EQ(text, L"q");
    // Neither a list nor the name of a list converts to a string. Both are refused quietly, as the
    // check for empty errors further down confirms.
    EXPECT_FALSE(parser.DataToString(args.items[3], text));
    EXPECT_FALSE(parser.DataToString(args.items[4], text));

    Lumo::ListDataElement list;
    // The conversion also resolves what is inside the list: 'x' loses its quotes and Pair is
    // replaced by its own list.
    EXPECT_TRUE(parser.DataToList(args.items[3], list));
    EXPECT_EQ(DescParserW::ElementToText(&list), L"(1, x, (1, 2))");

    std::vector<int> ints;
    EXPECT_TRUE(parser.DataToIntList(args.items[4], ints));
    EXPECT_EQ(ints, (std::vector<int>{1, 2}));
    std::vector<std::wstring> strings;
    // Pair expands to a list, which can't be an item of a list of strings, and nothing from the
    // items before it is left in the output.
    EXPECT_FALSE(parser.DataToStringList(args.items[3], strings)) << "an item that is a list";
    EXPECT_TRUE(strings.empty());
    EXPECT_TRUE(parser.errors.empty());

    // An undefined name is reported, unlike a value of the wrong kind. The next call shows the
    // difference: gap is defined but is no list, so it fails and the error count stays at 1.
    EXPECT_FALSE(parser.DataToStringList(args.items[6], strings));
    EXPECT_EQ(parser.errors, (std::vector<std::wstring>{L"Unable to Dereference \"Nope\""}));
    EXPECT_FALSE(parser.DataToStringList(args.items[0], strings)) << "a defined single value";
    EXPECT_EQ(parser.errors.size(), 1u);

    std::vector<double> doubles;
    const Lumo::ListDataElement numbers = parser.Parse(L"(1.5 -2 0.25) (1 x)");
    EXPECT_TRUE(parser.DataToDoubleList(numbers.items[0], doubles));
    EXPECT_EQ(doubles, (std::vector<double>{1.5, -2, 0.25}));
    // The x is neither a number nor a defined name, so the whole list is refused.
    EXPECT_FALSE(parser.DataToDoubleList(numbers.items[1], doubles));
}

TEST(DescParser, DereferenceReportsTheUndefinedName)
{
    ConversionParser parser;
    // Quoted texts and numbers stand for themselves, so X is the one item that needs a definition.
    const Lumo::ListDataElement args = parser.Parse(L"(X 'y' 5)");
    Lumo::ListDataElement out;
    EXPECT_FALSE(parser.Dereference(static_cast<const Lumo::ListDataElement*>(args.items[0]), &out));
    EXPECT_EQ(parser.errors, (std::vector<std::wstring>{L"Unable to Dereference \"X\""}));
}

TEST(DescParser, DefinitionsNestingPastTheLimitFail)
{
    ConversionParser parser;
    Lumo::ListDataElement deep;
    Lumo::ListDataElement* at = &deep;
    // Nests 62 lists inside `deep`, which makes 63 levels in all.
    for (int i = 0; i < 62; ++i) {
        auto* inner = new Lumo::ListDataElement;
        at->items.push_back(inner);
        at = inner;
    }
    // The parser gets a copy of its own, because `deep` is a local object that is destroyed when
    // the test ends.
    parser.SetDefinition(L"Deep", deep.Duplicate());
    Lumo::ListDataElement out;
    // The surrounding list adds one level to the definition's 63, which reaches the limit of 64
    // exactly. Two surrounding lists make 65 and fail, although neither the text nor the
    // definition is too deep by itself.
    const Lumo::ListDataElement fits = parser.Parse(L"(Deep)");
    EXPECT_TRUE(parser.Dereference(static_cast<const Lumo::ListDataElement*>(fits.items[0]), &out));
    const Lumo::ListDataElement tooDeep = parser.Parse(L"((Deep))");
    EXPECT_FALSE(parser.Dereference(static_cast<const Lumo::ListDataElement*>(tooDeep.items[0]), &out));
    EXPECT_EQ(parser.errors, (std::vector<std::wstring>{L"Unterminated List"}));
}

TEST(DescParser, TextFormOfAList)
{
    ConversionParser parser;
    const Lumo::ListDataElement args = parser.Parse(L"(1 (2 3) 4)");
    // Items are joined by a comma and a blank whatever the source text used, and inner lists keep
    // their brackets.
    EXPECT_EQ(DescParserW::ElementToText(args.items[0]), L"(1, (2, 3), 4)");
}

}  // namespace
