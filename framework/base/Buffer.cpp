#include "framework/base/Buffer.h"

#include <algorithm>
#include <cstring>

namespace Lumo {

void Buffer::Clear() {
    data.clear();
    dataBitSize = 0;
    readBitPos = 0;
    writeBitPos = 0;
}

void Buffer::RewindRead() { readBitPos = 0; }

void Buffer::SetData(const void* bytes, std::size_t count) {
    const auto* first = static_cast<const std::uint8_t*>(bytes);
    if (count == 0 || first == nullptr)
        data.clear();
    else
        data.assign(first, first + count);
    dataBitSize = static_cast<std::int64_t>(data.size()) * 8;
}

const std::uint8_t* Buffer::GetData() const { return data.empty() ? nullptr : data.data(); }

std::size_t Buffer::GetDataLength() const { return static_cast<std::size_t>((dataBitSize + 7) / 8); }

bool Buffer::IsAtEnd() const { return readBitPos >= dataBitSize; }

void Buffer::RaiseDataBitSize() {
    dataBitSize = std::max(dataBitSize, writeBitPos);
    // Every byte GetDataLength announces must exist (zeros where nothing was written).
    const auto length = static_cast<std::size_t>((dataBitSize + 7) / 8);
    if (data.size() < length)
        data.resize(length, 0);
}

void Buffer::FillToWritePosition() {
    // After SetData of fewer bytes than the write position has passed, the bytes up to it
    // are zeros, so the appended byte lands where its bits are counted and every byte that
    // GetDataLength announces exists.
    const auto index = static_cast<std::size_t>(writeBitPos / 8);
    if (data.size() < index)
        data.resize(index, 0);
}

std::uint8_t& Buffer::ByteAtWritePosition() {
    // After SetData the bytes need not match the write position; never index past them.
    const auto index = static_cast<std::size_t>(writeBitPos / 8);
    if (index >= data.size())
        data.resize(index + 1, 0);
    return data[index];
}

void Buffer::WriteByte(std::uint8_t value) {
    const int shift = static_cast<int>(writeBitPos % 8);
    if (shift == 0) {
        FillToWritePosition();
        data.push_back(value);
    } else {
        ByteAtWritePosition() |= static_cast<std::uint8_t>(value << shift);
        data.push_back(static_cast<std::uint8_t>(value >> (8 - shift)));
    }
    writeBitPos += 8;
    RaiseDataBitSize();
}

void Buffer::WriteBits(std::int32_t value, int bitCount) {
    bitCount = std::clamp(bitCount, 0, 32);
    auto bits = static_cast<std::uint32_t>(value);
    // Byte by byte rather than bit by bit: a new (zero) byte is appended whenever the write
    // position reaches a byte boundary, and the field's next bits are ORed into it.
    while (bitCount > 0) {
        const int shift = static_cast<int>(writeBitPos % 8);
        if (shift == 0) {
            FillToWritePosition();
            data.push_back(0);
        }
        const int take = std::min(8 - shift, bitCount);
        const std::uint32_t chunk = bits & ((1u << take) - 1u);
        ByteAtWritePosition() |= static_cast<std::uint8_t>(chunk << shift);
        bits = take < 32 ? bits >> take : 0;
        bitCount -= take;
        writeBitPos += take;
    }
    RaiseDataBitSize();
}

void Buffer::WriteBoolean(bool value) { WriteByte(value ? 1 : 0); }

void Buffer::WriteShort(std::int16_t value) {
    const auto bits = static_cast<std::uint16_t>(value);
    WriteByte(static_cast<std::uint8_t>(bits & 0xFF));
    WriteByte(static_cast<std::uint8_t>(bits >> 8));
}

void Buffer::WriteLong(std::int32_t value) {
    const auto bits = static_cast<std::uint32_t>(value);
    for (int i = 0; i < 4; ++i)
        WriteByte(static_cast<std::uint8_t>(bits >> (8 * i)));
}

void Buffer::WriteString(const std::string& text) {
    const std::size_t length = std::min(text.size(), kMaxStringLength);
    WriteShort(static_cast<std::int16_t>(length));
    WriteBytes(text.data(), length);
}

void Buffer::WriteBytes(const void* bytes, std::size_t count) {
    const auto* first = static_cast<const std::uint8_t*>(bytes);
    if (writeBitPos % 8 == 0) {
        // Byte-aligned: the same bytes WriteByte would append, in one go.
        if (count != 0) {
            FillToWritePosition();
            data.insert(data.end(), first, first + count);
        }
        writeBitPos += static_cast<std::int64_t>(count) * 8;
        RaiseDataBitSize();
        return;
    }
    for (std::size_t i = 0; i < count; ++i)
        WriteByte(first[i]);
}

std::uint8_t Buffer::ReadByte() {
    const auto size = static_cast<std::int64_t>(data.size());
    // Both bytes an unaligned read touches must exist; the test is against the stored
    // bytes, not the data size, so the zero bits of a partly written last byte can be read.
    if ((readBitPos + 7) / 8 >= size)
        return 0;
    const auto index = static_cast<std::size_t>(readBitPos / 8);
    const int shift = static_cast<int>(readBitPos % 8);
    std::uint8_t result;
    if (shift == 0)
        result = data[index];
    else
        result = static_cast<std::uint8_t>((data[index] >> shift) | (data[index + 1] << (8 - shift)));
    readBitPos += 8;
    return result;
}

std::int32_t Buffer::ReadBits(int bitCount, bool isSigned) {
    bitCount = std::clamp(bitCount, 0, 32);
    const auto size = static_cast<std::int64_t>(data.size());
    std::uint32_t result = 0;
    std::uint32_t lastBit = 0;
    for (int i = 0; i < bitCount; ++i) {
        const std::int64_t index = readBitPos / 8;
        if (index >= size)
            break;
        lastBit = (data[static_cast<std::size_t>(index)] >> (readBitPos % 8)) & 1u;
        ++readBitPos;
        result |= lastBit << i;
    }
    // Sign extension starts at the requested width even when the data ran out earlier.
    if (isSigned && lastBit != 0 && bitCount < 32)
        result |= ~0u << bitCount;
    return static_cast<std::int32_t>(result);
}

bool Buffer::ReadBoolean() { return ReadByte() != 0; }

std::int16_t Buffer::ReadShort() {
    const std::uint16_t low = ReadByte();
    const std::uint16_t high = ReadByte();
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(low | (high << 8)));
}

std::int32_t Buffer::ReadLong() {
    std::uint32_t result = 0;
    for (int i = 0; i < 4; ++i)
        result |= static_cast<std::uint32_t>(ReadByte()) << (8 * i);
    return static_cast<std::int32_t>(result);
}

std::string Buffer::ReadString() {
    const int length = ReadShort();
    std::string text;
    if (length <= 0)
        return text;
    text.resize(static_cast<std::size_t>(length));
    for (char& c : text)
        c = static_cast<char>(ReadByte());
    return text;
}

void Buffer::ReadBytes(void* bytes, std::size_t count) {
    auto* out = static_cast<std::uint8_t*>(bytes);
    for (std::size_t i = 0; i < count; ++i)
        out[i] = ReadByte();
}

}  // namespace Lumo
