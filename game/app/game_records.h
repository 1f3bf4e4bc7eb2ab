#pragma once
// Checks shared by the readers of the saved game's records: a version newer than the reader
// knows, and a count that is negative, above its cap or larger than the bytes left, fail the
// stream with a clear message (and raise when the stream's mask asks), so a damaged save is
// refused before anything is made for it.
//
//     std::int32_t version = 0, count = 0;
//     if (!read_record_version(in, 0, "inventory", version)) return;
//     if (!read_record_count(in, count, 1024, "section count")) return;
#include <cstdint>

namespace tovek::io {
class IStream;
}

namespace tovek::harvora {

// Reads the int32 version; one below 0 or above `newest` fails the stream with
// "unsupported version N of the <what> record". Whether reading may go on.
bool read_record_version(io::IStream& in, std::int32_t newest, const char* what, std::int32_t& version);

// Reads an int32 count (with `marker_allowed`, -2 announces the real count that follows); one
// below 0, above `cap`, or needing more than `min_bytes_each` bytes each beyond the bytes left
// fails the stream. Whether reading may go on.
bool read_record_count(io::IStream& in, std::int32_t& count, std::int32_t cap, const char* what,
                       bool marker_allowed = false, std::int64_t min_bytes_each = 4);

}  // namespace tovek::harvora
