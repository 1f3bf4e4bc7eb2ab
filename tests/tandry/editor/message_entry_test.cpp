// A queued window message as a value, in a binary object stream and as text.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "tandry/editor/message_entry_io.h"

namespace {

using tovek::tandry::MessageEntry;

TEST(MessageEntryValue, ADefaultEntryIsZeroAndCopiesKeepTheirValues) {
    const MessageEntry empty;
    EXPECT_EQ(empty.message(), 0u);
    EXPECT_EQ(empty.wparam(), 0u);
    EXPECT_EQ(empty.lparam(), 0u);

    // The copies are made before the original changes, so a copy that shared its values would show
    // 0x101, 1 and 2 below. 0xFFFFFFFF is the largest 32-bit value and must come through whole.
    MessageEntry original(0x100, 72, 0xFFFFFFFFu);
    const MessageEntry copy(original);
    MessageEntry assigned;
    assigned = original;
    original.set_message(0x101);
    original.set_wparam(1);
    original.set_lparam(2);
    // The cast gives both list elements the same pointer type, which the braced list needs.
    for (const MessageEntry* entry : {&copy, static_cast<const MessageEntry*>(&assigned)}) {
        EXPECT_EQ(entry->message(), 0x100u);
        EXPECT_EQ(entry->wparam(), 72u);
        EXPECT_EQ(entry->lparam(), 0xFFFFFFFFu);
    }
    EXPECT_EQ(original, MessageEntry(0x101, 1, 2));
}

TEST(MessageEntryStream, TwelveLittleEndianBytesThatReadBack) {
    std::stringbuf bytes;
    {
        tovek::io::OStream out(&bytes);
        write_message_entry(out, MessageEntry(0x0201, 0x00000001, 0x00780032));
    }
    const std::string written = bytes.str();
    // The fields follow in the order message, wparam, lparam, lowest byte first: 0x00780032
    // becomes 32 00 78 00. The length is given because the text holds zero bytes and would
    // otherwise end at the first.
    EXPECT_EQ(written, std::string("\x01\x02\x00\x00\x01\x00\x00\x00\x32\x00\x78\x00", 12));

    tovek::io::IStream in(&bytes);
    MessageEntry read;
    read_message_entry(in, read);
    EXPECT_EQ(read, MessageEntry(0x0201, 1, 0x00780032));
}

TEST(MessageEntryStream, AShortReadLeavesTheEntryAsItWas) {
    // Nothing at all, one whole field, and one byte less than an entry.
    for (std::size_t length : {0u, 4u, 11u}) {
        SCOPED_TRACE(length);
        std::stringbuf bytes(std::string("\x01\x02\x00\x00\x01\x00\x00\x00\x32\x00\x78", length));
        tovek::io::IStream in(&bytes);
        // The failure is to be seen through failed() and not as an exception.
        in.exceptions(0);
        MessageEntry entry(7, 8, 9);
        read_message_entry(in, entry);
        EXPECT_TRUE(in.failed());
        EXPECT_EQ(entry, MessageEntry(7, 8, 9));
    }
}

TEST(MessageEntryText, PrintsTheThreeValuesInTheStreamsFormat) {
    std::ostringstream text;
    print_message_entry(text, MessageEntry(256, 72, 4294967295u));
    EXPECT_EQ(text.str(), "{ message = 256, wparam = 72, lparam = 4294967295 }");
    std::ostringstream hex;
    hex << std::hex;
    // The stream's base holds for all three values: 256 prints as 100, 72 as 48 and 10 as a.
    print_message_entry(hex, MessageEntry(256, 72, 10));
    EXPECT_EQ(hex.str(), "{ message = 100, wparam = 48, lparam = a }");
}

}  // namespace
