// Modal widgets: what a pushed modal widget takes from the widgets below it, and how
// popping restores the previous situation.
#include <gtest/gtest.h>

#include <memory>

#include "tests/framework/widgets/widget_test_support.h"

using namespace widgettest;
using Lumo::FlagsMod;

namespace {

// The siblings do not overlap; what matters is the order they are added in, which puts below under
// the dialog and later over it. A modal dialog blocks what lies under it, so later stays
// reachable.
class Modal : public ManagerTest {
protected:
    void SetUp() override
    {
        for (ProbeWidget* w : {&below, &dialog, &later}) {
            w->takesFocus = true;
            manager->AddChild(w);
        }
        manager->SetFocus(&below);
        log.clear();
    }

    int lx = 0, ly = 0;
    ProbeWidget below{"w", &log, 0, 0, 40, 40};
    ProbeWidget dialog{"d", &log, 50, 0, 20, 20};
    ProbeWidget later{"l", &log, 0, 50, 20, 20};
};

TEST_F(Modal, WidgetsBelowTheDialogLoseFocusAndMouseWhileItIsModal)
{
    manager->OnMouseMove(10, 10);
    ASSERT_EQ(manager->hoverWidget, &below);
    manager->PushModalBaseDefault(&dialog);
    EXPECT_EQ(log, (Log{"w:enter", "w:move 10,10", "w:leave", "w:focus-"}));
    EXPECT_EQ(manager->modalBase, &dialog);
    EXPECT_EQ(manager->keyboardFocus, nullptr);

    EXPECT_EQ(manager->FindWidgetAt(10, 10, lx, ly), nullptr);
    EXPECT_EQ(manager->FindWidgetAt(55, 5, lx, ly), &dialog);
    EXPECT_EQ(manager->FindWidgetAt(5, 55, lx, ly), &later);
    // A press that finds no target still counts as a held button, so it is released before the
    // dialog is pressed.
    manager->OnMouseDown(10, 10, 1);
    EXPECT_EQ(manager->pressedWidget, nullptr);
    manager->OnMouseUp(10, 10, 1);
    manager->OnMouseDown(55, 5, 1);
    EXPECT_EQ(manager->keyboardFocus, &dialog);
    manager->OnMouseUp(55, 5, 1);

    manager->PopModalBase(&dialog);
    EXPECT_EQ(manager->modalBase, nullptr);
    // The dialog took the focus meanwhile: it keeps it.
    EXPECT_EQ(manager->keyboardFocus, &dialog);
    EXPECT_EQ(manager->FindWidgetAt(10, 10, lx, ly), &below);
}

TEST_F(Modal, PoppingRestoresTheFocusWhenNoWidgetTookItMeanwhile)
{
    // The push saves below as the focus widget; the pop gives the focus back because keyboardFocus
    // is still null.
    manager->PushModalBaseDefault(&dialog);
    manager->PopModalBase(&dialog);
    EXPECT_EQ(manager->keyboardFocus, &below);
    EXPECT_EQ(log, (Log{"w:focus-", "w:focus+"}));
    EXPECT_TRUE(manager->modalStates.empty());
}

TEST_F(Modal, TheModalWidgetItselfLosesHoverPressAndFocusWhenPushed)
{
    manager->SetFocus(&dialog);
    manager->OnMouseMove(55, 5);
    manager->OnMouseDown(55, 5, 1);
    log.clear();
    // Being modal does not spare the dialog: hover, press and focus are dropped in that order, and
    // a release is made up at the last mouse point, 55 - 50 = 5.
    manager->PushModalBaseDefault(&dialog);
    EXPECT_EQ(log, (Log{"d:leave", "d:up 5,5 b0 c1", "d:focus-"}));
    EXPECT_EQ(manager->pressedWidget, nullptr);
    EXPECT_EQ(manager->pressedButtons, 0);
}

TEST_F(Modal, AModifierThatKeepsTheMouseLeavesHoverAndPressAlone)
{
    manager->OnMouseMove(10, 10);
    manager->OnMouseDown(10, 10, 1);
    // This modifier takes away just the focus flag; the mouse flag stays, and with it hover and
    // press.
    manager->PushModalBase(&dialog, FlagsMod{0, Lumo::FlagFocus});
    EXPECT_EQ(manager->hoverWidget, &below);
    EXPECT_EQ(manager->pressedWidget, &below);
    EXPECT_EQ(manager->keyboardFocus, nullptr);
}

TEST_F(Modal, PopIgnoresAWidgetThatIsNotTheNewestModalOne)
{
    manager->PushModalBaseDefault(&dialog);
    manager->PushModalBaseDefault(&later);
    // The newest state belongs to later, so this does nothing; states have to be popped in reverse
    // order of pushing. The oldest state saved the focus on below, so it returns with the last
    // pop.
    manager->PopModalBase(&dialog);
    EXPECT_EQ(manager->modalBase, &later);
    EXPECT_EQ(manager->modalStates.size(), 2u);
    manager->PopModalBase(&later);
    EXPECT_EQ(manager->modalBase, &dialog);
    manager->PopModalBase(&dialog);
    EXPECT_EQ(manager->modalBase, nullptr);
    EXPECT_EQ(manager->keyboardFocus, &below);
}

TEST_F(Modal, StatesWhoseBaseLeftTheTreeAreUnwoundTogether)
{
    ProbeWidget third("t", &log, 80, 80, 10, 10);
    manager->AddChild(&third);
    // The three pushes save these bases in turn: none, dialog, later. Removing later clears the
    // third, so popping it falls through to the second and restores the dialog, leaving one state
    // of three.
    manager->PushModalBaseDefault(&dialog);
    manager->PushModalBaseDefault(&later);
    manager->PushModalBaseDefault(&third);
    manager->RemoveChild(&later);  // the saved base of the newest state
    manager->PopModalBase(&third);
    // The newest state's saved base was cleared: the state below it (saved base: the
    // dialog) is restored in the same call.
    EXPECT_EQ(manager->modalBase, &dialog);
    EXPECT_EQ(manager->modalStates.size(), 1u);
    manager->RemoveChild(&dialog);
    EXPECT_EQ(manager->modalBase, nullptr);
}

TEST_F(Modal, ARemovedFocusWidgetIsNotRestored)
{
    manager->PushModalBaseDefault(&dialog);
    manager->RemoveChild(&below);
    manager->PopModalBase(&dialog);
    EXPECT_EQ(manager->keyboardFocus, nullptr);
    EXPECT_EQ(manager->modalBase, nullptr);
}

TEST(ModalFocus, AFocusWidgetThatLeavesWhilePoppingIsNotRestored)
{
    Log log;
    FakeHost host;
    auto manager = MakeManager(&host);
    ProbeWidget hovered("h", &log, 0, 0, 10, 10), first("d1", &log, 20, 0, 10, 10), second("d2", &log, 60, 0, 10, 10);
    // On the heap so that it can be destroyed before the manager, at the end of the test.
    auto focusTarget = std::make_unique<ProbeWidget>("x", &log, 40, 0, 10, 10);
    focusTarget->takesFocus = true;
    manager->AddChild(&hovered);
    manager->AddChild(&first);
    manager->AddChild(focusTarget.get());
    manager->AddChild(&second);
    manager->SetFocus(focusTarget.get());
    // The focus target was added after first and lies over it, so it keeps the focus through this
    // push; the second push is the one that takes and saves it.
    manager->PushModalBaseDefault(&first);
    // The second modal widget takes only the focus: the mouse still reaches everything.
    manager->PushModalBase(&second, FlagsMod{0, Lumo::FlagFocus});
    ASSERT_EQ(manager->keyboardFocus, nullptr);
    manager->OnMouseMove(5, 5);
    ASSERT_EQ(manager->hoverWidget, &hovered);

    // Popping the second puts the first back, which takes the hover widget's mouse; its
    // leave handler takes out the widget whose focus the popped state saved.
    hovered.onLeave = [&](ProbeWidget&) { manager->RemoveChild(focusTarget.get()); };
    // The saved focus has to be checked after the leave handler has run: taken earlier, it would
    // give the focus to a widget no longer in the tree.
    manager->PopModalBase(&second);
    EXPECT_EQ(manager->modalBase, &first);
    EXPECT_EQ(manager->keyboardFocus, nullptr);
    EXPECT_FALSE(focusTarget->focused);

    focusTarget.reset();
    manager->OnKeyDown(65);
    manager->OnChar(L'a');
    manager->OnKeyUp(65);
}

TEST_F(Modal, NestedModalBaseTakesTheMouseFromItsLowerSiblingsOnly)
{
    ProbeWidget panel("p", &log, 0, 0, 100, 100);
    ProbeWidget inside("i", &log, 0, 0, 10, 10);
    ProbeWidget nestedDialog("n", &log, 20, 0, 10, 10);
    // Takes the fixture's widgets out without deleting them, as they are its members.
    manager->RemoveChildren(false, false);
    manager->AddChild(&panel);
    panel.AddChild(&inside);
    panel.AddChild(&nestedDialog);
    manager->PushModalBaseDefault(&nestedDialog);
    // inside covers 5,5 but lies under its sibling, the modal dialog; the panel is the dialog's
    // parent and still receives the mouse.
    EXPECT_EQ(manager->FindWidgetAt(5, 5, lx, ly), &panel);
    EXPECT_EQ(manager->FindWidgetAt(25, 5, lx, ly), &nestedDialog);
    EXPECT_EQ(lx, 5);
}

}  // namespace
