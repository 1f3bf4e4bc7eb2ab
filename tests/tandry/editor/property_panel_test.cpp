// The in-game property panel as a developer uses it: F9 brings it up, its list and filter, one
// and several selected groups, editing values, copying, removing and saving, its place above
// the overlay and beside a right click, and the input it keeps from the screens.
#include <gtest/gtest.h>

#include "framework/widgets/ButtonWidget.h"
#include "platform/message_box.h"
#include "platform/message_pump.h"
#include "tandry/editor/property_wnd_host.h"
#include "tests/support/recorded_message_boxes.h"
#include "tests/tandry/editor/editor_fixture.h"

namespace {

using namespace tovek::tandry;
using editor_test::EditorAppTest;
using tovek::math::Dimensions2I;
using tovek::math::Point2I;
namespace vk = platform::vk;
namespace msg = platform::msg;

class PanelTest : public EditorAppTest {
public:
    // The application with the panel shown.
    PropertyPanel& start_with_panel() {
        start();
        tap(vk::F9);
        run(2);
        EXPECT_NE(editor().panel(), nullptr);
        EXPECT_TRUE(editor().panel()->is_shown());
        return *editor().panel();
    }
    // Usable only once F9 has made the panel, so tests call start_with_panel first.
    PropertyPanel& panel() { return *editor().panel(); }
    // The middle of a widget, in application coordinates.
    static Lumo::Point middle(const Lumo::Widget& widget) {
        const Lumo::Point at = widget.GetScreenPosition();
        return Lumo::Point{at.x + widget.width / 2, at.y + widget.height / 2};
    }
    void click_widget(const Lumo::Widget& widget) {
        const Lumo::Point at = middle(widget);
        click(at.x, at.y);
    }
    // Clicks the group's row in the list (with Control held when asked).
    void click_row(tovek::properties::Properties& group, bool with_control = false) {
        // An update first, so that the list has taken in groups or filter text changed just before
        // its row is measured.
        run();
        const Lumo::Rect row = panel().list_row_rect(group);
        // An empty rectangle means the group has no row. The assertion leaves only this helper, so
        // the test itself goes on.
        ASSERT_GT(row.width, 0) << group.name() << " is not listed";
        if (with_control) key(vk::Control, true);
        // The row's rectangle is relative to the panel, so the panel's place is added to get
        // application coordinates.
        click(panel().x + row.x + 10, panel().y + row.y + row.height / 2);
        if (with_control) key(vk::Control, false);
        run(2);
    }
    // The group must exist, as the result is dereferenced. Checks that a group is absent call
    // find_properties themselves.
    static tovek::properties::Properties& lang_group(const std::string& name) {
        return *lang_property_manager()->find_properties(name);
    }
    // The names of the window's selection, as name@manager.
    std::vector<std::string> selection() {
        std::vector<std::string> names;
        const PropertyGroups groups = panel().selected_groups().value();
        // The order is kept as the window gives it, and tests rely on it. The suffix tells apart
        // groups of the same name, such as the image's, which is in both managers.
        for (const auto& group : groups)
            names.push_back(group->name() + (group->manager() == common_property_manager() ? "@common" : "@lang"));
        return names;
    }
    std::vector<std::string> listed() {
        std::vector<std::string> names;
        // The list holds weak references, so each group must still be alive when its name is read.
        for (const auto& ref : panel().listed_groups()) names.push_back(ref.lock()->name());
        return names;
    }
    // Clicks into the filter field and types over its text.
    void set_filter(const std::string& text) {
        click_widget(panel().filter_field());
        // One Back empties the field because the click has selected its text, so an empty filter
        // needs no typing.
        tap(vk::Back);
        if (!text.empty()) type(text);
        run();
    }
    // Clicks into a value field and types over its text.
    void type_value(const std::string& group, const std::string& key_name, const std::string& text) {
        run();
        // The field is there only while its group is selected. The typed text is not applied here:
        // the test goes on with Enter, Escape or a click elsewhere, depending on what it checks.
        PanelField* field = panel().value_field(group, key_name);
        ASSERT_NE(field, nullptr) << group << " " << key_name;
        click_widget(*field);
        type(text);
    }
};

using Names = std::vector<std::string>;

TEST_F(PanelTest, F9ShowsTheGroupsOfBothManagersAndTheFilterNarrowsThem) {
    start_with_panel();
    const Names names = listed();
    for (const char* group : {editor_test::button_group, editor_test::icon_group, editor_test::label_group})
        EXPECT_EQ(std::count(names.begin(), names.end(), group), 1) << group;
    EXPECT_EQ(std::count(names.begin(), names.end(), editor_test::image_group), 2) << "in both managers";
    // find stops at the first of the two image rows, which is the common manager's; the button is
    // only in the other manager.
    EXPECT_LT(std::find(names.begin(), names.end(), editor_test::image_group) - names.begin(),
              std::find(names.begin(), names.end(), editor_test::button_group) - names.begin())
        << "the common manager's groups come first";
    click_widget(panel().filter_field());
    type("IC");
    run();
    EXPECT_EQ(listed(), Names{"root/fixture/icon"}) << "a part of the name, whatever its case";
    // One Back for each of the two letters: the field has not been clicked again, so nothing is
    // selected.
    tap(vk::Back);
    tap(vk::Back);
    type("none");
    run();
    EXPECT_TRUE(listed().empty());
}

TEST_F(PanelTest, AClickSelectsOneGroupAndACtrlClickAddsOrTakesOne) {
    start_with_panel();
    click_row(lang_group(editor_test::image_group));
    EXPECT_EQ(selection(), Names{"root/fixture/image@lang"});
    // With Control the group goes to the end of the selection; the same click on a selected group
    // takes it out, and a plain click replaces the whole selection.
    click_row(lang_group(editor_test::icon_group), true);
    EXPECT_EQ(selection(), (Names{"root/fixture/image@lang", "root/fixture/icon@lang"}));
    click_row(lang_group(editor_test::image_group), true);
    EXPECT_EQ(selection(), Names{"root/fixture/icon@lang"});
    click_row(lang_group(editor_test::button_group));
    EXPECT_EQ(selection(), Names{"root/fixture/button@lang"});
    // Value fields follow the selection: the button's are there, and those of the icon selected
    // earlier are gone.
    EXPECT_NE(panel().value_field(editor_test::button_group, "position"), nullptr);
    EXPECT_EQ(panel().value_field(editor_test::icon_group, "position"), nullptr);
}

TEST_F(PanelTest, EnterOrLeavingAFieldAppliesItsValueAndEscapePutsTheStoredTextBack) {
    start_with_panel();
    click_row(lang_group(editor_test::image_group));
    type_value(editor_test::image_group, "dimensions", "120; 40");
    tap(vk::Return);
    run(2);
    EXPECT_EQ(value(editor_test::image_group, "dimensions"), "120; 40");
    EXPECT_EQ(app_->screen->image.dimensions(), Dimensions2I(120, 40)) << "the control follows at once";

    type_value(editor_test::image_group, "position", "1; 2");
    tap(vk::Escape);
    run();
    // Both the field and the group are checked, since a field that went back to its old text could
    // still have applied "1; 2".
    EXPECT_EQ(panel().value_field(editor_test::image_group, "position")->text, L"40; 60");
    EXPECT_EQ(value(editor_test::image_group, "position"), "40; 60");

    // Leaving the field applies what it holds.
    click_widget(panel().filter_field());
    type_value(editor_test::image_group, "position", "45; 65");
    click_widget(panel().filter_field());
    EXPECT_EQ(value(editor_test::image_group, "position"), "45; 65");
    EXPECT_EQ(app_->screen->image.position(), Point2I(45, 65));

    // Narrow text only: a character above U+00FF is refused, one below is kept.
    click_widget(panel().filter_field());
    // In UTF-8 the bytes D0 96 are U+0416, which is refused, and C3 A9 are U+00E9, which is kept.
    type_value(editor_test::image_group, "dimensions", "a\xD0\x96\xC3\xA9");
    EXPECT_EQ(panel().value_field(editor_test::image_group, "dimensions")->text, L"a\u00E9");
}

TEST_F(PanelTest, AChangeFromElsewhereShowsInItsField) {
    start_with_panel();
    click_row(lang_group(editor_test::image_group));
    toggle_overlay();
    drag({100, 250}, {});  // nothing there
    // The position is set through the holder, not through the panel, so the field can only show it
    // by following the group. One update is enough for that.
    holder_of(editor_test::image_group)->set_position(Point2I(44, 66));
    run();
    EXPECT_EQ(panel().value_field(editor_test::image_group, "position")->text, L"44; 66");
}

TEST_F(PanelTest, CopyRemoveAndSaveAll) {
    test_support::RecordedMessageBoxes boxes;
    start_with_panel();
    click_widget(panel().copy_source_field());
    // The two fields hold beginnings of names: the source's is replaced by the target's and the
    // rest is kept, so "root/fixture/icon" is copied to "root/fixture/imon".
    type("root/fixture/ic");
    click_widget(panel().copy_target_field());
    type("root/fixture/im");
    click_widget(panel().copy_button());
    EXPECT_EQ(value("root/fixture/imon", "position"), "320; 60") << "the icon's group copied into the language file";
    Names names = listed();
    ASSERT_NE(std::count(names.begin(), names.end(), "root/fixture/imon"), 0);

    set_filter("imon");
    click_row(lang_group("root/fixture/imon"));
    // The answer is queued before the click because the question comes up while the click is
    // handled.
    platform::push_message_box_answer(platform::MessageBoxResult::No);
    click_widget(panel().remove_button());
    EXPECT_NE(lang_property_manager()->find_properties("root/fixture/imon"), nullptr) << "answered no";
    platform::push_message_box_answer(platform::MessageBoxResult::Yes);
    click_widget(panel().remove_button());
    run();
    EXPECT_EQ(lang_property_manager()->find_properties("root/fixture/imon"), nullptr);
    names = listed();
    EXPECT_EQ(std::count(names.begin(), names.end(), "root/fixture/imon"), 0);
    EXPECT_TRUE(selection().empty());
    // One question for each of the two clicks, the refused one included.
    EXPECT_EQ(platform::shown_message_boxes().size(), 2u);

    // A group in use on the screen is not removed, and nothing is asked.
    platform::clear_shown_message_boxes();
    // The filter still holds "imon" and would leave the image without a row to click.
    set_filter("");
    click_row(lang_group(editor_test::image_group));
    click_widget(panel().remove_button());
    EXPECT_NE(lang_property_manager()->find_properties(editor_test::image_group), nullptr);
    ASSERT_EQ(platform::shown_message_boxes().size(), 1u);
    // A box with Ok alone tells the developer something; it offers no choice that could remove the
    // group.
    EXPECT_EQ(platform::shown_message_boxes()[0].buttons, platform::MessageBoxButtons::Ok);

    const std::string copy = writable_copy_path("xml/properties_en.xml");
    // No copy exists before the button is clicked, so the one found below comes from Save all and
    // not from an earlier step.
    EXPECT_FALSE(platform::exists(copy));
    click_widget(panel().save_all_button());
    ASSERT_TRUE(platform::exists(copy));
    EXPECT_FALSE(lang_property_manager()->modified());
}

TEST_F(PanelTest, ThePanelStaysAboveTheOverlayAndTakesItsOwnInput) {
    start_with_panel();
    toggle_overlay();
    ASSERT_TRUE(overlay().is_shown());
    // The last child is the topmost. The panel was shown first, so without being kept in front it
    // would now lie below the overlay.
    EXPECT_EQ(app_->widgetManager->GetChildren().back(), editor().panel()) << "the overlay came later, below it";
    // The icon lies under the panel: a drag there does not reach the overlay.
    const Point2I before = holder_of(editor_test::icon_group)->position();
    // The icon is at (320, 60), so this press would hit it if the overlay got the input. The empty
    // undo list shows that no move was recorded either.
    drag({330, 70}, {{340, 80}});
    EXPECT_EQ(holder_of(editor_test::icon_group)->position(), before);
    EXPECT_TRUE(overlay().undo_moves().empty());
}

TEST_F(PanelTest, InputOnThePanelNeverReachesTheScreens) {
    start_with_panel();
    // A tick first, so that messages left from opening the panel do not mix with those looked at
    // below.
    app_->tick();
    auto queued_after = [this](const platform::RawEvent& event) {
        inject(event);
        // Pumping puts the event into the application's queue without handling it. The codes are
        // read before run, which works through the queue and would leave nothing to see.
        platform::pump_messages();
        std::vector<std::uint32_t> codes;
        for (const MessageEntry& entry : app_->queued_messages()) codes.push_back(entry.message());
        run(2);
        return codes;
    };
    auto has = [](const std::vector<std::uint32_t>& codes, std::uint32_t code) {
        return std::find(codes.begin(), codes.end(), code) != codes.end();
    };
    // A press on the panel, and its release outside, belong to the panel.
    EXPECT_FALSE(has(queued_after(platform::RawMouseMove{{250, 50}, {}}), msg::MouseMove));
    EXPECT_FALSE(has(queued_after(platform::RawMouseButton{platform::MouseButton::Left, true, {250, 50}, {}}),
                     msg::LButtonDown));
    // The pointer is outside the panel here, but the button pressed on it is still down, so the
    // panel keeps the moves until the release.
    EXPECT_FALSE(has(queued_after(platform::RawMouseMove{{100, 50}, {}}), msg::MouseMove));
    EXPECT_FALSE(has(queued_after(platform::RawMouseButton{platform::MouseButton::Left, false, {100, 50}, {}}),
                     msg::LButtonUp));
    // Outside the panel the screens get the mouse.
    EXPECT_TRUE(has(queued_after(platform::RawMouseMove{{110, 60}, {}}), msg::MouseMove));
    EXPECT_TRUE(has(queued_after(platform::RawMouseButton{platform::MouseButton::Left, true, {110, 60}, {}}),
                    msg::LButtonDown));
    // The button is let go again so that no press is left open for the steps that follow.
    queued_after(platform::RawMouseButton{platform::MouseButton::Left, false, {110, 60}, {}});
    // A press outside took the keyboard from the panel: keys go to the screens until it is back.
    EXPECT_TRUE(has(queued_after(platform::RawKey{'Q', true, {}, platform::KeyLocation::Standard}), msg::KeyDown));
    queued_after(platform::RawKey{'Q', false, {}, platform::KeyLocation::Standard});
    click_widget(panel().filter_field());
    // The click on the filter field gave the keyboard back to the panel, so the same key that
    // reached the screens above is now kept from them.
    EXPECT_FALSE(has(queued_after(platform::RawKey{'Q', true, {}, platform::KeyLocation::Standard}), msg::KeyDown));
    EXPECT_EQ(panel().filter_field().text, L"");  // a letter key comes back as its character
    queued_after(platform::RawKey{'Q', false, {}, platform::KeyLocation::Standard});
}

TEST_F(PanelTest, ItsTitleBarDragsItInsideTheApplicationAndARightClickPutsItBesideThePoint) {
    start_with_panel();
    toggle_overlay();
    EXPECT_EQ(panel().x, editor_test::fixture_width - panel().width) << "it comes up in the top right corner";
    // The pointer ends 240 to the left of where it took the title bar, further than the panel can
    // go, so x stops at 0. It ends at the height it began, so y comes back to 0.
    drag({250, 4}, {{200, 40}, {10, 4}});
    EXPECT_EQ(panel().x, 0) << "kept inside the application";
    EXPECT_EQ(panel().y, 0);
    // From x = 0 a drag of 100 gives exactly 100: the panel moves by the pointer's way and does
    // not jump to it.
    drag({100, 4}, {{200, 4}});
    EXPECT_EQ(panel().x, 100);
    // A drag of 250 from x = 100 asks for 350, which is held at the right edge.
    drag({150, 4}, {{400, 4}});
    EXPECT_EQ(panel().x, editor_test::fixture_width - panel().width);
    // The point lies on the image, whose corner is at (40, 60).
    click(50, 70, platform::MouseButton::Right);
    EXPECT_EQ(selection(), (Names{"root/fixture/image@lang", "root/fixture/image@common"}))
        << "the common file's group of the same name comes along";
    EXPECT_EQ(panel().x, 50 + 12) << "on the right of the point, where it fits";
    // Closed, it still takes the selection and its place, on the left where the right is short.
    click_widget(panel().close_button());
    click(335, 70, platform::MouseButton::Right);
    EXPECT_EQ(selection().front(), "root/fixture/icon@lang");
    // The panel's right edge lies 12 left of the point, at 323, the same gap as on the right side.
    EXPECT_EQ(panel().x, 335 - 12 - panel().width);
    EXPECT_FALSE(panel().is_shown());
}

TEST_F(PanelTest, ClosingThePanelKeepsTheHostShownSoTheNextF9HidesAndSaves) {
    start_with_panel();
    click_row(lang_group(editor_test::image_group));
    type_value(editor_test::image_group, "position", "41; 61");
    tap(vk::Return);
    run();
    click_widget(panel().close_button());
    EXPECT_FALSE(panel().is_shown());
    // The panel and its host each keep their own shown state. Closing the panel changes only its
    // own, and nothing is saved by it.
    EXPECT_TRUE(PropertyWndHost::instance().is_shown());
    const std::string copy = writable_copy_path("xml/properties_en.xml");
    EXPECT_FALSE(platform::exists(copy));
    // The host still counts as shown, so this F9 hides it and saves, although the panel is already
    // closed.
    tap(vk::F9);
    run();
    EXPECT_FALSE(PropertyWndHost::instance().is_shown());
    ASSERT_TRUE(platform::exists(copy));
    EXPECT_NE(editor_test::read_all(copy).find("41; 61"), std::string::npos);
    // Now the host is hidden, so F9 shows it again and brings back the panel that was closed by
    // its button.
    tap(vk::F9);
    run();
    EXPECT_TRUE(panel().is_shown());
}

}  // namespace
