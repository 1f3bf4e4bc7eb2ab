/*
 * Pins down the byte layout and the edge behaviour of a bit-addressed buffer whose fields are
 * packed back to back, lowest bit first, with multi-byte values low byte first. A table of writes
 * is checked against exact bytes and bit counts. The read and write positions are separate and
 * counted in bits, so a test can read what it wrote without rewinding. The later tests cover reads
 * past the end, strings whose length and data disagree, and data replaced under positions that
 * have already moved.
 */
#include "framework/base/Buffer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes BytesOf(const Lumo::Buffer& buffer) {
    const std::uint8_t* data = buffer.GetData();
    return data ? Bytes(data, data + buffer.GetDataLength()) : Bytes();
}

struct WriteCase {
    const char* name;
    std::function<void(Lumo::Buffer&)> write;
    Bytes expected;
    std::int64_t bits;
};

// A case prints as its name, not byte by byte (its padding and its strings' unused bytes
// are never set).
void PrintTo(const WriteCase& c, std::ostream* os) { *os << c.name; }

class BufferWriteTest : public testing::TestWithParam<WriteCase> {};

TEST_P(BufferWriteTest, WritesExactBytesAndBitCount) {
    const WriteCase& c = GetParam();
    Lumo::Buffer buffer;
    c.write(buffer);
    EXPECT_EQ(BytesOf(buffer), c.expected);
    EXPECT_EQ(buffer.GetWriteBitPosition(), c.bits);
    EXPECT_EQ(buffer.GetDataBitSize(), c.bits);
    // The byte count rounds up, so a partly filled last byte counts whole: 9 bits give (9 + 7) / 8
    // = 2 bytes.
    EXPECT_EQ(buffer.GetDataLength(), static_cast<std::size_t>((c.bits + 7) / 8));
}

// UnalignedShort shows the packing: after four zero bits, 0x1234 sits four bits up as 0x12340,
// stored as 40 23 01. In UnalignedBytes, 0xCDAB shifted by 3 with the leading 1 is 0x66D59, hence
// 59 6D 06. The last argument turns each name into part of the test's name, so names must be
// unique and hold only letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Layouts, BufferWriteTest,
    testing::Values(
        WriteCase{"BitThenByte", [](Lumo::Buffer& b) { b.WriteBits(1, 1); b.WriteByte(0xFF); }, {0xFF, 0x01}, 9},
        WriteCase{"Short", [](Lumo::Buffer& b) { b.WriteShort(0x1234); }, {0x34, 0x12}, 16},
        WriteCase{"NegativeShort", [](Lumo::Buffer& b) { b.WriteShort(-2); }, {0xFE, 0xFF}, 16},
        WriteCase{"Long", [](Lumo::Buffer& b) { b.WriteLong(0x12345678); }, {0x78, 0x56, 0x34, 0x12}, 32},
        WriteCase{"NegativeLong", [](Lumo::Buffer& b) { b.WriteLong(-2); }, {0xFE, 0xFF, 0xFF, 0xFF}, 32},
        WriteCase{"String", [](Lumo::Buffer& b) { b.WriteString("abc"); }, {0x03, 0x00, 0x61, 0x62, 0x63}, 40},
        WriteCase{"EmptyString", [](Lumo::Buffer& b) { b.WriteString(""); }, {0x00, 0x00}, 16},
        WriteCase{"BooleanTakesAByte", [](Lumo::Buffer& b) { b.WriteBoolean(true); b.WriteBoolean(false); },
                  {0x01, 0x00}, 16},
        WriteCase{"FieldSharesByte",
                  [](Lumo::Buffer& b) { b.WriteBits(1, 1); b.WriteBits(0, 1); b.WriteBits(1, 1); b.WriteBits(31, 5); },
                  {0xFD}, 8},
        WriteCase{"HighBitsIgnored", [](Lumo::Buffer& b) { b.WriteBits(0x7FF, 3); }, {0x07}, 3},
        WriteCase{"ThirtyTwoBits", [](Lumo::Buffer& b) { b.WriteBits(-1, 32); }, {0xFF, 0xFF, 0xFF, 0xFF}, 32},
        WriteCase{"UnalignedShort", [](Lumo::Buffer& b) { b.WriteBits(0, 4); b.WriteShort(0x1234); },
                  {0x40, 0x23, 0x01}, 20},
        WriteCase{"UnalignedBytes",
                  [](Lumo::Buffer& b) { const std::uint8_t x[] = {0xAB, 0xCD}; b.WriteBits(1, 3); b.WriteBytes(x, 2); },
                  {0x59, 0x6D, 0x06}, 19},
        WriteCase{"AlignedBytes",
                  [](Lumo::Buffer& b) { const std::uint8_t x[] = {0xAB, 0xCD}; b.WriteByte(1); b.WriteBytes(x, 2); },
                  {0x01, 0xAB, 0xCD}, 24},
        WriteCase{"ZeroBits", [](Lumo::Buffer& b) { b.WriteBits(5, 0); }, {}, 0}),
    [](const testing::TestParamInfo<WriteCase>& info) { return std::string(info.param.name); });

