// Texture pieces: piece sizes and layouts, the format choice, uploads (edge replication in
// the three formats, the pitch), re-upload against rebuild, read-back and its refusals.
#include <gtest/gtest.h>

#include "tests/framework/display/renderer_test_support.h"

// Named, so that its using-directive stays here when test files are built together.
namespace renderer_texture_test {

using namespace Lumo;
using displaytest::RendererRig;

namespace {

// A started renderer with limits of 2048, minimum 2 and aspect limit 8.
struct TextureRig : RendererRig {
    // The caps are written before Start, so that the renderer starts with these limits. The piece
    // sizes expected below depend on them.
    TextureRig()
    {
        record->caps = platform::DeviceCaps{2048, 2048, 8};
        EXPECT_EQ(Start(), kDisplayOk);
    }
    // The check does not stop the test, because a gtest ASSERT needs a function that returns void.
    // A failed preparation therefore still returns the image's texture data, and a caller that
    // cannot go on must check it.
    TexturePieces* Prepare(MemoryImage* image)
    {
        EXPECT_TRUE(renderer->PrepareImageTextures(image));
        return image->GetTextureData();
    }
    // Call Prepare first: the texture data is dereferenced unchecked and the index is not tested.
    // The cast holds only for textures made by the rig's recording device. The pointer is borrowed
    // from the piece, so fetch it again after anything that may rebuild the pieces.
    testsupport::RecordingTexture* Piece(MemoryImage* image, int index)
    {
        return static_cast<testsupport::RecordingTexture*>(
            image->GetTextureData()->pieces[static_cast<std::size_t>(index)].texture.get());
    }
};

// Gives neighbouring pixels different colours, so that a texel taken from the wrong place shows
// up. At 3x3 the channels stay within a byte (red at most 87, green 103, blue 61). In larger
// images they spill into the channel above, as red does from x = 7 (287), because the parts are
// joined unclamped. An alpha of 255 survives this; 200 may gain low bits, so compare with the
// vector itself.
std::vector<std::uint32_t> Ramp(int w, int h, std::uint32_t alpha)
{
    std::vector<std::uint32_t> pixels;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            pixels.push_back(alpha << 24 | static_cast<std::uint32_t>(x * 40 + 7) << 16 |
                             static_cast<std::uint32_t>(y * 50 + 3) << 8 | static_cast<std::uint32_t>(x * 10 + y * 20 + 1));
    return pixels;
}

}  // namespace

TEST(TextureSizes, BestSizeTable)
{
    // A result below the span means that the span is split: 300 gives 256 and leaves 44 pixels for
    // another piece, and 600 gives 64, which leaves 24 after nine full pieces.
    const std::pair<int, int> cases[] = {{60, 64}, {65, 128}, {129, 128}, {300, 256}, {600, 64}, {800, 256}, {1000, 1024}};
    for (const auto& [span, size] : cases)
        EXPECT_EQ(BestTextureSize(span), size) << "span " << span;
}

TEST(TextureSizes, PieceLayouts)
{
    TextureRig r;
    // The inner pair is the nominal piece size; the others are the last column, the last row and
    // the piece in both. For 800x600, three columns of 256 leave 32 and nine rows of 64 leave 24,
    // which is rounded up to 32. For 130 the 2 pixels left over get 16, and 16 by 128 is just at
    // the aspect limit of 8.
    struct Case {
        int w, h;
        std::uint32_t flags;
        int columns, rows;
        int inner[2], right[2], bottom[2], corner[2];
        float maxU, maxV;
    };
    const Case cases[] = {
        {800, 600, 8, 4, 10, {256, 64}, {32, 64}, {256, 32}, {32, 32}, 3.125f, 9.375f},
        {100, 50, 8, 1, 1, {128, 64}, {128, 64}, {128, 64}, {128, 64}, 0.78125f, 0.78125f},
        {130, 130, 8, 2, 2, {128, 128}, {16, 128}, {128, 16}, {16, 16}, 130 / 128.0f, 130 / 128.0f},
        {1, 1, 8, 1, 1, {2, 2}, {2, 2}, {2, 2}, {2, 2}, 0.5f, 0.5f},
        {100, 70, 8 | 2, 2, 2, {64, 64}, {64, 64}, {64, 64}, {64, 64}, 100 / 64.0f, 70 / 64.0f},
        // Next powers of two instead of the best fit.
        {600, 600, 8 | 1, 1, 1, {1024, 1024}, {1024, 1024}, {1024, 1024}, {1024, 1024}, 600 / 1024.0f, 600 / 1024.0f},
    };
    for (const Case& c : cases) {
        DDImage* image = r.Filled(c.w, c.h, 0xFF102030);
        image->Set3DFlags(c.flags);
        TexturePieces* p = r.Prepare(image);
        ASSERT_NE(p, nullptr);
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        EXPECT_EQ(p->columns, c.columns);
        EXPECT_EQ(p->rows, c.rows);
        ASSERT_EQ(p->pieces.size(), static_cast<std::size_t>(c.columns * c.rows));
        // Pieces are stored row by row, so the index is row * columns + column.
        auto size = [&](int column, int row) {
            const TexturePiece& piece = p->pieces[static_cast<std::size_t>(row * c.columns + column)];
            return std::vector<int>{piece.width, piece.height};
        };
        if (c.columns > 1 && c.rows > 1) {
            EXPECT_EQ(size(0, 0), (std::vector<int>{c.inner[0], c.inner[1]}));
        }
        EXPECT_EQ(p->pieceWidth, c.inner[0]);
        EXPECT_EQ(p->pieceHeight, c.inner[1]);
        // With a single row the top right piece is also the bottom one and has the corner's size,
        // which is checked below without a condition. The same holds for a single column and the
        // bottom left piece.
        if (c.rows > 1) {
            EXPECT_EQ(size(c.columns - 1, 0), (std::vector<int>{c.right[0], c.right[1]}));
        }
        if (c.columns > 1) {
            EXPECT_EQ(size(0, c.rows - 1), (std::vector<int>{c.bottom[0], c.bottom[1]}));
        }
        EXPECT_EQ(size(c.columns - 1, c.rows - 1), (std::vector<int>{c.corner[0], c.corner[1]}));
        // The totals count nominal pieces, not a 0 to 1 range: 800 / 256 is 3.125 across four
        // columns. The last piece's own rounded size plays no part in them.
        EXPECT_FLOAT_EQ(p->maxTotalU, c.maxU);
        EXPECT_FLOAT_EQ(p->maxTotalV, c.maxV);
        // Four bytes per texel is right for all these cases, since flag 8 without flag 4 gives a
        // 32-bit format. The padding counts too: the 1x1 image takes 2 * 2 * 4 = 16 bytes.
        int memory = 0;
        for (const TexturePiece& piece : p->pieces)
            memory += piece.width * piece.height * 4;
        EXPECT_EQ(p->textureMemory, memory);
    }
}

TEST(TextureFormats, ChoiceFollowsAlphaAndFlags)
{
    TextureRig r;
    // Flag 8 alone keeps 32 bits, and 4 together with 8 gives 4 bits per channel, even for an
    // opaque image. Without flag 8 an opaque image gets R5G6B5, also when flag 4 is set, while a
    // translucent one stays at 32 bits because R5G6B5 has no alpha.
    const struct {
        std::uint32_t alpha;
        std::uint32_t flags;
        int format;
        platform::TextureFormat device;
    } cases[] = {
        {255, 8, kTextureA8R8G8B8, platform::TextureFormat::A8R8G8B8},
        {255, 0, kTextureR5G6B5, platform::TextureFormat::R5G6B5},
        {128, 0, kTextureA8R8G8B8, platform::TextureFormat::A8R8G8B8},
        {0, 8, kTextureA8R8G8B8, platform::TextureFormat::A8R8G8B8},
        {128, 4 | 8, kTextureA4R4G4B4, platform::TextureFormat::A4R4G4B4},
        {255, 4 | 8, kTextureA4R4G4B4, platform::TextureFormat::A4R4G4B4},
        {255, 4, kTextureR5G6B5, platform::TextureFormat::R5G6B5},
    };
    for (const auto& c : cases) {
        DDImage* image = r.Filled(8, 8, c.alpha << 24 | 0x336699);
        image->Set3DFlags(c.flags);
        TexturePieces* p = r.Prepare(image);
        EXPECT_EQ(p->pixelFormat, c.format) << "alpha " << c.alpha << " flags " << c.flags;
        EXPECT_EQ(r.Piece(image, 0)->format(), c.device);
    }
}

TEST(TextureUploads, EdgeColumnAndRowAreRepeatedInEveryFormat)
{
    TextureRig r;
    // Each case pairs a format with the conversion that its texels must have gone through. The
    // lambdas capture nothing, so they convert to the plain function pointer.
    const struct {
        std::uint32_t alpha;
        std::uint32_t flags;
        std::uint32_t (*texel)(std::uint32_t);
    } cases[] = {
        {200, 8, [](std::uint32_t p) { return p; }},
        {255, 0, [](std::uint32_t p) { return static_cast<std::uint32_t>(ToR5G6B5(p)); }},
        {200, 4 | 8, [](std::uint32_t p) { return static_cast<std::uint32_t>(ToA4R4G4B4(p)); }},
    };
    for (const auto& c : cases) {
        const std::vector<std::uint32_t> pixels = Ramp(3, 3, c.alpha);
        DDImage* image = r.Image(3, 3, pixels);
        image->Set3DFlags(c.flags);
        r.Prepare(image);
        testsupport::RecordingTexture* t = r.Piece(image, 0);
        ASSERT_EQ(t->width(), 4);
        ASSERT_EQ(t->height(), 4);
        for (int y = 0; y < 4; ++y) {
            for (int x = 0; x < 4; ++x) {
                // Clamping to 2 maps the fourth column and row back to the last real ones: texel
                // (3, 0) expects pixel 2, and (3, 3) expects pixel 8. Filtering at the image's
                // edge then meets the edge colour instead of unwritten texels.
                const std::uint32_t source = pixels[static_cast<std::size_t>(std::min(y, 2) * 3 + std::min(x, 2))];
                EXPECT_EQ(t->Texel(x, y), c.texel(source)) << "flags " << c.flags << " at " << x << "," << y;
            }
        }
    }
}

TEST(TextureUploads, PaletteImagesUploadTheirTableColours)
{
    TextureRig r;
    const std::vector<std::uint32_t> pixels = {0xFF102030, 0x80405060, 0xFF102030, 0x00000000,
                                               0x80405060, 0xFF102030, 0x00000000, 0xFF102030};
    DDImage* image = r.Image(4, 2, pixels);
    // After the conversion the image has no 32-bit bits, so the upload has to look up each colour
    // in the table. The translucent and the fully transparent entry must come through with their
    // alpha.
    ASSERT_TRUE(image->ConvertToPalette());
    ASSERT_FALSE(image->HasBits());
    r.Prepare(image);
    testsupport::RecordingTexture* t = r.Piece(image, 0);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(t->Texel(x, y), pixels[static_cast<std::size_t>(y * 4 + x)]) << x << "," << y;
    EXPECT_NE(image->GetColorTable(), nullptr) << "the upload keeps the palette form";
}

TEST(TextureUploads, TexelConversions)
{
    // Packing keeps the high bits of each channel and drops the rest: 12 34 56 78 becomes 1 3 5 7.
    // Unpacking fills the low bits with zeros instead of repeating the high ones, so white comes
    // back from R5G6B5 as F8 FC F8, with an opaque alpha. The read-back masks further down rest on
    // this.
    EXPECT_EQ(ToA4R4G4B4(0x12345678u), 0x1357u);
    EXPECT_EQ(ToR5G6B5(0xFFFFFFFFu), 0xFFFFu);
    EXPECT_EQ(ToR5G6B5(0x00F80000u), 0xF800u);
    EXPECT_EQ(ToR5G6B5(0x0000FC00u), 0x07E0u);
    EXPECT_EQ(ToR5G6B5(0x000000F8u), 0x001Fu);
    EXPECT_EQ(FromA4R4G4B4(0x1357u), 0x10305070u);
    EXPECT_EQ(FromR5G6B5(0xFFFFu), 0xFFF8FCF8u);
}

TEST(TextureUploads, PixelChangeReuploadsAndLayoutChangeRebuilds)
{
    TextureRig r;
    DDImage* image = r.Image(100, 70, Ramp(100, 70, 255));
    // This pointer is used to the end of the test, also after both rebuilds, so the image has to
    // keep the same TexturePieces object and refill it.
    TexturePieces* p = r.Prepare(image);
    const int memory = p->textureMemory;
    const int made = r.record->texturesMade;
    const std::int32_t count = image->GetChangeCount();
    EXPECT_EQ(p->bitsChangeCount, count);
    // Nothing changed: nothing is uploaded.
    r.record->calls.clear();
    r.Prepare(image);
    EXPECT_TRUE(r.record->Named("lock").empty());
    // One pixel changes: the same textures are filled again.
    std::vector<std::uint32_t> changed = Ramp(100, 70, 255);
    changed[5] = 0xFF00FF00;
    image->SetBits(changed.data(), 100, 70, true);
    // The change count is what marks the textures as stale. If it stood still, the checks below
    // would not be testing a re-upload.
    ASSERT_NE(image->GetChangeCount(), count);
    r.Prepare(image);
    EXPECT_EQ(r.record->texturesMade, made);
    EXPECT_EQ(p->textureMemory, memory);
    // The calls were last cleared before the unchanged Prepare, which locked nothing, so these are
    // this upload's locks: one for each piece, though only one pixel differs.
    EXPECT_EQ(r.record->Named("lock").size(), p->pieces.size());
    EXPECT_EQ(r.Piece(image, 0)->Texel(5, 0), 0xFF00FF00u);
    EXPECT_EQ(p->bitsChangeCount, image->GetChangeCount());
    // New flags or a new size make new pieces.
    image->Set3DFlags(2);
    r.Prepare(image);
    EXPECT_GT(r.record->texturesMade, made);
    EXPECT_EQ(p->pieceWidth, 64);
    const int afterFlags = r.record->texturesMade;
    const std::vector<std::uint32_t> smaller = Ramp(10, 10, 255);
    image->SetBits(smaller.data(), 10, 10, true);
    r.Prepare(image);
    EXPECT_EQ(r.record->texturesMade, afterFlags + 1);
    EXPECT_EQ(p->width, 10);
    // The textures of the earlier layouts must be released as well as replaced; only the single
    // piece of the 10x10 image is left.
    EXPECT_EQ(r.record->texturesAlive, 1);
}

TEST(TextureUploads, FailedTextureCreationLeavesTheImageUndrawnWithoutAnError)
{
    TextureRig r;
    DDImage* image = r.Filled(8, 8, 0xFFFFFFFF);
    r.record->failures["create_texture"] = platform::kDeviceOutOfMemory;
    EXPECT_FALSE(r.renderer->PrepareImageTextures(image));
    // The texture data exists even after a failure, and a format of 0 says that it holds nothing
    // to draw with.
    EXPECT_EQ(image->GetTextureData()->pixelFormat, 0);
    EXPECT_TRUE(r.renderer->GetLastErrorText().empty());
    EXPECT_FALSE(r.renderer->BlitPlain(image, 0, 0, Rect(0, 0, 8, 8), Color(), 0, false));
    EXPECT_TRUE(r.record->Named("draw").empty());
    // The next draw tries again.
    r.record->failures.clear();
    // The pixels have not changed since the failure, so this passes only if a failed attempt is
    // not recorded as up to date.
    EXPECT_TRUE(r.renderer->BlitPlain(image, 0, 0, Rect(0, 0, 8, 8), Color(), 0, false));
    EXPECT_EQ(image->GetTextureData()->pixelFormat, kTextureA8R8G8B8);
}

TEST(TextureUploads, ImageWithoutPixelsGetsNoPiecesAndIsNotDrawn)
{
    TextureRig r;
    for (const auto& [w, h] : {std::pair{0, 0}, std::pair{0, 5}, std::pair{5, 0}}) {
        DDImage* image = r.Image(1, 1, {0xFFFFFFFF});
        ASSERT_TRUE(image->CreateEmpty(w, h));
        EXPECT_FALSE(r.renderer->PrepareImageTextures(image));
        // The data object is made even for an empty image, only without pieces. Unlike a failed
        // creation, the device is not even asked for a texture, as the check after the loop shows.
        ASSERT_NE(image->GetTextureData(), nullptr);
        EXPECT_TRUE(image->GetTextureData()->pieces.empty());
        EXPECT_EQ(image->GetTextureData()->pixelFormat, 0);
        EXPECT_FALSE(r.renderer->BlitPlain(image, 0, 0, Rect(0, 0, w, h), Color(), 0, false));
    }
    EXPECT_TRUE(r.record->Named("create_texture").empty());
    EXPECT_TRUE(r.record->Named("draw").empty());
}

TEST(TextureReadBack, GivesThePixelsOfCurrentTexturesOnly)
{
    TextureRig r;
    // The expected pixel is (source & mask) | forced. The second pixel of the opaque ramp,
    // FF2F030B, comes back from R5G6B5 as FF280008: the low bits are lost and the alpha, which
    // that format does not store, is forced to 255.
    const struct {
        std::uint32_t alpha;
        std::uint32_t flags;
        std::uint32_t mask;  // the bits that survive the format
        std::uint32_t forced;
    } cases[] = {
        {200, 8, 0xFFFFFFFF, 0},
        {255, 0, 0x00F8FCF8, 0xFF000000},
        {200, 4 | 8, 0xF0F0F0F0, 0},
    };
    for (const auto& c : cases) {
        // Two columns and two rows of pieces, so every piece's block goes to its place.
        const std::vector<std::uint32_t> pixels = Ramp(100, 70, c.alpha);
        DDImage* image = r.Image(100, 70, pixels);
        // Flag 2 gives pieces of 64x64, so 100x70 needs two columns and two rows.
        image->Set3DFlags(c.flags | 2);
        r.Prepare(image);
        ASSERT_EQ(image->GetTextureData()->pieces.size(), 4u);
        std::vector<std::uint32_t> garbage(pixels.size(), 0x12345678);
        // Writing through the pointer leaves the textures current, where SetBits would make them
        // stale. The fill also proves that the pixels found afterwards came from the textures.
        std::copy(garbage.begin(), garbage.end(), image->GetBits());
        ASSERT_TRUE(r.renderer->ReadBackTextureBits(image));
        const std::uint32_t* bits = image->GetBits();
        for (std::size_t i = 0; i < pixels.size(); ++i)
            ASSERT_EQ(bits[i], (pixels[i] & c.mask) | c.forced) << "flags " << c.flags << " pixel " << i;
        // Stale textures are refused and the bits stay as they are.
        image->SetBits(garbage.data(), 100, 70, true);
        EXPECT_FALSE(r.renderer->ReadBackTextureBits(image));
        EXPECT_EQ(image->GetBits()[0], 0x12345678u);
    }
    MemoryImage none(nullptr);
    EXPECT_FALSE(r.renderer->ReadBackTextureBits(&none));
}

TEST(TextureReadBack, DiscardedBitsComeBackFromTheTextures)
{
    TextureRig r;
    const std::vector<std::uint32_t> pixels = Ramp(20, 10, 255);
    DDImage* image = r.Image(20, 10, pixels);
    image->SetWantsDiscard(true);
    r.Prepare(image);
    // Ask HasBits before GetBits, since GetBits brings the discarded pixels back.
    EXPECT_FALSE(image->HasBits()) << "the first upload drops the bits the image wished discarded";
    const std::uint32_t* bits = image->GetBits();
    ASSERT_NE(bits, nullptr);
    EXPECT_EQ(std::vector<std::uint32_t>(bits, bits + pixels.size()), pixels);
    // The restored buffer is one word longer than the 200 pixels, and the read-back must leave
    // that last word intact.
    EXPECT_EQ(bits[pixels.size()], 0x4BEEFADEu) << "the guard word stays after the pixels";
}

TEST(TextureReadBack, LockFailureIsReportedAsADeviceError)
{
    TextureRig r;
    DDImage* image = r.Filled(4, 4, 0xFF00FF00);
    r.Prepare(image);
    // The failure is set only after Prepare, because uploads lock the textures too and would fail
    // first. Unlike a failed texture creation, this one leaves an error text, made of the step and
    // the name of the result code.
    r.record->failures["lock"] = D3DERR_INVALIDCALL;
    EXPECT_FALSE(r.renderer->ReadBackTextureBits(image));
    EXPECT_EQ(r.renderer->GetLastErrorText(), "Lock Texture: D3DERR_INVALIDCALL");
}

TEST(TextureData, RemovedWithItsImage)
{
    TextureRig r;
    {
        // A local image, so that its destructor runs at the closing brace while the renderer is
        // still alive. It must take the image off the renderer's list and release the texture;
        // otherwise the list would keep a dangling pointer.
        DDImage image(r.rig.display);
        const std::vector<std::uint32_t> pixels = Ramp(4, 4, 255);
        image.SetBits(pixels.data(), 4, 4, true);
        r.Prepare(&image);
        EXPECT_EQ(r.renderer->GetTexturedImages().count(&image), 1u);
        EXPECT_EQ(r.record->texturesAlive, 1);
    }
    EXPECT_TRUE(r.renderer->GetTexturedImages().empty());
    EXPECT_EQ(r.record->texturesAlive, 0);
}

}  // namespace renderer_texture_test
