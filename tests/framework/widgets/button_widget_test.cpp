// The push button: listener traffic through the real widget manager, the hover fade, and
// the two drawing styles.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "framework/display/MemoryImage.h"
#include "framework/widgets/ButtonWidget.h"
#include "tests/framework/widgets/fixed_font.h"
#include "tests/framework/widgets/widget_test_support.h"

using namespace widgettest;

namespace {

// Checks a button through its callbacks and through its pixels. The fixture tests feed mouse
// events and update passes to the widget manager, and the listener turns each callback into a
// short string, so one vector comparison covers which calls came, their arguments and their order.
// Take empties that log, so a comparison sees only what happened since the last one. The drawing
// tests set the button's state directly, draw into an image in memory and read back single pixels,
// or the calls a fixed-size font recorded.
class RecordingButtonListener : public Lumo::ButtonListener {
public:
    void OnButtonPressCount(int id, int count) override
    {
        calls.push_back("press" + std::to_string(id) + "x" + std::to_string(count));
        // The entry is stored before the base version runs, so a callback made by the base lands
        // after it; the tests expect "press7x1" first and "pressed7" second.
        Lumo::ButtonListener::OnButtonPressCount(id, count);
    }
    void OnButtonPressed(int id) override { calls.push_back("pressed" + std::to_string(id)); }
    void OnButtonClicked(int id) override { calls.push_back("clicked" + std::to_string(id)); }
    void OnButtonHeld(int id) override { calls.push_back("held" + std::to_string(id)); }
    void OnButtonHoverEnter(int id) override { calls.push_back("enter" + std::to_string(id)); }
    void OnButtonHoverLeave(int id) override { calls.push_back("leave" + std::to_string(id)); }
    void OnButtonHoverMove(int id, int x, int y) override
    {
        calls.push_back("move" + std::to_string(id) + "@" + std::to_string(x) + "," + std::to_string(y));
    }
    std::vector<std::string> calls;
};

class ButtonTest : public ManagerTest {
protected:
    void SetUp() override
    {
        // The button covers x 10 to 49 and y 10 to 29, so (15, 12) lies on it, at (5, 2) from its
        // corner, and (80, 80) lies off it.
        button.Resize(10, 10, 40, 20);
        manager->AddChild(&button);
    }
    // The manager holds the address of a member that is destroyed before the manager is, so the
    // button has to leave the tree first.
    void TearDown() override { manager->RemoveChild(&button); }

    std::vector<std::string> Take()
    {
        std::vector<std::string> out;
        out.swap(listener.calls);
        return out;
    }

    // Declared before the button, which takes its address, so the listener is built first and
    // destroyed last.
    RecordingButtonListener listener;
    Lumo::ButtonWidget button{7, &listener};
};

using Calls = std::vector<std::string>;

TEST_F(ButtonTest, PressAndReleaseOnTheButtonClicks)
{
    manager->OnMouseMove(15, 12);
    EXPECT_EQ(Take(), (Calls{"enter7", "move7@5,2"}));
    manager->OnMouseDown(15, 12, 1);
    EXPECT_EQ(Take(), (Calls{"press7x1", "pressed7"}));
    // Holding is reported by the update pass, not by the press: the log above has no "held7" until
    // this call.
    manager->UpdateAllWidgets();
    EXPECT_EQ(Take(), (Calls{"held7"}));
    manager->OnMouseUp(15, 12, 1);
    EXPECT_EQ(Take(), (Calls{"clicked7"}));
}

TEST_F(ButtonTest, ReleasingOffTheButtonDoesNotClickButComingBackDoes)
{
    manager->OnMouseMove(15, 12);
    manager->OnMouseDown(15, 12, 1);
    manager->OnMouseMove(80, 80);
    manager->UpdateAllWidgets();
    manager->OnMouseUp(80, 80, 1);
    Calls calls = Take();
    // Enter, move and leave entries share the log, so the test counts the one entry it cares about
    // instead of comparing the whole list.
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "clicked7"), 0);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "held7"), 0) << "not held while the mouse is off it";

    // The same press with a return to the button before the release: where the mouse is let go
    // decides, not whether it stayed on the button throughout.
    manager->OnMouseMove(15, 12);
    manager->OnMouseDown(15, 12, 1);
    manager->OnMouseMove(80, 80);
    manager->OnMouseMove(16, 13);
    manager->OnMouseUp(16, 13, 1);
    calls = Take();
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "clicked7"), 1);
}

