#pragma once
// Root of the widget tree and the toolkit's entry point for the application: it runs the
// fixed and fractional updates, redraws the dirty top-level widgets into the screen image,
// and routes the window's mouse and keyboard input (already mapped to widget space) to the
// widget under the cursor, the widget holding the mouse, or the focus widget, with modal
// widgets taking mouse and focus from the widgets below them.
//
// Its children are the top-level widgets; it is its own manager, has no parent, and its
// width and height are the size of widget space. It does not delete its widgets.
#include <array>
#include <cstdint>
#include <limits>
#include <vector>

#include "framework/display/Rect.h"
#include "framework/widgets/Widget.h"
#include "framework/widgets/WidgetContainer.h"
#include "framework/widgets/WidgetFlags.h"

namespace Lumo {

class Graphics;
class Image;
class WidgetHost;

// A saved modal situation, restored when its widget stops being modal.
struct ModalState {
    Widget* pushedWidget = nullptr;
    Widget* savedModalBase = nullptr;
    Widget* savedFocus = nullptr;
    FlagsMod savedUnderModalMod;
};

// A widget's above-children drawing deferred to the end of the draw, or to the point where
// a node of a higher draw priority is drawn. An entry whose widget left is empty (null).
struct OverlayEntry {
    Widget* widget = nullptr;
    std::int32_t priority = 0;
};

// Bits of pressedButtons and heldButtons.
enum MouseButtonBit : std::int32_t { kLeftButtonBit = 1, kRightButtonBit = 2, kMiddleButtonBit = 4 };

class WidgetManager : public WidgetContainer {
public:
    static constexpr std::int32_t kNoQueuedPriority = std::numeric_limits<std::int32_t>::max();
    static constexpr int kKeyTableSize = 255;

    // `app` may be null (no cursor changes, deletions done at once, 2-D drawing).
    explicit WidgetManager(WidgetHost* app);
    // Detaches the remaining top-level widgets; they are not deleted.
    ~WidgetManager() override;

    // --- Called by the application -------------------------------------------------------
    // One fixed update: Update reaches every widget whose flags hold FlagUpdate exactly
    // once. Returns whether anything is waiting to be redrawn.
    bool UpdateAllWidgets();
    bool UpdateAllWidgetsPartial(float fraction);
    // Redraws what changed into screenImage; true when anything was drawn. Where the marks
    // since the last draw cover a small part of the screen, only that part is redrawn (every
    // widget clipped to it, each pixel getting what a whole redraw gives it) and
    // lastDrawnArea says which; otherwise (and always without `partialAllowed`) the dirty
    // top-level widgets are redrawn whole.
    bool DrawWidgetTree(bool partialAllowed = true);
    // Notes that the area of `widget` and of its visible subtree changed (the whole of
    // widget space for the manager itself). The marks call it.
    void NoteDamage(const WidgetContainer* widget);
    // Notes that `area` of `widget` (in the widget's coordinates) changed.
    void NoteDamageArea(const WidgetContainer* widget, const Rect& area);
    // Draws every visible top-level widget into `graphics`, leaving the dirty flags alone
    // (screen captures).
    void DrawTreeInto(Graphics* graphics);
    // `widgetArea` is the part of widget space the window shows (centred in widget space,
    // which becomes widgetArea.width + 2 * widgetArea.x wide, likewise high), `windowArea`
    // where the window shows it.
    void SetMouseRects(const Rect& newWidgetArea, const Rect& newWindowArea);
    // Converts a window point to widget space in place.
    void MapMouseToWidget(int& px, int& py) const;

    // Input in widget space. A signed click count is 1 or 2 for the left button (2 for a
    // double click), -1 or -2 for the right, 3 for the middle; releases use 1, -1 and 3.
    bool OnMouseMove(int px, int py);
    bool OnMouseDown(int px, int py, int signedCount);
    // The widget holding the mouse gets the release at the point minus its position within
    // its parent.
    bool OnMouseUp(int px, int py, int signedCount);
    // The mouse left the window; where it left does not matter for the routing.
    bool OnMouseExit(int px = 0, int py = 0);
    // Goes to the focus widget, not to the widget under the mouse.
    bool OnMouseWheel(int delta);
    // Codes 0..254 are kept in keysHeld; other codes still reach the focus widget.
    bool OnKeyDown(int key);
    bool OnKeyUp(int key);
    bool OnChar(wchar_t character);
    void OnAppActivated();
    // Releases every held key to the focus widget, then takes the focus away from it.
    void OnAppDeactivated();
    // Gives the widget holding the mouse its releases now (the window lost the capture).
    void ReleasePressedWidget();

    // Makes `widget` modal: widgets drawn below it get `underModal` applied to their flags
    // (by default they lose mouse and focus). Modal situations nest.
    void PushModalBase(Widget* widget, const FlagsMod& underModal);
    void PushModalBaseDefault(Widget* widget);
    // Restores the situation saved when `widget` was pushed; nothing unless it is the
    // newest pushed widget.
    void PopModalBase(Widget* widget);

