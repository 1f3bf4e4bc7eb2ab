#pragma once
// The checks every farm record reader makes before it trusts what it read: counts that fit the
// bytes left and a cap, and finite floats; versions are taken as they come but for negative ones,
// which no writer writes, and the few records that name the versions they read. Each fails the
// stream with a text that names the record (the stream raises io::Failure when its exception
// mask asks for it) and answers false; a stream that had already failed answers false and stays
// as it is.
//
//     if (!read_record_version(in, "ridge", 0, version)) return;
//     if (!read_record_count(in, "ridge list", max_ridges, 8, count)) return;
#include <cstdint>
#include <string>

namespace tovek::io {
class IStream;
}

namespace tovek::harvora {

// An int32 version of 0 or more (io::IStream::read_version; a negative one fails the stream): one
// above newest is read as newest (the reader reads the fields it knows).
[[nodiscard]] bool read_record_version(io::IStream& in, const char* record, std::int32_t newest, std::int32_t& version);
// An int32 version between 0 and newest, for records that take only the versions they know;
// "<record>: unsupported version N." otherwise.
[[nodiscard]] bool read_known_record_version(io::IStream& in, const char* record, std::int32_t newest,
                                             std::int32_t& version);

// An int32 count (with allow_marker, -2 first announces the real count) between 0 and cap, and
// no more than the bytes left allow at min_bytes_each a unit; "<what>: invalid count N." otherwise.
bool read_record_count(io::IStream& in, const char* what, std::int32_t cap, std::int32_t min_bytes_each,
                       std::int32_t& count, bool allow_marker = true);

// A float that is neither infinite nor NaN; "<what>: the number is not finite." otherwise.
[[nodiscard]] bool read_finite_float(io::IStream& in, const char* what, float& value);

// A string (int32 length, -1 and 0 giving the empty text, then the bytes) of at most cap bytes;
// "<what>: invalid count N." otherwise.
[[nodiscard]] bool read_record_string(io::IStream& in, const char* what, std::int32_t cap, std::string& text);

// Fails the stream with "<record>: <problem>" and answers false.
bool refuse_record(io::IStream& in, const char* record, const char* problem);

}  // namespace tovek::harvora
