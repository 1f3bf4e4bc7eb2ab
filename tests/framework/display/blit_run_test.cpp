// Runs of blits from one source (the glyphs of a text line) through every kernel set this
// processor runs: a run gives exactly the pixels of the same blits drawn one by one, on
// opaque destinations and on destinations with alpha, tinted or not, in every draw mode,
// with pieces clipped away, reaching past the source, from an atlas, and onto the source
// itself.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <vector>

#include "framework/display/Graphics.h"
#include "framework/display/MemoryImage.h"
#include "image_test_support.h"
#include "kernel_level_support.h"

using namespace Lumo;
using imagetest::MakeImage;
using imagetest::Pixels;

namespace {

class BlitRun : public kerneltest::EveryKernelLevel {};

// A glyph strip: `count` cells of random widths side by side, each with transparent,
// opaque and translucent pixels like anti-aliased letters.
struct Strip {
    Pixels pixels;
    int width = 0;
    int height = 0;
    std::vector<Rect> cells;
};

Strip MakeStrip(imagetest::Random& random, int count, int height)
{
    Strip strip;
    strip.height = height;
    for (int i = 0; i < count; ++i) {
        const int w = 1 + static_cast<int>(random.Next() % 19);
        strip.cells.emplace_back(strip.width, 0, w, height);
        strip.width += w;
    }
    strip.pixels.resize(static_cast<std::size_t>(strip.width) * static_cast<std::size_t>(height));
    for (auto& p : strip.pixels)
        p = random.SpritePixel();
    return strip;
}

// The pieces of a line of text: cells of the strip side by side, some starting off the
// destination, some with a region reaching past the strip or empty.
std::vector<BlitPiece> LineOfPieces(imagetest::Random& random, const Strip& strip, int count, int dh)
{
    std::vector<BlitPiece> pieces;
    int pen = static_cast<int>(random.Next() % 12) - 6;
    const int y = static_cast<int>(random.Next() % static_cast<std::uint32_t>(dh + 4)) - strip.height / 2 - 2;
    for (int i = 0; i < count; ++i) {
        Rect cell = strip.cells[random.Next() % strip.cells.size()];
        const std::uint32_t odd = random.Next() % 16;
        if (odd == 0)
            cell.width += 3;  // past the strip's right edge for the last cell
        else if (odd == 1)
            cell.height = 0;
        else if (odd == 2)
            cell = Rect(cell.x, 1, cell.width, cell.height - 1);
        pieces.push_back(BlitPiece{pen, y + static_cast<int>(random.Next() % 3) - 1, cell});
        pen += cell.width + static_cast<int>(random.Next() % 3) - 1;
    }
    return pieces;
}

Pixels Destination(imagetest::Random& random, int dw, int dh, bool opaque)
{
    Pixels dest(static_cast<std::size_t>(dw) * static_cast<std::size_t>(dh));
    for (auto& p : dest)
        p = opaque ? (random.Pixel() | 0xFF000000u) : random.SpritePixel();
    return dest;
}

}  // namespace

TEST_P(BlitRun, RunsDrawWhatTheBlitsDrawOneByOne)
{
    const Color tints[] = {imagetest::kWhite, Color(0, 0, 0, 160), Color(90, 90, 90, 200), Color(255, 200, 100, 60),
                           Color(255, 255, 255, 128)};
    imagetest::Random random(5150);
    int changed = 0;
    for (int round = 0; round < 160; ++round) {
        const Strip strip = MakeStrip(random, 12, 4 + static_cast<int>(random.Next() % 14));
        auto stripImage = MakeImage(strip.width, strip.height, strip.pixels);
        // Every fourth round draws from a sub-image linked into a larger atlas.
        std::unique_ptr<MemoryImage> atlas;
        std::unique_ptr<MemoryImage> linked;
        MemoryImage* source = stripImage.get();
        if (round % 4 == 3) {
            Pixels atlasPixels(static_cast<std::size_t>((strip.width + 7) * (strip.height + 5)), 0x80FF00FFu);
            for (int y = 0; y < strip.height; ++y) {
                for (int x = 0; x < strip.width; ++x)
                    atlasPixels[static_cast<std::size_t>((y + 3) * (strip.width + 7) + x + 5)] =
                        strip.pixels[static_cast<std::size_t>(y * strip.width + x)];
            }
            atlas = MakeImage(strip.width + 7, strip.height + 5, atlasPixels);
            linked = std::make_unique<MemoryImage>(nullptr);
            linked->LinkToAtlas(atlas.get(), Rect(5, 3, strip.width, strip.height));
            source = linked.get();
        }
        const int dw = 20 + static_cast<int>(random.Next() % 120);
        const int dh = 6 + static_cast<int>(random.Next() % 30);
        const bool opaque = random.Next() % 2 == 0;
        const Pixels dest = Destination(random, dw, dh, opaque);
        const std::vector<BlitPiece> pieces = LineOfPieces(random, strip, 1 + static_cast<int>(random.Next() % 90), dh);
        const Color tint = tints[random.Next() % std::size(tints)];
        const int mode = static_cast<int>(random.Next() % 3);

        auto oneByOne = MakeImage(dw, dh, dest);
        for (const BlitPiece& piece : pieces)
            oneByOne->BlitImage(source, piece.x, piece.y, piece.src, tint, mode);
        auto run = MakeImage(dw, dh, dest);
        run->BlitImageRun(source, pieces.data(), static_cast<int>(pieces.size()), tint, mode);
        ASSERT_EQ(imagetest::Snapshot(*run), imagetest::Snapshot(*oneByOne))
            << "round " << round << " tint " << tint.red << "," << tint.alpha << " mode " << mode << " opaque "
            << opaque << " pieces " << pieces.size();
        changed += imagetest::Snapshot(*run) != dest ? 1 : 0;
    }
    // The multiply mode draws nothing with these blits, and a line may fall off the image.
    EXPECT_GT(changed, 80) << "rounds that drew anything";
}

