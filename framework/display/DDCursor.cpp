// The display's software cursor. It is composed onto each presented frame and moved on the
// primary between frames by the cursor thread with three small copies through the two
// cursor save areas: `oldCursorArea` keeps the background under the cursor the screen shows,
// `newCursorArea` composes the cursor at its next place.
#include <mutex>

#include "framework/display/CursorDrawer.h"
#include "framework/display/DDImage.h"
#include "framework/display/DDInterface.h"
#include "framework/display/Graphics.h"

namespace Lumo {

Rect DDInterface::CursorRect(int px, int py) const
{
    return Rect(px - cursorAreaWidth / 2, py - cursorAreaHeight / 2, cursorAreaWidth, cursorAreaHeight);
}

void DDInterface::DrawCursorInto(DDImage* image, int x, int y)
{
    if (image == nullptr || !cursorDrawer)
        return;
    Graphics g(image);
    cursorDrawer->DrawCursor(&g, x, y);
}

// Copies the part of `target` under `rect` (clipped to the presentation) into the same place
// of `area`; when that fails the part is clipped to the primary once more and copied again.
bool DDInterface::SaveCursorBackground(DDSurface* target, const Rect& rect, DDSurface* area)
{
    if (target == nullptr || area == nullptr)
        return false;
    Rect clipped = rect.Intersection(presentationRect);
    Rect inArea(clipped.x - rect.x, clipped.y - rect.y, clipped.width, clipped.height);
    if (Succeeded(area->Blt(&inArea, target, &clipped, kBltWait)))
        return true;
    const Rect primary(0, 0, primarySurface->GetWidth(), primarySurface->GetHeight());
    const Rect again = clipped.Intersection(primary);
    inArea = Rect(inArea.x + (again.x - clipped.x), inArea.y + (again.y - clipped.y), again.width, again.height);
    return Succeeded(area->Blt(&inArea, target, &again, kBltWait));
}

void DDInterface::DrawCursorAt(DDSurface* target, bool)
{
    if (!cursorDrawer || !primarySurface || oldCursorAreaImage == nullptr || target == nullptr) {
        cursorSaved = false;
        return;
    }
    const int drawnX = cursorDrawnX;
    const int drawnY = cursorDrawnY;
    const Rect rect = CursorRect(drawnX, drawnY);
    cursorSaved = SaveCursorBackground(target, rect, oldCursorArea.get());
    if (target != drawSurface.get()) {
        const Rect clipped = rect.Intersection(presentationRect);
        const Rect inArea(clipped.x - rect.x, clipped.y - rect.y, clipped.width, clipped.height);
        newCursorArea->Blt(&inArea, oldCursorArea.get(), &inArea, kBltWait);
        DrawCursorInto(newCursorAreaImage, cursorAreaWidth / 2, cursorAreaHeight / 2);
        target->Blt(&clipped, newCursorArea.get(), &inArea, kBltWait);
    } else {
        DrawCursorInto(screenImage, drawnX, drawnY);
    }
}

void DDInterface::RestoreCursorArea(DDSurface* target, bool)
{
    if (!cursorSaved || !primarySurface || target == nullptr)
        return;
    const Rect rect = CursorRect(cursorDrawnX, cursorDrawnY);
    const Rect clipped = rect.Intersection(Rect(0, 0, width, height));
    const Rect inArea(clipped.x - rect.x, clipped.y - rect.y, clipped.width, clipped.height);
    target->Blt(&clipped, oldCursorArea.get(), &inArea, kBltWait);
    cursorSaved = false;
}

void DDInterface::MoveCursor(DDSurface* target, bool, int x, int y)
{
    if (!cursorDrawer || !primarySurface || oldCursorAreaImage == nullptr || target == nullptr) {
        cursorSaved = false;
        return;
    }
    const int drawnX = cursorDrawnX;
    const int drawnY = cursorDrawnY;
    const Rect oldFull = CursorRect(drawnX, drawnY);
    const Rect newFull = CursorRect(x, y);
    const Rect oldRect = oldFull.Intersection(presentationRect);
    const Rect newRect = newFull.Intersection(presentationRect);

    // The target's pixels under the new place.
    SaveCursorBackground(target, newFull, newCursorArea.get());

    // Where the two places overlap the target shows the old cursor; the true background is
    // in the old area. The new cursor goes into the old area there, so restoring the old
    // place already shows it.
    const int dx = x - drawnX;
    const int dy = y - drawnY;
    const Rect overlap = Rect(dx, dy, cursorAreaWidth, cursorAreaHeight)
                             .Intersection(Rect(0, 0, cursorAreaWidth, cursorAreaHeight));
    if (overlap.width > 0 || overlap.height > 0) {
        const Rect inNew(overlap.x - dx, overlap.y - dy, overlap.width, overlap.height);
        newCursorArea->Blt(&inNew, oldCursorArea.get(), &overlap, kBltWait);
        DrawCursorInto(oldCursorAreaImage, x + cursorAreaWidth / 2 - drawnX, y + cursorAreaHeight / 2 - drawnY);
    }

    const Rect oldInArea(oldRect.x - oldFull.x, oldRect.y - oldFull.y, oldRect.width, oldRect.height);
    target->Blt(&oldRect, oldCursorArea.get(), &oldInArea, kBltWait);

    oldCursorArea->Blt(nullptr, newCursorArea.get(), nullptr, kBltWait);
    DrawCursorInto(newCursorAreaImage, cursorAreaWidth / 2, cursorAreaHeight / 2);
    const Rect newInArea(newRect.x - newFull.x, newRect.y - newFull.y, newRect.width, newRect.height);
    target->Blt(&newRect, newCursorArea.get(), &newInArea, kBltWait);

    cursorDrawnX = x;
    cursorDrawnY = y;
}

void DDInterface::SetCursorPos(int x, int y)
{
    cursorX = x;
    cursorY = y;
    if (inRedraw)
        return;
    std::lock_guard<CriticalSection> guard(lock);
    // Without a software cursor the frame shown stays as it is; a primary behind the window
    // (the last frames went to it straight from the draw surface) gets the cursor with the
    // next frame.
    if (!initialized || inRedraw || !primarySurface || !cursorDrawer || primaryStale)
        return;
    if (cursorSaved) {
        MoveCursor(primarySurface.get(), true, x, y);
    } else {
        cursorDrawnX = x;
        cursorDrawnY = y;
        DrawCursorAt(primarySurface.get(), true);
    }
    PresentPrimary();
}

bool DDInterface::SetCursorDrawer(const std::shared_ptr<BaseCursorDrawer>& drawer)
{
    std::lock_guard<CriticalSection> guard(lock);
    if (drawer == cursorDrawer)
        return false;
    cursorDrawer = drawer;
    return true;
}

bool DDInterface::SetCursorImage(Image* image)
{
    if (image == nullptr)
        return SetCursorDrawer(nullptr);
    return SetCursorDrawer(std::make_shared<CursorImageDrawer>(image));
}

}  // namespace Lumo
