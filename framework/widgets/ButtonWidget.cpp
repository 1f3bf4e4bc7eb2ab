/*
 * Carries a push button from mouse input to pixels: the mouse handlers tell the listener, Update
 * advances the hover fade, and Draw works out position and pressed look before handing over to the
 * frame or image style. The inherited pressed, hovered and disabled flags steer both styles. The
 * enter and leave handlers and Update share hoverFade, which the image style reads as the strength
 * of the hover image. The button owns its font, while its images are only pointed at and not
 * deleted here.
 */
#include "framework/widgets/ButtonWidget.h"

#include <algorithm>

#include "framework/display/Font.h"
#include "framework/display/Graphics.h"
#include "framework/widgets/WidgetHost.h"
#include "framework/widgets/WidgetManager.h"

namespace Lumo {

namespace {

// Rows are looked up by ButtonWidget::ColorIndex, so their order must match that enum, and their
// number the 6 passed in the constructor.
const int kButtonColors[][3] = {
    {0, 0, 0},        // label
    {0, 0, 0},        // label while hovered
    {0, 0, 0},        // dark frame edge
    {255, 255, 255},  // light frame edge
    {132, 132, 132},  // inner frame shade
    {212, 212, 212},  // face
};

void Fill(Graphics* g, const Color& c, int fx, int fy, int fw, int fh)
{
    g->SetColor(c);
    g->FillRect(fx, fy, fw, fh);
}

}  // namespace

// Later lines overwrite earlier ones where they cross: the grey right column at bw - 2 takes the
// last pixel of the white top line. The white lines start at 1, so row 0 and column 0 keep what
// was there before, apart from the ends of the black lines.
void DrawBevelFrameLines(Graphics* g, int bx, int by, int bw, int bh)
{
    Fill(g, Color(255, 255, 255), bx + 1, by + 1, bw - 2, 1);
    Fill(g, Color(255, 255, 255), bx + 1, by + 1, 1, bh - 2);
    Fill(g, Color(0, 0, 0), bx, by + bh - 1, bw, 1);
    Fill(g, Color(0, 0, 0), bx + bw - 1, by, 1, bh);
    Fill(g, Color(132, 132, 132), bx + 1, by + bh - 2, bw - 2, 1);
    Fill(g, Color(132, 132, 132), bx + bw - 2, by + 1, 1, bh - 2);
}

void DrawBevelBox(Graphics* g, int bx, int by, int bw, int bh)
{
    Fill(g, Color(212, 212, 212), bx, by, bw, bh);
    DrawBevelFrameLines(g, bx, by, bw, bh);
}

ButtonWidget::ButtonWidget(int buttonId, ButtonListener* buttonListener) : id(buttonId), listener(buttonListener)
{
    translucent = true;
    SetColorTableRGB(kButtonColors, 6);
}

ButtonWidget::~ButtonWidget()
{
    delete font;
}

Font* ButtonWidget::MakeSystemFont(const char* face, int points, int charset) const
{
    if (manager == nullptr || manager->app == nullptr)
        return nullptr;
    return manager->app->CreateSystemFont(face, points, charset, false, false, false);
}

// Null drops the current font; the next Draw with a non-empty label then makes the default one
// again.
void ButtonWidget::SetFont(Font* newFont)
{
    delete font;
    font = newFont != nullptr ? newFont->Clone() : nullptr;
}

bool ButtonWidget::LooksPressed() const
{
    return pressed && hovered && !disabled;
}

// Hover alters the look in three cases: a held button rises or sinks as the mouse crosses its
// edge, a hover image exists, or the two label colours differ. Otherwise no redraw is asked for.
void ButtonWidget::MarkDirtyOnHoverChange()
{
    if (pressed || HasStateImage(hoverImage, hoverRect) || GetColor(kColorLabel) != GetColor(kColorLabelHover))
        MarkDirty();
}

void ButtonWidget::OnMouseEnter()
{
    // Without a fade-in step Update would never raise a half-finished fade-out, leaving the hover
    // image faint. Zero makes DrawImageStyle use its plain hovered branch, at full strength.
    if (hoverFadeInStep == 0 && hoverFade > 0)
        hoverFade = 0;
    MarkDirtyOnHoverChange();
    if (listener != nullptr)
        listener->OnButtonHoverEnter(id);
}

void ButtonWidget::OnMouseLeave()
{
    if (hoverFadeOutStep == 0 && hoverFade > 0)
        hoverFade = 0;
    // With a fade-out but no fade-in, hoverFade stayed 0 while the hover image was shown in full,
    // so the fade-out has to start from 1.
    if (hoverFadeOutStep > 0 && hoverFade == 0)
        hoverFade = 1;
    MarkDirtyOnHoverChange();
    if (listener != nullptr)
        listener->OnButtonHoverLeave(id);
}

void ButtonWidget::OnMouseMove(int localX, int localY)
{
    if (listener != nullptr)
        listener->OnButtonHoverMove(id, localX, localY);
}

void ButtonWidget::OnMouseButtonDown(int, int, int, int clickCount)
{
    if (listener != nullptr)
        listener->OnButtonPressCount(id, clickCount);
    MarkDirty();
}

void ButtonWidget::OnMouseButtonUp(int, int, int, int)
{
    // Letting go outside the button, or while the application lacks focus, cancels the click; the
    // redraw below happens either way.
    if (hovered && manager != nullptr && manager->appHasFocus && listener != nullptr)
        listener->OnButtonClicked(id);
    MarkDirty();
}

void ButtonWidget::Update()
{
    Widget::Update();
    if (pressed && hovered && listener != nullptr)
        listener->OnButtonHeld(id);
    // The fade falls only once the button is neither hovered nor held, and rises only while
    // hovered, so dragging off a held button freezes it. A step of 0.25 takes it from 1 to 0 in
    // four updates, each asking for a redraw.
    if (!pressed && !hovered && hoverFade > 0) {
        if (hoverFadeOutStep <= 0)
            hoverFade = 0;
        else
            hoverFade = std::max(0.0, hoverFade - hoverFadeOutStep);
        MarkDirty();
    } else if (hovered && hoverFadeInStep > 0 && hoverFade < 1) {
        hoverFade = std::min(1.0, hoverFade + hoverFadeInStep);
        MarkDirty();
    }
}

void ButtonWidget::SetDisabled(bool disable)
{
    Widget::SetDisabled(disable);
    if (HasStateImage(inactiveImage, inactiveRect))
        MarkDirty();
}

void ButtonWidget::DrawStateImage(Graphics* g, Image* image, const Rect& rect, int atX, int atY)
{
    if (rect.width == 0)
        g->DrawImage(image, atX, atY);
    else
        g->DrawImageRegion(faceImage, atX, atY, rect);
}

void ButtonWidget::Draw(Graphics* g)
{
    if (skipDraw)
        return;
    // Made here and not in the constructor because it needs the manager's application. If that is
    // missing the font stays null and the next draw tries again.
    if (font == nullptr && !label.empty())
        font = MakeSystemFont("Arial Unicode MS", 10, 0);
    bool down = pressed && hovered && !disabled;
    // The flip comes after the disabled test, so a disabled button with invertLook is drawn
    // pressed.
    if (invertLook)
        down = !down;

    int labelX = 0;
    int labelY = 0;
    if (font != nullptr) {
        const int labelWidth = font->MeasureString(label);
        if (labelAlign == 0)
            labelX = (width - labelWidth) / 2;
        else if (labelAlign == 1)
            labelX = width - labelWidth;
        const int ascent = font->GetAscent();
        // labelY is the text baseline, with a sixth of the ascent taken off to centre it by eye.
        // Height 24 and ascent 12 give (24 + 12 - 2 - 1) / 2 = 16.
        labelY = (height + ascent - ascent / 6 - 1) / 2;
        g->SetFont(font);
    }

    if (faceImage == nullptr && pressedImage == nullptr)
        DrawFrameStyle(g, down, labelX, labelY);
    else
        DrawImageStyle(g, down, labelX, labelY);
}

void ButtonWidget::DrawFrameStyle(Graphics* g, bool down, int labelX, int labelY)
{
    if (!labelOnly) {
        Fill(g, GetColor(kColorFace), 0, 0, width, height);
        // Pressing swaps the two edge colours and moves the inner shade from bottom right to top
        // left, which makes the face look sunken. The top-left lines stop one pixel short, leaving
        // the shared corners to the bottom-right colour.
        const Color& topLeft = GetColor(down ? kColorDarkEdge : kColorLightEdge);
        const Color& bottomRight = GetColor(down ? kColorLightEdge : kColorDarkEdge);
        Fill(g, topLeft, 0, 0, width - 1, 1);
        Fill(g, topLeft, 0, 0, 1, height - 1);
        Fill(g, bottomRight, 0, height - 1, width, 1);
        Fill(g, bottomRight, width - 1, 0, 1, height);
        if (down) {
            Fill(g, GetColor(kColorInnerShade), 1, 1, width - 3, 1);
            Fill(g, GetColor(kColorInnerShade), 1, 1, 1, height - 3);
        } else {
            Fill(g, GetColor(kColorInnerShade), 1, height - 2, width - 2, 1);
            Fill(g, GetColor(kColorInnerShade), width - 2, 1, 1, height - 2);
        }
    }
    g->SetColor(GetColor(hovered ? kColorLabelHover : kColorLabel));
    const int shift = down ? 1 : 0;
    g->DrawString(label, labelX + shift, labelY + shift);
}

void ButtonWidget::DrawImageStyle(Graphics* g, bool down, int labelX, int labelY)
{
    const bool hasNormal = HasStateImage(faceImage, faceRect);
    const bool hasHover = HasStateImage(hoverImage, hoverRect);
    if (!down) {
        if (disabled && HasStateImage(inactiveImage, inactiveRect)) {
            DrawStateImage(g, inactiveImage, inactiveRect, 0, 0);
        } else if (hoverFade > 0 && hasHover) {
            // A partly faded hover image lets what is below show through, so the normal image goes
            // down first; at full strength it is skipped. A fade of 0.25 gives alpha 63, and
            // tinting is switched off again so that later images are drawn plainly.
            if (hasNormal && hoverFade < 1)
                DrawStateImage(g, faceImage, faceRect, 0, 0);
            g->SetTintImages(true);
            g->SetColor(Color(255, 255, 255, static_cast<int>(hoverFade * 255)));
            DrawStateImage(g, hoverImage, hoverRect, 0, 0);
            g->SetTintImages(false);
        } else if ((hovered || pressed) && hasHover) {
            DrawStateImage(g, hoverImage, hoverRect, 0, 0);
        } else if (hasNormal) {
            DrawStateImage(g, faceImage, faceRect, 0, 0);
        }
        g->SetColor(GetColor(hovered ? kColorLabelHover : kColorLabel));
        g->DrawString(label, labelX, labelY);
        return;
    }
    // Without a pressed image the hover image, or else the face, is moved one pixel right and down
    // to show the press. The label moves by the same pixel in each case.
    if (HasStateImage(pressedImage, pressedRect))
        DrawStateImage(g, pressedImage, pressedRect, 0, 0);
    else if (hasHover)
        DrawStateImage(g, hoverImage, hoverRect, 1, 1);
    else
        DrawStateImage(g, faceImage, faceRect, 1, 1);
    g->SetColor(GetColor(kColorLabelHover));
    g->DrawString(label, labelX + 1, labelY + 1);
}

}  // namespace Lumo
