#pragma once
// A growable byte array written and read bit by bit. Bit i of the buffer is bit (i mod 8)
// of byte (i div 8), bit 0 being the least significant; multi-bit values are stored least
// significant bit first and multi-byte values least significant byte first. Nothing is
// padded or aligned, so a value written at an odd bit position continues across the byte
// boundary. Demo files and bug reports carry these bytes as they stand, so the bit order and
// the field widths here are a file format.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace Lumo {

class Buffer {
public:
    // Longest string WriteString stores: its length travels as a signed 16-bit value.
    static constexpr std::size_t kMaxStringLength = 32767;

    Buffer() = default;
    virtual ~Buffer() = default;

    // Empties the bytes and sets the data size and both positions to 0.
    void Clear();
    // Moves the read position back to the first bit; nothing else changes.
    void RewindRead();
    // Replaces the bytes with a copy of count bytes; the data size becomes 8 * count bits.
    // Neither position moves.
    void SetData(const void* data, std::size_t count);

    // The first byte, or null when the buffer holds no bytes.
    const std::uint8_t* GetData() const;
    // (data bit size + 7) / 8.
    std::size_t GetDataLength() const;
    // True once the read position has reached the data size.
    bool IsAtEnd() const;

    std::int64_t GetDataBitSize() const { return dataBitSize; }
    std::int64_t GetReadBitPosition() const { return readBitPos; }
    std::int64_t GetWriteBitPosition() const { return writeBitPos; }

    void WriteByte(std::uint8_t value);
    // The low bitCount bits of value (at most 32), bit 0 first.
    void WriteBits(std::int32_t value, int bitCount);
    // A whole byte: 1 for true, 0 for false.
    void WriteBoolean(bool value);
    void WriteShort(std::int16_t value);
    void WriteLong(std::int32_t value);
    // A 16-bit length and then the bytes, no terminator. Text beyond kMaxStringLength bytes is
    // not written, so that ReadString gets back exactly what the length announces.
    void WriteString(const std::string& text);
    void WriteBytes(const void* data, std::size_t count);

    // 0 without moving when fewer than 8 bits are left in the byte array.
    std::uint8_t ReadByte();
    // bitCount bits (at most 32), bit 0 first; sign-extended from bit bitCount - 1 when
    // isSigned is set. Stops early at the end of the byte array.
    std::int32_t ReadBits(int bitCount, bool isSigned);
    bool ReadBoolean();
    std::int16_t ReadShort();
    std::int32_t ReadLong();
    // A length of 0 or less (a stored length of 0x8000 or more) gives the empty string.
    std::string ReadString();
    void ReadBytes(void* data, std::size_t count);

private:
    void RaiseDataBitSize();
    void FillToWritePosition();
    std::uint8_t& ByteAtWritePosition();

    std::vector<std::uint8_t> data;
    // 64-bit so that no buffer size can overflow a bit position.
    std::int64_t dataBitSize = 0;
    std::int64_t readBitPos = 0;
    std::int64_t writeBitPos = 0;
};

}  // namespace Lumo