TEST(BufferTest, ReadsBackBitThenByte) {
    Lumo::Buffer buffer;
    buffer.WriteBits(1, 1);
    buffer.WriteByte(0xFF);
    EXPECT_EQ(buffer.ReadBits(1, false), 1);
    EXPECT_EQ(buffer.ReadByte(), 0xFF);
    EXPECT_EQ(buffer.GetReadBitPosition(), 9);
    EXPECT_TRUE(buffer.IsAtEnd());
}

// A signed read copies the field's top bit upwards. The low three bits of 0x45 are 101: unsigned
// that is 5, signed the top 1 makes it 5 - 8 = -3. Two bits give 01, whose top bit is 0, so the
// result stays 1.
TEST(BufferTest, ReadBitsSignExtension) {
    struct Case {
        int bits;
        bool isSigned;
        std::int32_t expected;
    };
    const Case cases[] = {{3, true, -3}, {3, false, 5}, {2, true, 1}, {1, true, -1}, {8, true, 0x45}};
    for (const Case& c : cases) {
        Lumo::Buffer buffer;
        buffer.WriteByte(0x45);  // bits 1, 0, 1, 0, 0, 0, 1, 0
        EXPECT_EQ(buffer.ReadBits(c.bits, c.isSigned), c.expected) << c.bits << " bits, signed " << c.isSigned;
    }
}

// The same value changes meaning with the width. 0x12345 has bit 16 set: in 17 bits that is the
// sign, so the bits from 17 up are filled and give 0xFFFF2345, while in 18 bits the sign bit is 0
// and the value returns unchanged. At 32 bits nothing is left to extend, so both kinds of read
// agree.
TEST(BufferTest, WideFieldsRoundTrip) {
    const struct {
        std::int32_t value;
        int bits;
        bool isSigned;
        std::int32_t expected;
    } cases[] = {
        {0x40000000, 31, true, static_cast<std::int32_t>(0xC0000000u)},
        {0x40000000, 31, false, 0x40000000},
        {-5, 32, true, -5},
        {-5, 32, false, -5},
        {0x12345, 17, true, static_cast<std::int32_t>(0xFFFF2345u)},
        {0x12345, 18, true, 0x12345},
    };
    for (const auto& c : cases) {
        Lumo::Buffer buffer;
        buffer.WriteBits(1, 3);  // unaligned start
        buffer.WriteBits(c.value, c.bits);
        buffer.ReadBits(3, false);
        EXPECT_EQ(buffer.ReadBits(c.bits, c.isSigned), c.expected) << c.value << " in " << c.bits << " bits";
    }
}

