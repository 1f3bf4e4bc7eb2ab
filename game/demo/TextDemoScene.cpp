/*
 * Shows the same wrapped paragraph in two fonts side by side on a translucent panel: a bitmap font
 * on the left under a coloured title, a system font on the right. The constructor settles once
 * whether the bitmap font is usable, and both Draw and HasBitmapFont go by whether its pointer is
 * null. Without it the left half stays empty and the right column moves up.
 */
#include "game/demo/TextDemoScene.h"

#include "framework/display/Graphics.h"
#include "framework/media/FontData.h"
#include "framework/media/ImageFont.h"
#include "framework/media/SysFont.h"

namespace tovek::harvora {

namespace {

const wchar_t kTitle[] = L"Harvora: ^FFD040^golden^oldclr^ wheat and ^60E060^green^oldclr^ beans";
const wchar_t kParagraph[] =
    L"The farm wakes at dawn. Water the ridges before the sun climbs, gather the flowers while they are "
    L"fresh and keep an eye on the ^FF6060^bugs^oldclr^ that come in waves from the woods.\n"
    L"Bouquets sell best in town.";

}  // namespace

TextDemoScene::TextDemoScene(Lumo::MediaHost* host, const std::string& descriptorFile) {
    auto font = std::make_unique<Lumo::ImageFont>(host, descriptorFile);
    // A font whose descriptor did not load is destroyed with the local pointer, so bitmapFont_
    // stays null and Draw skips its half.
    if (font->GetFontData()->loaded) {
        font->AddTag("shadow");
        bitmapFont_ = std::move(font);
    }
    systemFont_ = std::make_unique<Lumo::SysFont>(host, "DejaVu Sans", 11, 0, false, false, false);
}

TextDemoScene::~TextDemoScene() = default;

bool TextDemoScene::HasBitmapFont() const { return bitmapFont_ != nullptr; }

void TextDemoScene::Draw(Lumo::Graphics* g) {
    g->SetColor(Lumo::Color(20, 30, 40, 200));
    g->FillRect(0, 0, width, height);
    int y = 8;
    if (bitmapFont_) {
        g->SetFont(bitmapFont_.get());
        g->SetColor(Lumo::Color(255, 255, 255));
        // From here y is a text baseline; the wrapped text below takes the ascent off again
        // because a rectangle starts at its top.
        y += bitmapFont_->GetAscent();
        g->DrawColoredString(kTitle, 10, y, width - 20, -1, true, 0, -1);
        y += bitmapFont_->GetLineSpacing() + 4;
        g->SetColor(Lumo::Color(230, 230, 210));
        g->DrawWordWrapped(Lumo::Rect(10, y - bitmapFont_->GetAscent(), width / 2 - 20, height), kParagraph, -1, -1);
    }
    g->SetFont(systemFont_.get());
    g->SetColor(Lumo::Color(200, 220, 255));
    const int top = 8;
    // At a width of 800 the column starts at 410 and is 380 wide; its top is 36 below a title, 8
    // without one.
    g->DrawWordWrapped(Lumo::Rect(width / 2 + 10, top + (bitmapFont_ ? 28 : 0), width / 2 - 20, height), kParagraph, -1,
                       1);
    g->SetColor(Lumo::Color(255, 255, 255));
    g->DrawColoredString(L"System font: ^FFD040^" + std::wstring(L"DejaVu Sans 11"), 10,
                         height - 10 - systemFont_->GetDescent(), width - 20, 1, true, 0, -1);
}

}  // namespace tovek::harvora
