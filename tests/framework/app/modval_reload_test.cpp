// The developer reload with no marked values: a warning box and no change.
#include <gtest/gtest.h>

#include "framework/app/devtools/ModValReload.h"
#include "platform/message_box.h"

namespace {

TEST(ModValReload, NoMarkedValuesGiveTheWarningAndFalse)
{
    platform::clear_shown_message_boxes();
    platform::record_message_boxes(true);
    for (int reload = 0; reload < 2; ++reload) {
        EXPECT_FALSE(Lumo::ReloadModValues());
        const auto boxes = platform::shown_message_boxes();
        ASSERT_EQ(boxes.size(), static_cast<std::size_t>(reload + 1));
        EXPECT_EQ(boxes.back().title, "MODVAL WARNING!");
        EXPECT_EQ(boxes.back().text, "WARNING: No file changes detected.  Files parsed: \r\n  none");
        EXPECT_EQ(boxes.back().icon, platform::MessageBoxIcon::Warning);
        EXPECT_EQ(boxes.back().buttons, platform::MessageBoxButtons::Ok);
    }
    platform::record_message_boxes(false);
    platform::clear_shown_message_boxes();
}

}  // namespace
