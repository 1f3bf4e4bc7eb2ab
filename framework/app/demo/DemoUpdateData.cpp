/*
 * Packs an update's step and ended songs into bytes and unpacks them again. The song count is not
 * stored: the reader works it out from the bytes left after the step, so this data has to come
 * last in its buffer.
 */
#include "framework/app/demo/DemoUpdateData.h"

#include <utility>

namespace Lumo {

namespace {

constexpr std::size_t kLongBytes = 4;

}  // namespace

void WriteDemoUpdateData(Buffer& buffer, const DemoUpdateData& data)
{
    std::uint8_t bytes[sizeof(std::uint64_t)];
    std::uint8_t length = 0;
    std::uint64_t step = data.stepUs;
    // A step of 0 still writes one byte; 300 writes 0x2C, 0x01 with a length of 2.
    do {
        bytes[length++] = static_cast<std::uint8_t>(step & 0xFFu);
        step >>= 8;
    } while (step != 0);
    buffer.WriteByte(length);
    buffer.WriteBytes(bytes, length);
    for (const int song : data.endedSongs)
        buffer.WriteLong(song);
}

bool ReadDemoUpdateData(Buffer& buffer, DemoUpdateData& data)
{
    const std::size_t total = buffer.GetDataLength();
    const std::size_t start = static_cast<std::size_t>(buffer.GetReadBitPosition() / 8);
    if (start >= total)
        return false;
    const std::size_t length = buffer.ReadByte();
    const std::size_t rest = total - start - 1;
    // Of 11 bytes with a length of 2, 8 remain, which makes two songs.
    if (length < 1 || length > sizeof(std::uint64_t) || length > rest || (rest - length) % kLongBytes != 0)
        return false;
    DemoUpdateData read;
    std::uint8_t bytes[sizeof(std::uint64_t)];
    buffer.ReadBytes(bytes, length);
    for (std::size_t i = length; i-- > 0;)
        read.stepUs = (read.stepUs << 8) | bytes[i];
    for (std::size_t songs = (rest - length) / kLongBytes; songs > 0; --songs)
        read.endedSongs.push_back(buffer.ReadLong());
    data = std::move(read);
    return true;
}

}  // namespace Lumo
