#pragma once
// A queued window message in a binary object stream (three 4-byte little-endian values:
// message, wparam, lparam, nothing between them) and as text, for logs:
// "{ message = 256, wparam = 72, lparam = 2293761 }".
#include <ostream>

#include "foundation/object_stream.h"
#include "tandry/base/message_entry.h"

namespace tovek::tandry {

void write_message_entry(io::OStream& out, const MessageEntry& entry);
// The entry takes the three values only when all three were read.
void read_message_entry(io::IStream& in, MessageEntry& entry);
// Each number in unsigned decimal with the stream's formatting.
void print_message_entry(std::ostream& out, const MessageEntry& entry);

}  // namespace tovek::tandry
