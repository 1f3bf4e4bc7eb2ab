// Dialogs: button modes and layout, preferred heights, dragging limits, buttons kept above
// the dialog, colours, and waiting for an answer.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "framework/widgets/Dialog.h"
#include "tests/framework/widgets/fixed_font.h"
#include "tests/framework/widgets/widget_test_support.h"

using namespace widgettest;

namespace {

// Tests dialogs against a fake host and a fixed-size font, so that expected rectangles and heights
// can be worked out by hand. Make builds a dialog with the recording listener attached; a test
// then sizes it, adds it to the manager where it needs one, and sends it mouse events. Outcomes
// are read from the listener's log, the host's records and the dialog's own fields. Waiting for an
// answer is driven by the host's update step, which can answer, remove the dialog or report a
// shutdown. Whatever joins the manager is removed again before it is destroyed.
class RecordingDialogListener : public Lumo::DialogListener {
public:
    void OnDialogButtonPressed(int dialogId, int buttonId) override
    {
        calls.push_back("pressed " + std::to_string(dialogId) + "/" + std::to_string(buttonId));
    }
    void OnDialogButtonClicked(int dialogId, int buttonId) override
    {
        calls.push_back("clicked " + std::to_string(dialogId) + "/" + std::to_string(buttonId));
    }
    std::vector<std::string> calls;
};

class DialogTest : public ::testing::Test {
protected:
    DialogTest() { host.makeFont = [] { return new FixedFont(6, 10, 8); }; }

    std::unique_ptr<Lumo::Dialog> Make(int buttons, const std::wstring& title = L"", const std::wstring& body = L"",
                                       const std::wstring& bottom = L"")
    {
        // The 5 is the dialog's id, which comes back in the listener's entries and in the host's
        // list of closed dialogs.
        auto dialog = std::make_unique<Lumo::Dialog>(nullptr, nullptr, 5, true, title, body, bottom, buttons);
        dialog->dialogListener = &listener;
        return dialog;
    }

