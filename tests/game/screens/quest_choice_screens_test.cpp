// The quest information screen (lines of the enabled quests with a detail, in the order they
// were enabled, blue once done, names no longer in the registry left out) and the choice of a
// sub-quest (buttons in the quest document's order, stacked around "/center", the return
// button choosing nothing, Escape ignored).
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "game/base/user_list.h"
#include "game/screens/quest_info_screen.h"
#include "game/screens/select_quest_dialog_screen.h"
#include "game/towns/quest_manager.h"
#include "game/towns/town.h"
#include "game/world/game.h"
#include "game/world/save_slot.h"
#include "game/world/session.h"
#include "tandry/buttons/string_button.h"
#include "tandry/quests/quest.h"
#include "tandry/quests/quest_registry.h"
#include "tandry/screens/root_control.h"
#include "tandry/skin/skin.h"
#include "tandry/spots/text_spot.h"
#include "tests/game/screens/shipped_game_screens.h"

namespace {

using namespace tovek::harvora;
using tovek::tandry::quests::Quest;
using tovek::tandry::quests::QuestStatus;
using tovek::tandry::quests::SubQuest;

// Two fixtures share this code. QuestInfoTest starts an adventure, puts quests into a town's
// registry and enables them through the town's manager, from which the information screen takes
// its lines. QuestChoiceTest needs no town: it fills a registry of its own, offers a set of
// sub-quests to the dialog and reads chosen() once the dialog has closed. In both, quests have to
// be complete before the screen is built, and a screen has to be off the stack before it is
// destroyed.
class QuestInfoTest : public screens_test::ShippedGameScreens {
protected:
    void SetUp() override {
        ShippedGameScreens::SetUp();
        start_new_adventure("Ann");
        // A fatal failure inside start_new_adventure() returns only from that function, so it is
        // checked here before the game is used.
        ASSERT_FALSE(HasFatalFailure());
        // The cast gives null if the game's town is not a Town, and the next line stops the test
        // then.
        town_ = std::dynamic_pointer_cast<Town>(session().game()->town("location_1"));
        ASSERT_NE(town_, nullptr);
    }
    // A quest of the town's registry, enabled through the manager.
    Quest& enable(const std::string& name, const std::wstring& header) {
        auto quest = std::make_shared<Quest>(&town_->quests(), name);
        quest->set_header(header);
        // The quest is registered before it is enabled. The reference returned at the end relies
        // on the registry keeping the shared_ptr, because the local one ends with this method.
        town_->quests().add(quest);
        town_->quest_manager().on_quest_enabled(quest.get());
        return *quest;
    }

    std::shared_ptr<Town> town_;
};

TEST_F(QuestInfoTest, ListsTheEnabledQuestsWithADetailInTheirOrder) {
    // The names sort against the order of enabling: by name, mm_well would come before zz_flowers,
    // so a sorted list would fail the comparison below.
    Quest& flowers = enable("zz_flowers", L"Flowers");
    flowers.set_detail(L"Bring 5 camomiles");
    Quest& quiet = enable("aa_quiet", L"Quiet");  // no detail yet
    Quest& well = enable("mm_well", L"The well");
    well.set_detail(L"Dig a well");
    well.set_status(QuestStatus::done);
    // A name whose quest is gone from the registry.
    Quest gone(nullptr, "gone");
    // The detail is set so that a missing detail cannot be the reason this quest is left out.
    gone.set_detail(L"Lost");
    town_->quest_manager().on_quest_enabled(&gone);
    (void)quiet;

    // The lines are read right after construction without an update, so every header, detail and
    // status must be set before this.
    QuestInfoScreen screen(app(), town_->quest_manager());
    const struct {
        const wchar_t* text;
        Lumo::Color color;
    } expected[] = {{L"Flowers -> Bring 5 camomiles", Lumo::Color(0, 0, 0, 255)},
                    {L"The well -> Dig a well", Lumo::Color(0, 0, 255, 255)}};
    // Has to be an assertion, as the loop below advances an iterator once per expected line
    // without checking for the end.
    ASSERT_EQ(screen.lines().size(), std::size(expected));
    int y = 0;
    auto line = screen.lines().begin();
    for (const auto& e : expected) {
        // Narrows the first eight characters for the trace, giving "Flowers " and "The well"; this
        // works because they are plain ASCII.
        SCOPED_TRACE(std::string(e.text, e.text + 8));
        const tovek::tandry::StringSpot& spot = **line++;
        EXPECT_EQ(spot.text(), e.text);
        EXPECT_EQ(spot.position(), tovek::math::Point2I(0, y));
        EXPECT_EQ(spot.dimensions(), spot.text_dimensions());
        EXPECT_GT(spot.dimensions().height, 0);
        y += spot.dimensions().height;
    }
    EXPECT_EQ(screen.lines().front()->text(), L"Flowers -> Bring 5 camomiles");
}

TEST_F(QuestInfoTest, EscapeAndEnterClose) {
    for (std::uint8_t key : {platform::vk::Escape, platform::vk::Return}) {
        auto screen = std::make_unique<QuestInfoScreen>(app(), town_->quest_manager());
        // No quest has been enabled in this test, so the keys are also shown to close an empty
        // list.
        EXPECT_TRUE(screen->lines().empty());
        show_modal(*screen);
        game_.press(key);
        update(3);
        EXPECT_TRUE(only_first_screen());
    }
}

TEST_F(QuestInfoTest, LooksAsItsGoldenPicture) {
    enable("q_flowers", L"Flowers").set_detail(L"Bring 5 camomiles");
    Quest& well = enable("q_well", L"The well");
    well.set_detail(L"Dig a well");
    well.set_status(QuestStatus::done);
    auto screen = std::make_unique<QuestInfoScreen>(app(), town_->quest_manager());
    screens().push_modal_screen(screen.get());
    update(40);
    expect_golden("quest_info");
}

// Two quests of a registry as a document would list them: "a_quest" first, then "b_quest".
class QuestChoiceTest : public screens_test::ShippedGameScreens {
protected:
    QuestChoiceTest()
        : quest_a_(std::make_shared<Quest>(&registry_, "a_quest")),
          quest_b_(std::make_shared<Quest>(&registry_, "b_quest")) {
        registry_.add(quest_a_);
        registry_.add(quest_b_);
    }

