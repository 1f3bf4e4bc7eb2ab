// Property holders: typed reads that create keys with their defaults, updaters filed by the
// holder that entered them, links read through holders and holders of linked groups.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "foundation/property.h"
#include "foundation/property_holder.h"

namespace {

using namespace tovek::properties;

// Checks how a PropertyHolder reads, creates and watches the properties of a named group held by a
// PropertyManager. A typed read goes to the group, stores its default there when the key is
// absent, and files the updater passed with it, which later changes to the text call again. A
// child holder reads one group but files its updaters under its parent, so the link between the
// two groups must exist for changes to reach them. Each test builds its own manager first and lets
// the holders go before it, since holders register with the manager they were given.
TEST(PropertyHolder, FirstReadOfAMissingKeyStoresTheDefaultAndRunsTheUpdater) {
    PropertyManager manager;
    PropertyHolder holder(manager, "root/common");
    // Cleared after the holder is built, so the flag checked below can only have been raised by
    // the read that stores the default.
    manager.set_modified(false);
    int target = 0;
    int calls = 0;
    EXPECT_EQ(holder.get_int("count", 7, make_value_updater(&target, [&calls] { ++calls; })), 7);
    EXPECT_EQ(holder.properties()->find_property("count")->value(), "7");
    EXPECT_TRUE(manager.modified());
    EXPECT_EQ(target, 7);
    EXPECT_EQ(calls, 1);
    holder.properties()->find_property("count")->set_value("12");
    EXPECT_EQ(target, 12);
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(holder.get_int("count", 99), 12) << "a key that exists keeps its text";
}

TEST(PropertyHolder, TypedReadsWriteDefaultsAndReadTextsAsTheCLibraryDoes) {
    struct Case {
        const char* stored;  // null: the key is missing
        const char* expected_text;
        bool as_bool;
        int as_int;
        float as_float;
    };
    // Only the exact text "true" reads as true, so a capital or a trailing blank gives false.
    // Numbers skip leading blanks and stop at the first character that does not fit: " 42abc"
    // gives 42, "-3.75" as an integer stops at the point and gives -3, and "x1" gives 0.
    const Case cases[] = {
        {"true", "true", true, 0, 0.0f},     {"True", "True", false, 0, 0.0f},
        {"true ", "true ", false, 0, 0.0f},  {" 42abc", " 42abc", false, 42, 42.0f},
        {"-3.75", "-3.75", false, -3, -3.75f}, {"x1", "x1", false, 0, 0.0f},
    };
    for (const Case& c : cases) {
        PropertyManager manager;
        PropertyHolder holder(manager, "g");
        // The key is stored before any read, so the defaults below (true, 5, 5.0f and "d") must
        // not show up in the results.
        holder.properties()->add_property(std::make_shared<Property>("v", c.stored));
        EXPECT_EQ(holder.get_bool("v", true), c.as_bool) << c.stored;
        EXPECT_EQ(holder.get_int("v", 5), c.as_int) << c.stored;
        EXPECT_FLOAT_EQ(holder.get_float("v", 5.0f), c.as_float) << c.stored;
        EXPECT_EQ(holder.get_string("v", "d"), c.expected_text);
    }
    PropertyManager manager;
    PropertyHolder holder(manager, "g");
    // The float is stored in a short form: 0.1f becomes "0.1" without the extra digits of its
    // binary value, and 100.0f becomes "100" without a decimal point.
    EXPECT_FLOAT_EQ(holder.get_float("f", 0.1f), 0.1f);
    EXPECT_EQ(holder.properties()->find_property("f")->value(), "0.1");
    holder.get_float("big", 100.0f);
    EXPECT_EQ(holder.properties()->find_property("big")->value(), "100");
    holder.get_bool("flag", false);
    EXPECT_EQ(holder.properties()->find_property("flag")->value(), "false");
    holder.get_int("neg", -12);
    EXPECT_EQ(holder.properties()->find_property("neg")->value(), "-12");
}

TEST(PropertyHolder, DestroyingATopLevelHolderStopsItsUpdatersOnly) {
    PropertyManager manager;
    int first = 0;
    int second = 0;
    auto kept = std::make_unique<PropertyHolder>(manager, "g");
    {
        // Both holders name the group "g" and so share one set of properties, yet each updater is
        // remembered with the holder that entered it.
        PropertyHolder gone(manager, "g");
        gone.get_int("k", 1, make_value_updater(&first));
        kept->get_int("k", 1, make_value_updater(&second));
        EXPECT_EQ(gone.properties()->updater_count("k"), 2u);
    }
    Properties* group = kept->properties();
    EXPECT_EQ(group->updater_count("k"), 1u);
    group->find_property("k")->set_value("5");
    // Still the 1 from the read, because the updater writing to this variable went away with its
    // holder before the text became "5".
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 5);
    // The group pointer stays usable after the last holder is gone, because the manager keeps the
    // group; only the updaters leave.
    kept.reset();
    EXPECT_EQ(group->updater_count("k"), 0u);
}

