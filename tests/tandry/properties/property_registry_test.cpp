// The registry of the application's property managers, moves of keys between the two
// managers, and the holders that read through them.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "foundation/exception.h"
#include "platform/files.h"
#include "tandry/base/writable_copy.h"
#include "tandry/config/config_values.h"
#include "tandry/properties/property_key_extensions.h"
#include "tandry/properties/property_manager_registry.h"
#include "tandry/properties/property_value_types.h"
#include "tandry/properties/tandry_property_holder.h"
#include "tandry/properties/visual_holders_manager.h"
#include "tests/support/temp_folder.h"
#include "tests/tandry/support/tandry_test_support.h"

namespace {

using namespace tovek::tandry;
using tovek::math::Dimensions2I;
using tovek::math::Point2I;
using tovek::math::Vector2I;
using tovek::properties::make_property_value_updater;
using tovek::properties::make_value_updater;
using tovek::properties::Property;

// A published registry with the two managers, each opened on a file of its own.
class RegistryTest : public ::testing::Test {
protected:
    // The editor flag is off at this point, so both managers are added with saving suppressed. A
    // test that wants a manager to save has to turn the flag on and add one of its own.
    void SetUp() override {
        set_writable_root(temp_.path());
        set_property_manager_registry(&registry_);
        registry_.add(common_property_manager_id, temp_.file("common.xml"));
        registry_.add(lang_property_manager_id, temp_.file("lang.xml"));
    }
    // Runs while the temporary folder and the registry still exist. A test may already have
    // removed one of the managers, since removing an unknown id is accepted.
    void TearDown() override {
        registry_.remove(common_property_manager_id);
        registry_.remove(lang_property_manager_id);
    }
    static void add(TandryPropertyManager* manager, const std::string& group, const std::string& key,
                    const std::string& value) {
        auto* found = manager->find_properties(group);
        if (!found) found = manager->create_properties(group).get();
        found->add_property(std::make_shared<Property>(key, value));
    }

    // Members are destroyed in reverse order, so the registry goes first, then the folder its
    // files lie in, and the library state last.
    tandry_test::FreshLibraryState fresh_state_;
    test_support::TempFolder temp_;
    PropertyManagerRegistry registry_;
};

TEST_F(RegistryTest, FindsManagersByIdAndListsThemInIdOrder) {
    EXPECT_EQ(property_manager_registry(), &registry_);
    EXPECT_EQ(common_property_manager(), registry_.find(common_property_manager_id));
    // The flag has the same meaning throughout: true stands for the common manager, false for the
    // language one. Holders and move_property_to_manager() use it too.
    EXPECT_EQ(property_manager_by_flag(false), lang_property_manager());
    EXPECT_NE(common_property_manager(), lang_property_manager());
    EXPECT_EQ(registry_.find("other"), nullptr);
    // The list starts with three null entries. Ending up with two proves that managers() replaces
    // the content instead of appending to it, and the empty registry below clears the list for the
    // same reason.
    std::vector<std::shared_ptr<TandryPropertyManager>> list(3);
    registry_.managers(list);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].get(), common_property_manager());
    EXPECT_EQ(list[1].get(), lang_property_manager());
    PropertyManagerRegistry empty;
    empty.managers(list);
    EXPECT_TRUE(list.empty());
}

TEST_F(RegistryTest, WithTheEditorOffManagersAreAddedWithSavingSuppressed) {
    ASSERT_FALSE(config_use_visual_property_holders());
    EXPECT_TRUE(common_property_manager()->saving_suppressed());
    add(common_property_manager(), "g", "k", "v");
    // Suppressed saving counts as success: the result is true although nothing is written. This
    // differs from a refused save, which returns false.
    EXPECT_TRUE(common_property_manager()->save_if_modified());
    registry_.remove(common_property_manager_id);
    EXPECT_FALSE(temp_.exists("common.xml")) << "a changed manager writes nothing";
    EXPECT_EQ(common_property_manager(), nullptr);
}

