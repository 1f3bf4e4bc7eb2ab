/*
 * Draws the cursor image centred by integer halves: one 15 pixels wide starts 7 pixels left of x.
 */
#include "framework/display/CursorDrawer.h"

#include "framework/display/Graphics.h"

namespace Lumo {

void CursorImageDrawer::DrawCursor(Graphics* g, int x, int y)
{
    if (image_ == nullptr || g == nullptr)
        return;
    g->DrawImage(image_, x - image_->GetWidth() / 2, y - image_->GetHeight() / 2);
}

}  // namespace Lumo
