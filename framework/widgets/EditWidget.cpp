/*
 * Edits and draws one line of text. Every key goes through ProcessKey, which saves the old state,
 * lets a clipboard command or an editing key change the text, cursor and anchor, and hands over to
 * FinishKey to apply the limits, scroll, ask the listener and store the undo state. The editing
 * steps may leave the cursor one place out of range, because FinishKey clamps it afterwards. The
 * mouse handlers set cursor and anchor directly and bypass that path. Measuring, hit testing and
 * drawing all use GetDisplayString, so a password field is laid out by its mask rather than its
 * text.
 */
#include "framework/widgets/EditWidget.h"

#include <algorithm>
#include <cstdlib>
#include <memory>

#include "framework/display/Font.h"
#include "framework/display/Graphics.h"
#include "framework/display/DrawnLook.h"
#include "framework/widgets/EditCharacters.h"
#include "framework/widgets/WidgetHost.h"
#include "framework/widgets/WidgetManager.h"
#include "platform/virtual_keys.h"

namespace Lumo {

namespace {

// The rows follow the order of ColorIndex in the header, and the constructor passes their number
// as 5. A new color needs a change in all three places.
const int kEditColors[][3] = {
    {255, 255, 255},  // background
    {0, 0, 0},        // outline
    {0, 0, 0},        // text
    {0, 0, 0},        // selection and cursor fill
    {255, 255, 255},  // selected text
};

// Kept free on both the left and the right: a field 100 pixels wide shows text in 92 of them.
constexpr int kEditMargin = 4;

}  // namespace

EditWidget::EditWidget(int editId, EditListener* editListener) : id(editId), listener(editListener)
{
    SetColorTableRGB(kEditColors, 5);
}

// The field owns its font, whether cloned by SetFont or created by EnsureFont, and the clones in
// widthCheckFonts.
EditWidget::~EditWidget()
{
    delete font;
    ClearWidthCheckFonts();
}

// The range check comes before the table lookup, so a key code outside the table counts as not
// held, as does every key while the field has no manager.
bool EditWidget::KeyHeld(int key) const
{
    return manager != nullptr && key >= 0 && key < WidgetManager::kKeyTableSize &&
           manager->keysHeld[static_cast<std::size_t>(key)];
}

void EditWidget::SetAppCursor(int cursorNumber)
{
    if (manager != nullptr && manager->app != nullptr)
        manager->app->SetCursor(cursorNumber);
}

void EditWidget::EnsureFont()
{
    if (font == nullptr && manager != nullptr && manager->app != nullptr)
        font = manager->app->CreateSystemFont("Arial Unicode MS", 10, 0, false, false, false);
}

// Returns 0 while no font can be had, which also makes IsInsertable refuse every character.
int EditWidget::MeasureText(const std::wstring& s)
{
    // A field typed into before its first frame measures with the font it will be drawn in:
    // without one every character would measure 0 pixels wide and be refused.
    EnsureFont();
    return font != nullptr ? font->MeasureString(s) : 0;
}

// The count is clamped, so a cursor of -1 or one past the end can be measured without substr
// throwing.
int EditWidget::MeasureDisplayPrefix(int count)
{
    const std::wstring& shown = GetDisplayString();
    const auto n = static_cast<std::size_t>(std::clamp(count, 0, static_cast<int>(shown.size())));
    return MeasureText(shown.substr(0, n));
}

const std::wstring& EditWidget::GetDisplayString()
{
    // Without a password character the real text is returned by reference, with no copy made.
    if (passwordChar == 0)
        return text;
    // The mask is one repeated character, so an edit matters to it only when it changes the
    // length; replacing one letter by another needs no rebuild.
    if (displayText.size() != text.size())
        displayText.assign(text.size(), passwordChar);
    return displayText;
}

// The caller keeps its fonts. newFont must not be the field's own font, since that is deleted
// before the clone is made. A null newFont leaves the field without one until EnsureFont next
// picks the default.
void EditWidget::SetFont(Font* newFont, Font* widthCheckFont)
{
    delete font;
    font = newFont != nullptr ? newFont->Clone() : nullptr;
    ClearWidthCheckFonts();
    if (widthCheckFont != nullptr)
        AddWidthCheckFont(widthCheckFont, -1);
}

// A maxWidth of zero or less makes this font measure against maxPixels instead, as
// EnforceMaxPixels decides. A null font is ignored.
void EditWidget::AddWidthCheckFont(Font* checkFont, int maxWidth)
{
    if (checkFont != nullptr)
        widthCheckFonts.push_back({checkFont->Clone(), maxWidth});
}

void EditWidget::ClearWidthCheckFonts()
{
    for (auto& entry : widthCheckFonts)
        delete entry.font;
    widthCheckFonts.clear();
}

void EditWidget::SetText(const std::wstring& newText, bool fromStart)
{
    text = newText;
    cursor = static_cast<int>(text.size());
    // For an empty text anchor and cursor are both 0, so an anchor other than -1 does not prove a
    // selection. Code that needs one also compares it with the cursor.
    anchor = 0;
    if (fromStart)
        firstVisible = 0;
    else
        ShowCaretAtCursor(true);
    MarkDirty();
}

// Latin letters without accents, digits, the underscore and the basic Cyrillic letters count. An
// accented letter such as é ends a word.
bool EditWidget::IsPartOfWord(wchar_t c)
{
    return (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z') || (c >= L'0' && c <= L'9') || c == L'_' ||
           (c >= 0x0410 && c <= 0x044F);
}

bool EditWidget::IsInsertable(wchar_t character)
{
    // Control characters and DEL stay out of the text whatever width a font gives them.
    if (character < 32 || character == 127)
        return false;
    // A character that the font measures as 0 pixels wide is refused, as the user could not see it
    // in the field.
    return MeasureText(std::wstring(1, character)) >= 1;
}

// Needs a selection: with anchor at -1, start would be -1 and erase would throw. The two ends may
// come in either order, so anchor 5 and cursor 2 remove characters 2 to 4 and leave the cursor at
// 2.
void EditWidget::DeleteSelection()
{
    const int start = std::min(cursor, anchor);
    const int end = std::max(cursor, anchor);
    text.erase(static_cast<std::size_t>(start), static_cast<std::size_t>(end - start));
    cursor = start;
    anchor = -1;
}

// The key is 0 when called from OnChar and the character is 0 when called from OnKeyDown, so one
// press may pass through here twice, with each call handling only its own half.
void EditWidget::ProcessKey(int key, wchar_t character)
{
    // A modifier pressed alone edits nothing, so it returns before FinishKey, which would
    // otherwise ask the listener and repaint.
    if (key == platform::vk::Shift || key == platform::vk::Control)
        return;
    const bool shift = KeyHeld(platform::vk::Shift);
    const bool control = KeyHeld(platform::vk::Control);
    KeyEdit edit;
    edit.clearSelection = !shift;
    // The anchor is dropped before the cursor moves, so Shift with an arrow selects from the old
    // position. It equals the cursor at this point and does not yet count as a selection.
    if (shift && anchor == -1)
        anchor = cursor;

    // Taken before any change, because FinishKey needs this state both to take back a refused key
    // and to fill the undo step.
    const std::wstring oldText = text;
    const int oldCursor = cursor;
    const int oldAnchor = anchor;
    const bool hasSelection = anchor != -1 && anchor != cursor;

    if (!ProcessClipboardCommand(character, hasSelection, edit))
        ProcessEditingKey(key, character, shift, control, hasSelection, edit);
    FinishKey(oldText, oldCursor, oldAnchor, edit);
}

// Copies from the display string, so a password field puts its mask characters on the clipboard
// and not the password. Callers check first that there is a selection.
void EditWidget::CopySelection()
{
    const int start = std::min(cursor, anchor);
    const int end = std::max(cursor, anchor);
    const std::wstring& shown = GetDisplayString();
    if (manager != nullptr && manager->app != nullptr)
        manager->app->CopyToClipboard(shown.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(end - start)));
}

bool EditWidget::ProcessClipboardCommand(wchar_t character, bool hasSelection, KeyEdit& edit)
{
    if (character == kCharCopy) {
        if (hasSelection)
            CopySelection();
        // Copying leaves the selection standing, although Shift is not held.
        edit.clearSelection = false;
    } else if (character == kCharCut) {
        if (hasSelection) {
            CopySelection();
            DeleteSelection();
            edit.newEdit = true;
        }
    } else if (character == kCharPaste) {
        const std::wstring pasted =
            manager != nullptr && manager->app != nullptr ? manager->app->GetClipboardTextW() : std::wstring();
        if (!pasted.empty()) {
            PasteLine(pasted);
            edit.newEdit = true;
        }
    } else if (character == kCharUndo) {
        // Current and undo state trade places, so a second Ctrl+Z brings the undone text back.
        // newEdit stays false, since FinishKey would otherwise overwrite the state just stored
        // here.
        std::swap(text, undoText);
        std::swap(cursor, undoCursor);
        std::swap(anchor, undoAnchor);
        lastEditIndex = -1;
        edit.clearSelection = false;
    } else {
        return false;
    }
    // Also returned when there was nothing to cut or paste, so that the character does not go on
    // to ProcessEditingKey.
    return true;
}

void EditWidget::PasteLine(const std::wstring& pasted)
{
    std::wstring taken;
    for (wchar_t c : pasted) {
        if (c == L'\r' || c == L'\n')
            break;
        // Each character passes the same two tests as a typed one, and a refused one is dropped
        // while the rest go on: if the listener takes digits only, "1a2" pastes as "12".
        if (IsInsertable(c) && (listener == nullptr || listener->AcceptChar(id, c)))
            taken.push_back(c);
    }
    if (anchor != -1) {
        if (anchor != cursor)
            DeleteSelection();
        // The anchor may equal the cursor here, for example when Shift is held. Left in place, it
        // would turn the pasted text into a selection once the cursor moves on.
        anchor = -1;
    }
    text.insert(static_cast<std::size_t>(cursor), taken);
    cursor += static_cast<int>(taken.size());
}

void EditWidget::ProcessEditingKey(int key, wchar_t character, bool shift, bool control, bool hasSelection,
                                   KeyEdit& edit)
{
    const int length = static_cast<int>(text.size());
    switch (key) {
        case platform::vk::Back:
            if (!text.empty())
                edit.newEdit = hasSelection ? DeleteSelectionAsEdit() : EraseBeforeCursor();
            break;
        case platform::vk::Return:
            // FinishKey still runs after this call and uses the field, so the listener must not
            // destroy the field from inside it.
            if (listener != nullptr)
                listener->OnEditTextEntered(id, text);
            break;
        case platform::vk::End:
            cursor = length;
            break;
        case platform::vk::Home:
            cursor = 0;
            break;
        case platform::vk::Left:
            MoveCursorLeft(shift, control);
            break;
        case platform::vk::Right:
            MoveCursorRight(shift, control);
            break;
        case platform::vk::Delete:
            if (!text.empty())
                edit.newEdit = hasSelection ? DeleteSelectionAsEdit() : EraseAtCursor();
            break;
        default:
            if (!IsInsertable(character) || (listener != nullptr && !listener->AcceptChar(id, character))) {
                // A key that types nothing, such as a function key, must not cost the user the
                // selection.
                edit.clearSelection = false;
                break;
            }
            edit.newEdit = TypeCharacter(character, hasSelection);
            break;
    }
}

bool EditWidget::DeleteSelectionAsEdit()
{
    DeleteSelection();
    return true;
}

// A run of Backspaces forms one undo step. With the cursor at 5 the first moves it to 4 and stores
// 3 as the next expected position; the second arrives at 3, matches, and returns false. At the
// start of the text the cursor becomes -1 until FinishKey clamps it.
bool EditWidget::EraseBeforeCursor()
{
    if (cursor > 0)
        text.erase(static_cast<std::size_t>(cursor - 1), 1);
    --cursor;
    anchor = -1;
    const bool newEdit = cursor != lastEditIndex;
    lastEditIndex = cursor - 1;
    return newEdit;
}

// Delete leaves the cursor where it is, so repeated presses at one position match lastEditIndex
// and join the same undo step.
bool EditWidget::EraseAtCursor()
{
    if (cursor >= 0 && cursor < static_cast<int>(text.size()))
        text.erase(static_cast<std::size_t>(cursor), 1);
    const bool newEdit = cursor != lastEditIndex;
    lastEditIndex = cursor;
    return newEdit;
}

void EditWidget::MoveCursorLeft(bool shift, bool control)
{
    // Skips what lies between words first and then the word itself. In "ab cd" with the cursor at
    // 3, the first loop stops at 2 and the second at 0.
    if (control) {
        while (cursor > 0 && !IsPartOfWord(text[static_cast<std::size_t>(cursor - 1)]))
            --cursor;
        while (cursor > 0 && IsPartOfWord(text[static_cast<std::size_t>(cursor - 1)]))
            --cursor;
    } else if (!shift && anchor != -1) {
        cursor = std::min(cursor, anchor);
    } else {
        // May give -1 at the start of the text; FinishKey brings it back to 0.
        --cursor;
    }
}

void EditWidget::MoveCursorRight(bool shift, bool control)
{
    const int length = static_cast<int>(text.size());
    // The loops look one character ahead and stop just short of the next word, and the step below
    // completes the move. In "ab cd" from 0 they reach 1 and then 2, and the last step gives 3,
    // where "cd" begins.
    if (control) {
        while (cursor < length - 1 && IsPartOfWord(text[static_cast<std::size_t>(cursor + 1)]))
            ++cursor;
        while (cursor < length - 1 && !IsPartOfWord(text[static_cast<std::size_t>(cursor + 1)]))
            ++cursor;
    }
    if (shift || anchor == -1)
        ++cursor;
    else
        cursor = std::max(cursor, anchor);
}

// Consecutive characters share one undo step: one typed at 4 sets lastEditIndex to 4, and the
// next, at 5, equals lastEditIndex + 1 and is no new edit. Typing over a selection begins a new
// one, since it also removes text.
bool EditWidget::TypeCharacter(wchar_t character, bool hasSelection)
{
    bool newEdit = false;
    if (!hasSelection) {
        text.insert(static_cast<std::size_t>(std::clamp(cursor, 0, static_cast<int>(text.size()))), 1, character);
        newEdit = cursor != lastEditIndex + 1;
        lastEditIndex = cursor;
        // With Shift held for a capital letter, ProcessKey has set the anchor to the old cursor.
        // Without this reset the letter just typed would end up selected.
        anchor = -1;
    } else {
        DeleteSelection();
        text.insert(static_cast<std::size_t>(cursor), 1, character);
        newEdit = true;
    }
    ++cursor;
    ShowCaretAtCursor(false);
    return newEdit;
}

// The order matters: the limits may shorten the text, so the cursor is clamped after them, and
// scrolling needs the clamped cursor. The listener comes last and judges the text as it would
// stay, also after keys that only move the cursor.
void EditWidget::FinishKey(const std::wstring& oldText, int oldCursor, int oldAnchor, const KeyEdit& edit)
{
    // Cuts from the end, wherever the typing took place: with maxChars 4, an x typed in front of
    // "abcd" gives "xabc".
    if (maxChars != -1 && static_cast<int>(text.size()) > maxChars)
        text.resize(static_cast<std::size_t>(std::max(maxChars, 0)));
    EnforceMaxPixels();
    cursor = std::clamp(cursor, 0, static_cast<int>(text.size()));
    // A cursor that moved starts a fresh blink period in its visible phase, so it can be followed
    // while keys repeat.
    if (cursor != oldCursor) {
        blinkCounter = 0;
        showingCursor = true;
    }
    ShowCaretAtCursor(true);
    if (edit.clearSelection || anchor == cursor)
        anchor = -1;

    if (listener != nullptr && !listener->AcceptText(id, text)) {
        text = oldText;
        cursor = oldCursor;
        anchor = oldAnchor;
    } else if (edit.newEdit) {
        // Only the first key of a run stores its old state, so undo goes back to before the whole
        // run.
        undoText = oldText;
        undoCursor = oldCursor;
        undoAnchor = oldAnchor;
    }
    MarkDirty();
}

// Removes characters from the end until the text fits. With width-check fonts it must fit in each
// font that has a limit, its own maxWidth or else maxPixels, and the field's own font is then not
// consulted.
void EditWidget::EnforceMaxPixels()
{
    if (maxPixels <= 0 && widthCheckFonts.empty())
        return;
    if (widthCheckFonts.empty()) {
        while (!text.empty() && MeasureText(text) > maxPixels)
            text.pop_back();
        return;
    }
    for (const auto& entry : widthCheckFonts) {
        const int limit = entry.maxWidth > 0 ? entry.maxWidth : maxPixels;
        if (limit <= 0)
            continue;
        while (!text.empty() && entry.font->MeasureString(text) > limit)
            text.pop_back();
    }
}

// Scrolls in steps of 10 characters or 1. With the cursor at 5 and firstVisible at 12, a big step
// gives 2, which leaves some text in view before the cursor. Scrolling back needs no font, whereas
// scrolling forward depends on measured widths.
void EditWidget::ShowCaretAtCursor(bool bigStep)
{
    const int step = bigStep ? 10 : 1;
    while (cursor < firstVisible) {
        firstVisible = std::max(0, firstVisible - step);
        MarkDirty();
    }
    if (font == nullptr)
        return;
    const int lastIndex = std::max(0, static_cast<int>(GetDisplayString().size()) - 1);
    while (width > 2 * kEditMargin &&
           MeasureDisplayPrefix(cursor) - MeasureDisplayPrefix(firstVisible) >= width - 2 * kEditMargin) {
        const int before = firstVisible;
        firstVisible = std::min(firstVisible + step, lastIndex);
        MarkDirty();
        // A field too narrow for even one character stops at the last one instead of
        // trying forever.
        if (firstVisible == before)
            break;
    }
}

// Compares px with the middle of each character plus 5. With characters 10 pixels wide and no
// scrolling, px 9 gives 0, px 10 gives 1 and px 20 gives 2. An empty text gives 0.
int EditWidget::GetCharAt(int px, int)
{
    const std::wstring& shown = GetDisplayString();
    int result = 0;
    const int start = std::clamp(firstVisible, 0, static_cast<int>(shown.size()));
    for (int i = start; i < static_cast<int>(shown.size()); ++i) {
        const int a = MeasureText(shown.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(i - start)));
        const int b =
            MeasureText(shown.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(i + 1 - start)));
        if (px >= (a + b) / 2 + 5)
            result = i + 1;
    }
    return result;
}

