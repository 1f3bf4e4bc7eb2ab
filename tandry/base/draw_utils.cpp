/*
 * Independent helpers for images, paths and numbers that keep no state of their own. Some act on
 * shared objects: random_in_range advances the game's generator, and draw_image_alpha changes the
 * Graphics while it draws. DrawImageTransform3F sends its corners through transform before drawing
 * them.
 */
#include "tandry/base/draw_utils.h"

#include <cmath>

#include "foundation/game_random.h"
#include "foundation/profiler.h"
#include "framework/display/Graphics.h"
#include "framework/display/MemoryImage.h"
#include "framework/raster/TriVertex.h"

namespace tovek::tandry {

// False means "not known to be opaque": it is also the answer for null, for an image that is no
// memory image, and while an alpha rescan is pending, when the two flags may be out of date.
bool is_opaque_image(const Lumo::Image* image) {
    const auto* pixels = dynamic_cast<const Lumo::MemoryImage*>(image);
    return pixels != nullptr && !pixels->NeedsAlphaRescan() && !pixels->HasTransparency() &&
           !pixels->HasTranslucency();
}

void convert_to_grey(Lumo::MemoryImage& image) {
    ProfileNode scope("convert_to_grey");
    std::uint32_t* bits = image.GetBits();
    if (!bits)
        return;
    const std::size_t count = static_cast<std::size_t>(image.GetWidth()) * static_cast<std::size_t>(image.GetHeight());
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint32_t pixel = bits[i];
        // For 0x80FF6400 the mean is (255 + 100 + 0) / 3 = 118, so the pixel becomes 0x80767676.
        const std::uint32_t grey = (((pixel >> 16) & 0xFF) + ((pixel >> 8) & 0xFF) + (pixel & 0xFF)) / 3;
        bits[i] = (pixel & 0xFF000000u) | grey << 16 | grey << 8 | grey;
    }
    // The pixels were written directly through the pointer, so the image has to be told that they
    // changed.
    image.MarkBitsChanged();
}

void draw_image_alpha(Lumo::Graphics& graphics, Lumo::Image* image, const math::Point2I& position, int alpha) {
    const bool tinted = graphics.GetTintImages();
    const Lumo::Color color = graphics.GetColor();
    graphics.SetColor(Lumo::Color(255, 255, 255, alpha));
    graphics.SetTintImages(true);
    graphics.DrawImage(image, position.x, position.y);
    graphics.SetColor(color);
    graphics.SetTintImages(tinted);
}

math::Vector4F transform(const math::Vector4F& v, const math::Matrix4F& m) {
    // The matrix is stored row by row, so a column's elements lie four apart; with w = 1, m[12] to
    // m[14] act as the translation.
    auto column = [&](int j) { return v.x * m.m[j] + v.y * m.m[4 + j] + v.z * m.m[8 + j] + v.w * m.m[12 + j]; };
    return math::Vector4F(column(0), column(1), column(2), column(3));
}

void DrawImageTransform3F(Lumo::Graphics& graphics, Lumo::Image* image, int source_x, int source_y, int source_width,
                          int source_height, const math::Matrix4F& matrix) {
    ProfileNode scope("DrawImageTransform3F");
    if (!image || image->GetWidth() <= 0 || image->GetHeight() <= 0)
        return;
    const float width = static_cast<float>(image->GetWidth());
    const float height = static_cast<float>(image->GetHeight());
    // Texture coordinates are fractions of the whole image: source_x 32 and width 64 in a
    // 128-pixel-wide image give 0.25 to 0.75. The source position affects only these; the quad
    // itself starts at (0, 0) and the matrix places it.
    const float u_left = static_cast<float>(source_x) / width;
    const float u_right = u_left + static_cast<float>(source_width) / width;
    const float v_top = static_cast<float>(source_y) / height;
    const float v_bottom = v_top + static_cast<float>(source_height) / height;
    const float w = static_cast<float>(source_width);
    const float h = static_cast<float>(source_height);
    Lumo::TriVertex triangles[2][3] = {
        {{0, 0, u_left, v_top, 0}, {w, 0, u_right, v_top, 0}, {0, h, u_left, v_bottom, 0}},
        {{w, h, u_right, v_bottom, 0}, {0, h, u_left, v_bottom, 0}, {w, 0, u_right, v_top, 0}},
    };
    for (auto& triangle : triangles)
        for (Lumo::TriVertex& vertex : triangle) {
            // Only x and y of the result are used; there is no division by w, so the matrix gives
            // no perspective.
            const math::Vector4F moved = transform(math::Vector4F(vertex.x, vertex.y, 0.0f, 1.0f), matrix);
            vertex.x = moved.x - 0.5f;
            vertex.y = moved.y - 0.5f;
        }
    graphics.DrawTrianglesTex(image, triangles, 2);
}

std::string path_directory(const std::string& path) {
    const std::size_t at = path.find_last_of("/\\");
    return at == std::string::npos ? std::string() : path.substr(0, at + 1);
}

std::string path_file_name(const std::string& path) {
    const std::size_t at = path.find_last_of("/\\");
    return at == std::string::npos ? path : path.substr(at + 1);
}

std::string path_base_name(const std::string& path) {
    const std::string name = path_file_name(path);
    // The dot is sought in the file name alone, so one in a folder name cuts nothing. "a.tar.gz"
    // gives "a.tar", and ".png" gives an empty name.
    const std::size_t dot = name.rfind('.');
    return dot == std::string::npos ? name : name.substr(0, dot);
}

float random_in_range(float min, float max) {
    // Written as a negation so that a NaN bound also returns min.
    if (!(max > min))
        return min;
    const int step = game_random().next() % 101;
    return min + (max - min) * (static_cast<float>(step) / 100.0f);
}

math::Vector2I fit_into(const math::Dimensions2I& container, math::Dimensions2I& size) {
    if (size.width > 0 && size.height > 0) {
        // The smaller ratio lets both sides fit: 400x200 in 800x600 has ratios 2 and 3, becomes
        // 800x400 and gets the offset (0, 100).
        const double scale = std::min(static_cast<double>(container.width) / size.width,
                                      static_cast<double>(container.height) / size.height);
        size = math::Dimensions2I(static_cast<int>(scale * size.width + 0.5), static_cast<int>(scale * size.height + 0.5));
    }
    return math::Vector2I((container.width - size.width) / 2, (container.height - size.height) / 2);
}

Lumo::Color white_with_alpha(float alpha) {
    // Adding 0.5 before the cast rounds to nearest: 0.5 gives 128.
    return Lumo::Color(255, 255, 255, static_cast<int>(clamp_float(alpha, 0.0f, 1.0f) * 255.0f + 0.5f));
}

// A NaN value fails both comparisons and is returned unchanged.
float clamp_float(float value, float low, float high) {
    if (value < low)
        return low;
    if (value > high)
        return high;
    return value;
}

float min_float(float a, float b) { return b < a ? b : a; }

}  // namespace tovek::tandry
