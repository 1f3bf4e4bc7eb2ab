#pragma once
// Places pictures on one atlas texture: rows of pictures, tallest first, two transparent
// pixels between neighbours, on the narrowest of 64, 128, ... 1024 pixels that keeps the
// texture no taller than wide (1024 x 1024 at most). The same pictures give the same layout.
#include <optional>
#include <string>
#include <vector>

namespace imgpack {

struct AtlasPiece {
    std::string name;
    int width = 0;
    int height = 0;
    int x = 0;  // set by the layout
    int y = 0;
};

struct AtlasLayout {
    int width = 0;
    int height = 0;
    std::vector<AtlasPiece> pieces;  // in the order given
};

// Nothing when the pieces do not fit on a 1024 x 1024 texture.
std::optional<AtlasLayout> LayOutAtlas(std::vector<AtlasPiece> pieces);

// The link file of a piece: CR LF lines naming the texture (a file of the link's folder)
// and the piece's rectangle.
std::string LinkFileText(const std::string& textureFileName, const AtlasPiece& piece);

}  // namespace imgpack
