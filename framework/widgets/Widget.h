#pragma once
// A node of the widget tree that takes part in input: visibility, enabling, focus, hover
// and press state, a colour table, hit-test insets, keyboard and mouse callbacks, and a
// few drawing helpers. Every standard widget and every control of the screens layer is a
// Widget.
//
// Mouse callbacks get coordinates local to the widget, except releases: OnMouseUp gets
// the point minus the widget's position within its parent (the widget manager's rule).
// Update runs at most once per manager update and only while FlagUpdate is in force;
// Draw gets a Graphics translated to the widget's top-left corner (and clipped to it while
// FlagClip is in force). MarkDirty is enough to get a widget redrawn.
#include <cstdint>
#include <string>
#include <vector>

#include "framework/display/Color.h"
#include "framework/display/Rect.h"
#include "framework/widgets/WidgetContainer.h"

namespace Lumo {

class Graphics;
class Image;

// Mouse buttons after the signed click count is split (OnMouseButtonDown, OnMouseButtonUp).
enum WidgetMouseButton : int { kMouseButtonLeft = 0, kMouseButtonRight = 1, kMouseButtonMiddle = 2 };

// Splits a signed click count (1 or 2 left, -1 or -2 right, 3 middle) into a button and a
// click count: 3 gives (middle, 1), a negative c gives (right, -c), any other c (left, c).
void SplitClickCount(int signedCount, int& button, int& clickCount);

class Widget : public WidgetContainer {
public:
    Widget() = default;
    // A widget still in a container leaves it (and its manager) first.
    ~Widget() override;

    // Runs the base Update.
    void Update() override;

    // Called after the container moved this widget in its child list.
    virtual void OnOrderChanged();
    // Showing marks the widget dirty, hiding marks what lay below it; then the manager
    // looks again for the widget under the mouse.
    virtual void SetVisible(bool show);
    // Replaces the colour table with `count` rows of red, green, blue, alpha (or red,
    // green, blue with alpha 255).
    virtual void SetColorTableRGBA(const int (*rows)[4], int count);
    virtual void SetColorTableRGB(const int (*rows)[3], int count);
    // Grows the table with opaque black as needed.
    virtual void SetColor(int index, const Color& color);
    virtual Color GetColorOrDefault(int index, const Color& fallback) const;
    // Opaque black past the end of the table.
    virtual const Color& GetColor(int index) const;
    // A disabled widget is never the target of mouse input; disabling drops its hover,
    // press and focus.
    virtual void SetDisabled(bool disable);
    // The hand cursor when `show`, else the arrow (only while attached).
    virtual void ShowHandCursor(bool show);
    virtual void ResizeToRect(const Rect& rect);
    virtual void Resize(int newX, int newY, int newWidth, int newHeight);
    virtual void Move(int newX, int newY);
    virtual bool AcceptsFocus();
    virtual void AboveChildrenLayer(Graphics* graphics, int priority);
    virtual void DrawAboveChildren(Graphics* graphics);
    virtual void OnFocusGained();
    virtual void OnFocusLost();
    // A 16-bit character code.
    virtual void OnChar(wchar_t character);
    // Tab moves the focus to tabNext, Shift+Tab to tabPrevious, when set.
    virtual void OnKeyDown(int key);
    virtual void OnKeyUp(int key);
    virtual void OnMouseEnter();
    virtual void OnMouseLeave();
    virtual void OnMouseMove(int localX, int localY);
    virtual void OnMouseButtonDown(int localX, int localY, int button, int clickCount);
    // Splits the signed click count and calls OnMouseButtonDown.
    virtual void OnMouseDown(int localX, int localY, int signedCount);
    virtual void OnMouseButtonUp(int upX, int upY, int button, int clickCount);
    // OnMouseUpAt, then OnMouseButtonUp with the split click count.
    virtual void OnMouseUp(int upX, int upY, int signedCount);
    virtual void OnMouseUpAt(int upX, int upY);
    virtual void OnMouseDrag(int localX, int localY);
    virtual void OnMouseWheel(int delta);
    // A subclass may refuse points of its rectangle (local coordinates).
    virtual bool HitTestPoint(int localX, int localY);
    // Whether its Draw paints every pixel of its rectangle opaquely, whatever lay there: a
    // top-level widget lying wholly under it is then left out of the redraw. Only a widget
    // that knows says so.
    virtual bool PaintsOpaqueRect() const { return false; }
    // --- Text in the graphics' font (WidgetText.cpp) ----------------------------------------
    // The line centred in the widget's width with its baseline at y; the rectangle it covers
    // (from the ascent down the font's height).
    virtual Rect DrawCenteredLine(Graphics* graphics, int y, const std::wstring& text);
    // The same line in `shadowColor` moved by `offset`, then in `color`; the rectangle
    // covering both.
    virtual Rect DrawCenteredLineShadowed(Graphics* graphics, int y, const std::wstring& text, const Color& color,
                                          const Color& shadowColor, const Point& offset);
    // A colour-coded line (codes honoured whatever the graphics' setting); its width.
    virtual int DrawTextAt(Graphics* graphics, const std::wstring& text, int atX, int atY, int width,
                           int justification, bool draw, int first, int count);
    // Colour-coded text wrapped into the rectangle; its height.
    virtual int DrawWrappedText(Graphics* graphics, const Rect& rect, const std::wstring& text, int lineSpacing,
                                int justification);
    virtual int MeasureWrappedHeight(Graphics* graphics, int wrapWidth, const std::wstring& text, int lineSpacing);
    // 1, plus 1 for each power of ten not above the value.
    virtual int CountDigits(int value);
    // Draws a non-negative number from a strip of the ten digits 0..9 in equal cells, each
    // digit clipped to its cell, cells `spacing` apart. Returns the digit count.
    virtual int DrawNumberFromDigitStrip(Graphics* graphics, int value, int atX, int atY, Image* digitStrip,
                                         int spacing);
    // The point, in the parent's coordinates, lies in [x, x + width) x [y, y + height).
    virtual bool Contains(int px, int py) const;
    // The rectangle shrunk by the insets.
    virtual Rect GetInnerRect() const;

    // Removes this subtree from its manager (children first); the manager forgets it.
    void DetachFromManager();

    bool visible = true;
    // The widget itself (not its children) can be found under the mouse.
    bool hitTestable = true;
    bool disabled = false;
    bool focused = false;
    // A mouse button went down on it and is still held.
    bool pressed = false;
    // It is the manager's hover widget.
    bool hovered = false;
    // Parts of it are transparent; like `translucent`, it is then not opaque for redraws.
    bool transparentParts = false;
    std::vector<Color> colors;
    EdgeInsets insets;
    // The hand cursor shows while the mouse is over it.
    bool handCursor = false;
    // A mouse press on it gives it the keyboard focus.
    bool takesFocus = false;
    Widget* tabPrevious = nullptr;
    Widget* tabNext = nullptr;

    bool IsOpaque() const { return !translucent && !transparentParts; }
};

}  // namespace Lumo
