// Widget manager: construction, update passes, flags, focus, modal widgets, the popup
// widget and forgetting widgets that leave.
#include "framework/widgets/WidgetManager.h"

#include "framework/widgets/WidgetHost.h"

namespace Lumo {

WidgetManager::WidgetManager(WidgetHost* owner) : app(owner) { manager = this; }

WidgetManager::~WidgetManager()
{
    // Widgets that outlive the manager must not keep pointing at it.
    while (!children_.empty()) {
        Widget* child = children_.front();
        RemoveChild(child);
        // If the child is still at the front after RemoveChild, it is dropped by hand, so the list
        // gets shorter and the loop cannot stay on one widget.
        if (!children_.empty() && children_.front() == child)
            children_.pop_front();
    }
}

std::int32_t WidgetManager::GetEffectiveFlags() const
{
    return appHasFocus ? defaultFlags : ApplyFlagsMod(defaultFlags, unfocusedMod);
}

void WidgetManager::MakeModalFlags(LayerFlags* layerFlags) const
{
    layerFlags->aboveFlags = GetEffectiveFlags();
    // Built from aboveFlags, so a loss of application focus affects both sets. With the default
    // flags and defaultUnderModalMod, 61 with 16 and 32 removed leaves 13: widgets below still
    // update, draw and clip.
    layerFlags->belowFlags = ApplyFlagsMod(layerFlags->aboveFlags, underModalMod);
    // Without a modal base the whole tree uses aboveFlags; with one, the pass starts in the below
    // state.
    layerFlags->aboveModal = modalBase == nullptr;
}

bool WidgetManager::UpdateAllWidgets()
{
    LayerFlags layerFlags;
    MakeModalFlags(&layerFlags);
    ++updateTicks_;
    // The count advances before the pass, and the manager's own stamp is brought level with it.
    // The fractional pass leaves both alone.
    lastUpdateStamp_ = updateTicks_;
    UpdateTree(&layerFlags);
    return dirty;
}

bool WidgetManager::UpdateAllWidgetsPartial(float fraction)
{
    LayerFlags layerFlags;
    MakeModalFlags(&layerFlags);
    UpdatePartialTree(&layerFlags, fraction);
    return dirty;
}

void WidgetManager::SetFocus(Widget* widget)
{
    if (widget == keyboardFocus)
        return;
    Widget* old = keyboardFocus;
    // Cleared before the handler runs, so OnFocusLost sees no focus holder and a nested
    // SetFocus(nullptr) returns at once.
    keyboardFocus = nullptr;
    if (old != nullptr)
        old->OnFocusLost();
    // Tested after OnFocusLost, which may have detached the new widget; focus then stays empty.
    if (widget == nullptr || widget->manager != this)
        return;
    keyboardFocus = widget;
    // While the application is inactive the widget is only recorded; OnAppActivated tells it
    // later.
    if (appHasFocus)
        widget->OnFocusGained();
}

void WidgetManager::OnAppActivated()
{
    if (appHasFocus)
        return;
    appHasFocus = true;
    if (keyboardFocus != nullptr)
        keyboardFocus->OnFocusGained();
}

void WidgetManager::OnAppDeactivated()
{
    if (!appHasFocus)
        return;
    heldButtons = 0;
    for (int key = 0; key < kKeyTableSize; ++key) {
        // Runs while keyboardFocus is still told of nothing, so the releases come before its
        // OnFocusLost.
        if (keysHeld[static_cast<std::size_t>(key)])
            OnKeyUp(key);
    }
    appHasFocus = false;
    // The pointer is kept, so OnAppActivated can hand the focus back to the same widget.
    if (keyboardFocus != nullptr)
        keyboardFocus->OnFocusLost();
}

void WidgetManager::DropWidgetReferences(Widget* widget)
{
    if (widget == nullptr)
        return;
    if (widget == hoverWidget) {
        hoverWidget = nullptr;
        HoverLeaveWidget(widget);
    }
    if (widget == pressedWidget) {
        pressedWidget = nullptr;
        // Copied because the field is zeroed before ReleaseButtons, whose handlers then find the
        // mouse already free.
        const std::int32_t buttons = pressedButtons;
        pressedButtons = 0;
        ReleaseButtons(widget, buttons);
    }
    if (widget == keyboardFocus) {
        keyboardFocus = nullptr;
        widget->OnFocusLost();
    }
    if (widget == modalBase)
        modalBase = nullptr;
    // A deferred overlay must not draw a widget that left.
    for (OverlayEntry& entry : overlayQueue) {
        // The entry is emptied, not erased, so the positions of the other entries in the queue do
        // not shift.
        if (entry.widget == widget)
            entry.widget = nullptr;
    }
}

void WidgetManager::SetModalBase(Widget* widget, const FlagsMod& mod)
{
    // Set first, because the drawing-order tests below compare against the new base.
    modalBase = widget;
    underModalMod = mod;
    const bool takesMouse = (mod.removeFlags & FlagMouse) != 0;
    const bool takesFocus = (mod.removeFlags & FlagFocus) != 0;
    if (hoverWidget != nullptr && takesMouse && IsDrawnBelow(hoverWidget, modalBase)) {
        Widget* old = hoverWidget;
        hoverWidget = nullptr;
        HoverLeaveWidget(old);
    }
    if (pressedWidget != nullptr && takesMouse && IsDrawnBelow(pressedWidget, modalBase)) {
        Widget* old = pressedWidget;
        const std::int32_t buttons = pressedButtons;
        pressedWidget = nullptr;
        pressedButtons = 0;
        ReleaseButtons(old, buttons);
    }
    if (keyboardFocus != nullptr && takesFocus && IsDrawnBelow(keyboardFocus, modalBase)) {
        Widget* old = keyboardFocus;
        keyboardFocus = nullptr;
        old->OnFocusLost();
    }
}

void WidgetManager::PushModalBase(Widget* widget, const FlagsMod& underModal)
{
    // Saved before SetModalBase, which overwrites the base and the modifier and may clear the
    // focus.
    modalStates.push_back(ModalState{widget, modalBase, keyboardFocus, underModalMod});
    SetModalBase(widget, underModal);
}

void WidgetManager::PushModalBaseDefault(Widget* widget) { PushModalBase(widget, defaultUnderModalMod); }

void WidgetManager::PopModalBase(Widget* widget)
{
    if (modalStates.empty() || modalStates.back().pushedWidget != widget)
        return;
    // With A pushed, then B, popping B restores A and stops because A is not null; popping A
    // restores null and stops because the stack is empty.
    for (;;) {
        const ModalState state = modalStates.back();
        SetModalBase(state.savedModalBase, state.savedUnderModalMod);
        // The handlers run above may have taken the saved focus widget out of the tree; the
        // copy taken before them still points to it.
        if (keyboardFocus == nullptr && (state.savedFocus == nullptr || state.savedFocus->manager == this)) {
            // Reached only when no widget holds the focus, so a current holder is not displaced.
            keyboardFocus = state.savedFocus;
            if (keyboardFocus != nullptr)
                keyboardFocus->OnFocusGained();
        }
        // (The callbacks above may have emptied the stack.)
        if (!modalStates.empty())
            modalStates.pop_back();
        // A state whose previous base widget has left the tree is unwound with the next.
        if (state.savedModalBase != nullptr || modalStates.empty())
            break;
    }
}

void WidgetManager::SetPopupCommandTarget(Widget* widget)
{
    popupWidget = widget;
    AddChild(widget);
}

void WidgetManager::ClearPopupCommandTarget()
{
    if (popupWidget == nullptr)
        return;
    Widget* widget = popupWidget;
    // Cleared before RemoveChild, so a nested call from its handlers returns early.
    popupWidget = nullptr;
    RemoveChild(widget);
}

}  // namespace Lumo