// The sign comes from the last bit that could be read, not from bit 3 of the requested field: the
// value so far is 1, bits 1 to 3 stay 0, and bits 4 to 31 are set.
TEST(BufferTest, SignExtensionStartsAtRequestedWidthWhenDataRunsOut) {
    Lumo::Buffer buffer;
    buffer.WriteByte(0x80);
    buffer.ReadBits(7, false);
    // Only one bit (a 1) is left; bits from 4 upwards are set by the sign extension.
    EXPECT_EQ(buffer.ReadBits(4, true), static_cast<std::int32_t>(0xFFFFFFF1u));
    EXPECT_EQ(buffer.GetReadBitPosition(), 8);
}

// Reads on an empty buffer return zero or an empty string instead of failing, so the value alone
// cannot tell a missing field from a stored zero.
TEST(BufferTest, EmptyBufferReadsZeros) {
    Lumo::Buffer buffer;
    EXPECT_EQ(buffer.ReadByte(), 0);
    EXPECT_EQ(buffer.GetReadBitPosition(), 0);
    EXPECT_EQ(buffer.ReadLong(), 0);
    EXPECT_EQ(buffer.ReadBits(12, true), 0);
    EXPECT_EQ(buffer.ReadString(), "");
    EXPECT_TRUE(buffer.IsAtEnd());
    EXPECT_EQ(buffer.GetData(), nullptr);
    EXPECT_EQ(buffer.GetDataLength(), 0u);
}

// The buffer holds 11 bits in two bytes. The first ReadByte takes bits 4 to 11, so the read
// position reaches 12, one past the write position. The second would need bits 12 to 19, and since
// byte 2 is absent it returns 0 and does not move.
TEST(BufferTest, ReadByteNeedsBothBytesOfAnUnalignedRead) {
    Lumo::Buffer buffer;
    buffer.WriteByte(0xF0);
    buffer.WriteBits(0, 3);
    buffer.ReadBits(4, false);
    // Byte 1 exists, so 8 bits from bit 4 can be read (its unwritten bits are 0).
    EXPECT_EQ(buffer.ReadByte(), 0x0F);
    EXPECT_EQ(buffer.GetReadBitPosition(), 12);
    EXPECT_EQ(buffer.ReadByte(), 0);  // would need byte 2
    EXPECT_EQ(buffer.GetReadBitPosition(), 12);
}

TEST(BufferTest, ReadPastEndFillsWithZeros) {
    Lumo::Buffer buffer;
    buffer.WriteByte(7);
    // Filled with 9 so that the zeros found afterwards must have been written by ReadBytes.
    std::uint8_t bytes[4] = {9, 9, 9, 9};
    buffer.ReadBytes(bytes, 4);
    EXPECT_EQ(Bytes(bytes, bytes + 4), (Bytes{7, 0, 0, 0}));
}

// After the 3-bit field no later field starts on a byte boundary, so each type is written and read
// unaligned. The fields add up to 3 + 56 + 8 + 32 + 7 + 16 + 24 + 8 = 154 bits.
TEST(BufferTest, RoundTripOfMixedFields) {
    Lumo::Buffer buffer;
    const std::uint8_t raw[] = {1, 2, 3};
    buffer.WriteBits(5, 3);
    buffer.WriteString("hello");
    buffer.WriteBoolean(true);
    buffer.WriteLong(-123456789);
    buffer.WriteBits(-5, 7);
    buffer.WriteShort(-30000);
    buffer.WriteBytes(raw, 3);
    buffer.WriteByte(0xA5);

    EXPECT_EQ(buffer.ReadBits(3, false), 5);
    EXPECT_EQ(buffer.ReadString(), "hello");
    EXPECT_TRUE(buffer.ReadBoolean());
    EXPECT_EQ(buffer.ReadLong(), -123456789);
    EXPECT_EQ(buffer.ReadBits(7, true), -5);
    EXPECT_EQ(buffer.ReadShort(), -30000);
    std::uint8_t back[3] = {};
    buffer.ReadBytes(back, 3);
    EXPECT_EQ(Bytes(back, back + 3), Bytes(raw, raw + 3));
    EXPECT_EQ(buffer.ReadByte(), 0xA5);
    EXPECT_TRUE(buffer.IsAtEnd());
    EXPECT_EQ(buffer.GetReadBitPosition(), buffer.GetWriteBitPosition());
}

