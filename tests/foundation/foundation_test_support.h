#pragma once
// Shared by the foundation tests: the whole test program runs with its application-data
// folder and its module path inside one temporary folder, so the global log lands there.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <mutex>
#include <string>

#include "foundation/log_file_buf.h"
#include "foundation/path.h"
#include "tests/support/temp_folder.h"

namespace foundation_test {

// Sets an environment variable for the life of a scope.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const std::string& value) : name_(name) {
        if (const char* old = std::getenv(name)) {
            had_ = true;
            old_ = old;
        }
        ::setenv(name, value.c_str(), 1);
    }
    ~ScopedEnv() {
        if (had_) {
            ::setenv(name_, old_.c_str(), 1);
        } else {
            ::unsetenv(name_);
        }
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    const char* name_;
    bool had_ = false;
    std::string old_;
};

// The program's own sandbox: "<root>/data" is the application data, "<root>/bin/foundation_test"
// the module path. Made once per process, before the first test.
class SandboxEnvironment : public ::testing::Environment {
public:
    static SandboxEnvironment*& instance() {
        static SandboxEnvironment* environment = nullptr;
        return environment;
    }
    void SetUp() override {
        folder_ = std::make_unique<test_support::TempFolder>("harvora-foundation");
        folder_->make_folder("bin");
        folder_->make_folder("data");
        ::setenv("XDG_DATA_HOME", data().c_str(), 1);
        tovek::set_module_path(module_path());
        instance() = this;
    }
    void TearDown() override {
        instance() = nullptr;
        folder_.reset();
    }
    std::string root() const { return folder_->path(); }
    std::string data() const { return folder_->file("data"); }
    std::string module_path() const { return folder_->file("bin/foundation_test"); }

private:
    std::unique_ptr<test_support::TempFolder> folder_;
};

inline SandboxEnvironment& sandbox() { return *SandboxEnvironment::instance(); }

inline std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Everything in the global log file so far (pending text written out first).
inline std::string global_log_text() {
    tovek::LogStream* stream = tovek::global_log_stream();
    std::lock_guard<std::recursive_timed_mutex> guard(stream->buffer().lock());
    stream->flush();
    return read_file(stream->buffer().file_path());
}

// What the global log received since the capture was made.
class LogCapture {
public:
    LogCapture() : start_(global_log_text().size()) {}
    std::string text() const {
        std::string all = global_log_text();
        return all.size() > start_ ? all.substr(start_) : std::string();
    }

private:
    std::size_t start_;
};

}  // namespace foundation_test
