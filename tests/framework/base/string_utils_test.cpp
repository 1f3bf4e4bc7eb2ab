/*
 * Covers the text helpers: case mapping, narrow and wide conversion, trimming, number parsing,
 * printf-style formatting and XML entity decoding. Most tests walk a table of inputs and exact
 * results, with edge cases such as empty, overlong and malformed text among the rows. The
 * conversions tested first also serve later tests, which use WidenString to feed the wide parser
 * and NarrowString or WideToUtf8 to print failing rows.
 */
#include "framework/base/FormatString.h"
#include "framework/base/NumberUtils.h"
#include "framework/base/StringUtils.h"
#include "framework/base/XmlEntities.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

TEST(StringCaseTest, AsciiOnly) {
    std::string all;
    // Byte 0 is left out, so byte c stands at index c - 1 in the results.
    for (int c = 1; c < 256; ++c) all.push_back(static_cast<char>(c));
    const std::string upper = Lumo::StringToUpper(all);
    const std::string lower = Lumo::StringToLower(all);
    for (int c = 1; c < 256; ++c) {
        const char in = static_cast<char>(c);
        const char expectedUpper = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : in;
        const char expectedLower = (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : in;
        EXPECT_EQ(upper[c - 1], expectedUpper) << c;
        EXPECT_EQ(lower[c - 1], expectedLower) << c;
    }
    // Letters outside ASCII keep their case in wide text as well.
    EXPECT_EQ(Lumo::WStringToUpper(L"ab\u00e9z\u0444_1"), L"AB\u00e9Z\u0444_1");
}

TEST(StringEncodingTest, ByteForCharacter) {
    std::string bytes;
    for (int c = 0; c < 256; ++c) bytes.push_back(static_cast<char>(c));
    const std::wstring wide = Lumo::WidenString(bytes);
    ASSERT_EQ(wide.size(), 256u);
    // Bytes from 0x80 up are negative where char is signed; widened without care they would come
    // out as other character codes than 0x80 to 0xFF.
    for (int c = 0; c < 256; ++c) EXPECT_EQ(static_cast<int>(wide[c]), c);
    EXPECT_EQ(Lumo::NarrowString(wide), bytes);
    EXPECT_EQ(Lumo::ToNarrowString(wide), bytes);
    EXPECT_EQ(Lumo::ToWideString(bytes), wide);
    // Text that is already wide passes through unchanged.
    EXPECT_EQ(Lumo::ToWideString(std::wstring(L"\u0444x")), L"\u0444x");
}

// One character above 0xFF empties the whole result, even after 20000 good ones. An empty result
// therefore means either empty input or failure, and a caller who must know has to look at the
// input.
TEST(StringEncodingTest, NarrowingFailsWholeForCharactersAboveFF) {
    const struct {
        std::wstring in;
        std::string out;
    } cases[] = {
        {L"\u00e9", "\xe9"},
        {L"abc\u0100", ""},
        {L"\u20acabc", ""},
        {std::wstring(20000, L'q'), std::string(20000, 'q')},
        {std::wstring(20000, L'q') + L"\uffff", ""},
        {L"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(Lumo::NarrowString(c.in), c.out);
    EXPECT_EQ(Lumo::WidenString("\xe9"), L"\u00e9");
}

// Here each character that does not fit becomes one '?' and the rest is kept. The surrogate pair
// D83D DE00 is a single character and gives one '?', but the halves in the wrong order are two
// characters and give two.
TEST(StringEncodingTest, ReplacingNarrowingKeepsTheRestOfTheText) {
    const struct {
        std::wstring in;
        std::string out;
    } cases[] = {
        {L"\u00e9x", "\xe9x"},
        {L"abc\u0100", "abc?"},
        {L"\u20acabc", "?abc"},
        {L"\u0416\u0416", "??"},
        {std::wstring(L"a") + wchar_t(0xD83D) + wchar_t(0xDE00) + L"b", "a?b"},  // one character
        {std::wstring(L"a") + wchar_t(0xD800) + L"b", "a?b"},                    // a lone half
        {std::wstring(1, wchar_t(0xDC00)) + wchar_t(0xD800), "??"},              // halves the wrong way round
        {std::wstring(1, wchar_t(0xFFFF)), "?"},
        {L"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(Lumo::NarrowStringReplacing(c.in), c.out) << Lumo::WideToUtf8(c.in);
}

// Blanks inside the text stay, and the byte 0xA0, a no-break space in Latin-1, is not trimmed.
TEST(StringTrimTest, Table) {
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"  a b  ", "a b"}, {"\t\r\n\v\fx\f\v\n\r\t", "x"}, {" \t\n", ""}, {"", ""}, {"x", "x"}, {"\xa0x\xa0", "\xa0x\xa0"},
    };
    for (const auto& c : cases) EXPECT_EQ(Lumo::TrimWhitespace(c.in), c.out) << '"' << c.in << '"';
}

struct IntCase {
    const char* text;
    bool ok;
    // Expected output also when ok is false: a failed parse writes 0.
    std::int32_t value;
};

// Digits beyond the range wrap at 32 bits instead of failing: 4294967297 is 2^32 + 1 and gives 1,
// and 2147483648 gives INT32_MIN. The prefix "0x" must stand at the very start, so "-0x1F" and
// "00x1" fail, while "-" and "0x" without digits are accepted as 0.
TEST(ParseIntTest, NarrowAndWideAgree) {
    const IntCase cases[] = {
        {"12", true, 12},        {"-12", true, -12},      {"0x1F", true, 31},       {"0X1f", true, 31},
        {"x1", false, 0},        {"5x", false, 0},        {"", false, 0},           {"-", true, 0},
        {"0x", true, 0},         {" 1", false, 0},        {"1 ", false, 0},         {"-0x1F", false, 0},
        {"+1", false, 0},        {"0xg", false, 0},       {"00x1", false, 0},       {"0xFFFFFFFF", true, -1},
        {"2147483647", true, 2147483647},                 {"-2147483648", true, INT32_MIN},
        {"2147483648", true, INT32_MIN},                  {"4294967297", true, 1},
        {"99999999999999999999", true, static_cast<std::int32_t>(1661992959)},
        {"1a", false, 0},        {"0x7fffffff", true, 0x7FFFFFFF},
    };
    for (const IntCase& c : cases) {
        // The start value 77 is no expected result, so a parse that left its output untouched
        // would show.
        std::int32_t narrow = 77;
        EXPECT_EQ(Lumo::ParseInt(std::string(c.text), narrow), c.ok) << '"' << c.text << '"';
        EXPECT_EQ(narrow, c.value) << '"' << c.text << '"';
        std::int32_t wide = 77;
        EXPECT_EQ(Lumo::ParseInt(Lumo::WidenString(c.text), wide), c.ok) << '"' << c.text << '"';
        EXPECT_EQ(wide, c.value) << '"' << c.text << '"';
    }
}

// The grammar is an optional minus, digits and at most one point; exponents, a plus sign and
// blanks fail. No digit is required, so "." and "-" are accepted as 0.
TEST(ParseDoubleTest, Table) {
    const struct {
        const wchar_t* text;
        bool ok;
        double value;
    } cases[] = {
        {L"2.5", true, 2.5}, {L"-.5", true, -0.5},  {L"1.", true, 1.0},    {L"1e3", false, 0.0}, {L"1.2.3", false, 0.0},
        {L"", false, 0.0},   {L"-", true, 0.0},     {L"+1", false, 0.0},   {L" 1", false, 0.0},  {L"12", true, 12.0},
        {L".", true, 0.0},   {L"0.25", true, 0.25}, {L"3.x", false, 0.0},
    };
    for (const auto& c : cases) {
        double value = 99.0;
        EXPECT_EQ(Lumo::ParseDouble(c.text, value), c.ok) << Lumo::NarrowString(c.text);
        EXPECT_DOUBLE_EQ(value, c.value) << Lumo::NarrowString(c.text);
    }
    // Fraction digits are weighted 0.1, 0.01 ... and added one by one.
    double value = 0.0;
    ASSERT_TRUE(Lumo::ParseDouble(L"0.123", value));
    // The sum is built in the same order as in the parser and compared exactly, because it may
    // differ from the literal 0.123 in the last bits.
    EXPECT_EQ(value, 0.1 * 1 + 0.01 * 2 + (0.01 / 10.0) * 3);
}

// Negative values give an empty text, not a minus sign with groups.
TEST(FormatThousandsTest, Table) {
    const struct {
        std::int32_t value;
        const wchar_t* text;
    } cases[] = {
        {999, L"999"},   {1000, L"1,000"}, {0, L"0"},         {1234567, L"1,234,567"}, {100000, L"100,000"},
        {-1, L""},       {-5000, L""},     {2147483647, L"2,147,483,647"},            {12, L"12"},
    };
    for (const auto& c : cases) EXPECT_EQ(Lumo::FormatThousands(c.value), c.text) << c.value;
    // Byte totals beyond the int range.
    EXPECT_EQ(Lumo::FormatThousands(std::uint64_t{2147483648u}), L"2,147,483,648");
    // The largest 64-bit value, 2^64 - 1, needs six separators.
    EXPECT_EQ(Lumo::FormatThousands(std::uint64_t{18446744073709551615u}), L"18,446,744,073,709,551,615");
    EXPECT_EQ(Lumo::FormatThousands(std::uint64_t{0}), L"0");
}

TEST(FormatToStringTest, LengthsAroundEveryGrowthStep) {
    // The lengths sit on and next to 160 and its doublings, up to 1310720 = 160 * 8192, where a
    // buffer size that is off by one would cut the text or lose its end. The last one lies well
    // past that.
    const std::size_t lengths[] = {0, 1, 159, 160, 161, 319, 320, 321, 641, 5000, 1310720, 1310721, 3000000};
    for (std::size_t length : lengths) {
        std::string expected(length, 'a');
        // The pattern repeats every 23 letters, which does not divide those sizes, so a piece lost
        // or repeated at a buffer boundary changes the text.
        for (std::size_t i = 0; i < length; ++i) expected[i] = static_cast<char>('a' + i % 23);
        EXPECT_EQ(Lumo::FormatToString("%s", expected.c_str()), expected) << length;
        // The same text built from a prefix and a number, so several arguments are consumed
        // on every attempt.
        if (length > 10) {
            // The number is padded to ten characters, so prefix and number together have the
            // wanted length again.
            const std::string prefix = expected.substr(0, length - 10);
            EXPECT_EQ(Lumo::FormatToString("%s%010d", prefix.c_str(), 42), prefix + "0000000042") << length;
        }
    }
}

TEST(FormatToStringTest, FormatsArguments) {
    // The double nearest to 1.005 lies slightly below it, so two decimals give 1.00.
    EXPECT_EQ(Lumo::FormatToString("%d-%s-%.2f-%c-%%", -7, "x", 1.005, 'q'), "-7-x-1.00-q-%");
}

TEST(WFormatToStringTest, LengthsAroundEveryGrowthStep) {
    const std::size_t lengths[] = {0, 159, 160, 161, 320, 321, 70000, 1310720};
    for (std::size_t length : lengths) {
        std::wstring expected(length, L'a');
        for (std::size_t i = 0; i < length; ++i) expected[i] = static_cast<wchar_t>(L'a' + i % 23);
        // A character above 0xFF would be lost if the text passed through narrow characters on the
        // way; length 0 has no first character to replace.
        if (length > 0) expected[0] = L'\u0444';
        EXPECT_EQ(Lumo::WFormatToString(L"%ls", expected.c_str()), expected) << length;
        if (length > 10) {
            const std::wstring prefix = expected.substr(0, length - 10);
            EXPECT_EQ(Lumo::WFormatToString(L"%ls%010d", prefix.c_str(), 42), prefix + L"0000000042") << length;
        }
    }
}

TEST(WFormatToStringTest, TooLongGivesEmpty) {
    // One character over the limit gives an empty text rather than a cut one, and the short call
    // after it shows that formatting still works.
    const std::wstring text(Lumo::kMaxWideFormatLength + 1, L'z');
    EXPECT_EQ(Lumo::WFormatToString(L"%ls", text.c_str()), L"");
    EXPECT_EQ(Lumo::WFormatToString(L"%d/%ls", 5, L"ab"), L"5/ab");
}

// A name runs from '&' to the next ';', whatever lies between. A known name gives its character,
// while an unknown one gives '&' and is dropped with its ';', so "a & b; c" becomes "a & c".
// Without a ';' the text stays as it is. Output is not decoded again: "&amp;amp;" gives "&amp;".
// Names are case-sensitive, so "&LT;" is unknown.
TEST(DecodeXmlEntitiesTest, Table) {
    const struct {
        const wchar_t* in;
        const wchar_t* out;
    } cases[] = {
        {L"a&lt;b", L"a<b"},
        {L"&amp;amp;", L"&amp;"},
        {L"&cr;", L"\n"},
        {L"&xyz;x", L"&x"},
        {L"AT&T", L"AT&T"},
        {L"&gt;&quot;&apos;&nbsp;", L">\"' "},
        // Numeric character references are names like any other: each gives a lone '&'.
        {L"&#65;", L"&"},
        {L"&#233;&#x41;&#x20ac;&#x20AC;", L"&&&&"},
        {L"&#9;&#10;&#13;&#x20;", L"&&&&"},
        {L"&#x1F600;&#65536;&#x10FFFF;", L"&&&"},
        {L"a&#65;b&lt;", L"a&b<"},
        {L"&#0;", L"&"},
        {L"&#31;", L"&"},
        {L"&#xD800;", L"&"},
        {L"&#xFFFE;", L"&"},
        {L"&#1114112;", L"&"},
        {L"&#99999999999999999999;", L"&"},
        {L"&#;", L"&"},
        {L"&#x;", L"&"},
        {L"&#12a;", L"&"},
        {L"&#X41;", L"&"},
        {L"&# 65;", L"&"},
        {L"&LT;", L"&"},
        {L"&;", L"&"},
        {L"a & b; c", L"a & c"},
        {L"&&lt;", L"&"},
        {L"x&", L"x&"},
        {L"\u0444&lt;\u0444", L"\u0444<\u0444"},
        {L"", L""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Lumo::DecodeXmlEntities(c.in), c.out) << Lumo::NarrowString(c.in);
    }
}

// In place, the text is decoded as by DecodeXmlEntities.
TEST(DecodeXmlEntitiesTest, InPlaceDecodesAsACopyDoes) {
    const struct {
        const wchar_t* in;
        const wchar_t* out;
    } cases[] = {
        {L"a&lt;b&#233;", L"a<b&"},
        {L"AT&T", L"AT&T"},
        {L"", L""},
        {L"&amp;amp;", L"&amp;"},
        {L"caf&eacute; &foo;", L"caf& &"},
        {L"&lt;&#0;", L"<&"},
        {L"a & b; c", L"a & c"},
        {L"&&lt;", L"&"},
        {L"&x;&amp;&y;", L"&&&"},
    };
    for (const auto& c : cases) {
        // The decoder overwrites its argument, so it gets a copy of the literal.
        std::wstring text = c.in;
        Lumo::DecodeXmlEntitiesInPlace(text);
        EXPECT_EQ(text, c.out) << Lumo::NarrowString(c.in);
    }
}

TEST(DecodeXmlEntitiesTest, LongTextsWithAndWithoutSemicolons) {
    // Looking for a ';' afresh from each of these '&' would take some 2 * 10^10 steps, so the long
    // rows also show that the running time stays in bounds. The leading "&lt;" makes sure that
    // decoding has begun before the run without a ';'.
    const std::wstring ampersands(200000, L'&');
    const struct {
        std::wstring in;
        std::wstring out;
    } cases[] = {
        {L"&lt;" + ampersands + L"x", L"<" + ampersands + L"x"},
        {ampersands + L"&gt;", L"&"},  // one entity, with a name of many '&', up to the ';'
        {L"a&quot;b" + ampersands, L"a\"b" + ampersands},
    };
    for (const auto& c : cases) EXPECT_EQ(Lumo::DecodeXmlEntities(c.in), c.out) << c.in.size();
}

}  // namespace

// The rows need one, two, three and four bytes per character. The pair D83D DE00 joins to 0x10000
// + (0x3D << 10) + 0x200 = U+1F600, and a lone half becomes the replacement character U+FFFD, so
// it still leaves a trace in the output.
TEST(WideToUtf8Test, EveryUnitCountsAndPairsJoin) {
    EXPECT_EQ(Lumo::WideToUtf8(L"Harvora"), "Harvora");
    EXPECT_EQ(Lumo::WideToUtf8(std::wstring{0x00E9}), "\xC3\xA9");
    EXPECT_EQ(Lumo::WideToUtf8(std::wstring{0x20AC}), "\xE2\x82\xAC");
    EXPECT_EQ(Lumo::WideToUtf8(std::wstring{0xD83D, 0xDE00}), "\xF0\x9F\x98\x80");
    EXPECT_EQ(Lumo::WideToUtf8(std::wstring{0xD83D}), "\xEF\xBF\xBD");
}
