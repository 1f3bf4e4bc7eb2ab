#pragma once
// What the widget tree needs of the application that owns its manager. The framework's
// application object implements it; tests use a small fake. Widgets reach it through their
// manager's `app` field.
#include <string>

#include "platform/cursor.h"

namespace Lumo {

class Font;
class Image;
class Widget;

class WidgetHost {
public:
    // Cursor numbers understood by SetCursor.
    static constexpr int kCursorArrow = 0;
    static constexpr int kCursorHand = 1;
    static constexpr int kCursorDragging = 2;
    static constexpr int kCursorText = 3;
    static constexpr int kCursorNone = 11;

    virtual ~WidgetHost() = default;

    // Stores the cursor number and shows that cursor at once.
    virtual void SetCursor(int cursorNumber) = 0;
    // True while the display draws through the 3-D renderer; the widget draw then asks for
    // bilinear filtering instead of nearest-pixel stretching.
    virtual bool Is3DAccelerated() const = 0;
    // Milliseconds of one fixed update (10 by default).
    virtual int GetFrameTime() const = 0;
    // True while the main window is the active one and not minimised.
    virtual bool IsActive() const = 0;
    // Queues a widget that has left the tree for deletion once control is back at the
    // nesting level of the update loop where it was queued. Widgets are never deleted from
    // inside their own handlers; the queue owns the widget from this call on.
    virtual void ScheduleDelete(Widget* widget) = 0;
    // Brackets a whole redraw of the screen image: locks the display surface behind it when
    // it has one. False when nothing was locked; UnlockScreenImage is then not called.
    virtual bool LockScreenImage(Image* screenImage) = 0;
    virtual void UnlockScreenImage(Image* screenImage) = 0;

    // A system font for widgets that make their default font on demand; the caller owns
    // it. Null when the application can make no system font: the widget then draws no
    // text and measures every text as 0 wide.
    virtual Font* CreateSystemFont(const std::string& face, int points, int charset, bool bold, bool italic,
                                   bool underline)
    {
        (void)face; (void)points; (void)charset; (void)bold; (void)italic; (void)underline;
        return nullptr;
    }
    // The clipboard as wide text (16-bit units). Without a clipboard nothing is copied
    // and pasting finds nothing.
    virtual void CopyToClipboard(const std::wstring& text) { (void)text; }
    virtual std::wstring GetClipboardTextW() { return {}; }
    // A cursor shown in place of the application's own (a movie's); 0 gives the
    // application's cursors back.
    virtual void SetOverrideCursor(platform::CursorId cursor) { (void)cursor; }

    // One step of the application's update loop, for widgets that wait in a nested loop
    // (a dialog waiting for its answer); false when the loop must end (shutdown).
    virtual bool UpdateStep(bool* updated)
    {
        (void)updated;
        return false;
    }
    // Closes, unregisters and queues for deletion the application's dialog of that id.
    virtual bool CloseDialogById(int dialogId)
    {
        (void)dialogId;
        return false;
    }
};

}  // namespace Lumo