void EditWidget::SelectWordAtCursor()
{
    const std::wstring shown = GetDisplayString();
    const int length = static_cast<int>(shown.size());
    // Behind the last character there is no word to take, so cursor and anchor stay as they are.
    if (cursor >= length || cursor < 0)
        return;
    anchor = cursor;
    while (anchor > 0 && IsPartOfWord(shown[static_cast<std::size_t>(anchor - 1)]))
        --anchor;
    // Stops on the last character of the word, and the increment below moves the cursor behind it.
    // In "ab cd" with the cursor at 1, the anchor goes to 0 and the cursor to 2, which selects
    // "ab".
    while (cursor < length - 1 && IsPartOfWord(shown[static_cast<std::size_t>(cursor + 1)]))
        ++cursor;
    if (cursor < length)
        ++cursor;
}

void EditWidget::MarkDirty()
{
    // A background that is not fully opaque lets what lies beneath show through, so the
    // overlapping widgets have to be repainted as well.
    if (GetColor(kColorBackground).alpha == 255)
        Widget::MarkDirty();
    else
        MarkDirtyWithOverlaps();
}

void EditWidget::Update()
{
    Widget::Update();
    if (!focused)
        return;
    // With a delay of 40 the cursor toggles on the 41st update. The delay therefore counts updates
    // and not milliseconds.
    if (++blinkCounter > blinkDelay) {
        MarkDirty();
        blinkCounter = 0;
        showingCursor = !showingCursor;
    }
}

