// The per-user data of the whole run (where the log goes) lives in a temporary folder.
#include "tests/tandry/support/tandry_test_support.h"

namespace {
const auto* const a3d_sandbox = ::testing::AddGlobalTestEnvironment(new tandry_test::SandboxEnvironment);
}  // namespace
