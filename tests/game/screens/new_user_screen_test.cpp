// The new-profile screen: the name rules, the profile made and selected on ok, nothing on
// cancel, and the header placed at its skin point.
#include "game/screens/new_user_screen.h"

#include <gtest/gtest.h>

#include <string>

#include "tandry/buttons/string_button.h"
#include "tandry/properties/tandry_property_holder.h"
#include "tandry/skin/skin.h"
#include "tandry/widgets/edit_box.h"
#include "tests/game/screens/shipped_game_screens.h"

namespace {

using namespace tovek::harvora;

// The first test asks the name check directly, the second types into the screen's edit box and
// reads the result from the session and the user list, and the third compares the layout with the
// skin's properties. Text changes and pops are followed by update() before the tests look at the
// button or the stack.
class NewUserScreenTest : public screens_test::ShippedGameScreens {};

TEST_F(NewUserScreenTest, NameRules) {
    // The profile must exist before the loop, since the table expects exactly "Ann" to be refused
    // as taken. The comparison heeds case and outer spaces: "ann" and " Ann" pass beside it, while
    // a name of spaces alone does not.
    ASSERT_NE(users().create_user("Ann"), nullptr);
    const struct {
        const wchar_t* typed;
        bool accepted;
    } cases[] = {
        {L"", false},          {L"   ", false},        {L"Ann", false},     {L"ann", true},
        {L" Ann", true},       {L"Ann ", true},        {L"Bo", true},       {L"Caf\u00E9", true},
        {L"A\tB", false},      {L"A\x7F", false},      {L"A\x85", false},   {L"\u0416enya", false},
        {L"\u20AC", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.typed)));
        EXPECT_EQ(is_acceptable_user_name(c.typed, users()), c.accepted);
    }
}

TEST_F(NewUserScreenTest, OkMakesTheProfileCurrentAndCancelMakesNone) {
    ASSERT_NE(users().create_user("Ann"), nullptr);
    auto screen = std::make_shared<NewUserScreen>(session(), false);
    screens().push_modal_screen(screen.get());
    update();
    ASSERT_EQ(screens().top_screen(), screen.get());

    screen->edit().set_text(L"Ann");
    update();
    EXPECT_FALSE(screen->ok_button().is_enabled()) << "an existing name";
    screen->on_enter();
    update();
    EXPECT_EQ(screens().top_screen(), screen.get()) << "Enter with a refused name does nothing";

    screen->edit().set_text(L"Bo");
    update();
    EXPECT_TRUE(screen->ok_button().is_enabled());
    screen->on_enter();
    // The profile is selected within on_enter() itself, with no update in between. The assertion
    // also guards the use of user() below.
    ASSERT_TRUE(session().has_user());
    EXPECT_EQ(session().user()->name(), "Bo");
    EXPECT_EQ(users().names().count("Bo"), 1u);
    update();
    EXPECT_FALSE(screens().contains(screen.get()));

    // Clears the profile selected above; otherwise has_user() could not show that cancelling
    // selected nothing.
    session().select_user(nullptr);
    auto second = std::make_shared<NewUserScreen>(session(), false);
    screens().push_modal_screen(second.get());
    update();
    second->edit().set_text(L"Cy");
    second->on_escape();
    update();
    EXPECT_FALSE(screens().contains(second.get()));
    EXPECT_FALSE(session().has_user());
    EXPECT_EQ(users().names().count("Cy"), 0u);
}

TEST_F(NewUserScreenTest, TheHeaderIsCentredOnItsSkinPointUnlessPlaced) {
    NewUserScreen screen(session(), true);
    const tovek::math::Dimensions2I size = screen.header().text_dimensions();
    EXPECT_GT(size.width, 20);
    EXPECT_EQ(screen.header().dimensions(), size);
    // The sample places it with "header_pos".
    tovek::tandry::TandryPropertyHolder holder("root/new_user", false);
    // The fallback (-1, -1) is returned if the property is absent, so the comparison relies on the
    // skin defining it.
    const tovek::math::Point2I placed = holder.get_point("header_pos", tovek::math::Point2I(-1, -1));
    EXPECT_EQ(screen.header().position(), placed);
    EXPECT_EQ(screen.edit().x, holder.get_int("edit_x", -1));
}

}  // namespace
