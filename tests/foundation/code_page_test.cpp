// Narrow/wide conversions through the system code page (ISO 8859-1) and UTF-8.
#include <gtest/gtest.h>

#include <string>

#include "foundation/code_page.h"

namespace {

using tovek::multibyte_to_wide;
using tovek::wide_to_multibyte;

TEST(CodePage, EveryByteIsTheCharacterOfTheSameValueBothWays) {
    std::string bytes;
    // Zero is left out because the c_str() overloads stop at the first terminator. That leaves 255
    // characters, and the returned counts don't include the terminator.
    for (int i = 1; i < 256; ++i) bytes += static_cast<char>(i);
    std::wstring wide;
    EXPECT_EQ(multibyte_to_wide(bytes.c_str(), wide), 255);
    for (int i = 1; i < 256; ++i) EXPECT_EQ(static_cast<int>(wide[static_cast<std::size_t>(i - 1)]), i);
    std::string back;
    EXPECT_EQ(wide_to_multibyte(wide.c_str(), back), 255);
    EXPECT_EQ(back, bytes);
}

TEST(CodePage, CharactersAboveFFNarrowToAQuestionMarkAndAPairToOne) {
    // The five elements are four characters, since 0xD83D and 0xDE00 are a surrogate pair. ISO
    // 8859-1 gives one byte for each character, so 4; UTF-8 takes 1 + 3 + 4 + 1 = 9.
    const std::wstring text = {L'a', static_cast<wchar_t>(0x20AC), static_cast<wchar_t>(0xD83D),
                               static_cast<wchar_t>(0xDE00), L'b'};
    std::string out;
    EXPECT_EQ(wide_to_multibyte(text.c_str(), static_cast<int>(text.size()), out), 4);
    EXPECT_EQ(out, "a??b");
    EXPECT_EQ(wide_to_multibyte(text.c_str(), static_cast<int>(text.size()), out, tovek::code_page_utf8), 9);
    // The literal is split before b because b is a hex digit and would otherwise be read as part
    // of the \x80 escape.
    EXPECT_EQ(out, "a\xE2\x82\xAC\xF0\x9F\x98\x80" "b");
}

TEST(CodePage, CountsSelectThePartAndMinusOneTakesTheTerminator) {
    std::string out = "untouched";
    EXPECT_EQ(wide_to_multibyte(L"abc", 0, out), -1);
    EXPECT_EQ(out, "untouched");
    EXPECT_EQ(wide_to_multibyte(L"", out), -1);
    EXPECT_EQ(wide_to_multibyte(nullptr, 3, out), -1);
    EXPECT_EQ(wide_to_multibyte(L"abc", 2, out), 2);
    EXPECT_EQ(out, "ab");
    // A count of -1 converts the terminator too, so the result holds four characters, the last of
    // them NUL.
    EXPECT_EQ(wide_to_multibyte(L"abc", -1, out), 4);
    EXPECT_EQ(out, std::string("abc", 4));
    std::wstring wide;
    EXPECT_EQ(multibyte_to_wide("xyz", -1, wide), 4);
    EXPECT_EQ(wide, std::wstring(L"xyz", 4));
    // Only -1 has that meaning; -3 is refused.
    EXPECT_EQ(multibyte_to_wide("xyz", -3, wide), -1);
}

}  // namespace
