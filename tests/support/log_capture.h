#pragma once
// What the global log received while a test ran, read from the log file through the file the
// log holds open: a sandbox emptied meanwhile (the file's name gone) does not hide it.
//
//     test_support::LogCapture capture;
//     ...;
//     EXPECT_NE(capture.text().find("was kept as"), std::string::npos);
#include <fstream>
#include <iterator>
#include <mutex>
#include <string>

#include "foundation/log_file_buf.h"

namespace test_support {

class LogCapture {
public:
    LogCapture() : start_(all().size()) {}
    // Everything the log received since the capture was made.
    std::string text() const {
        const std::string everything = all();
        return everything.size() > start_ ? everything.substr(start_) : std::string();
    }

private:
    static std::string all() {
        tovek::LogStream* stream = tovek::global_log_stream();
        std::lock_guard<std::recursive_timed_mutex> guard(stream->buffer().lock());
        stream->flush();
        const int descriptor = stream->buffer().crash_descriptor();
        if (descriptor < 0) return std::string();
        std::ifstream in("/proc/self/fd/" + std::to_string(descriptor), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    std::size_t start_;
};

}  // namespace test_support