TEST_F(RegistryTest, ReplacingAManagerReleasesTheOldOneWhichSavesWhenAllowed) {
    app_config().set("app/@use_visual_property_holders", true);
    // Setting the value changes the configuration tree; load_values() then brings it into the
    // variable that config_use_visual_property_holders() returns.
    app_config().load_values();
    ASSERT_TRUE(config_use_visual_property_holders());
    // The flag is consulted when a manager is added. The two from SetUp() came before the change,
    // so a new one is needed to get a manager that may save.
    registry_.add("extra", temp_.file("extra.xml"));
    TandryPropertyManager* first = registry_.find("extra");
    EXPECT_FALSE(first->saving_suppressed());
    add(first, "g", "k", "first");
    // The order inside add() shows here: the new manager opens the file while it is still missing,
    // then the old one is released and writes k="first". The file therefore holds the group g and
    // the new manager does not.
    registry_.add("extra", temp_.file("extra.xml"));
    EXPECT_NE(registry_.find("extra"), first);
    EXPECT_NE(temp_.read("extra.xml").find("k=\"first\""), std::string::npos) << "the replaced manager saved";
    EXPECT_EQ(registry_.find("extra")->find_properties("g"), nullptr)
        << "the new manager was opened before the old one went";

    registry_.suppress_saving();
    // Suppression set on the registry lasts. It covers managers already present and also those
    // added afterwards, even though the editor flag is still on.
    registry_.add("later", temp_.file("later.xml"));
    EXPECT_TRUE(registry_.find("later")->saving_suppressed());
    EXPECT_TRUE(registry_.find("extra")->saving_suppressed());
    registry_.remove("extra");
    registry_.remove("later");
    registry_.remove("missing");

    // Loading a file that does not exist brings the flag back to its default, and load_values()
    // again carries that over, so the editor is off when the test ends.
    app_config().load(temp_.file("none.cfg.xml"));
    app_config().load_values();
    ASSERT_FALSE(config_use_visual_property_holders());
}

TEST_F(RegistryTest, MovingAKeyTakesItFromTheOtherManager) {
    add(common_property_manager(), "g", "k", "common value");
    add(common_property_manager(), "g", "other", "stays");
    // The last argument names the destination, so false moves the key from the common manager to
    // the language one. The language manager had no group g, and the move creates it.
    move_property_to_manager("g", "k", false);
    EXPECT_EQ(common_property_manager()->find_properties("g")->find_property("k"), nullptr);
    EXPECT_NE(common_property_manager()->find_properties("g"), nullptr) << "a group with keys left stays";
    EXPECT_EQ(lang_property_manager()->find_properties("g")->find_property("k")->value(), "common value");

    add(common_property_manager(), "g", "dup", "from common");
    add(lang_property_manager(), "g", "dup", "from lang");
    // With the key in both managers, the move just removes the source's copy, so "from lang"
    // stays. Afterwards the key exists in one manager, whichever value won.
    move_property_to_manager("g", "dup", false);
    EXPECT_EQ(common_property_manager()->find_properties("g")->find_property("dup"), nullptr);
    EXPECT_EQ(lang_property_manager()->find_properties("g")->find_property("dup")->value(), "from lang")
        << "the destination's own value wins";

    // A missing group or key makes the move do nothing; in particular it must not leave a newly
    // created empty group behind in the destination.
    move_property_to_manager("missing group", "k", true);
    move_property_to_manager("g", "missing key", true);
    EXPECT_EQ(common_property_manager()->find_properties("missing group"), nullptr);
}

// A read can change both managers. The language holder does not find label in its own group, so
// the key is moved over from the common manager and its value returned instead of the default.
// That was the group's last key, so the common manager drops the group and the holder bound to it
// is left without properties.
TEST_F(RegistryTest, AReadThroughALanguageHolderMovesTheKeyAndUnbindsEmptiedCommonHolders) {
    add(common_property_manager(), "root/x", "label", "from common");
    TandryPropertyHolder common_holder("root/x", true);
    TandryPropertyHolder lang_holder("root/x", false);
    EXPECT_EQ(lang_holder.get_string("label", "default"), "from common");
    EXPECT_EQ(common_property_manager()->find_properties("root/x"), nullptr) << "the emptied group is gone";
    EXPECT_EQ(common_holder.properties(), nullptr);
    // A holder without properties can still be read and answers with the default passed in.
    EXPECT_EQ(common_holder.get_string("label", "default"), "default");
    EXPECT_EQ(lang_holder.manager_id(), lang_property_manager_id);
}

