// The shared helpers: the hit test on a picture's pixels and numbers with a thousands
// delimiter.
#include "game/base/game_utils.h"

#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "framework/display/MemoryImage.h"

namespace {

using tovek::harvora::format_number;
using tovek::harvora::is_transparent_at;
using tovek::math::Point2I;

TEST(IsTransparentAt, OnlyAFullyOpaquePixelInsideThePictureIsHit) {
    // 3 x 2: alpha 255, 254, 0 in the top row, 255 in the bottom row.
    Lumo::MemoryImage image;
    // The pixels lie row by row with alpha in the top byte, so (x, y) is pixels[y * 3 + x]: (1, 0)
    // is 0xFE102030, whose alpha of 254 is already no hit.
    std::vector<std::uint32_t> pixels = {0xFF102030u, 0xFE102030u, 0x00102030u,
                                         0xFFFFFFFFu, 0xFF000000u, 0xFF808080u};
    image.SetBits(pixels.data(), 3, 2);
    // The outside points try each edge. By index alone (3, 0) would be pixel 3, the opaque first
    // pixel of the bottom row, so x needs a bound of its own.
    const struct {
        Point2I point;
        bool transparent;
    } cases[] = {
        {{0, 0}, false}, {{1, 0}, true},  {{2, 0}, true},  {{0, 1}, false}, {{1, 1}, false}, {{2, 1}, false},
        {{-1, 0}, true}, {{0, -1}, true}, {{3, 0}, true},  {{0, 2}, true},  {{-5, -5}, true}, {{100, 1}, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(is_transparent_at(&image, c.point), c.transparent) << c.point.x << ", " << c.point.y;
    EXPECT_TRUE(is_transparent_at(nullptr, Point2I(0, 0)));
}

TEST(FormatNumber, InsertsTheDelimitersFirstCharacterBeforeEveryThreeDigits) {
    // Digits are grouped from the right with no delimiter in front: 123456 gives 123,456. Negative
    // numbers come back ungrouped, down to INT_MIN, whose negation would overflow an int.
    const struct {
        int value;
        const wchar_t* delimiter;
        const wchar_t* text;
    } cases[] = {
        {1234567, L",", L"1,234,567"},
        {123456, L",", L"123,456"},
        {12345, L" ", L"12 345"},
        {1000, L".", L"1.000"},
        {999, L",", L"999"},
        {0, L",", L"0"},
        {1234567, L", ", L"1,234,567"},
        {1234567, L"", L"1234567"},
        {-1234567, L",", L"-1234567"},
        {INT_MAX, L"'", L"2'147'483'647"},
        {INT_MIN, L",", L"-2147483648"},
    };
    for (const auto& c : cases) EXPECT_EQ(format_number(c.value, c.delimiter), c.text) << c.value;
}

}  // namespace