    SubQuest* add(Quest& quest, const std::string& name, const std::wstring& header) {
        auto sub_quest = std::make_shared<SubQuest>(&quest, name);
        sub_quest->set_header(header);
        quest.add_sub_quest(sub_quest);
        // The raw pointer stays valid through the shared_ptr handed to the quest, so it must not
        // be used after the quest is gone.
        return sub_quest.get();
    }
    SelectQuestDialogScreen& open(const QuestManager::SubQuestSet& offered) {
        // Replaces and destroys the dialog of an earlier call, which must have left the stack by
        // then. References returned by that call end here.
        screen_ = std::make_unique<SelectQuestDialogScreen>(app(), offered);
        show_modal(*screen_);
        return *screen_;
    }
    void click_on(tovek::tandry::Control& control) {
        click_centre(control);
        update(3);
    }

    // Declared before the quests so that it is constructed before they receive its address and
    // destroyed after their pointers are released.
    tovek::tandry::quests::QuestRegistry registry_;
    std::shared_ptr<Quest> quest_a_;
    std::shared_ptr<Quest> quest_b_;
    std::unique_ptr<SelectQuestDialogScreen> screen_;
};

// The document lists "second" before "first" in a_quest: its order, not the names' (nor the
// addresses'), orders the buttons.
TEST_F(QuestChoiceTest, TheButtonsFollowTheDocumentAndStackAroundTheCentre) {
    SubQuest* b_first = add(*quest_b_, "first", L"B first");
    SubQuest* a_second = add(*quest_a_, "second", L"A second");
    SubQuest* a_first = add(*quest_a_, "first", L"A first");
    // The set is written in an order that matches neither the names nor the expected buttons,
    // which come by quest first and then by place within the quest.
    SelectQuestDialogScreen& screen = open({b_first, a_first, a_second});
    const auto& buttons = screen.buttons();
    // Three offered sub-quests plus the return button, which comes last.
    ASSERT_EQ(buttons.size(), 4u);
    const char* const paths[] = {"root/select_quest_screen/answer1", "root/select_quest_screen/answer2",
                                 "root/select_quest_screen/answer3", "root/select_quest_screen/return"};
    const wchar_t* const labels[] = {L"A second", L"A first", L"B first", L"Back"};
    int total = 0;
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(buttons[i]->skin_path(), paths[i]);
        EXPECT_EQ(buttons[i]->label(), labels[i]);
        EXPECT_NE(buttons[i]->label_spot().font(), nullptr) << "styled";
        // Heights are summed from the buttons themselves because the return button's size is not
        // fixed by this test.
        total += buttons[i]->dimensions().height;
    }
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_EQ(buttons[i]->dimensions(), tovek::math::Dimensions2I(200, 30));
    const tovek::math::Point2I centre = tovek::tandry::skin()->position("root/select_quest_screen/center");
    // The stack as a whole is centred on the point, and each button is centred across it. If all
    // four were 30 high, the total of 120 would put the first one 60 above the centre.
    int y = centre.y - total / 2;
    for (const auto& button : buttons) {
        EXPECT_EQ(button->position(), tovek::math::Point2I(centre.x - button->dimensions().width / 2, y));
        y += button->dimensions().height;
    }

    click_on(*buttons[1]);
    EXPECT_TRUE(only_first_screen());
    // The closed dialog can still be asked, since the fixture owns it and not the stack.
    EXPECT_EQ(screen.chosen(), a_first);
}

TEST_F(QuestChoiceTest, ReturnChoosesNothingAndEscapeIsIgnored) {
    SubQuest* one = add(*quest_a_, "one", L"One");
    SubQuest* two = add(*quest_a_, "two", L"Two");
    SelectQuestDialogScreen& screen = open({one, two});
    game_.press(platform::vk::Escape);
    update(3);
    EXPECT_FALSE(only_first_screen());
    // Chooses by a direct call, which must close the dialog just as a click on the button does.
    screen.choose(one);
    update(3);
    ASSERT_TRUE(only_first_screen());
    EXPECT_EQ(screen.chosen(), one);

    SelectQuestDialogScreen& again = open({one, two});
    // The last button is the return button, whatever the number of sub-quests offered.
    click_on(*again.buttons().back());
    EXPECT_TRUE(only_first_screen());
    EXPECT_EQ(again.chosen(), nullptr);
}

TEST_F(QuestChoiceTest, LooksAsItsGoldenPicture) {
    open({add(*quest_a_, "one", L"Meet the farmer"), add(*quest_b_, "two", L"Five camomiles")});
    // Parks the mouse near the window's corner, so the picture does not depend on where the
    // pointer was before.
    game_.move_mouse(10, 10);
    update(5);
    expect_golden("select_quest");
}

}  // namespace