TEST_F(ButtonTest, RightAndDoubleClicksReachTheListener)
{
    manager->OnMouseMove(15, 12);
    Take();
    // A right click goes in as -1, yet the listener is told a press count of 1.
    manager->OnMouseDown(15, 12, -1);
    manager->OnMouseUp(15, 12, -1);
    EXPECT_EQ(Take(), (Calls{"press7x1", "pressed7", "clicked7"}));
    manager->OnMouseDown(15, 12, 1);
    manager->OnMouseUp(15, 12, 1);
    // The second press of a double click carries the count 2, and its release gives a click of its
    // own, so a double click yields "clicked7" twice.
    manager->OnMouseDown(15, 12, 2);
    manager->OnMouseUp(15, 12, 1);
    EXPECT_EQ(Take(), (Calls{"press7x1", "pressed7", "clicked7", "press7x2", "pressed7", "clicked7"}));
}

TEST_F(ButtonTest, NoClickWhileTheApplicationHasNoFocus)
{
    manager->OnMouseMove(15, 12);
    manager->OnMouseDown(15, 12, 1);
    // Focus goes away between press and release, so the release is over a pressed button and would
    // otherwise click.
    manager->appHasFocus = false;
    manager->OnMouseUp(15, 12, 1);
    const Calls calls = Take();
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "clicked7"), 0);
}

TEST_F(ButtonTest, HoverFadesOutOverItsStepsAndCutsBackInAtOnce)
{
    Lumo::MemoryImage hover;
    hover.CreateEmpty(4, 4);
    button.hoverImage = &hover;
    // Multiples of 0.25 are exact in binary, so the fades can be compared with ==. Leaving sets
    // the fade to 1, and each update takes off one step until it stops at 0.
    button.hoverFadeOutStep = 0.25;
    manager->OnMouseMove(15, 12);
    EXPECT_EQ(button.hoverFade, 0);
    manager->OnMouseMove(80, 80);
    EXPECT_EQ(button.hoverFade, 1);
    std::vector<double> fades;
    for (int i = 0; i < 5; ++i) {
        manager->UpdateAllWidgets();
        fades.push_back(button.hoverFade);
    }
    EXPECT_EQ(fades, (std::vector<double>{0.75, 0.5, 0.25, 0, 0}));

    // Leaving puts the fade back to 1 and one update makes it 0.75, so the second entry interrupts
    // a fade that is still running.
    manager->OnMouseMove(15, 12);
    manager->OnMouseMove(80, 80);
    manager->UpdateAllWidgets();
    manager->OnMouseMove(15, 12);
    EXPECT_EQ(button.hoverFade, 0) << "entering cuts a running fade-out when there is no fade-in";

    button.hoverFadeInStep = 0.5;
    manager->OnMouseMove(80, 80);
    manager->UpdateAllWidgets();
    manager->OnMouseMove(15, 12);
    // Two steps of 0.5 reach 1 from whatever value the fade-out left, and the fade must not run
    // past 1.
    manager->UpdateAllWidgets();
    manager->UpdateAllWidgets();
    EXPECT_EQ(button.hoverFade, 1);
}

// Draws the button alone into a fresh image and returns the pixel at (px, py).
Lumo::Color PixelAfterDraw(Lumo::ButtonWidget& button, int px, int py)
{
    // An opaque target: blits onto an image with its own alpha blend with rounding.
    Lumo::MemoryImage target = Solid(button.width, button.height, Lumo::Color(7, 7, 7));
    // The style tests draw a button that is in no tree, so the pixel coordinates count from the
    // button's own corner. A pixel that still reads (7, 7, 7) was not painted.
    Lumo::Graphics g(&target);
    button.Draw(&g);
    return target.GetPixel(px, py);
}

TEST(ButtonDrawing, FrameStyleRaisedAndPressedEdges)
{
    Lumo::ButtonWidget button(1, nullptr);
    // At 10 x 8 pixels the bottom-right corner is (9, 7), and column 8 is the one just inside the
    // right edge. The inverted look swaps white and black and moves the inner shade to column 1.
    button.width = 10;
    button.height = 8;
    EXPECT_EQ(PixelAfterDraw(button, 0, 0), Lumo::Color(255, 255, 255)) << "light top-left edge";
    EXPECT_EQ(PixelAfterDraw(button, 9, 7), Lumo::Color(0, 0, 0)) << "dark bottom-right edge";
    EXPECT_EQ(PixelAfterDraw(button, 8, 3), Lumo::Color(132, 132, 132)) << "inner shade";
    EXPECT_EQ(PixelAfterDraw(button, 4, 4), Lumo::Color(212, 212, 212)) << "face";

    button.invertLook = true;  // looks pressed while idle
    EXPECT_EQ(PixelAfterDraw(button, 0, 0), Lumo::Color(0, 0, 0));
    EXPECT_EQ(PixelAfterDraw(button, 9, 7), Lumo::Color(255, 255, 255));
    EXPECT_EQ(PixelAfterDraw(button, 1, 3), Lumo::Color(132, 132, 132));
}