void EditWidget::Draw(Graphics* g)
{
    EnsureFont();
    g->SetColor(GetColor(kColorBackground));
    g->FillRect(0, 0, width, height);

    if (font != nullptr) {
        const std::wstring& shown = GetDisplayString();
        const int start = std::clamp(firstVisible, 0, static_cast<int>(shown.size()));
        const std::wstring visible = shown.substr(static_cast<std::size_t>(start));
        const int fontHeight = font->GetHeight();
        const int baseline = font->GetAscent() + (height - fontHeight) / 2;

        // The font and the clip are set on copies, so g stays unclipped for the outline drawn at
        // the end.
        std::unique_ptr<Graphics> plain(g->CreateCopy());
        plain->SetFont(font);
        plain->ClipRect(kEditMargin, 0, width - 2 * kEditMargin, height);
        plain->SetColor(GetColor(kColorText));
        plain->DrawString(visible, kEditMargin, baseline);

        const int scrolled = MeasureDisplayPrefix(start);
        int c = MeasureDisplayPrefix(cursor) - scrolled;
        // Without a selection the marked area is the cursor itself, 2 pixels wide. In the hidden
        // phase c moves up by 2 as well, so c 30 and h 32 become 32 and 32, and nothing is filled.
        int h = c + 2;
        if (anchor != -1 && anchor != cursor)
            h = MeasureDisplayPrefix(anchor) - scrolled;
        if (!showingCursor)
            c += 2;
        const int inner = std::max(0, width - 2 * kEditMargin);
        // Either end may lie outside the visible part once the text is scrolled; clamping keeps
        // the marked area between the margins.
        c = std::clamp(c, 0, inner);
        h = std::clamp(h, 0, inner);

        std::unique_ptr<Graphics> marked(g->CreateCopy());
        marked->SetFont(font);
        marked->ClipRect(std::min(c, h) + kEditMargin, (height - fontHeight) / 2, std::abs(h - c), fontHeight);
        if (focused || showSelectionWithoutFocus) {
            marked->SetColor(GetColor(kColorSelection));
            marked->FillRect(std::min(c, h) + kEditMargin, (height - fontHeight) / 2, std::abs(h - c), fontHeight);
            marked->SetColor(GetColor(kColorSelectedText));
        } else {
            marked->SetColor(GetColor(kColorText));
        }
        // Draws the same text at the same place as before, but clipped to the marked area, so a
        // character half inside the selection changes color exactly at its edge.
        marked->DrawString(visible, kEditMargin, baseline);
    }
    g->SetColor(GetColor(kColorOutline));
    g->DrawRect(0, 0, width - 1, height - 1);
}