    // --- Called by widgets and the screens layer -----------------------------------------
    void SetFocus(Widget* widget) override;
    void DropWidgetReferences(Widget* widget) override;
    // Looks again for the widget under the mouse after the tree changed.
    void RecomputeHover();
    void SetMousePosition(int px, int py);
    // The enabled widget under the point, with the point local to it; null when none (the
    // local coordinates are then left alone).
    Widget* FindWidgetAt(int px, int py, int& localX, int& localY) const;
    // The same, a disabled widget included.
    Widget* FindAnyWidgetAt(int px, int py, int& localX, int& localY) const;
    bool IsLeftButtonDown() const;
    // Adds a top-level widget that closes (leaves the tree) when a press lands outside it.
    void SetPopupCommandTarget(Widget* widget);
    void ClearPopupCommandTarget();
    std::int32_t GetEffectiveFlags() const;
    // Fills a fresh record for an update or draw pass.
    void MakeModalFlags(LayerFlags* layerFlags) const;
    // Queues the widget's above-children drawing at `priority` for the running draw.
    void DeferOverlay(Widget* widget, std::int32_t priority);
    // Draws the queued overlays, lowest priority first, while their priority is below
    // `limit`.
    void FlushPendingOverlays(std::int32_t limit);

    // --- State ---------------------------------------------------------------------------
    // Receives the Tab character typed while Ctrl is held.
    Widget* ctrlTabWidget = nullptr;
    // The Graphics of the running draw; null outside a draw.
    Graphics* currentGraphics = nullptr;
    WidgetHost* app = nullptr;
    // Where the tree is drawn; set by the application when the display is made.
    Image* screenImage = nullptr;
    Widget* popupWidget = nullptr;
    std::vector<OverlayEntry> overlayQueue;
    std::int32_t lowestQueuedPriority = kNoQueuedPriority;
    // The application window is active and not minimised.
    bool appHasFocus = true;
    Widget* keyboardFocus = nullptr;
    // Holds the mouse until the last of its buttons is released.
    Widget* pressedWidget = nullptr;
    Widget* hoverWidget = nullptr;
    Widget* modalBase = nullptr;
    // Applied to the default flags while the application has no focus.
    FlagsMod unfocusedMod;
    // Applied to the flags of widgets drawn below modalBase.
    FlagsMod underModalMod;
    FlagsMod defaultUnderModalMod{0, FlagMouse | FlagFocus};
    // Newest last.
    std::vector<ModalState> modalStates;
    Rect widgetArea;
    Rect windowArea;
    bool mouseInWindow = false;
    // Last mouse position in widget space.
    std::int32_t mouseX = 0;
    std::int32_t mouseY = 0;
    // Buttons held on pressedWidget (MouseButtonBit).
    std::int32_t pressedButtons = 0;
    // Buttons physically held.
    std::int32_t heldButtons = 0;
    // Virtual-key codes 0..254 currently held.
    std::array<bool, kKeyTableSize> keysHeld{};
    std::int32_t defaultFlags = kDefaultWidgetFlags;
    // Whether a draw may redraw only the part of the screen that changed; off, every draw
    // redraws the dirty top-level widgets whole (as with a 3-D device, which always does), and
    // the update pass marks the widgets under FlagMarkDirty at every update without asking
    // what they show.
    bool partialRedraws = true;
    // Set by an application whose own step changes what widgets show after the update pass
    // (or between the pass and the draw): the pass then leaves the comparison of the looks to
    // the draw, which compares them first (MarkChangedLooks), after everything that changed.
    bool looksComparedAtDraw = false;
    // The part of screenImage the last draw changed; the whole image when it was not partial.
    Rect lastDrawnArea;
    bool lastDrawPartial = false;
    // Set while a mark passes through the tree, so that only the widget starting it notes
    // its area.
    bool markingDamage = false;

private:
    // The union of the noted areas in screen pixels, in a few rectangles; false when a
    // partial redraw is not worth it or not possible (the caller then redraws whole).
    bool TakeDamageRects(std::vector<Rect>& rects, bool partialAllowed);
    // Draws the tree clipped to the region; false when a draw in it could not keep to the
    // pixels of a whole redraw.
    bool DrawRegion(const Rect& region, const std::vector<bool>& covered);
    bool DrawDirtyTopLevelWidgets();
    // Per top-level widget in drawing order: whether a widget drawn after it paints all of its
    // visible part opaquely, so that drawing it would be wasted.
    std::vector<bool> FindCoveredChildren() const;
    void OnMouseDrag(int px, int py);
    void HoverEnterWidget(Widget* widget);
    void HoverLeaveWidget(Widget* widget);
    void ReleaseButtons(Widget* widget, std::int32_t buttons);
    void SetModalBase(Widget* widget, const FlagsMod& mod);
    // Where the widget's top left lies in widget space; false when it is under a hidden
    // widget (it then shows nothing).
    bool FindShownOrigin(const WidgetContainer* widget, Point& origin) const;
    void AddDamage(const Rect& area);
    bool IsKeyHeld(int key) const;

    std::vector<Rect> damage_;
    bool damageWhole_ = false;
    // Draws left before partial redraws are tried again after one fell back to a whole redraw.
    int partialHoldOff_ = 0;
};

}  // namespace Lumo