    // The manager is given the host's address, so the host is declared first and destroyed after
    // it.
    FakeHost host;
    std::unique_ptr<Lumo::WidgetManager> manager = MakeManager(&host, 400, 300);
    RecordingDialogListener listener;
};

TEST_F(DialogTest, ButtonModesAndTheirLayout)
{
    auto okCancel = Make(Lumo::Dialog::kOkCancel);
    ASSERT_NE(okCancel->secondButton, nullptr);
    EXPECT_EQ(okCancel->firstButton->label, L"OK");
    EXPECT_EQ(okCancel->secondButton->label, L"CANCEL");
    EXPECT_EQ(okCancel->firstButton->id, 1000);
    EXPECT_EQ(okCancel->secondButton->id, 1001);
    // The first button starts at x = 10 + 24 = 34, and its top is 20 + 150 - 24 - 24 = 122: the
    // bottom margin and then the button's height.
    okCancel->Resize(10, 20, 200, 150);
    // Inner width 200 - 48; each button (152 - 8) / 2 wide, 24 high, above the bottom margin.
    EXPECT_EQ(okCancel->firstButton->GetRect(), Lumo::Rect(34, 122, 72, 24));
    // One button and the gap further right: 34 + 72 + 8 = 114.
    EXPECT_EQ(okCancel->secondButton->GetRect(), Lumo::Rect(114, 122, 72, 24));

    auto yesNo = Make(Lumo::Dialog::kYesNo);
    EXPECT_EQ(yesNo->firstButton->label, L"YES");
    EXPECT_EQ(yesNo->secondButton->label, L"NO");

    auto single = Make(Lumo::Dialog::kSingleButton, L"", L"", L"Fine");
    ASSERT_NE(single->firstButton, nullptr);
    EXPECT_EQ(single->secondButton, nullptr);
    EXPECT_EQ(single->firstButton->label, L"Fine");
    single->Resize(0, 0, 200, 100);
    // A lone button takes the whole inner width, 200 - 48 = 152, and its top is 100 - 24 - 24 =
    // 52.
    EXPECT_EQ(single->firstButton->GetRect(), Lumo::Rect(24, 52, 152, 24));

    auto none = Make(Lumo::Dialog::kNoButtons);
    EXPECT_EQ(none->firstButton, nullptr);
}

TEST_F(DialogTest, PreferredHeights)
{
    auto empty = Make(Lumo::Dialog::kNoButtons);
    // Being in the tree gives the dialog access to the host's fonts, which the heights of its
    // texts depend on.
    manager->AddChild(empty.get());
    EXPECT_EQ(empty->HeightForWidth(200), 48);

    // Title: height 10 (no ascent margin); body: two lines of 10 at 152 - 4 = 148 pixels
    // (24 characters per line); bottom line: 10; a button row: 8 + 8 + 24.
    auto full = Make(Lumo::Dialog::kOkCancel, L"Title", std::wstring(30, L'x'), L"bottom");
    manager->AddChild(full.get());
    // In all 146: margins 48, title 10 with a gap of 10, body 2 x 10, then 8 and the bottom line
    // of 10, and 40 for the button row.
    EXPECT_EQ(full->HeightForWidth(200), 48 + 10 + 10 + 20 + 8 + 10 + 8 + 8 + 24);

    // In single-button mode the bottom line is the button's label and takes no line.
    auto single = Make(Lumo::Dialog::kSingleButton, L"", L"", L"Fine");
    manager->AddChild(single.get());
    EXPECT_EQ(single->HeightForWidth(200), 48 + 8 + 24);
    manager->RemoveChild(single.get());
    manager->RemoveChild(full.get());
    manager->RemoveChild(empty.get());
}

TEST_F(DialogTest, ADialogNotYetInATreeMeasuresWithItsFontHost)
{
    // The application sizes a dialog before adding it to the tree.
    auto dialog = Make(Lumo::Dialog::kNoButtons, L"Title", std::wstring(30, L'x'));
    // Without a font the texts add no height, but the gap under a title that is not empty still
    // counts, which makes 58.
    EXPECT_EQ(dialog->HeightForWidth(200), 48 + 10) << "no fonts anywhere: the margins and the title gap";
    auto measured = Make(Lumo::Dialog::kNoButtons, L"Title", std::wstring(30, L'x'));
    // The font host stands in for the tree: the title's 10 and two body lines of 10 now count, so
    // the height grows from 58 to 88.
    measured->fontHost = &host;
    EXPECT_EQ(measured->HeightForWidth(200), 48 + 10 + 10 + 20);
}

TEST_F(DialogTest, DraggingStopsAtTheEdgesAndKeepsTheGrabInside)
{
    auto dialog = Make(Lumo::Dialog::kNoButtons);
    dialog->Resize(50, 50, 100, 80);
    manager->AddChild(dialog.get());
    manager->OnMouseMove(60, 60);
    // Grabbed 10 pixels in from the dialog's left and top edges.
    manager->OnMouseDown(60, 60, 1);
    EXPECT_TRUE(dialog->dragActive);
    EXPECT_EQ(host.cursors.back(), Lumo::WidgetHost::kCursorDragging);
    manager->OnMouseMove(0, 60);
    // The grab of 10 would put the dialog at -10, but it may pass the edge by only 8. The grab is
    // cut to 8 to match, so the next move to 1 gives 1 - 8 = -7; with the old grab it would give
    // -9 and the dialog would stay stuck at -8.
    EXPECT_EQ(dialog->x, -8);
    EXPECT_EQ(dialog->grabX, 8);
    manager->OnMouseMove(1, 60);
    EXPECT_EQ(dialog->x, -7) << "moving back moves the dialog at once";
    manager->OnMouseMove(399, 299);
    // The mouse alone would put the dialog at 399 - 8 = 391; the limit of 8 pixels past the right
    // edge holds it at 308.
    EXPECT_EQ(dialog->x, 400 - 100 + 8);
    EXPECT_EQ(dialog->y, 300 - 80 + 8);
    manager->OnMouseUp(399, 299, 1);
    EXPECT_FALSE(dialog->dragActive);
    EXPECT_EQ(host.cursors.back(), Lumo::WidgetHost::kCursorArrow);

    // The dialog now starts at (308, 228), so this point is on it and only the click count keeps
    // the drag from starting.
    manager->OnMouseMove(320, 240);
    manager->OnMouseDown(320, 240, 2);
    EXPECT_FALSE(dialog->dragActive) << "a double click starts no drag";
    manager->OnMouseUp(320, 240, 1);
    manager->RemoveChild(dialog.get());
}

TEST_F(DialogTest, ButtonsAreTopLevelWidgetsKeptDirectlyAboveTheDialog)
{
    Log log;
    ProbeWidget other("other", &log, 0, 0, 10, 10);
    auto dialog = Make(Lumo::Dialog::kYesNo);
    dialog->Resize(50, 50, 200, 120);
    manager->AddChild(dialog.get());
    // Added last, this widget lies above the dialog and its buttons until the dialog is raised.
    manager->AddChild(&other);
    EXPECT_EQ(dialog->firstButton->parent, manager.get());
    manager->RaiseToTop(dialog.get());
    const auto& children = manager->GetChildren();
    std::vector<Lumo::Widget*> order(children.begin(), children.end());
    // The buttons count as children of the manager: the other widget ends up at index 0, the
    // dialog next, and its two buttons on top of it.
    ASSERT_EQ(order.size(), 4u);
    EXPECT_EQ(order[1], dialog.get());
    EXPECT_EQ(order[2], dialog->secondButton);
    EXPECT_EQ(order[3], dialog->firstButton);

    // Removing the dialog takes its buttons out of the tree too.
    manager->RemoveChild(dialog.get());
    EXPECT_EQ(dialog->firstButton->parent, nullptr);
    manager->RemoveChild(&other);
}

TEST_F(DialogTest, ButtonEventsReachTheListenerAndTheResult)
{
    auto dialog = Make(Lumo::Dialog::kYesNo);
    dialog->Resize(0, 0, 200, 120);
    manager->AddChild(dialog.get());
    // The button is a child of the manager, so its rectangle can be used for mouse positions as it
    // is.
    const Lumo::Rect no = dialog->secondButton->GetRect();
    manager->OnMouseMove(no.x + 2, no.y + 2);
    manager->OnMouseDown(no.x + 2, no.y + 2, 1);
    manager->OnMouseUp(no.x + 2, no.y + 2, 1);
    EXPECT_EQ(listener.calls, (std::vector<std::string>{"pressed 5/1001", "clicked 5/1001"}));
    EXPECT_EQ(dialog->result, 1001);
    manager->RemoveChild(dialog.get());
}

TEST_F(DialogTest, EachDialogHasItsOwnColours)
{
    auto plain = Make(Lumo::Dialog::kOkCancel);
    EXPECT_EQ(plain->GetColor(Lumo::Dialog::kColorButtonLabel), Lumo::Color(0, 0, 0));
    EXPECT_EQ(plain->firstButton->GetColor(Lumo::ButtonWidget::kColorLabel), Lumo::Color(0, 0, 0));
    // A button image changes two defaults: labels turn from black to white, and the button row
    // takes the image's height of 20 instead of 24.
    Lumo::MemoryImage buttonImage = Solid(30, 20, Lumo::Color(1, 2, 3));
    Lumo::Dialog skinned(nullptr, &buttonImage, 6, false, L"", L"", L"", Lumo::Dialog::kOkCancel);
    EXPECT_EQ(skinned.GetColor(Lumo::Dialog::kColorButtonLabel), Lumo::Color(255, 255, 255));
    EXPECT_EQ(skinned.buttonRowHeight, 20);
    // The buttons exist already, so a colour set on the dialog has to be passed on to them.
    skinned.SetColor(Lumo::Dialog::kColorButtonLabelHover, Lumo::Color(9, 9, 9));
    EXPECT_EQ(skinned.secondButton->GetColor(Lumo::ButtonWidget::kColorLabelHover), Lumo::Color(9, 9, 9));
}

TEST_F(DialogTest, RunUntilAnsweredEndsOnAnAnswerOnLeavingTheTreeAndOnShutdown)
{
    auto dialog = Make(Lumo::Dialog::kOkCancel);
    dialog->Resize(0, 0, 200, 120);
    manager->AddChild(dialog.get());
    int steps = 0;
    // The wait calls this once per round, and returning true lets it go on. The answer comes in
    // round 3, and the count checked below shows that no further round follows.
    host.onUpdateStep = [&] {
        if (++steps == 3)
            dialog->OnButtonClicked(Lumo::Dialog::kFirstButtonId);
        return true;
    };
    EXPECT_EQ(dialog->RunUntilAnswered(true), 1000);
    EXPECT_EQ(steps, 3);
    // Passing true makes the wait close the dialog through the host, by its id.
    EXPECT_EQ(host.closedDialogs, (std::vector<int>{5}));

    auto second = Make(Lumo::Dialog::kOkCancel);
    manager->AddChild(second.get());
    steps = 0;
    host.onUpdateStep = [&] {
        // Here the dialog leaves the tree in the middle of the wait, which must end without an
        // answer instead of going on for ever.
        if (++steps == 2)
            manager->RemoveChild(second.get());
        return true;
    };
    EXPECT_EQ(second->RunUntilAnswered(false), Lumo::Dialog::kUnanswered);
    EXPECT_EQ(steps, 2);

    auto third = Make(Lumo::Dialog::kOkCancel);
    manager->AddChild(third.get());
    host.onUpdateStep = [] { return false; };  // shutting down
    EXPECT_EQ(third->RunUntilAnswered(false), Lumo::Dialog::kUnanswered);
    manager->RemoveChild(third.get());
    manager->RemoveChild(dialog.get());
}

TEST_F(DialogTest, DrawnBoxHasItsFixedGeometry)
{
    auto dialog = Make(Lumo::Dialog::kNoButtons);
    dialog->Resize(0, 0, 100, 80);
    dialog->outerMargin = {30, 30, 30, 30};
    // The red ground tells the cases apart: an untouched pixel keeps its 200, and the shadow must
    // land strictly between 0 and 200, so it is blended and not painted solid.
    Lumo::MemoryImage target = Solid(100, 80, Lumo::Color(200, 0, 0));
    Lumo::Graphics g(&target);
    dialog->Draw(&g);
    EXPECT_EQ(target.GetPixel(12, 40), Lumo::Color(255, 255, 255)) << "outline 12 pixels in";
    EXPECT_EQ(target.GetPixel(50, 40), Lumo::Color(80, 80, 80)) << "face";
    EXPECT_EQ(target.GetPixel(5, 40), Lumo::Color(200, 0, 0)) << "outside the box";
    const Lumo::Color shadow = target.GetPixel(95, 40);
    EXPECT_LT(shadow.red, 200) << "shadow strip darkens what lies below";
    EXPECT_GT(shadow.red, 0);
}

}  // namespace
