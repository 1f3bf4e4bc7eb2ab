// The process's own arguments as the system reports them.
#include "platform/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

TEST(ProcessArguments, StartWithThisProgramAndKeepEachArgumentWhole) {
    const auto arguments = platform::process_arguments();
    ASSERT_FALSE(arguments.empty());
    const std::string name = "test_platform";
    ASSERT_GE(arguments[0].size(), name.size()) << arguments[0];
    EXPECT_EQ(arguments[0].substr(arguments[0].size() - name.size()), name);
    // Exactly what main() was given (GoogleTest keeps a copy), each argument whole.
    EXPECT_EQ(arguments, testing::internal::GetArgvs());
}
