// Keyboard routing of the widget manager: the key table, the focus widget, Tab and
// Ctrl+Tab, and the application gaining and losing focus.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "tests/framework/widgets/widget_test_support.h"

using namespace widgettest;

namespace {

// Serves both as key code for OnKeyDown and OnKeyUp and as character code for OnChar.
constexpr int kTab = 9;

// Three siblings without tab links, the first of them focused and the log empty when a test
// starts. As members of the derived class they are destroyed before the manager and the log of the
// base.
class KeyRouting : public ManagerTest {
protected:
    void SetUp() override
    {
        manager->AddChild(&a);
        manager->AddChild(&b);
        manager->AddChild(&c);
        manager->SetFocus(&a);
        log.clear();
    }

    ProbeWidget a{"a", &log, 0, 0, 10, 10};
    ProbeWidget b{"b", &log, 20, 0, 10, 10};
    ProbeWidget c{"c", &log, 40, 0, 10, 10};
};

TEST_F(KeyRouting, KeysAreRememberedInTheTableAndReachTheFocusWidget)
{
    // 254 is the last key the table remembers and 255 the first it does not. Keys outside it still
    // reach the focus widget, and the calls still return true.
    const struct {
        int key;
        bool inTable;
    } cases[] = {{0, true}, {65, true}, {254, true}, {255, false}, {256, false}, {1000, false}, {-1, false}};
    for (const auto& k : cases) {
        log.clear();
        // Comparing a copy of the whole table shows a stray write to another entry, which reading
        // one index would miss.
        const auto before = manager->keysHeld;
        EXPECT_TRUE(manager->OnKeyDown(k.key));
        if (k.inTable) {
            EXPECT_TRUE(manager->keysHeld[static_cast<std::size_t>(k.key)]) << k.key;
        } else {
            EXPECT_EQ(manager->keysHeld, before) << k.key;
        }
        EXPECT_TRUE(manager->OnKeyUp(k.key));
        if (k.inTable) {
            EXPECT_FALSE(manager->keysHeld[static_cast<std::size_t>(k.key)]) << k.key;
        }
        EXPECT_EQ(log, (Log{"a:keydown " + std::to_string(k.key), "a:keyup " + std::to_string(k.key)})) << k.key;
    }
}

TEST_F(KeyRouting, WithoutAFocusWidgetKeysGoNowhereButAreStillRemembered)
{
    manager->SetFocus(nullptr);
    log.clear();
    manager->OnKeyDown(70);
    manager->OnChar(L'x');
    EXPECT_TRUE(log.empty());
    EXPECT_TRUE(manager->keysHeld[70]);
}

TEST_F(KeyRouting, CharactersAreSixteenBitCodesForTheFocusWidget)
{
    manager->OnChar(static_cast<wchar_t>(0x41));
    // Just the low 16 bits survive: 0x1F600 becomes 0xF600, which is 62976.
    manager->OnChar(static_cast<wchar_t>(0x1F600));
    EXPECT_EQ(log, (Log{"a:char 65", "a:char 62976"}));
}

TEST_F(KeyRouting, CtrlTabGoesOnlyToTheCtrlTabWidget)
{
    manager->OnKeyDown(kCtrl);
    manager->OnKeyDown(kTab);  // the key itself still reaches the focus widget
    // With Ctrl held and no ctrlTabWidget set, this character and the Tab release after it are
    // dropped; neither appears in the expected log.
    manager->OnChar(static_cast<wchar_t>(kTab));
    manager->OnKeyUp(kTab);
    manager->ctrlTabWidget = &c;
    manager->OnChar(static_cast<wchar_t>(kTab));
    // The release reaches a, and from here the Tab character goes to the focus widget again
    // although ctrlTabWidget is still set.
    manager->OnKeyUp(kCtrl);
    manager->OnChar(static_cast<wchar_t>(kTab));
    manager->OnKeyUp(kTab);
    EXPECT_EQ(log, (Log{"a:keydown 17", "a:keydown 9", "c:char 9", "a:keyup 17", "a:char 9", "a:keyup 9"}));
}

TEST_F(KeyRouting, TabAndShiftTabMoveTheFocusAlongTheTabLinks)
{
    a.tabNext = &b;
    b.tabNext = &c;
    b.tabPrevious = &a;
    manager->OnKeyDown(kTab);
    EXPECT_EQ(manager->keyboardFocus, &b);
    manager->OnKeyUp(kTab);
    manager->OnKeyDown(kTab);
    EXPECT_EQ(manager->keyboardFocus, &c);
    manager->OnKeyUp(kTab);
    manager->OnKeyDown(kShift);
    manager->OnKeyDown(kTab);  // c has no previous widget: the focus stays
    EXPECT_EQ(manager->keyboardFocus, &c);
    // Shift is still held from above, so the next Tab follows tabPrevious from b to a.
    manager->SetFocus(&b);
    manager->OnKeyDown(kTab);
    EXPECT_EQ(manager->keyboardFocus, &a);
    EXPECT_TRUE(a.focused);
    EXPECT_FALSE(b.focused);
    EXPECT_FALSE(c.focused);
}

TEST_F(KeyRouting, FocusMovesWithLossBeforeGain)
{
    manager->SetFocus(&b);
    // Giving the focus to the widget that has it sends nothing, so the log holds one loss and one
    // gain.
    manager->SetFocus(&b);
    EXPECT_EQ(log, (Log{"a:focus-", "b:focus+"}));
}

TEST_F(KeyRouting, AWidgetOfAnotherTreeOrOfNoTreeGetsNoFocus)
{
    FakeHost otherHost;
    auto other = MakeManager(&otherHost);
    ProbeWidget foreign("f", &log, 0, 0, 5, 5);
    other->AddChild(&foreign);
    ProbeWidget loose("l", &log);

    // Refusing a widget does not keep the old focus: a loses it here and again with the loose
    // widget, hence two losses around one gain.
    manager->SetFocus(&foreign);
    EXPECT_EQ(manager->keyboardFocus, nullptr);
    manager->SetFocus(&a);
    manager->SetFocus(&loose);
    EXPECT_EQ(manager->keyboardFocus, nullptr);
    EXPECT_EQ(Containing(log, "focus"), (Log{"a:focus-", "a:focus+", "a:focus-"}));
}

TEST_F(KeyRouting, APressGivesTheFocusOnlyToWidgetsThatTakeIt)
{
    manager->OnMouseDown(25, 5, 1);
    manager->OnMouseUp(25, 5, 1);
    EXPECT_EQ(manager->keyboardFocus, &a);
    b.takesFocus = true;
    manager->OnMouseDown(25, 5, 1);
    EXPECT_EQ(manager->keyboardFocus, &b);
}

TEST_F(KeyRouting, LosingTheApplicationFocusReleasesHeldKeysThenTheFocus)
{
    manager->OnKeyDown(65);
    manager->OnKeyDown(kShift);
    manager->OnMouseDown(5, 5, 1);
    log.clear();
    manager->OnAppDeactivated();
    // The releases come in ascending key order, 16 before 65, although 65 was pressed first. The
    // focus goes last so that a still hears them as the focus widget.
    EXPECT_EQ(log, (Log{"a:keyup 16", "a:keyup 65", "a:focus-"}));
    EXPECT_FALSE(manager->appHasFocus);
    EXPECT_EQ(manager->heldButtons, 0);
    EXPECT_FALSE(manager->keysHeld[65]);
    EXPECT_FALSE(manager->keysHeld[kShift]);
    // The widget still holds the mouse until the application releases it.
    EXPECT_EQ(manager->pressedWidget, &a);

    log.clear();
    manager->OnAppDeactivated();
    EXPECT_TRUE(log.empty());

    // Focus given while the application is inactive is gained only when it comes back.
    manager->SetFocus(&b);
    // a hears a second loss, having heard one at deactivation; b hears nothing yet.
    EXPECT_EQ(log, (Log{"a:focus-"}));
    log.clear();
    manager->OnAppActivated();
    manager->OnAppActivated();
    EXPECT_EQ(log, (Log{"b:focus+"}));
}

TEST_F(KeyRouting, TheUnfocusedModifierAppliesWhileTheApplicationIsInactive)
{
    // The second value names the flags taken away, so no widget is updated while the application
    // is inactive.
    manager->unfocusedMod = Lumo::FlagsMod{0, Lumo::FlagUpdate};
    manager->OnAppDeactivated();
    log.clear();
    manager->UpdateAllWidgets();
    EXPECT_TRUE(Containing(log, "update").empty());
    manager->OnAppActivated();
    manager->UpdateAllWidgets();
    EXPECT_EQ(Containing(log, "update").size(), 3u);
}

}  // namespace
