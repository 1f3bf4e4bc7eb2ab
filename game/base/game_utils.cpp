/*
 * Holds two independent helpers, a test for see-through image points and the grouping of a
 * number's digits.
 */
#include "game/base/game_utils.h"

#include "framework/display/Color.h"
#include "framework/display/Image.h"

namespace tovek::harvora {

bool is_transparent_at(Lumo::Image* image, math::Point2I point) {
    if (image == nullptr || point.x < 0 || point.y < 0 || point.x >= image->GetWidth() || point.y >= image->GetHeight())
        return true;
    // Anything short of full opacity counts as transparent, even alpha 254.
    return image->GetPixel(point.x, point.y).alpha < 255;
}

std::wstring format_number(int value, const std::wstring& delimiter) {
    std::wstring text = std::to_wstring(value);
    if (delimiter.empty()) return text;
    // Values of 0 and below count as one digit, so negative numbers keep their plain text.
    int digits = 1;
    for (long long power = 10; value / power > 0; power *= 10) ++digits;
    const std::size_t length = text.size();
    // Goes from right to left, so earlier insertions do not shift later positions: 1234567 with
    // "," gets one at 4, then at 1, giving "1,234,567".
    for (int group = 3; group < digits; group += 3) text.insert(length - static_cast<std::size_t>(group), 1, delimiter[0]);
    return text;
}

}  // namespace tovek::harvora
