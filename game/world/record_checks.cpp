/*
 * Reads the versions, counts, strings and floats of saved records and turns down values outside
 * their limits. Each reader parses into a local and assigns the caller's variable only after its
 * checks pass, so a false answer leaves that variable as it was. Values turned down here go
 * through refuse_record, which fails the stream with a message, so the readers that follow on the
 * same stream stop as well.
 */
#include "game/world/record_checks.h"

#include <cmath>
#include <string>
#include <utility>

#include "foundation/object_stream.h"

namespace tovek::harvora {

namespace {

// Reads an int32; whether it arrived on a stream that was good before.
bool read_int(io::IStream& in, std::int32_t& value) {
    if (!in.good()) return false;
    std::int32_t read = 0;
    in >> read;
    if (in.failed()) return false;
    value = read;
    return true;
}

}  // namespace

bool refuse_record(io::IStream& in, const char* record, const char* problem) {
    in.fail(std::string(record) + ": " + problem);
    return false;
}

bool read_record_version(io::IStream& in, const char* record, std::int32_t newest, std::int32_t& version) {
    std::int32_t read = 0;
    if (!in.read_version(record, read)) return false;
    version = read > newest ? newest : read;
    return true;
}

bool read_known_record_version(io::IStream& in, const char* record, std::int32_t newest, std::int32_t& version) {
    std::int32_t read = 0;
    if (!in.read_version(record, read)) return false;
    if (read > newest) {
        return refuse_record(in, record, ("unsupported version " + std::to_string(read) + ".").c_str());
    }
    version = read;
    return true;
}

bool read_record_count(io::IStream& in, const char* what, std::int32_t cap, std::int32_t min_bytes_each,
                       std::int32_t& count, bool allow_marker) {
    std::int32_t read = 0;
    if (!read_int(in, read)) return false;
    // One marker is skipped at most: -2 then 5 gives 5, while -2 then -2 leaves -2, which is
    // refused below as negative.
    if (allow_marker && read == -2 && !read_int(in, read)) return false;
    const std::int64_t left = in.bytes_left();
    // The product is taken in 64 bits so that a huge count cannot wrap round and seem to fit. With
    // 20 bytes left and 8 a unit, 2 passes (16) and 3 is refused (24). A negative bytes_left turns
    // this test off and leaves only the cap.
    const bool fits = left < 0 || static_cast<std::int64_t>(read) * min_bytes_each <= left;
    if (read < 0 || read > cap || !fits) {
        return refuse_record(in, what, ("invalid count " + std::to_string(read) + ".").c_str());
    }
    count = read;
    return true;
}

bool read_record_string(io::IStream& in, const char* what, std::int32_t cap, std::string& text) {
    std::int32_t length = 0;
    if (!read_int(in, length)) return false;
    if (length == -1) length = 0;
    const std::int64_t left = in.bytes_left();
    // The length is checked before the string is allocated, so a damaged length cannot ask for
    // more than cap bytes.
    if (length < 0 || length > cap || (left >= 0 && length > left)) {
        return refuse_record(in, what, ("invalid count " + std::to_string(length) + ".").c_str());
    }
    std::string read(static_cast<std::size_t>(length), '\0');
    if (length > 0 && !in.read_bytes(read.data(), read.size())) return false;
    text = std::move(read);
    return true;
}

bool read_finite_float(io::IStream& in, const char* what, float& value) {
    if (!in.good()) return false;
    float read = 0.0f;
    in >> read;
    if (in.failed()) return false;
    if (!std::isfinite(read)) return refuse_record(in, what, "the number is not finite.");
    value = read;
    return true;
}

}  // namespace tovek::harvora
