#pragma once
// Small helpers that several parts of the game share.
#include <string>

#include "foundation/math_types.h"

namespace Lumo {
class Image;
}

namespace tovek::harvora {

// Hit tests that follow a picture's shape: true when the point lies outside the picture (a
// negative coordinate, or one not below the width or height) or on a pixel whose alpha is
// below 255; false only on a fully opaque pixel. A missing picture counts as transparent.
bool is_transparent_at(Lumo::Image* image, math::Point2I point);

// The decimal text of the value with the first character of the delimiter before every group
// of three digits counted from the right: 1234567 with "," gives "1,234,567". An empty
// delimiter leaves the text alone; numbers of 0 and below get no delimiter.
std::wstring format_number(int value, const std::wstring& delimiter);

}  // namespace tovek::harvora