// A point, vector or size takes the first two integers and ignores the rest, while fewer than two
// give the caller's default. A colour takes up to four: with three, alpha becomes 255, and a fifth
// is ignored.
TEST_F(RegistryTest, TypedReadsOfPointsSizesVectorsAndColours) {
    TandryPropertyHolder holder("g", true);
    struct Case {
        const char* text;
        Point2I point;
        Lumo::Color color;
    };
    const Case cases[] = {
        {"5;6;7", Point2I(5, 6), Lumo::Color(5, 6, 7, 255)},
        {"10; 20; 30", Point2I(10, 20), Lumo::Color(10, 20, 30, 255)},
        {"10; 20", Point2I(10, 20), Lumo::Color(0, 0, 0, 255)},
        {"1;2;3;4;5", Point2I(1, 2), Lumo::Color(1, 2, 3, 4)},
        {"7", Point2I(-1, -2), Lumo::Color(0, 0, 0, 255)},
    };
    for (const Case& c : cases) {
        // Adding v again replaces the property of the previous case, so the reads below see the
        // current text.
        holder.properties()->add_property(std::make_shared<Property>("v", c.text));
        EXPECT_EQ(holder.get_point("v", Point2I(-1, -2)), c.point) << c.text;
        EXPECT_EQ(holder.get_vector("v", Vector2I(-1, -2)), Vector2I(c.point.x, c.point.y)) << c.text;
        EXPECT_EQ(holder.get_dimensions("v", Dimensions2I(-1, -2)), Dimensions2I(c.point.x, c.point.y)) << c.text;
        const Lumo::Color color = holder.get_color("v", Lumo::Color(9, 9, 9, 9));
        EXPECT_EQ(color.red, c.color.red) << c.text;
        EXPECT_EQ(color.alpha, c.color.alpha) << c.text;
    }
    // Reading a key that does not exist stores the default in the group, written with "; " between
    // the numbers.
    holder.get_color("new_colour", Lumo::Color(1, 2, 3, 4));
    EXPECT_EQ(holder.properties()->find_property("new_colour")->value(), "1; 2; 3; 4");
    holder.get_vector("new_vector", Vector2I(-3, 4));
    EXPECT_EQ(holder.properties()->find_property("new_vector")->value(), "-3; 4");
}

TEST_F(RegistryTest, ColourAndFontUpdaters) {
    Lumo::Color stored(9, 9, 9, 9);
    Lumo::Color set(9, 9, 9, 9);
    // Two kinds of updater are compared: store writes through a pointer to a variable, setter
    // hands the parsed colour to a function. They treat surplus integers differently.
    auto store = make_value_updater(&stored);
    auto setter = make_property_value_updater<const Lumo::Color&>([&set](const Lumo::Color& c) { set = c; });
    store->update("1; 2; 3");
    EXPECT_EQ(stored.alpha, 255);
    EXPECT_EQ(stored.blue, 3);
    // The stored colour keeps the alpha of 255 from the three-integer update, because five
    // integers are rejected as a whole. The setter receives 1, 2, 3, 4.
    store->update("1; 2; 3; 4; 5");
    setter->update("1; 2; 3; 4; 5");
    EXPECT_EQ(stored.alpha, 255) << "five integers leave a stored colour alone";
    EXPECT_EQ(set.alpha, 4) << "a setter takes the first four";
    // Two integers do not make a colour, so the alpha of 4 from the previous update remains.
    setter->update("1; 2");
    EXPECT_EQ(set.alpha, 4);

    // Fonts are only compared here, never used: any distinct address stands for one.
    alignas(Lumo::Font) unsigned char storage[sizeof(Lumo::Font)];
    Lumo::Font* const known = reinterpret_cast<Lumo::Font*>(storage);
    tovek::properties::set_font_lookup([known](const std::string& name) { return name == "big" ? known : nullptr; });
    Lumo::Font* font = known;
    int calls = 0;
    // An unknown name is not ignored: the pointer, which held a font until now, becomes null and
    // the callback still runs once.
    make_value_updater(&font, [&calls] { ++calls; })->update("unknown");
    EXPECT_EQ(font, nullptr);
    EXPECT_EQ(calls, 1);
    make_value_updater(&font)->update("big");
    EXPECT_EQ(font, known);
    // The lookup is shared by the whole program and its lambda returns the address of a local
    // buffer, so it must be withdrawn before the test ends. Without a lookup even a known name
    // gives null.
    tovek::properties::set_font_lookup(nullptr);
    make_value_updater(&font)->update("big");
    EXPECT_EQ(font, nullptr);
}

TEST_F(RegistryTest, LinkedHoldersFollowTheirLink) {
    TandryPropertyHolder button("button", false);
    // The key button_style in the button's group holds the name of the group that the new holder
    // uses. It does not exist yet, so it gets the default, styles/plain.
    std::shared_ptr<TandryPropertyHolder> style = button.create_linked_holder("button_style", "styles/plain");
    ASSERT_NE(style, nullptr);
    EXPECT_EQ(style->name(), "styles/plain");
    EXPECT_EQ(style->parent(), &button);
    // The target group is filled before the link is changed, so that a value is there to announce
    // when the holder switches.
    lang_property_manager()->create_properties("styles/bold")->add_property(std::make_shared<Property>("font", "bold"));
    std::string font;
    // styles/plain has no font, so the updater receives the default. It stays attached to the key,
    // which the next step depends on.
    style->get_string("font", "plain", make_value_updater(&font));
    EXPECT_EQ(font, "plain");
    // Changing the link's value is enough: the style holder moves to styles/bold and passes its
    // font to the updater without another read.
    button.properties()->own_property("button_style")->set_value("styles/bold");
    EXPECT_EQ(font, "bold") << "re-pointing the link re-announces the new group's keys";
    EXPECT_EQ(button.create_linked_holder("self", "button"), nullptr) << "a link to the own group is refused";
}

