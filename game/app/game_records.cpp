/*
 * Reads one number of a saved record and refuses a bad one through in.fail, so that the caller can
 * stop before using it.
 */
#include "game/app/game_records.h"

#include <string>

#include "foundation/object_stream.h"

namespace tovek::harvora {

bool read_record_version(io::IStream& in, std::int32_t newest, const char* what, std::int32_t& version) {
    in >> version;
    if (in.failed()) return false;
    if (version < 0 || version > newest) {
        in.fail("unsupported version " + std::to_string(version) + " of the " + what + " record");
        return false;
    }
    return true;
}

bool read_record_count(io::IStream& in, std::int32_t& count, std::int32_t cap, const char* what, bool marker_allowed,
                       std::int64_t min_bytes_each) {
    in >> count;
    if (in.failed()) return false;
    // With the marker allowed, the stored pair -2, 12 gives a count of 12; a second -2 in place of
    // the 12 is refused below as negative.
    if (marker_allowed && count == -2) {
        in >> count;
        if (in.failed()) return false;
    }
    if (count < 0 || count > cap) {
        in.fail(std::string("Invalid ") + what + " (" + std::to_string(count) + ").");
        return false;
    }
    // An empty list skips the byte check; 10 entries at the default 4 bytes need 40 bytes left.
    return count == 0 || in.check_stored_count(count, what, min_bytes_each);
}

}  // namespace tovek::harvora