// Lists state that Draw reads. A new field that changes the picture has to be added here too.
bool EditWidget::DescribeLook(DrawnLook& look) const
{
    look.Add(text).Add(passwordChar).Add(font).Add(cursor).Add(anchor).Add(firstVisible).Add(showingCursor);
    look.Add(focused).Add(showSelectionWithoutFocus).Add(colors.size());
    for (const Color& color : colors)
        look.Add(color);
    return true;
}

void EditWidget::Resize(int newX, int newY, int newWidth, int newHeight)
{
    Widget::Resize(newX, newY, newWidth, newHeight);
    // A narrower field may have pushed the cursor out of view.
    ShowCaretAtCursor(false);
}

void EditWidget::OnFocusGained()
{
    Widget::OnFocusGained();
    showingCursor = true;
    blinkCounter = 0;
    MarkDirty();
}

void EditWidget::OnFocusLost()
{
    Widget::OnFocusLost();
    showingCursor = false;
    MarkDirty();
}

void EditWidget::OnChar(wchar_t character)
{
    ProcessKey(0, character);
    Widget::OnChar(character);
}

void EditWidget::OnKeyDown(int key)
{
    // Letter keys 'A' to 'Y' come back as characters; everything else is handled here.
    if ((key < 65 || key >= 90) && (listener == nullptr || listener->AcceptKey(id, key)))
        ProcessKey(key, 0);
    Widget::OnKeyDown(key);
}

