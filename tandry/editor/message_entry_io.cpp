/*
 * Writes, reads and prints a window message as three numbers; writer and reader must keep the same
 * order of values.
 */
#include "tandry/editor/message_entry_io.h"

#include <cstdint>

namespace tovek::tandry {

void write_message_entry(io::OStream& out, const MessageEntry& entry) {
    out << entry.message() << entry.wparam() << entry.lparam();
}

void read_message_entry(io::IStream& in, MessageEntry& entry) {
    std::uint32_t message = 0;
    std::uint32_t wparam = 0;
    std::uint32_t lparam = 0;
    in >> message >> wparam >> lparam;
    // The values wait in locals until here, so a failed read leaves the entry untouched.
    if (in.failed()) return;
    entry = MessageEntry(message, wparam, lparam);
}

void print_message_entry(std::ostream& out, const MessageEntry& entry) {
    out << "{ message = " << entry.message() << ", wparam = " << entry.wparam() << ", lparam = " << entry.lparam()
        << " }";
}

}  // namespace tovek::tandry
