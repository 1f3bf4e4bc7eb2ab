// Installs the sandbox of the quest test program before the first test.
#include "tests/tandry/support/tandry_test_support.h"

namespace {

const auto* const quest_sandbox = ::testing::AddGlobalTestEnvironment(new tandry_test::SandboxEnvironment);

}  // namespace
