#pragma once
// The framework's single-line text field: a blinking cursor, a selection made with the
// mouse or Shift and the arrows, word moves with Ctrl, copy, cut and paste through the
// application's clipboard, one undo step that Ctrl+Z toggles, an optional password
// character, limits in characters and pixels, and horizontal scrolling that keeps the
// cursor in view. Keys arrive by key code (OnKeyDown) and by character (OnChar), both
// through ProcessKey.
#include <string>
#include <vector>

#include "framework/widgets/EditListener.h"
#include "framework/widgets/Widget.h"

namespace Lumo {

class Font;

class EditWidget : public Widget {
public:
    enum ColorIndex : int {
        kColorBackground = 0,
        kColorOutline = 1,
        kColorText = 2,
        kColorSelection = 3,
        kColorSelectedText = 4,
    };

    struct WidthCheckFont {
        Font* font = nullptr;  // owned clone
        int maxWidth = -1;  // -1: maxPixels applies
    };

    EditWidget(int editId, EditListener* editListener);
    ~EditWidget() override;

    virtual void ProcessKey(int key, wchar_t character);
    virtual void SelectWordAtCursor();
    // Keeps clones; a width-check font replaces every earlier one.
    virtual void SetFont(Font* newFont, Font* widthCheckFont = nullptr);
    // The whole new text ends up selected; neither the listener, the limits nor the undo
    // step take part.
    virtual void SetText(const std::wstring& newText, bool fromStart);
    virtual bool IsPartOfWord(wchar_t character);
    virtual int GetCharAt(int px, int py);
    virtual void ShowCaretAtCursor(bool bigStep);

    const std::wstring& GetDisplayString();
    void AddWidthCheckFont(Font* checkFont, int maxWidth);
    void ClearWidthCheckFonts();
    void EnforceMaxPixels();

    void MarkDirty() override;
    void Update() override;
    void Draw(Graphics* graphics) override;
    bool DescribeLook(DrawnLook& look) const override;
    void Resize(int newX, int newY, int newWidth, int newHeight) override;
    bool AcceptsFocus() override { return true; }
    void OnFocusGained() override;
    void OnFocusLost() override;
    void OnChar(wchar_t character) override;
    void OnKeyDown(int key) override;
    void OnMouseEnter() override;
    void OnMouseLeave() override;
    void OnMouseButtonDown(int localX, int localY, int button, int clickCount) override;
    void OnMouseButtonUp(int upX, int upY, int button, int clickCount) override;
    void OnMouseDrag(int localX, int localY) override;

    int id;
    std::wstring text;
    std::wstring displayText;
    Font* font = nullptr;
    std::vector<WidthCheckFont> widthCheckFonts;
    // May be null: every key, character and text is then accepted.
    EditListener* listener;
    bool showingCursor = false;
    bool showSelectionWithoutFocus = false;
    bool hadDoubleClick = false;
    int cursor = 0;
    // The other end of the selection; -1 for none.
    int anchor = -1;
    int blinkCounter = 0;
    int blinkDelay = 40;
    int firstVisible = 0;
    int maxChars = -1;
    int maxPixels = -1;
    wchar_t passwordChar = 0;
    std::wstring undoText;
    int undoCursor = 0;
    int undoAnchor = 0;
    int lastEditIndex = 0;

private:
    // What a key did: whether it began an edit that undo goes back before, and whether the
    // selection ends with it.
    struct KeyEdit {
        bool clearSelection = true;
        bool newEdit = false;
    };
    // The steps of ProcessKey.
    // Copy, cut, paste and undo; false for any other character.
    bool ProcessClipboardCommand(wchar_t character, bool hasSelection, KeyEdit& edit);
    void CopySelection();
    // The pasted text up to its first line end, without what the field refuses, in place of
    // the selection.
    void PasteLine(const std::wstring& pasted);
    void ProcessEditingKey(int key, wchar_t character, bool shift, bool control, bool hasSelection, KeyEdit& edit);
    // Backspace and Delete; true when they begin a new edit (a removed selection always does).
    bool DeleteSelectionAsEdit();
    bool EraseBeforeCursor();
    bool EraseAtCursor();
    // Left and Right: by character, by word with Control, to the selection's end without Shift.
    void MoveCursorLeft(bool shift, bool control);
    void MoveCursorRight(bool shift, bool control);
    // True when typing it begins a new edit.
    bool TypeCharacter(wchar_t character, bool hasSelection);
    // Length limits, the caret, the selection, and the listener's veto or the undo state.
    void FinishKey(const std::wstring& oldText, int oldCursor, int oldAnchor, const KeyEdit& edit);

    bool KeyHeld(int key) const;
    // Without a font of its own the field takes the window system's default, once it is in a
    // manager: for measuring as for drawing.
    void EnsureFont();
    int MeasureText(const std::wstring& s);
    int MeasureDisplayPrefix(int count);
    bool IsInsertable(wchar_t character);
    void DeleteSelection();
    void InsertText(const std::wstring& insert);
    void SetAppCursor(int cursorNumber);
};

}  // namespace Lumo
