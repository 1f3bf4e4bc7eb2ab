#pragma once
// An image's pixels as device textures. Texture sizes are powers of two within the device's
// limits, so the image is cut into a grid of pieces: inner pieces of one size chosen to waste
// little memory, a right column and bottom row of their own (smaller) sizes. Each piece
// holds the image block at its grid position in its top-left corner, with the block's last
// column and row repeated once so filtered drawing keeps the edge colour. Owned by the image
// through its texture-data pointer; made and kept up to date by the renderer.
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/render_device.h"

namespace Lumo {

class D3DInterface;
class MemoryImage;

struct TexturePiece {
    std::unique_ptr<platform::DeviceTexture> texture;
    int width = 0;
    int height = 0;
};

class TexturePieces {
public:
    // Uploads again when the image's size, change count or 3-D flags moved, or when there
    // are no usable textures yet.
    void RefreshTextures(MemoryImage* image, D3DInterface& renderer);
    // Chooses the format, rebuilds the pieces when the layout changed and copies the image
    // into them. A texture that cannot be made leaves pixelFormat 0.
    void UploadTextures(MemoryImage* image, D3DInterface& renderer);
    void LayoutTexturePieces(const MemoryImage* image);
    // The piece holding image pixel (x, y); `width` and `height` are cut at the piece's
    // border and the texture positions of that span are given.
    platform::DeviceTexture* FindPieceTexture(int x, int y, int& width, int& height, float& uLeft, float& vTop,
                                              float& uRight, float& vBottom) const;
    // Copies the textures back into the image's 32-bit bits; false when a lock failed.
    bool ReadBack(MemoryImage* image, D3DInterface& renderer);
    void FreeTextures();

    std::vector<TexturePiece> pieces;
    int width = 0;
    int height = 0;
    int columns = 0;
    int rows = 0;
    int pieceWidth = 64;
    int pieceHeight = 64;
    std::int32_t bitsChangeCount = 0;
    int textureMemory = 0;
    float maxTotalU = 0;
    float maxTotalV = 0;
    int pixelFormat = 0;
    std::uint32_t imageFlags = 0;

private:
    bool UploadPiece(TexturePiece& piece, MemoryImage* image, int x, int y, int format, D3DInterface& renderer);
};

// The texture size for a span of w x h pixels within the device's limits (see the
// definition). `isEdge`: the span is the remainder column or row.
void GetBestTextureDimensions(int& width, int& height, bool isEdge, bool usePowerOfTwo, std::uint32_t imageFlags);
// The preferred piece size for a span of i pixels (0 to 2047).
int BestTextureSize(int span);

// Texel conversions of 32-bit ARGB pixels.
std::uint16_t ToA4R4G4B4(std::uint32_t argb);
std::uint16_t ToR5G6B5(std::uint32_t argb);
std::uint32_t FromA4R4G4B4(std::uint16_t texel);
std::uint32_t FromR5G6B5(std::uint16_t texel);

}  // namespace Lumo
