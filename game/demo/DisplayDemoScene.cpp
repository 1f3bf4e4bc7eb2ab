/*
 * Paints an animated test picture that exercises filled areas, lines, alpha, additive drawing,
 * mirroring, rotation and tinting. Its two images are computed pixel by pixel at the first draw
 * and kept. Update advances a step counter and asks for a redraw, and Draw derives the glow's
 * position and angle from that counter, so the speed follows the number of updates, not of draws.
 */
#include "game/demo/DisplayDemoScene.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "framework/display/DDImage.h"
#include "framework/display/Graphics.h"

namespace tovek::harvora {

using namespace Lumo;

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr int kGlowSize = 48;
constexpr int kTileSize = 24;

}  // namespace

DisplayDemoScene::DisplayDemoScene(int width, int height) { Resize(0, 0, width, height); }

DisplayDemoScene::~DisplayDemoScene() = default;

void DisplayDemoScene::MakeImages() {
    // A soft disc: colour rings, alpha falling off towards the edge.
    std::vector<std::uint32_t> glow(static_cast<std::size_t>(kGlowSize * kGlowSize));
    const double r = kGlowSize / 2.0;
    for (int y = 0; y < kGlowSize; ++y) {
        for (int x = 0; x < kGlowSize; ++x) {
            // Distance of the pixel's middle from the image's centre, as a share of the radius:
            // near 0 in the centre, 1 at the rim, about 1.38 in the corners.
            const double d = std::hypot(x + 0.5 - r, y + 0.5 - r) / r;
            // The factor 2.2 keeps the disc opaque up to d of about 0.55 and fades it from there:
            // d = 0.8 gives 255 * 0.44, so 112.
            const int alpha = d >= 1.0 ? 0 : static_cast<int>(255.0 * std::min(1.0, (1.0 - d) * 2.2));
            const int red = 255;
            const int green = static_cast<int>(120 + 120 * std::cos(d * 7.0));
            const int blue = static_cast<int>(60 + 190 * d);
            // Blue passes 255 in the corners (60 + 190 * 1.38 is about 323); without the clamp it
            // would spill into the green bits.
            glow[static_cast<std::size_t>(y * kGlowSize + x)] =
                (static_cast<std::uint32_t>(alpha) << 24) | (static_cast<std::uint32_t>(red) << 16) |
                (static_cast<std::uint32_t>(std::clamp(green, 0, 255)) << 8) |
                static_cast<std::uint32_t>(std::clamp(blue, 0, 255));
        }
    }
    glow_ = std::make_unique<DDImage>();
    glow_->SetBits(glow.data(), kGlowSize, kGlowSize, true);

    // An opaque checked tile with a transparent corner cut, drawn plain and mirrored.
    std::vector<std::uint32_t> tile(static_cast<std::size_t>(kTileSize * kTileSize));
    for (int y = 0; y < kTileSize; ++y) {
        for (int x = 0; x < kTileSize; ++x) {
            // Squares of 6 pixels make a 4 by 4 check, with the top left square dark.
            const bool dark = ((x / 6) + (y / 6)) % 2 == 0;
            const bool cut = x + y < 8;
            // The light squares gain blue towards the right, at most 64 + 23 * 3 = 133, so the sum
            // stays within the blue byte. The cut in one corner makes the mirrored copy easy to
            // tell apart.
            tile[static_cast<std::size_t>(y * kTileSize + x)] =
                cut ? 0x00000000u : (dark ? 0xFF205080u : 0xFFE0C040u + static_cast<std::uint32_t>(x * 3));
        }
    }
    tile_ = std::make_unique<DDImage>();
    tile_->SetBits(tile.data(), kTileSize, kTileSize, true);
}

void DisplayDemoScene::Update() {
    Widget::Update();
    ++step_;
    MarkDirty();
}

void DisplayDemoScene::Draw(Graphics* g) {
    // Both images are made together, so testing the glow covers the tile too.
    if (!glow_)
        MakeImages();
    const Rect area = GetRect();
    const int w = area.width;
    const int h = area.height;

    // Background bands.
    g->SetDrawMode(kDrawModeNormal);
    g->SetColor(Color(18, 24, 40));
    g->FillRect(0, 0, w, h);
    g->SetColor(Color(30, 60, 90));
    // Subtracting the rounded start leaves no uncovered row: for a height of 500 the band starts
    // at 333 and is 167 high, where 500 / 3 would give 166.
    g->FillRect(0, h * 2 / 3, w, h - h * 2 / 3);
    g->SetColor(Color(200, 220, 255, 90));
    g->FillRect(w / 10, h / 8, w / 3, h / 4);
    g->SetDrawMode(kDrawModeAdditive);
    g->SetColor(Color(90, 40, 10));
    g->FillRect(w / 2, h / 6, w / 3, h / 3);
    g->SetDrawMode(kDrawModeNormal);

    // A fan of lines and a frame.
    for (int i = 0; i <= 8; ++i) {
        g->SetColor(Color(255, 200 - i * 20, 40 + i * 25));
        // The lines run from the bottom centre to nine evenly spaced points; multiplying before
        // dividing lets the last one land exactly on w - 1.
        g->DrawLine(w / 2, h - 1, i * (w - 1) / 8, h * 2 / 3);
    }
    g->SetColor(Color(240, 240, 240));
    g->DrawRect(2, 2, w - 5, h - 5);

    // Tiles, plain and mirrored.
    g->DrawImage(tile_.get(), w - kTileSize - 8, 8);
    // Starts 28 to the left of the plain tile, which leaves a gap of 4 between them.
    g->DrawImageMirrored(tile_.get(), w - 2 * kTileSize - 12, 8, Rect(0, 0, kTileSize, kTileSize));

    // The glow moves along a curve and turns; a second copy is added for light.
    const double t = step_ * 0.01;
    // The factor swings between 0.1 and 0.9, and the one for y between 0.15 and 0.75, so the glow
    // stays inside any area at least as large as itself. At a width of 800, x runs from about 75
    // to 677.
    const float x = static_cast<float>((w - kGlowSize) * (0.5 + 0.4 * std::sin(t * 1.3)));
    const float y = static_cast<float>((h - kGlowSize) * (0.45 + 0.3 * std::cos(t * 2.1)));
    // A full turn takes t = 3, which is 300 updates, about the image's own centre.
    g->DrawImageRotatedF(glow_.get(), x, y, t * 2.0 * kPi / 3.0, kGlowSize / 2.0f, kGlowSize / 2.0f);
    g->DrawImage(glow_.get(), static_cast<int>(w - x - kGlowSize), static_cast<int>(y));
    g->SetDrawMode(kDrawModeAdditive);
    g->SetTintImages(true);
    g->SetColor(Color(120, 160, 255, 160));
    g->DrawImage(glow_.get(), static_cast<int>(x), h - kGlowSize - 4);
    // Tinting and draw mode are put back so that they do not carry over to whatever is drawn next
    // with this graphics object.
    g->SetTintImages(false);
    g->SetDrawMode(kDrawModeNormal);
}

}  // namespace tovek::harvora
