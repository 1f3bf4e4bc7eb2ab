// Ids of the skinned widgets' registries: in order, never given twice, and back to 1 after a
// reset only where no object is left.
#include "tandry/widgets/widget_registry.h"

#include <gtest/gtest.h>

#include "tests/tandry/support/tandry_test_support.h"

namespace {

using tovek::tandry::WidgetRegistry;
using tovek::tandry::WidgetRegistryBase;

struct Registered {};
struct QuietListener {};

TEST(WidgetRegistry, IdsStartAgainAfterAResetOnlyWhereNoObjectIsLeft) {
    WidgetRegistry<Registered, QuietListener> emptied, kept;
    Registered a, b, c;
    EXPECT_EQ(emptied.add(&a), 1);
    EXPECT_EQ(emptied.add(&b), 2);
    emptied.remove(1);
    emptied.remove(2);
    EXPECT_EQ(kept.add(&c), 1);
    EXPECT_EQ(kept.add(&a), 2);
    kept.remove(2);

    WidgetRegistryBase::reset_all_ids();
    EXPECT_EQ(emptied.add(&a), 1) << "an empty registry starts again";
    EXPECT_EQ(kept.add(&b), 3) << "a registry with a living object goes on counting";
    EXPECT_EQ(kept.find(1), &c);
    EXPECT_EQ(kept.find(2), nullptr);
    EXPECT_EQ(kept.find(3), &b);
}

}  // namespace