// Through the drawing context: translated, clipped and scaled runs give DrawImageRegion's
// pixels, in batches longer than the context hands over at once.
TEST_P(BlitRun, DrawingContextRunsMatchRegionDraws)
{
    imagetest::Random random(8086);
    int changed = 0;
    for (int round = 0; round < 60; ++round) {
        const Strip strip = MakeStrip(random, 10, 12);
        auto source = MakeImage(strip.width, strip.height, strip.pixels);
        const int dw = 160, dh = 40;
        const Pixels dest = Destination(random, dw, dh, round % 2 == 0);
        const std::vector<BlitPiece> pieces = LineOfPieces(random, strip, 150, dh);
        auto setUp = [&](Graphics& g) {
            g.Translate(static_cast<int>(random.Next() % 9) - 4, static_cast<int>(random.Next() % 9) - 4);
            g.ClipRect(static_cast<int>(random.Next() % 20), static_cast<int>(random.Next() % 8), 120, 26);
            if (round % 5 == 4) {
                g.scaleX = 1.5f;
                g.scaleY = 1.5f;
                g.scaleOrigX = 2.0f;
                g.scaleOrigY = 3.0f;
            }
            g.SetColor(round % 3 == 0 ? Color(200, 120, 40, 180) : imagetest::kWhite);
            g.SetTintImages(true);
            g.SetDrawMode(round % 4 == 1 ? kDrawModeAdditive : kDrawModeNormal);
        };
        const imagetest::Random state = random;
        auto oneByOne = MakeImage(dw, dh, dest);
        Graphics a(oneByOne.get());
        setUp(a);
        for (const BlitPiece& piece : pieces)
            a.DrawImageRegion(source.get(), piece.x, piece.y, piece.src);
        random = state;
        auto run = MakeImage(dw, dh, dest);
        Graphics b(run.get());
        setUp(b);
        b.DrawImageRun(source.get(), pieces.data(), static_cast<int>(pieces.size()));
        ASSERT_EQ(imagetest::Snapshot(*run), imagetest::Snapshot(*oneByOne)) << "round " << round;
        changed += imagetest::Snapshot(*run) != dest ? 1 : 0;
    }
    EXPECT_GT(changed, 40) << "rounds that drew anything";
}

// An image drawn onto itself changes under the run: each piece reads what the pieces
// before it left.
TEST_P(BlitRun, RunOntoItsOwnSourceReadsWhatEarlierPiecesLeft)
{
    for (const int mode : {kDrawModeNormal, kDrawModeAdditive}) {
        imagetest::Random random(77 + static_cast<std::uint32_t>(mode));
        const int w = 30, h = 12;
        Pixels pixels(static_cast<std::size_t>(w * h));
        for (auto& p : pixels)
            p = random.SpritePixel();
        const std::vector<BlitPiece> pieces = {{3, 2, Rect(0, 0, 8, 6)}, {6, 4, Rect(2, 1, 10, 6)},
                                               {1, 5, Rect(4, 3, 9, 6)}, {0, 0, Rect(1, 4, 12, 7)}};
        auto oneByOne = MakeImage(w, h, pixels);
        for (const BlitPiece& piece : pieces)
            oneByOne->BlitImage(oneByOne.get(), piece.x, piece.y, piece.src, imagetest::kWhite, mode);
        auto run = MakeImage(w, h, pixels);
        run->BlitImageRun(run.get(), pieces.data(), static_cast<int>(pieces.size()), imagetest::kWhite, mode);
        EXPECT_EQ(imagetest::Snapshot(*run), imagetest::Snapshot(*oneByOne)) << "mode " << mode;
    }
}

INSTANTIATE_TEST_SUITE_P(Levels, BlitRun, kerneltest::KernelLevels(), kerneltest::LevelName);
