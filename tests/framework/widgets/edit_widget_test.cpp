// The edit field: key and character sequences against text, cursor and selection; undo;
// limits; the clipboard; the listener; mouse selection; blinking and drawing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/display/MemoryImage.h"
#include "framework/widgets/EditWidget.h"
#include "tests/framework/widgets/fixed_font.h"
#include "tests/framework/widgets/widget_test_support.h"

using namespace widgettest;

namespace {

// The tests send these codes through Key as key presses, while printable text goes through Type as
// characters. The two routes differ: 13 sent as a character changes nothing, but 13 sent as a key
// reports the text.
constexpr int kBackspace = 8;
constexpr int kReturn = 13;
constexpr int kEnd = 35;
constexpr int kHome = 36;
constexpr int kLeft = 37;
constexpr int kRight = 39;
constexpr int kDelete = 46;

// Both hooks accept by default; a test makes one refuse by setting refusedChar or refusedText to
// the exact value to turn down.
class RecordingEditListener : public Lumo::EditListener {
public:
    void OnEditTextEntered(int, const std::wstring& text) override { entered.push_back(text); }
    bool AcceptChar(int, wchar_t c) override { return c != refusedChar; }
    bool AcceptText(int, const std::wstring& text) override { return text != refusedText; }
    std::vector<std::wstring> entered;
    wchar_t refusedChar = 0;
    // A lone control character, which the field keeps out of its text, so nothing is refused until
    // a test sets another value. An empty default would make AcceptText turn down an emptied
    // field.
    std::wstring refusedText = L"\x1";
};

class EditTest : public ManagerTest {
protected:
    void SetUp() override
    {
        edit.Resize(0, 0, 200, 20);
        edit.SetFont(&font);
        manager->AddChild(&edit);
        manager->SetFocus(&edit);
    }
    // The field is a member of this fixture and is destroyed before the inherited manager, so it
    // has to leave the tree first.
    void TearDown() override { manager->RemoveChild(&edit); }

    // Characters arrive the way the manager passes them on: a key, then its character.
    void Type(const std::wstring& text)
    {
        for (wchar_t c : text)
            manager->OnChar(c);
    }
    void Key(int key, bool shift = false, bool ctrl = false) { PressKey(*manager, key, shift, ctrl); }
    void Ctrl(wchar_t letter) { PressCtrl(*manager, letter); }
    // Puts the field in a known state without going through editing. SetText comes first because
    // it moves the cursor and anchor itself; the direct writes then override it. The cursor is not
    // checked here, so callers pass 0 to the text length. An anchor of -1 means no selection.
    void Set(const std::wstring& text, int cursor)
    {
        edit.SetText(text, true);
        edit.cursor = cursor;
        edit.anchor = -1;
        edit.lastEditIndex = 0;
    }

