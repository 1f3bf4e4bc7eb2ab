/*
 * Gives widgets their default behaviour: changes of state, the colour table, input callbacks that
 * are mostly empty hooks, and digit drawing. A change of visibility or geometry returns early when
 * nothing differs, marks the affected area, and then asks the manager to look again for the
 * hovered widget. Raw mouse presses and releases carry a signed click count, which is split here
 * before the button callbacks run. DetachFromManager is the way out of the manager: it clears the
 * manager's pointers to the widget before the widget forgets the manager.
 */
#include "framework/widgets/Widget.h"

#include <cstdint>

#include "framework/display/Graphics.h"
#include "framework/display/Image.h"
#include "framework/widgets/WidgetHost.h"
#include "framework/widgets/WidgetManager.h"

namespace Lumo {

namespace {

constexpr int kFocusTabKey = 9;
constexpr int kShiftKey = 16;

// A function-local static, so GetColor can hand out a reference that outlives the call even when
// the table is empty.
const Color& DefaultColor()
{
    static const Color kDefault;
    return kDefault;
}

}  // namespace

void SplitClickCount(int signedCount, int& button, int& clickCount)
{
    if (signedCount == 3) {
        button = kMouseButtonMiddle;
        clickCount = 1;
    } else if (signedCount < 0) {
        button = kMouseButtonRight;
        clickCount = -signedCount;
    } else {
        button = kMouseButtonLeft;
        clickCount = signedCount;
    }
}

// The derived parts are already destroyed here, so virtual calls made during the removal run
// Widget's own versions and not a subclass's overrides.
Widget::~Widget()
{
    // Leaving the container also takes the subtree out of the manager, so no hover,
    // press, focus or modal reference is left pointing here.
    if (parent != nullptr)
        parent->RemoveChild(this);
}

void Widget::Update() { WidgetContainer::Update(); }

void Widget::OnOrderChanged() {}

void Widget::SetVisible(bool show)
{
    if (visible == show)
        return;
    visible = show;
    if (show) {
        // A hidden widget keeps the dirty flag of its hiding; marking it again must still
        // reach its ancestors and the siblings drawn over it.
        dirty = false;
        MarkDirty();
    } else {
        MarkDirtyWithOverlaps();
    }
    if (manager != nullptr)
        manager->RecomputeHover();
}

void Widget::SetColorTableRGBA(const int (*rows)[4], int count)
{
    colors.clear();
    for (int i = 0; i < count; ++i)
        SetColor(i, Color(rows[i][0], rows[i][1], rows[i][2], rows[i][3]));
    MarkDirty();
}

void Widget::SetColorTableRGB(const int (*rows)[3], int count)
{
    colors.clear();
    for (int i = 0; i < count; ++i)
        SetColor(i, Color(rows[i][0], rows[i][1], rows[i][2], 255));
    MarkDirty();
}

void Widget::SetColor(int index, const Color& color)
{
    if (index < 0)
        return;
    const auto slot = static_cast<std::size_t>(index);
    if (colors.size() <= slot)
        colors.resize(slot + 1, DefaultColor());
    colors[slot] = color;
    MarkDirty();
}

Color Widget::GetColorOrDefault(int index, const Color& fallback) const
{
    if (index < 0 || static_cast<std::size_t>(index) >= colors.size())
        return fallback;
    return colors[static_cast<std::size_t>(index)];
}

// The reference may point into the table itself, so it is good only until the table next grows or
// is cleared.
const Color& Widget::GetColor(int index) const
{
    if (index < 0 || static_cast<std::size_t>(index) >= colors.size())
        return DefaultColor();
    return colors[static_cast<std::size_t>(index)];
}

void Widget::SetDisabled(bool disable)
{
    if (disabled == disable)
        return;
    disabled = disable;
    if (disable && manager != nullptr)
        manager->DropWidgetReferences(this);
    MarkDirty();
    // The manager's last mouse position is compared as it is, in widget space.
    if (!disable && manager != nullptr && Contains(manager->mouseX, manager->mouseY))
        manager->SetMousePosition(manager->mouseX, manager->mouseY);
}

void Widget::ShowHandCursor(bool show)
{
    if (manager != nullptr && manager->app != nullptr)
        manager->app->SetCursor(show ? WidgetHost::kCursorHand : WidgetHost::kCursorArrow);
}

void Widget::ResizeToRect(const Rect& rect) { Resize(rect.x, rect.y, rect.width, rect.height); }

void Widget::Resize(int newX, int newY, int newWidth, int newHeight)
{
    if (x == newX && y == newY && width == newWidth && height == newHeight)
        return;
    // Runs while the fields still hold the old rectangle, so that what the widget uncovers by
    // moving or shrinking is redrawn.
    MarkDirtyWithOverlaps();
    x = newX;
    y = newY;
    width = newWidth;
    height = newHeight;
    // The flag set for the old area must not stop the new area from being marked.
    dirty = false;
    MarkDirty();
    if (manager != nullptr)
        manager->RecomputeHover();
}

// Goes through the virtual Resize, so an override of that method sees moves as well.
void Widget::Move(int newX, int newY) { Resize(newX, newY, width, height); }

bool Widget::AcceptsFocus() { return takesFocus; }

void Widget::AboveChildrenLayer(Graphics* graphics, int) { DrawAboveChildren(graphics); }

void Widget::DrawAboveChildren(Graphics*) {}

void Widget::OnFocusGained() { focused = true; }

void Widget::OnFocusLost() { focused = false; }

void Widget::OnChar(wchar_t) {}

void Widget::OnKeyDown(int key)
{
    if (key != kFocusTabKey || manager == nullptr)
        return;
    Widget* target = manager->keysHeld[kShiftKey] ? tabPrevious : tabNext;
    if (target != nullptr)
        manager->SetFocus(target);
}

void Widget::OnKeyUp(int) {}

void Widget::OnMouseEnter() {}

void Widget::OnMouseLeave() {}

void Widget::OnMouseMove(int, int) {}

void Widget::OnMouseButtonDown(int, int, int, int) {}

void Widget::OnMouseDown(int localX, int localY, int signedCount)
{
    int button = 0;
    int clickCount = 0;
    SplitClickCount(signedCount, button, clickCount);
    OnMouseButtonDown(localX, localY, button, clickCount);
}

void Widget::OnMouseButtonUp(int, int, int, int) {}

void Widget::OnMouseUp(int upX, int upY, int signedCount)
{
    OnMouseUpAt(upX, upY);
    int button = 0;
    int clickCount = 0;
    SplitClickCount(signedCount, button, clickCount);
    OnMouseButtonUp(upX, upY, button, clickCount);
}

void Widget::OnMouseUpAt(int, int) {}

void Widget::OnMouseDrag(int, int) {}

void Widget::OnMouseWheel(int) {}

bool Widget::HitTestPoint(int, int) { return true; }

int Widget::CountDigits(int value)
{
    int count = 1;
    // The power needs 64 bits: for 2000000000 the loop stops at 10000000000. A value of 345 passes
    // 10 and 100 and counts 3; zero and negative values count 1.
    for (std::int64_t power = 10; power <= value; power *= 10)
        ++count;
    return count;
}

int Widget::DrawNumberFromDigitStrip(Graphics* graphics, int value, int atX, int atY, Image* digitStrip,
                                     int spacing)
{
    if (digitStrip == nullptr)
        return 0;
    const int cell = digitStrip->GetWidth() / 10;
    const int digits = CountDigits(value);
    std::int64_t divisor = 1;
    // Ends one power of ten too high because the drawing loop divides before each use. For 305 it
    // reaches 1000, and the loop then takes 305 / 100 = 3, 30 % 10 = 0 and 305 % 10 = 5.
    for (int i = 0; i < digits; ++i)
        divisor *= 10;
    for (int j = 0; j < digits; ++j) {
        divisor /= 10;
        const int digit = static_cast<int>((value / divisor) % 10);
        const int cellX = atX + j * (spacing + cell);
        Graphics cellGraphics(*graphics);
        cellGraphics.ClipRect(cellX, atY, cell, digitStrip->GetHeight());
        // Draws the whole strip shifted left until the wanted digit lies in the clipped cell: with
        // cells of 20, digit 5 puts the strip 100 pixels left of cellX.
        cellGraphics.DrawImage(digitStrip, cellX - cell * digit, atY);
    }
    return digits;
}

bool Widget::Contains(int px, int py) const
{
    return px >= x && px < x + width && py >= y && py < y + height;
}

Rect Widget::GetInnerRect() const
{
    // Insets wider than the widget give a negative size, which the comparisons in HitTestChildren
    // can never match.
    return Rect(x + insets.left, y + insets.top, width - insets.left - insets.right,
                height - insets.top - insets.bottom);
}

void Widget::DetachFromManager()
{
    if (manager == nullptr)
        return;
    WidgetManager* oldManager = manager;
    // Callbacks run while detaching may change children_, so the loop walks a copy.
    const ChildList snapshot = children_;
    for (Widget* child : snapshot)
        child->DetachFromManager();
    oldManager->DropWidgetReferences(this);
    // Saved modal states can outlast the widget's stay in the tree, so their pointers to it are
    // cleared as well; the widget may be deleted right after this.
    for (ModalState& state : oldManager->modalStates) {
        if (state.savedModalBase == this)
            state.savedModalBase = nullptr;
        if (state.savedFocus == this)
            state.savedFocus = nullptr;
    }
    if (oldManager->ctrlTabWidget == this)
        oldManager->ctrlTabWidget = nullptr;
    OnDetached(oldManager);
    // Must come before the manager is cleared, and before RemoveChild clears the parent: the mark
    // notes the area with the manager and climbs through the parent to the siblings.
    MarkChildDirtyWithOverlaps(this);
    manager = nullptr;
}

}  // namespace Lumo