TEST(PropertyHolder, AChildHolderReadsTheLinkedGroupAndFilesUpdatersUnderItsParent) {
    PropertyManager manager;
    PropertyHolder parent(manager, "button");
    Properties* style = parent.get_link("button_style", "styles/plain");
    ASSERT_NE(style, nullptr);
    EXPECT_EQ(style->name(), "styles/plain") << "a missing target group is made";
    EXPECT_EQ(parent.properties()->find_property("button_style")->value(), "styles/plain");
    EXPECT_TRUE(parent.properties()->find_property("button_style")->is_link());

    int font = 0;
    {
        PropertyHolder child(manager, &parent, style);
        EXPECT_EQ(child.get_int("font", 3, make_value_updater(&font)), 3);
        EXPECT_NE(style->own_property("font"), nullptr);
        EXPECT_EQ(parent.properties()->own_property("font"), nullptr) << "the parent sees the key through its link";
        EXPECT_EQ(parent.properties()->updater_count("font"), 1u);
    }
    EXPECT_EQ(parent.properties()->updater_count("font"), 1u) << "a child leaves its updaters to the parent";
    style->own_property("font")->set_value("8");
    EXPECT_EQ(font, 8) << "a change in the linked group reaches the updaters filed under the parent";

    // No link leads from "button" to "loose", so the parent cannot see "gap" through its links and
    // gets a key of its own to file updaters under.
    PropertyHolder unlinked_child(manager, &parent, manager.create_properties("loose").get());
    unlinked_child.get_int("gap", 2);
    EXPECT_NE(parent.properties()->own_property("gap"), nullptr) << "a key the parent cannot find is added there too";
}

TEST(PropertyHolder, GetLinkOfAKeySeenOnlyThroughALinkCopiesItFirst) {
    PropertyManager manager;
    PropertiesPtr base = manager.create_properties("base");
    manager.create_properties("target");
    // Plain text that happens to name a group; it is not a link until get_link turns a key into
    // one.
    base->add_property(std::make_shared<Property>("style", "target"));
    PropertyHolder holder(manager, "derived");
    holder.properties()->link("base");
    // The key is found through the link to "base", so its text "target" decides the group and the
    // default "unused" plays no part.
    Properties* linked = holder.get_link("style", "unused");
    ASSERT_NE(linked, nullptr);
    EXPECT_EQ(linked->name(), "target");
    Property* own = holder.properties()->own_property("style");
    ASSERT_NE(own, nullptr);
    EXPECT_TRUE(own->is_link());
    EXPECT_FALSE(base->own_property("style")->is_link()) << "the linked group's key is left alone";
}

TEST(PropertyHolder, GetLinkToTheOwnGroupIsRefused) {
    PropertyManager manager;
    PropertyHolder holder(manager, "self");
    // The default names the holder's own group; linking it would make the group its own ancestor,
    // so the call returns null and no link is left behind.
    EXPECT_EQ(holder.get_link("style", "self"), nullptr);
    EXPECT_TRUE(holder.properties()->linked_groups().empty());
}

TEST(PropertyHolder, HoldersRegisterForTheirLifetime) {
    PropertyManager manager;
    {
        PropertyHolder a(manager, "a");
        PropertyHolder b(manager, "b");
        // The list holds the addresses of the holders in the order they were built.
        EXPECT_EQ(manager.holders(), (std::vector<PropertyHolder*>{&a, &b}));
    }
    EXPECT_TRUE(manager.holders().empty());
}

}  // namespace