TEST_F(RegistryTest, RectangleHolders) {
    TandryVisualHoldersManager editor;
    // The editor must be in place before the holders are built, because they register themselves
    // with it during construction. The inner scope lets it outlive them.
    TandryVisualHoldersManager::set_instance(&editor);
    {
        RectanglePropertyHolder plain("root/a", true);
        // A size that is not positive is not accepted: 0 and -3 both become 50, the same size that
        // a holder built without one gets.
        RectanglePropertyHolder sized("root/b", Point2I(3, 4), Dimensions2I(0, -3), lang_property_manager_id);
        EXPECT_EQ(editor.holders(), (std::vector<RectanglePropertyHolderBase*>{&plain, &sized}));
        EXPECT_EQ(plain.properties()->find_property("position")->value(), "0; 0");
        EXPECT_EQ(plain.properties()->find_property("dimensions")->value(), "50; 50");
        EXPECT_EQ(sized.properties()->find_property("dimensions")->value(), "50; 50");
        EXPECT_EQ(sized.position(), Point2I(3, 4));
        Point2I moved(0, 0);
        sized.get_point("position", Point2I(0, 0),
                        make_property_value_updater<const Point2I&>([&moved](const Point2I& p) { moved = p; }));
        // The updater attached above listens to the stored property, so a change made through the
        // holder reaches it as well.
        sized.set_position(Point2I(10, 20));
        EXPECT_EQ(moved, Point2I(10, 20));
        // This holder has no parent, so its absolute position equals its own.
        EXPECT_EQ(sized.absolute_position(), Point2I(10, 20));
        sized.set_dimensions(Dimensions2I(100, 30));
        EXPECT_EQ(sized.properties()->find_property("dimensions")->value(), "100; 30");
        EXPECT_TRUE(sized.is_visible());

        ASSERT_NE(lang_property_manager()->find_properties("root/b"), nullptr);
        // The count is 1 because plain belongs to the common manager.
        EXPECT_EQ(lang_property_manager()->holders().size(), 1u);
        // Removing the group unbinds the holder but does not destroy it. It then reports the
        // values from construction, with the corrected size, and not the 10, 20 and 100, 30 set
        // later.
        lang_property_manager()->remove_properties("root/b");
        EXPECT_EQ(sized.properties(), nullptr);
        EXPECT_EQ(sized.position(), Point2I(3, 4)) << "unbound, the construction defaults";
        EXPECT_EQ(sized.dimensions(), Dimensions2I(50, 50));
        // With no group to store into, the new position is dropped without an error.
        sized.set_position(Point2I(1, 1));
        EXPECT_EQ(sized.position(), Point2I(3, 4));
        // Adding a holder that is already listed moves it to the end: the count stays 2, with
        // plain now after sized.
        editor.add_holder(&plain);
        EXPECT_EQ(editor.holders().back(), &plain);
        EXPECT_EQ(editor.holders().size(), 2u);
    }
    // The holders took themselves off the list when they were destroyed, so the editor keeps no
    // pointers to them.
    EXPECT_TRUE(editor.holders().empty());
}

TEST(TandryPropertyHolder, AMissingManagerIsAClearError) {
    // This test has no fixture, so it states its own precondition that no registry is published.
    // The holder's constructor then has no manager to look up and throws, so no half-built holder
    // exists.
    set_property_manager_registry(nullptr);
    EXPECT_THROW(TandryPropertyHolder("g", true), tovek::Exception);
}

}  // namespace

namespace {

TEST(PropertyKeyExtensions, LookupsFindNothingUntilTheTableIsMadeAndFilled) {
    // The table is shared by the whole program, so this check depends on no earlier code in the
    // same process having created it. A lookup before creation gives null instead of failing.
    EXPECT_EQ(tovek::tandry::property_key_extensions(), nullptr);
    EXPECT_EQ(tovek::tandry::find_property_key_extension("g", "k"), nullptr);
    auto& table = tovek::tandry::create_property_key_extensions();
    // A second call returns the same table, so it does not discard entries and references taken
    // earlier stay valid.
    EXPECT_EQ(&tovek::tandry::create_property_key_extensions(), &table) << "made once";
    EXPECT_EQ(tovek::tandry::find_property_key_extension("g", "k"), nullptr);
    auto extension = std::make_shared<tovek::tandry::PropertyKeyExtension>();
    table["g"]["k"] = extension;
    // The lookup returns a plain pointer. The table and the local variable share ownership, so a
    // caller must not keep the result beyond the entry.
    EXPECT_EQ(tovek::tandry::find_property_key_extension("g", "k"), extension.get());
    EXPECT_EQ(tovek::tandry::find_property_key_extension("g", "other"), nullptr);
    // The table outlives the test, so its entries are removed to keep them out of later tests.
    table.clear();
}

}  // namespace