    // The font and listener are declared before the field that points to them, so they outlive it.
    FixedFont font;
    RecordingEditListener listener;
    Lumo::EditWidget edit{4, &listener};
};

TEST_F(EditTest, TypingInsertsAtTheCursorAndControlCharactersStayOut)
{
    Type(L"abc");
    EXPECT_EQ(edit.text, L"abc");
    EXPECT_EQ(edit.cursor, 3);
    // Delete (127), escape, tab and carriage return. 127 lies above the printable range's start at
    // 32, so a test for codes below 32 alone would let it in.
    Type(std::wstring(L"\x7F\x1B\x09\x0D", 4));
    EXPECT_EQ(edit.text, L"abc");
    Key(kHome);
    Type(L"x");
    EXPECT_EQ(edit.text, L"xabc");
    Key(kEnd);
    EXPECT_EQ(edit.cursor, 4);
    Key(kReturn);
    // Exactly one entry: the carriage return typed earlier as a character did not report "abc".
    EXPECT_EQ(listener.entered, (std::vector<std::wstring>{L"xabc"}));
}

TEST_F(EditTest, EditingKeysTable)
{
    // Each row gives the state before the key and the state expected after it. Backspace at 0 and
    // Delete at the end change nothing. Ctrl+Right from 0 lands on 4, the start of "bar", not on
    // 3, where "foo" ends.
    const struct {
        const wchar_t* text;
        int cursor;
        int key;
        bool shift;
        bool ctrl;
        const wchar_t* expectText;
        int expectCursor;
    } cases[] = {
        {L"abc", 0, kBackspace, false, false, L"abc", 0},
        {L"abc", 3, kDelete, false, false, L"abc", 3},
        {L"abc", 2, kBackspace, false, false, L"ac", 1},
        {L"abc", 1, kDelete, false, false, L"ac", 1},
        {L"foo bar", 7, kLeft, false, true, L"foo bar", 4},
        {L"foo bar", 0, kRight, false, true, L"foo bar", 4},
        {L"foo bar", 2, kLeft, false, false, L"foo bar", 1},
        {L"foo bar", 7, kRight, false, false, L"foo bar", 7},
        {L"foo bar", 3, kHome, false, false, L"foo bar", 0},
    };
    for (const auto& c : cases) {
        Set(c.text, c.cursor);
        Key(c.key, c.shift, c.ctrl);
        EXPECT_EQ(edit.text, c.expectText) << c.text << " key " << c.key;
        EXPECT_EQ(edit.cursor, c.expectCursor) << c.text << " key " << c.key;
    }
}

TEST_F(EditTest, ShiftSelectsAndPlainArrowsCollapseTheSelection)
{
    Set(L"abcdef", 2);
    // The first shifted step drops the anchor at the old cursor, 2; later steps move only the
    // cursor.
    Key(kRight, true);
    Key(kRight, true);
    EXPECT_EQ(edit.anchor, 2);
    EXPECT_EQ(edit.cursor, 4);
    // Right from the selection 2..4 only collapses it to its upper end, so the cursor stays at 4
    // instead of stepping to 5.
    Key(kRight);
    EXPECT_EQ(edit.cursor, 4);
    EXPECT_EQ(edit.anchor, -1);

    // Selecting leftwards leaves the anchor above the cursor, so code using the selection can't
    // assume the anchor is its start.
    Key(kLeft, true);
    Key(kLeft, true);
    EXPECT_EQ(edit.anchor, 4);
    EXPECT_EQ(edit.cursor, 2);
    Key(kRight, true);
    Key(kLeft);
    EXPECT_EQ(edit.cursor, 3) << "Left from a selection goes to its start";
    EXPECT_EQ(edit.anchor, -1);
}

TEST_F(EditTest, TypingReplacesTheSelectionThatSetTextMakes)
{
    // With false as the second argument the whole new text is selected, so the next character
    // replaces all of it.
    edit.SetText(L"old", false);
    EXPECT_EQ(edit.anchor, 0);
    EXPECT_EQ(edit.cursor, 3);
    Type(L"n");
    EXPECT_EQ(edit.text, L"n");
}

TEST_F(EditTest, UndoJoinsTypingAndBackspacesAndToggles)
{
    Type(L"abc");
    // One undo takes back the whole run of typing, and a second one swaps the typed text back in.
    Ctrl(L'z');
    EXPECT_EQ(edit.text, L"");
    Ctrl(L'z');
    EXPECT_EQ(edit.text, L"abc");

    Set(L"", 0);
    // A marker that no edit here produces. The empty text expected after Ctrl+Z must then come
    // from this run of edits, not from an undo text that was already empty.
    edit.undoText = L"?";
    Type(L"abc");
    Key(kBackspace);
    Key(kBackspace);
    EXPECT_EQ(edit.text, L"a");
    // Backspaces join the run of typing before them, so undo goes from "a" straight to the empty
    // start, not to "ab" or "abc".
    Ctrl(L'z');
    EXPECT_EQ(edit.text, L"");
    Ctrl(L'z');
    EXPECT_EQ(edit.text, L"a");
}

TEST_F(EditTest, LimitsInCharactersAndPixels)
{
    edit.maxChars = 5;
    Set(L"abcde", 0);
    // A full field still takes a character in the middle: "xabcde" is cut to five characters, so
    // the last one falls off.
    Type(L"x");
    EXPECT_EQ(edit.text, L"xabcd");

    // -1 switches the character limit off, leaving the pixel limit to act alone.
    edit.maxChars = -1;
    edit.maxPixels = 30;  // five characters of 6 pixels
    Set(L"", 0);
    Type(L"abcdefg");
    EXPECT_EQ(edit.text, L"abcde");

    FixedFont wide(10);
    // Both limits now apply and the tighter wins: 30 / 6 allows five characters, 20 / 10 only two.
    edit.AddWidthCheckFont(&wide, 20);
    Set(L"", 0);
    Type(L"abcdefg");
    EXPECT_EQ(edit.text, L"ab") << "the width-check font and its own limit";
}

TEST_F(EditTest, ClipboardCopiesTheSelectionAndPastesUpToALineBreak)
{
    Set(L"hello world", 6);
    Key(kEnd, true);
    Ctrl(L'c');
    EXPECT_EQ(host.clipboard, L"world");
    EXPECT_EQ(edit.anchor, 6) << "copy keeps the selection";
    // Cutting relies on the selection that copying left in place, and leaves the cursor at 6 for
    // the paste below.
    Ctrl(L'x');
    EXPECT_EQ(edit.text, L"hello ");
    EXPECT_EQ(host.clipboard, L"world");

    // The literal is split because "e" is a hex digit and would otherwise be read as part of the
    // \x01 escape. The paste ends at the line break, so "rest" is dropped.
    host.clipboard = L"\x0416\x0443k\x01" L"e\r\nrest";
    Ctrl(L'v');
    EXPECT_EQ(edit.text, L"hello \x0416\x0443ke") << "non-Latin text kept, controls dropped";

    // The listener is asked about each pasted character, so "xky" loses only its "k" instead of
    // being refused whole.
    listener.refusedChar = L'k';
    Set(L"ab", 2);
    host.clipboard = L"xky";
    Ctrl(L'v');
    EXPECT_EQ(edit.text, L"abxy");

    host.clipboard.clear();
    Ctrl(L'v');
    EXPECT_EQ(edit.text, L"abxy");
}

TEST_F(EditTest, PasswordFieldsCopyPasswordCharacters)
{
    // Copying yields one password character for each selected character, six here, so the real
    // text does not reach the clipboard.
    edit.passwordChar = L'*';
    Set(L"secret", 0);
    Key(kEnd, true);
    Ctrl(L'c');
    EXPECT_EQ(host.clipboard, L"******");
}

TEST_F(EditTest, RefusedTextRestoresTheFieldExactly)
{
    Set(L"abc", 1);
    Key(kRight, true);
    listener.refusedText = L"aXc";
    // Typing over the selected "b" would give "aXc". The refusal must bring back the selection
    // 1..2 as well as the text.
    Type(L"X");
    EXPECT_EQ(edit.text, L"abc");
    EXPECT_EQ(edit.cursor, 2);
    EXPECT_EQ(edit.anchor, 1);
}

TEST_F(EditTest, MouseSelectsAndDoubleClickSelectsAWord)
{
    Set(L"foo bar", 0);
    // Characters are 6 wide from x 0 of the text: a press at x >= middle + 5 moves past.
    manager->OnMouseMove(30, 5);
    // The text starts 4 pixels in: 30 - 4 = 26 falls in the cell 24..29, so the cursor lands at 4,
    // before "b".
    manager->OnMouseDown(30, 5, 1);
    manager->OnMouseUp(30, 5, 1);
    EXPECT_EQ(edit.cursor, 4);
    manager->OnMouseDown(100, 5, 1);
    EXPECT_EQ(edit.cursor, 7) << "an empty part of the field puts the cursor at the end";
    // The button is still down, so this move is a drag and its anchor is where the press put the
    // cursor.
    manager->OnMouseMove(20, 5);
    EXPECT_EQ(edit.anchor, 7);
    manager->OnMouseUp(20, 5, 1);

    manager->OnMouseDown(10, 5, 1);
    manager->OnMouseUp(10, 5, 1);
    // A double click arrives as a full click followed by a press with count 2. The word selected
    // is 0..3, without the space after it.
    manager->OnMouseDown(10, 5, 2);
    manager->OnMouseUp(10, 5, 1);
    EXPECT_EQ(edit.anchor, 0);
    EXPECT_EQ(edit.cursor, 3);
}

TEST_F(EditTest, CursorBlinksEvery41UpdatesWhileFocused)
{
    EXPECT_TRUE(edit.showingCursor);
    std::vector<int> flips;
    bool last = edit.showingCursor;
    // Recording the update number of each change checks the period itself; 90 updates cover two
    // flips and stop before a third at 123.
    for (int update = 1; update <= 90; ++update) {
        manager->UpdateAllWidgets();
        if (edit.showingCursor != last) {
            flips.push_back(update);
            last = edit.showingCursor;
        }
    }
    EXPECT_EQ(flips, (std::vector<int>{41, 82}));
}

TEST_F(EditTest, ScrollsToKeepTheCursorInViewAndEndsInAFieldTooNarrow)
{
    edit.Resize(0, 0, 40, 20);  // 32 pixels inside: five characters
    Type(L"abcdefghij");
    EXPECT_GT(edit.firstVisible, 0);
    // With the cursor at 10 this needs firstVisible to be at least 5, since 6 * 5 = 30 fits in 32
    // and 36 does not.
    EXPECT_LT(6 * (edit.cursor - edit.firstVisible), 32);
    Key(kHome);
    EXPECT_EQ(edit.firstVisible, 0);

    edit.Resize(0, 0, 12, 20);  // narrower than one character inside
    Set(L"abcdef", 6);
    // Set writes the cursor directly, which does not scroll, so scrolling is asked for here. Only
    // 4 pixels are left inside; the scroll must still end, one character before the cursor.
    edit.ShowCaretAtCursor(true);
    EXPECT_EQ(edit.firstVisible, 5);
}

// A field without a font of its own, typed into before it was ever drawn: the default font is
// made for measuring, so the characters go in and the pixel limit holds; the drawing later
// uses the same font.
TEST(EditWithoutFont, TypingBeforeTheFirstDrawUsesTheDefaultFont)
{
    FakeHost host;
    host.makeFont = [] { return new FixedFont(); };
    auto manager = MakeManager(&host);
    Lumo::EditWidget edit(2, nullptr);
    edit.Resize(0, 0, 60, 20);
    edit.maxPixels = 18;  // three characters of 6 pixels
    manager->AddChild(&edit);
    manager->SetFocus(&edit);
    for (wchar_t c : std::wstring(L"Annie"))
        manager->OnChar(c);
    EXPECT_EQ(edit.text, L"Ann");
    // Typing alone has already created the font, before anything was drawn.
    EXPECT_EQ(host.systemFonts, (std::vector<std::string>{"Arial Unicode MS 10"}));
    Lumo::MemoryImage target;
    target.CreateEmpty(60, 20);
    Lumo::Graphics g(&target);
    edit.Draw(&g);
    EXPECT_EQ(host.systemFonts.size(), 1u) << "the font is made once";
    manager->RemoveChild(&edit);
}

TEST(EditDrawing, SelectionIsFilledAndItsTextDrawnInTheSelectedColour)
{
    FakeHost host;
    auto manager = MakeManager(&host);
    FixedFont font;
    Lumo::EditWidget edit(1, nullptr);
    edit.Resize(0, 0, 60, 20);
    edit.SetFont(&font);
    manager->AddChild(&edit);
    manager->SetFocus(&edit);
    edit.SetText(L"abcdef", true);
    edit.cursor = 3;
    edit.anchor = 1;
    Lumo::MemoryImage target;
    target.CreateEmpty(60, 20);
    Lumo::Graphics g(&target);
    edit.Draw(&g);
    // Font 10 high, ascent 8: text rows 5..12; characters 6 wide from x 4.
    EXPECT_EQ(target.GetPixel(0, 0), Lumo::Color(0, 0, 0)) << "outline";
    // Each cell fills 5 of its 6 pixels. "b" covers x 10..14 with a gap at 15, and "d" covers
    // 22..26 with a gap at 27, so the gaps show the fill or background behind the text.
    EXPECT_EQ(target.GetPixel(5, 8), Lumo::Color(0, 0, 0)) << "plain text";
    EXPECT_EQ(target.GetPixel(10, 8), Lumo::Color(255, 255, 255)) << "selected text";
    EXPECT_EQ(target.GetPixel(15, 8), Lumo::Color(0, 0, 0)) << "selection fill between cells";
    EXPECT_EQ(target.GetPixel(23, 8), Lumo::Color(0, 0, 0)) << "text after the selection";
    EXPECT_EQ(target.GetPixel(27, 8), Lumo::Color(255, 255, 255)) << "background between cells";
    manager->RemoveChild(&edit);
}

}  // namespace