void EditWidget::OnMouseEnter()
{
    SetAppCursor(WidgetHost::kCursorText);
}

void EditWidget::OnMouseLeave()
{
    SetAppCursor(WidgetHost::kCursorArrow);
}

// Drops the old selection, and leaves the anchor at -1 so that OnMouseDrag can set it where the
// press was.
void EditWidget::OnMouseButtonDown(int localX, int localY, int, int clickCount)
{
    anchor = -1;
    cursor = GetCharAt(localX, localY);
    if (clickCount > 1) {
        hadDoubleClick = true;
        SelectWordAtCursor();
    }
    MarkDirty();
    ShowCaretAtCursor(false);
}

void EditWidget::OnMouseDrag(int localX, int localY)
{
    // The first drag after a press fixes the anchor at the pressed position before the cursor
    // follows the mouse.
    if (anchor == -1)
        anchor = cursor;
    cursor = GetCharAt(localX, localY);
    MarkDirty();
    ShowCaretAtCursor(false);
}

void EditWidget::OnMouseButtonUp(int upX, int upY, int, int)
{
    if (anchor == cursor)
        anchor = -1;
    // A small drag during the double click may have disturbed the word selection, so it is made
    // again from where the button was released.
    if (hadDoubleClick) {
        anchor = -1;
        cursor = GetCharAt(upX, upY);
        hadDoubleClick = false;
        SelectWordAtCursor();
    }
    MarkDirty();
}

}  // namespace Lumo
