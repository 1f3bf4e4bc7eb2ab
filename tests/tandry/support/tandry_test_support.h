#pragma once
// Shared by the tandry tests: the program's per-user data (where the global log goes) lives
// in a temporary folder for the whole run, a case works on a library state of its own, and a
// test can read what the log received.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <mutex>
#include <string>

#include "foundation/log_file_buf.h"
#include "tandry/base/writable_copy.h"
#include "tests/support/log_capture.h"
#include "tests/support/temp_folder.h"
#include "tests/tandry/support/fresh_library_state.h"

namespace tandry_test {

class SandboxEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        folder_ = std::make_unique<test_support::TempFolder>("harvora-tandry");
        ::setenv("XDG_DATA_HOME", folder_->make_folder("data").c_str(), 1);
    }
    void TearDown() override { folder_.reset(); }

private:
    std::unique_ptr<test_support::TempFolder> folder_;
};

// Every test program that includes this header runs in the sandbox (once, whichever of its
// files come first).
inline ::testing::Environment* const sandbox_environment = ::testing::AddGlobalTestEnvironment(new SandboxEnvironment);

// A case on a library state of its own.
class FreshStateTest : public ::testing::Test {
protected:
    FreshLibraryState fresh_state_;
};

// The writable root is the given folder while the object lives.
class ScopedWritableRoot {
public:
    explicit ScopedWritableRoot(const std::string& root) { tovek::tandry::set_writable_root(root); }
    ~ScopedWritableRoot() { tovek::tandry::set_writable_root(""); }
    ScopedWritableRoot(const ScopedWritableRoot&) = delete;
    ScopedWritableRoot& operator=(const ScopedWritableRoot&) = delete;
};

// What the global log received while a test ran.
using test_support::LogCapture;

}  // namespace tandry_test