TEST(BufferTest, StringLengthOf0x8000OrMoreReadsEmpty) {
    Lumo::Buffer buffer;
    // The length is stored low byte first, so 00 80 is 0x8000, the first value that is negative as
    // a signed 16-bit number. Only the length is consumed: the position stops at 16, before the
    // two letters.
    const std::uint8_t data[] = {0x00, 0x80, 'a', 'b'};
    buffer.SetData(data, sizeof data);
    EXPECT_EQ(buffer.ReadString(), "");
    EXPECT_EQ(buffer.GetReadBitPosition(), 16);
}

// Data read from a file may announce more than it holds: the missing bytes read as zeros and
// the read position stops at the last whole byte.
TEST(BufferTest, StringLongerThanTheDataFillsWithZeros) {
    const struct {
        Bytes data;
        std::string text;
        std::int64_t readPosition;
    } cases[] = {
        {{0x05, 0x00, 'a', 'b'}, std::string("ab\0\0\0", 5), 32},
        {{0x02, 0x00}, std::string(2, '\0'), 16},
        {{0x03}, std::string(3, '\0'), 8},  // even the length's high byte is missing
        {{0x01, 0x00, 'z', 'q'}, "z", 24},
    };
    for (const auto& c : cases) {
        Lumo::Buffer buffer;
        buffer.SetData(c.data.data(), c.data.size());
        EXPECT_EQ(buffer.ReadString(), c.text) << c.data.size();
        EXPECT_EQ(buffer.GetReadBitPosition(), c.readPosition) << c.data.size();
    }
}

// WriteString cuts text at 32767 characters, the longest length that ReadString accepts. Without
// the cut, a length of 32768 would read back as empty and leave the text in front of the next
// field.
TEST(BufferTest, LongStringsAreCutSoTheyReadBack) {
    struct Case {
        std::size_t length;
        std::size_t stored;
    };
    const Case cases[] = {{32766, 32766}, {32767, 32767}, {32768, 32767}, {70000, 32767}};
    for (const Case& c : cases) {
        std::string text(c.length, 'x');
        for (std::size_t i = 0; i < text.size(); ++i) text[i] = static_cast<char>('a' + i % 26);
        Lumo::Buffer buffer;
        buffer.WriteString(text);
        buffer.WriteByte(0x5A);
        EXPECT_EQ(buffer.GetDataLength(), 2 + c.stored + 1) << c.length;
        EXPECT_EQ(buffer.ReadString(), text.substr(0, c.stored)) << c.length;
        EXPECT_EQ(buffer.ReadByte(), 0x5A) << "the next field follows the stored text, length " << c.length;
    }
}

// SetData replaces the bytes and the data size but leaves both positions: the read position stays
// at 8, so the next byte is the second one, 20. After the rewind the four bytes 0A 14 1E 28 form
// 0x281E140A.
TEST(BufferTest, SetDataKeepsPositions) {
    Lumo::Buffer buffer;
    buffer.WriteShort(0x0102);
    buffer.ReadByte();
    const std::uint8_t data[] = {10, 20, 30, 40};
    buffer.SetData(data, sizeof data);
    EXPECT_EQ(buffer.GetDataBitSize(), 32);
    EXPECT_EQ(buffer.GetDataLength(), 4u);
    EXPECT_EQ(buffer.GetReadBitPosition(), 8);
    EXPECT_EQ(buffer.GetWriteBitPosition(), 16);
    EXPECT_EQ(buffer.ReadByte(), 20);
    buffer.RewindRead();
    EXPECT_EQ(buffer.ReadLong(), 0x281E140A);
}

