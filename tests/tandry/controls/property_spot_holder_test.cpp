/*
 * Checks that a spot and a pair of text properties, "position" and "dimensions", stay in step
 * through a holder. Values are stored as "x; y" text in a property group. A write to a property
 * moves the spot, and a write through the holder changes both the spot and the stored text. Each
 * test builds a holder on the fixture's control and reads the result from the other side.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "foundation/property.h"
#include "tandry/controls/control.h"
#include "tandry/controls/property_spot_holder.h"
#include "tandry/properties/property_manager_registry.h"
#include "tandry/spots/spot.h"
#include "tests/support/temp_folder.h"
#include "tests/tandry/support/tandry_test_support.h"

namespace {

using namespace tovek::tandry;
using tovek::math::Dimensions2I;
using tovek::math::Point2I;

class SpotHolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Two managers over separate files let a test tell which one a holder has bound to.
        registry_.add(common_property_manager_id, temp_.file("common.xml"));
        registry_.add(lang_property_manager_id, temp_.file("lang.xml"));
        set_property_manager_registry(&registry_);
        // An origin away from (0, 0) makes absolute and relative positions differ.
        control_.set_position(Point2I(100, 200));
    }
    void TearDown() override {
        // Runs before the registry and the temp folder are destroyed, as members go after
        // TearDown.
        registry_.suppress_saving();
    }
    tovek::properties::Property* property(TandryPropertyManager* manager, const std::string& group,
                                          const std::string& key) {
        // A missing group gives null instead of a dereference, so tests can check for absence.
        auto* found = manager->find_properties(group);
        return found ? found->find_property(key) : nullptr;
    }

    tandry_test::FreshLibraryState fresh_state_;
    test_support::TempFolder temp_{"harvora-spot-holder"};
    PropertyManagerRegistry registry_;
    Control control_;
};

TEST_F(SpotHolderTest, StoredValuesLeadAndFollowLaterChanges) {
    BasicSpot spot;
    // Values unlike the defaults prove that the holder overwrites what the spot had.
    spot.set_rect(tovek::math::Rect2(Point2I(9, 9), Dimensions2I(7, 7)));
    // The first flag skips the dimensions when true; the second picks the common manager when true
    // and the language manager when false.
    auto holder = std::make_unique<PropertySpotHolder>(&spot, &control_, "root/hud/icon", false, false);
    EXPECT_EQ(spot.position(), Point2I(0, 0)) << "an empty group puts the spot at (0, 0)";
    EXPECT_EQ(spot.dimensions(), Dimensions2I(50, 50));
    auto* position = property(lang_property_manager(), "root/hud/icon", "position");
    auto* dimensions = property(lang_property_manager(), "root/hud/icon", "dimensions");
    ASSERT_TRUE(position && dimensions);
    EXPECT_EQ(position->value(), "0; 0");
    EXPECT_EQ(dimensions->value(), "50; 50");

    position->set_value("5; 7");
    EXPECT_EQ(spot.position(), Point2I(5, 7));
    // The control's origin is added: 100 + 5 and 200 + 7.
    EXPECT_EQ(holder->absolute_position(), Point2I(105, 207));
    position->set_value("5");
    EXPECT_EQ(spot.position(), Point2I(5, 7)) << "a text without two integers moves nothing";

    // The other direction: the holder's setters write the text as well as the spot.
    holder->set_position(Point2I(1, 2));
    holder->set_dimensions(Dimensions2I(20, 10));
    EXPECT_EQ(position->value(), "1; 2");
    EXPECT_EQ(spot.rect(), tovek::math::Rect2(Point2I(1, 2), Dimensions2I(20, 10)));
    EXPECT_EQ(holder->position(), Point2I(1, 2));
    EXPECT_FALSE(holder->is_visible()) << "the control is on no screen";

    holder.reset();
    // The property outlives the holder, so it can still be set here; the spot keeps (1, 2).
    position->set_value("30; 30");
    EXPECT_EQ(spot.position(), Point2I(1, 2)) << "a destroyed holder moves nothing";
}

TEST_F(SpotHolderTest, SkippedDimensionsAndTheCommonManager) {
    BasicSpot spot;
    spot.set_dimensions(Dimensions2I(7, 7));
    PropertySpotHolder holder(&spot, &control_, "root/hud/bar", true, true);
    auto* dimensions = property(common_property_manager(), "root/hud/bar", "dimensions");
    ASSERT_NE(dimensions, nullptr) << "the property exists all the same, in the common manager";
    EXPECT_EQ(property(lang_property_manager(), "root/hud/bar", "dimensions"), nullptr);
    dimensions->set_value("80; 90");
    EXPECT_EQ(spot.dimensions(), Dimensions2I(7, 7));
    // Position still follows although dimensions are skipped.
    property(common_property_manager(), "root/hud/bar", "position")->set_value("3; 4");
    EXPECT_EQ(spot.position(), Point2I(3, 4));

    BasicSpot other;
    // Reads the 80; 90 already stored, while the first holder is still bound to the group.
    PropertySpotHolder by_id(&other, &control_, "root/hud/bar", false, common_property_manager_id);
    EXPECT_EQ(other.dimensions(), Dimensions2I(80, 90)) << "bound by manager id to the same group";
}

}  // namespace