TEST(ButtonDrawing, ImageStyleDrawsEachStateFromTheFaceImageRectangles)
{
    // One face image with four 4x4 cells of different colours.
    Lumo::MemoryImage face;
    face.CreateEmpty(16, 4);
    const Lumo::Color cells[] = {{10, 0, 0}, {0, 20, 0}, {0, 0, 30}, {40, 40, 0}};
    // Each cell has its own colour, so a single pixel tells which rectangle was drawn.
    for (int cell = 0; cell < 4; ++cell)
        Paint(face, cell * 4, 0, 4, 4, cells[cell]);
    Lumo::ButtonWidget button(1, nullptr);
    // The button is larger than a 4 x 4 cell, and the cell is still expected at (0, 0): images
    // start at the corner and are not centred.
    button.width = 6;
    button.height = 6;
    button.faceImage = &face;
    button.faceRect = Lumo::Rect(0, 0, 4, 4);
    button.hoverRect = Lumo::Rect(4, 0, 4, 4);
    button.pressedRect = Lumo::Rect(8, 0, 4, 4);
    button.inactiveRect = Lumo::Rect(12, 0, 4, 4);

    EXPECT_EQ(PixelAfterDraw(button, 0, 0), cells[0]);
    button.hovered = true;
    EXPECT_EQ(PixelAfterDraw(button, 0, 0), cells[1]);
    // The button stays hovered here, so this also shows that pressed wins over hovered.
    button.pressed = true;
    EXPECT_EQ(PixelAfterDraw(button, 0, 0), cells[2]);
    button.pressed = false;
    button.hovered = false;
    button.disabled = true;
    EXPECT_EQ(PixelAfterDraw(button, 0, 0), cells[3]);

    // Without a pressed rectangle the pressed look is the hover image one pixel down-right.
    button.disabled = false;
    // An empty rectangle counts as no image for that state. The shift leaves the background at (0,
    // 0), and the hover cell begins at (1, 1).
    button.pressedRect = Lumo::Rect();
    button.hovered = true;
    button.pressed = true;
    EXPECT_EQ(PixelAfterDraw(button, 0, 0), Lumo::Color(7, 7, 7));
    EXPECT_EQ(PixelAfterDraw(button, 1, 1), cells[1]);
}

TEST(ButtonDrawing, LabelIsCentredOnTheFontAndTheDefaultFontIsMadeOnlyForALabel)
{
    FakeHost host;
    auto manager = MakeManager(&host);
    host.makeFont = [] { return new FixedFont(6, 12, 9); };
    Lumo::ButtonWidget button(1, nullptr);
    button.Resize(0, 0, 40, 20);
    manager->AddChild(&button);
    Lumo::MemoryImage target;
    target.CreateEmpty(40, 20);
    Lumo::Graphics g(&target);
    button.Draw(&g);
    EXPECT_TRUE(host.systemFonts.empty()) << "an empty label needs no font";
    EXPECT_EQ(button.font, nullptr);

    button.label = L"abc";
    button.Draw(&g);
    // The first draw with a label asks the host for the default font, and the one request is all
    // the host has seen.
    ASSERT_EQ(host.systemFonts, (std::vector<std::string>{"Arial Unicode MS 10"}));
    auto* font = dynamic_cast<FixedFont*>(button.font);
    ASSERT_NE(font, nullptr);
    ASSERT_EQ(font->drawn.size(), 1u);
    // Three characters of 6 pixels make 18, so x is 11. The height sum uses whole-number division:
    // 9 / 6 is 1, and (20 + 9 - 1 - 1) / 2 gives 13.
    EXPECT_EQ(font->drawn[0].x, (40 - 18) / 2);
    EXPECT_EQ(font->drawn[0].y, (20 + 9 - 9 / 6 - 1) / 2);

    button.labelAlign = 1;
    button.Draw(&g);
    // The second draw adds to the same font's record, hence index 1. Alignment 1 puts the text
    // against the right edge, at 22.
    EXPECT_EQ(font->drawn[1].x, 40 - 18);
    manager->RemoveChild(&button);
}

TEST(ButtonDrawing, SetFontKeepsACopy)
{
    FixedFont mine(5);
    Lumo::ButtonWidget button(1, nullptr);
    button.SetFont(&mine);
    ASSERT_NE(button.font, nullptr);
    EXPECT_NE(button.font, &mine);
    // The copy has to measure like the font it came from: two characters of 5 pixels.
    EXPECT_EQ(button.font->MeasureString(L"ab"), 10);
}

}  // namespace
