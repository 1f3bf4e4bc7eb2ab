// Installs the sandbox of the tandry test program before the first test.
#include "tests/tandry/support/tandry_test_support.h"

namespace {

const auto* const sandbox = ::testing::AddGlobalTestEnvironment(new tandry_test::SandboxEnvironment);

}  // namespace
