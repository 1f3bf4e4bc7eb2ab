#pragma once
// Shared by the tandry tests: the program's per-user data (where the global log goes) lives
// in a temporary folder for the whole run, a case puts the library's process-wide state back
// when it ends, and a test can read what the log received.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <mutex>
#include <string>

#include "foundation/log_file_buf.h"
#include "tandry/app/process_state.h"
#include "tandry/base/writable_copy.h"
#include "tests/support/temp_folder.h"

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

// The library's process-wide values (settings, skins, published managers, installed seams...)
// back to those of a program that set none; what they refer to must be gone first.
inline void reset_tandry_state() { tovek::tandry::reset_process_state_for_tests(); }

// A case after which the library's process-wide state is back to its start.
class StateResettingTest : public ::testing::Test {
protected:
    void TearDown() override { reset_tandry_state(); }
};

// The writable root is the given folder while the object lives.
class ScopedWritableRoot {
public:
    explicit ScopedWritableRoot(const std::string& root) { tovek::tandry::set_writable_root(root); }
    ~ScopedWritableRoot() { tovek::tandry::set_writable_root(""); }
    ScopedWritableRoot(const ScopedWritableRoot&) = delete;
    ScopedWritableRoot& operator=(const ScopedWritableRoot&) = delete;
};

// Everything the global log received since the capture was made.
class LogCapture {
public:
    LogCapture() : start_(all().size()) {}
    std::string text() const {
        const std::string everything = all();
        return everything.size() > start_ ? everything.substr(start_) : std::string();
    }

private:
    static std::string all() {
        tovek::LogStream* stream = tovek::global_log_stream();
        std::lock_guard<std::recursive_timed_mutex> guard(stream->buffer().lock());
        stream->flush();
        std::ifstream in(stream->buffer().file_path(), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    std::size_t start_;
};

}  // namespace tandry_test
