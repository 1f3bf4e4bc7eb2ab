// Widget manager: hit testing, hover, mouse and keyboard routing.
#include <cstdint>

#include "framework/widgets/WidgetManager.h"

namespace Lumo {

namespace {

// Turns mouse and key events into calls on widgets. Mouse positions settle which widget is
// hovered, a press makes its target hold the mouse until the last button is up, and keys go to the
// focus widget, apart from the Control and Tab pair. Handlers may call back into the manager or
// change the tree, so hoverWidget and pressedWidget are updated before a handler runs and, where
// more work follows, checked again after it.
constexpr int kTabKey = 9;
constexpr int kControlKey = 17;
constexpr wchar_t kTabChar = 9;

// The sign and size of the count carry the button: -1 and -2 give the right one, exactly 3 the
// middle one, and the rest, such as 1 or 2, the left one.
std::int32_t ButtonBitOf(int signedCount)
{
    if (signedCount < 0)
        return kRightButtonBit;
    if (signedCount == 3)
        return kMiddleButtonBit;
    return kLeftButtonBit;
}

// a * b / c with a 64-bit product, truncated toward zero; a coordinate that cannot be
// scaled (c is 0) keeps its offset from the origin.
int ScaleCoordinate(int value, int numerator, int denominator)
{
    if (denominator == 0)
        return value;
    return static_cast<int>(static_cast<std::int64_t>(value) * numerator / denominator);
}

}  // namespace

bool WidgetManager::IsKeyHeld(int key) const
{
    return key >= 0 && key < kKeyTableSize && keysHeld[static_cast<std::size_t>(key)];
}

void WidgetManager::SetMouseRects(const Rect& newWidgetArea, const Rect& newWindowArea)
{
    // The offset counts once on each side: an area at x 40 that is 800 wide makes the manager 880
    // wide.
    width = newWidgetArea.width + 2 * newWidgetArea.x;
    height = newWidgetArea.height + 2 * newWidgetArea.y;
    widgetArea = newWidgetArea;
    windowArea = newWindowArea;
}

void WidgetManager::MapMouseToWidget(int& px, int& py) const
{
    // Window pixels become widget units. With a window area at x 20, 800 wide, and a widget area
    // at x 10, 400 wide, 420 becomes 400 * 400 / 800 + 10 = 210.
    px = ScaleCoordinate(px - windowArea.x, widgetArea.width, windowArea.width) + widgetArea.x;
    py = ScaleCoordinate(py - windowArea.y, widgetArea.height, windowArea.height) + widgetArea.y;
}

Widget* WidgetManager::FindAnyWidgetAt(int px, int py, int& localX, int& localY) const
{
    return HitTestChildren(px, py, GetEffectiveFlags(), localX, localY);
}

// A disabled widget on top gives null, not the widget behind it, and localX and localY then stay
// as the caller had them.
Widget* WidgetManager::FindWidgetAt(int px, int py, int& localX, int& localY) const
{
    int foundX = 0;
    int foundY = 0;
    Widget* found = FindAnyWidgetAt(px, py, foundX, foundY);
    if (found == nullptr || found->disabled)
        return nullptr;
    localX = foundX;
    localY = foundY;
    return found;
}

void WidgetManager::HoverEnterWidget(Widget* widget)
{
    widget->hovered = true;
    widget->OnMouseEnter();
    if (widget->handCursor)
        widget->ShowHandCursor(true);
}

void WidgetManager::HoverLeaveWidget(Widget* widget)
{
    widget->hovered = false;
    widget->OnMouseLeave();
    if (widget->handCursor)
        widget->ShowHandCursor(false);
}

void WidgetManager::SetMousePosition(int px, int py)
{
    const int oldX = mouseX;
    const int oldY = mouseY;
    mouseX = px;
    mouseY = py;
    int localX = 0;
    int localY = 0;
    Widget* found = FindWidgetAt(px, py, localX, localY);
    if (found == hoverWidget) {
        // RecomputeHover passes the stored position again, so an unchanged hover widget gets no
        // move event for it.
        if (found != nullptr && (oldX != px || oldY != py))
            found->OnMouseMove(localX, localY);
        return;
    }
    if (hoverWidget != nullptr) {
        Widget* old = hoverWidget;
        // Cleared before the leave handler runs, so a nested call cannot send the same widget a
        // second leave.
        hoverWidget = nullptr;
        HoverLeaveWidget(old);
        // The leave handler may have changed the tree: the widget found before may have
        // left or been hidden, or a nested call may have settled the hover widget already.
        if (hoverWidget != nullptr)
            return;
        found = FindWidgetAt(px, py, localX, localY);
    }
    hoverWidget = found;
    if (found != nullptr) {
        HoverEnterWidget(found);
        found->OnMouseMove(localX, localY);
    }
}

// Settles the hover again with the mouse at rest. While a widget holds the mouse this can only end
// a hover; entering again is left to the next drag.
void WidgetManager::RecomputeHover()
{
    if (pressedWidget == nullptr) {
        if (mouseInWindow)
            SetMousePosition(mouseX, mouseY);
        return;
    }
    int localX = 0;
    int localY = 0;
    if (hoverWidget != nullptr && FindWidgetAt(mouseX, mouseY, localX, localY) != pressedWidget) {
        Widget* old = hoverWidget;
        hoverWidget = nullptr;
        HoverLeaveWidget(old);
    }
}

bool WidgetManager::OnMouseMove(int px, int py)
{
    // Tests the buttons, not pressedWidget: after a press on empty space, moves still take the
    // drag path and hover nothing.
    if (pressedButtons == 0) {
        mouseInWindow = true;
        SetMousePosition(px, py);
    } else {
        OnMouseDrag(px, py);
    }
    return true;
}

void WidgetManager::OnMouseDrag(int px, int py)
{
    mouseInWindow = true;
    mouseX = px;
    mouseY = py;
    if (hoverWidget != nullptr && hoverWidget != pressedWidget) {
        Widget* old = hoverWidget;
        hoverWidget = nullptr;
        HoverLeaveWidget(old);
    }
    if (pressedWidget == nullptr)
        return;
    Widget* held = pressedWidget;
    // The held widget gets drags from outside its rectangle too, so the local position can be
    // negative or beyond its size.
    const Point origin = held->GetScreenPosition();
    held->OnMouseDrag(px - origin.x, py - origin.y);
    if (pressedWidget != held)
        return;  // the drag handler let go of the mouse
    int localX = 0;
    int localY = 0;
    const bool over = FindWidgetAt(px, py, localX, localY) == held;
    if (over && hoverWidget == nullptr) {
        hoverWidget = held;
        HoverEnterWidget(held);
    } else if (!over && hoverWidget != nullptr) {
        Widget* old = hoverWidget;
        hoverWidget = nullptr;
        HoverLeaveWidget(old);
    }
}

bool WidgetManager::OnMouseDown(int px, int py, int signedCount)
{
    const std::int32_t bit = ButtonBitOf(signedCount);
    heldButtons |= bit;
    SetMousePosition(px, py);
    // Done before the hit test below, so the target is looked up in the tree as this call leaves
    // it.
    if (popupWidget != nullptr && !popupWidget->Contains(px, py))
        ClearPopupCommandTarget();

    int localX = 0;
    int localY = 0;
    Widget* target = FindWidgetAt(px, py, localX, localY);
    if (pressedWidget != nullptr) {
        // The widget holding a button keeps the mouse.
        target = pressedWidget;
        const Point origin = target->GetScreenPosition();
        localX = px - origin.x;
        localY = py - origin.y;
    }
    pressedButtons |= bit;
    // Must be set before SetFocus: a release during the focus change clears it, and the check
    // below relies on seeing that.
    pressedWidget = target;
    if (target != nullptr) {
        if (target->AcceptsFocus())
            SetFocus(target);
        // The focus change runs handlers that may take the target out of the tree, disable
        // it or put a modal widget over it; it has then been released and gets no press.
        if (pressedWidget != target)
            return true;
        target->pressed = true;
        target->OnMouseDown(localX, localY, signedCount);
    }
    return true;
}

bool WidgetManager::OnMouseUp(int px, int py, int signedCount)
{
    const std::int32_t bit = ButtonBitOf(signedCount);
    heldButtons &= ~bit;
    if (pressedWidget != nullptr && (pressedButtons & bit) != 0) {
        Widget* held = pressedWidget;
        pressedButtons &= ~bit;
        // With left and right both down, the first release is reported but the widget keeps the
        // mouse; the second one frees it.
        if (pressedButtons == 0)
            pressedWidget = nullptr;
        held->pressed = false;
        held->OnMouseUp(px - held->x, py - held->y, signedCount);
    } else {
        // Nobody holds the mouse, or this button's press was already ended by
        // ReleasePressedWidget, so no widget is told.
        pressedButtons &= ~bit;
    }
    SetMousePosition(px, py);
    return true;
}

bool WidgetManager::OnMouseExit(int, int)
{
    // Keeps RecomputeHover from hovering a widget at the stale position until the mouse moves
    // again. pressedWidget stays, so a drag can go on.
    mouseInWindow = false;
    if (hoverWidget != nullptr) {
        Widget* old = hoverWidget;
        hoverWidget = nullptr;
        HoverLeaveWidget(old);
    }
    return true;
}

bool WidgetManager::OnMouseWheel(int delta)
{
    // The wheel follows the keyboard focus, not the widget under the mouse.
    if (keyboardFocus != nullptr)
        keyboardFocus->OnMouseWheel(delta);
    return true;
}

// Reads heldButtons, which ReleasePressedWidget leaves alone, so a button still down counts even
// after its widget was released.
bool WidgetManager::IsLeftButtonDown() const { return (heldButtons & kLeftButtonBit) != 0; }

void WidgetManager::ReleaseButtons(Widget* widget, std::int32_t buttons)
{
    // The codes are ones ButtonBitOf maps back to the same bits. A widget held by left and middle
    // gets two releases, with codes 1 and 3.
    static constexpr struct {
        std::int32_t bit;
        int code;
    } kReleases[] = {{kLeftButtonBit, 1}, {kRightButtonBit, -1}, {kMiddleButtonBit, 3}};
    for (const auto& release : kReleases) {
        if ((buttons & release.bit) == 0)
            continue;
        widget->pressed = false;
        widget->OnMouseUp(mouseX - widget->x, mouseY - widget->y, release.code);
    }
}

void WidgetManager::ReleasePressedWidget()
{
    if (pressedWidget == nullptr || pressedButtons == 0)
        return;
    Widget* held = pressedWidget;
    const std::int32_t buttons = pressedButtons;
    // State is cleared first and copies are passed on, so a release handler that gets here again
    // returns at the check above.
    pressedWidget = nullptr;
    pressedButtons = 0;
    ReleaseButtons(held, buttons);
}

bool WidgetManager::OnKeyDown(int key)
{
    // Codes outside the table still reach the focus widget; they are just not remembered.
    if (key >= 0 && key < kKeyTableSize)
        keysHeld[static_cast<std::size_t>(key)] = true;
    if (keyboardFocus != nullptr)
        keyboardFocus->OnKeyDown(key);
    return true;
}

bool WidgetManager::OnKeyUp(int key)
{
    if (key >= 0 && key < kKeyTableSize)
        keysHeld[static_cast<std::size_t>(key)] = false;
    // Swallowed only while Control is still held; if Control goes up first, the focus widget does
    // see the Tab release.
    if (key == kTabKey && IsKeyHeld(kControlKey))
        return true;
    if (keyboardFocus != nullptr)
        keyboardFocus->OnKeyUp(key);
    return true;
}

bool WidgetManager::OnChar(wchar_t character)
{
    // Keeps the low 16 bits where wchar_t is wider: 0x10009 becomes 9.
    const auto code = static_cast<wchar_t>(static_cast<std::uint32_t>(character) & 0xFFFFu);
    if (code == kTabChar && IsKeyHeld(kControlKey)) {
        // With no ctrlTabWidget the character is dropped; it does not fall through to the focus
        // widget.
        if (ctrlTabWidget != nullptr)
            ctrlTabWidget->OnChar(code);
        return true;
    }
    if (keyboardFocus != nullptr)
        keyboardFocus->OnChar(code);
    return true;
}

}  // namespace Lumo
