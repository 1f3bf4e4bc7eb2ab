#pragma once
// Turns a recipe image into SVG text: the same image and palette always give the same bytes.
#include <string>

#include "tools/artgen/Palette.h"
#include "tools/artgen/Recipe.h"

namespace artgen {

std::string WriteSvg(const ArtImage& image, const Recipe& recipe, const Palette& palette);

}  // namespace artgen
