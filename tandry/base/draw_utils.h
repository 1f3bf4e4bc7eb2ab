#pragma once
// Small drawing, path, colour and number helpers shared by spots, screens and the game.
#include <string>

#include "foundation/math_types.h"
#include "framework/display/Color.h"

namespace Lumo {
class Graphics;
class Image;
class MemoryImage;
}  // namespace Lumo

namespace tovek::tandry {

// Whether every pixel of the image has full alpha (as its last scan found): a memory image
// drawn untinted then paints its whole rectangle opaquely.
bool is_opaque_image(const Lumo::Image* image);
// Every pixel becomes the integer mean of its red, green and blue; alpha is kept.
void convert_to_grey(Lumo::MemoryImage& image);
// The whole image tinted white with the alpha (0..255); the Graphics' tint and colour are
// restored afterwards.
void draw_image_alpha(Lumo::Graphics& graphics, Lumo::Image* image, const math::Point2I& position, int alpha);
// The source rectangle of the image drawn as a quad whose corners go through the matrix (row
// vectors), half a pixel up and left.
void DrawImageTransform3F(Lumo::Graphics& graphics, Lumo::Image* image, int source_x, int source_y, int source_width,
                          int source_height, const math::Matrix4F& matrix);

// The row vector (x, y, z, w) times the matrix.
math::Vector4F transform(const math::Vector4F& vector, const math::Matrix4F& matrix);

// Up to and including the last '/' or '\' (empty without one); the name with its extension;
// the name without its extension (from its last '.').
std::string path_directory(const std::string& path);
std::string path_file_name(const std::string& path);
std::string path_base_name(const std::string& path);

// One of 101 evenly spaced values from min to max, drawn from the game's generator; min when
// max is not above it (the generator is then not touched).
float random_in_range(float min, float max);
// Scales the size to fit the container keeping its aspect ratio and returns the offset that
// centres it. An empty size is left as it is (there is no ratio to keep) and centred.
math::Vector2I fit_into(const math::Dimensions2I& container, math::Dimensions2I& size);
// White with the alpha (0..1, clamped) as 0..255, rounded.
Lumo::Color white_with_alpha(float alpha);
float clamp_float(float value, float low, float high);
float min_float(float a, float b);

}  // namespace tovek::tandry