// The write position stays at bit 67 although one byte is left, so the next writes land beyond the
// new data. The position still advances by exactly the bits written, to 84.
TEST(BufferTest, WritingAfterShrinkingSetDataStaysInsideTheBytes) {
    Lumo::Buffer buffer;
    for (int i = 0; i < 8; ++i) buffer.WriteByte(0);
    buffer.WriteBits(1, 3);  // write position 67
    const std::uint8_t data[] = {1};
    buffer.SetData(data, 1);
    buffer.WriteByte(0xFF);
    buffer.WriteBits(1, 9);
    EXPECT_EQ(buffer.GetWriteBitPosition(), 67 + 8 + 9);
    EXPECT_GE(buffer.GetDataLength(), 1u);
}

// SetData of fewer bytes than the write position has passed: whatever is written next, every
// byte that GetDataLength announces exists (the gap reads as zeros), so a caller copying
// GetDataLength bytes from GetData stays inside them.
TEST(BufferTest, WritingAfterShrinkingSetDataKeepsEveryAnnouncedByte) {
    const struct {
        const char* name;
        std::function<void(Lumo::Buffer&)> write;
        Bytes expected;
    } cases[] = {
        {"Byte", [](Lumo::Buffer& b) { b.WriteByte(0xFF); }, {1, 0, 0, 0, 0, 0, 0, 0, 0xFF}},
        {"Boolean", [](Lumo::Buffer& b) { b.WriteBoolean(true); }, {1, 0, 0, 0, 0, 0, 0, 0, 0x01}},
        {"Short", [](Lumo::Buffer& b) { b.WriteShort(0x1234); }, {1, 0, 0, 0, 0, 0, 0, 0, 0x34, 0x12}},
        {"Bytes",
         [](Lumo::Buffer& b) { const std::uint8_t x[] = {0xAB, 0xCD}; b.WriteBytes(x, 2); },
         {1, 0, 0, 0, 0, 0, 0, 0, 0xAB, 0xCD}},
        {"Bits", [](Lumo::Buffer& b) { b.WriteBits(5, 3); }, {1, 0, 0, 0, 0, 0, 0, 0, 0x05}},
        {"String", [](Lumo::Buffer& b) { b.WriteString("a"); }, {1, 0, 0, 0, 0, 0, 0, 0, 0x01, 0x00, 'a'}},
        // Writing nothing still raises the data size to the write position.
        {"NoBits", [](Lumo::Buffer& b) { b.WriteBits(5, 0); }, {1, 0, 0, 0, 0, 0, 0, 0}},
        {"NoBytes", [](Lumo::Buffer& b) { b.WriteBytes(nullptr, 0); }, {1, 0, 0, 0, 0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        Lumo::Buffer buffer;
        buffer.WriteLong(-1);
        buffer.WriteLong(-1);  // write position 64
        const std::uint8_t data[] = {1};
        // The write position is at byte 8, so bytes 1 to 7 form the gap; they must read as zeros,
        // not as the 0xFF bytes stored there before.
        buffer.SetData(data, 1);
        c.write(buffer);
        EXPECT_EQ(BytesOf(buffer), c.expected) << c.name;
        buffer.RewindRead();
        EXPECT_EQ(buffer.ReadByte(), 1) << c.name;
    }
}

TEST(BufferTest, ClearEmptiesEverything) {
    Lumo::Buffer buffer;
    buffer.WriteLong(5);
    buffer.ReadByte();
    buffer.Clear();
    EXPECT_EQ(buffer.GetData(), nullptr);
    EXPECT_EQ(buffer.GetDataBitSize(), 0);
    EXPECT_EQ(buffer.GetReadBitPosition(), 0);
    EXPECT_EQ(buffer.GetWriteBitPosition(), 0);
    // This byte must end up as the only one, which shows that writing starts again from the front.
    buffer.WriteByte(3);
    EXPECT_EQ(BytesOf(buffer), Bytes{3});
}

}  // namespace
