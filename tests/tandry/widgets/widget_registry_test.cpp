// Ids of the skinned widgets' registries: in order, never given twice, and back to 1 in a new
// library state only where no object is left.
#include "tandry/widgets/widget_registry.h"

#include <gtest/gtest.h>

#include "tests/tandry/support/tandry_test_support.h"

namespace {

using tovek::tandry::WidgetRegistry;

struct Registered {};
struct QuietListener {};

TEST(WidgetRegistry, IdsStartAgainInANewStateOnlyWhereNoObjectIsLeft) {
    WidgetRegistry<Registered, QuietListener> emptied, kept;
    Registered a, b, c;
    const tandry_test::FreshLibraryState first_run;
    EXPECT_EQ(emptied.add(&a), 1);
    EXPECT_EQ(emptied.add(&b), 2);
    emptied.remove(1);
    emptied.remove(2);
    EXPECT_EQ(emptied.add(&c), 3) << "within a state the counting goes on";
    emptied.remove(3);
    EXPECT_EQ(kept.add(&c), 1);
    EXPECT_EQ(kept.add(&a), 2);
    kept.remove(2);

    const tandry_test::FreshLibraryState next_run;
    EXPECT_EQ(emptied.add(&a), 1) << "an empty registry starts again";
    EXPECT_EQ(kept.add(&b), 3) << "a registry with a living object goes on counting";
    EXPECT_EQ(kept.find(1), &c);
    EXPECT_EQ(kept.find(2), nullptr);
    EXPECT_EQ(kept.find(3), &b);
}

}  // namespace
