/*
 * Turns demo records into a packed run of bits and back. A record is a 4-bit distance in updates,
 * a bit for mouse or other, a kind of 1 or 5 bits, and a payload whose layout depends on the kind.
 * Writing takes two calls on the same buffer, WriteDemoRecordStart and then WriteDemoPayload,
 * while ReadDemoRecord does both parts at once. Fields follow each other without alignment, so one
 * wrong width shifts everything after it; the write and read sides must change together. The
 * reader checks the bits left before it reads a payload, so a log that was cut short is reported
 * as damaged.
 */
#include "framework/app/demo/DemoRecords.h"

#include <algorithm>

namespace Lumo {

namespace {

// Holds 0 to 15; longer gaps are bridged with filler records.
constexpr int kDeltaBits = 4;
constexpr int kMouseKindBits = 1;
constexpr int kKindBits = 5;
// Signed, so -32 to 31 for each axis.
constexpr int kMoveBits = 6;
// Signed, so -4 to 3, enough for the click counts -2 to 3.
constexpr int kClickCountBits = 3;
// Unsigned, 0 to 4095.
constexpr int kCoordinateBits = 12;
// These two are 64 bits wide so that a length times 8 cannot overflow: the largest 32-bit length
// would give about 17 billion bits.
constexpr std::int64_t kLongBits = 32;
constexpr std::int64_t kByteBits = 8;

// The payload of a kind that carries one long length and then the bytes; false when the
// length is negative or more than the bytes left.
bool ReadCountedBytes(Buffer& buffer, std::string& bytes)
{
    if (DemoBitsLeft(buffer) < kLongBits)
        return false;
    const std::int32_t length = buffer.ReadLong();
    // Tested before the resize, so that a damaged length does not ask for a huge block of memory.
    // A length of 10 needs 80 bits still to come.
    if (length < 0 || static_cast<std::int64_t>(length) * kByteBits > DemoBitsLeft(buffer))
        return false;
    bytes.resize(static_cast<std::size_t>(length));
    buffer.ReadBytes(bytes.data(), bytes.size());
    return true;
}

// The layout that ReadCountedBytes expects: a 32-bit length, then the bytes.
void WriteCountedBytes(Buffer& buffer, const std::string& bytes)
{
    buffer.WriteLong(static_cast<std::int32_t>(bytes.size()));
    buffer.WriteBytes(bytes.data(), bytes.size());
}

// A move takes 12 bits, a button 4. The offsets and the click count are read as signed, since a
// move to the left or a right button is negative.
bool ReadMousePayload(Buffer& buffer, DemoRecord& record)
{
    if (record.kind == demo_mouse::kMoveBy) {
        if (DemoBitsLeft(buffer) < 2 * kMoveBits)
            return false;
        record.x = buffer.ReadBits(kMoveBits, true);
        record.y = buffer.ReadBits(kMoveBits, true);
        return true;
    }
    if (DemoBitsLeft(buffer) < 1 + kClickCountBits)
        return false;
    record.flag = buffer.ReadBits(1, false) != 0;
    record.value = buffer.ReadBits(kClickCountBits, true);
    return true;
}

// Fills in the fields that belong to the record's kind. False means that the log ends inside the
// payload or that a length in it is impossible; the record may then be partly filled and must not
// be used.
bool ReadPayload(Buffer& buffer, DemoRecord& record)
{
    if (record.mouse)
        return ReadMousePayload(buffer, record);
    const auto has = [&buffer](std::int64_t bits) { return DemoBitsLeft(buffer) >= bits; };
    switch (record.kind) {
        case demo_kind::kMouseTo:
            if (!has(2 * kCoordinateBits))
                return false;
            record.x = buffer.ReadBits(kCoordinateBits, false);
            record.y = buffer.ReadBits(kCoordinateBits, false);
            return true;
        case demo_kind::kActivate:
            if (!has(1))
                return false;
            record.flag = buffer.ReadBits(1, false) != 0;
            return true;
        case demo_kind::kMinimize:
            // This flag takes a whole byte in the log, unlike the one-bit flags of the other
            // kinds.
            if (!has(kByteBits))
                return false;
            record.flag = buffer.ReadBoolean();
            return true;
        case demo_kind::kKeyDown:
        case demo_kind::kKeyUp:
            if (!has(8))
                return false;
            record.value = buffer.ReadBits(8, false);
            return true;
        case demo_kind::kChar: {
            if (!has(1))
                return false;
            record.flag = buffer.ReadBits(1, false) != 0;
            // The flag has to be read first, as it decides whether 16 or 8 bits follow.
            const int bits = record.flag ? 16 : 8;
            if (!has(bits))
                return false;
            record.value = buffer.ReadBits(bits, false);
            return true;
        }
        case demo_kind::kRegistryRead:
            if (!has(1))
                return false;
            record.flag = buffer.ReadBits(1, false) != 0;
            // A failed read ends after its flag bit, just as it was written.
            if (!record.flag)
                return true;
            if (!has(kLongBits))
                return false;
            record.value = buffer.ReadLong();
            return ReadCountedBytes(buffer, record.bytes);
        case demo_kind::kRegistryWrite:
            if (!has(1))
                return false;
            record.flag = buffer.ReadBits(1, false) != 0;
            return true;
        case demo_kind::kFileRead:
            if (!has(1))
                return false;
            record.flag = buffer.ReadBits(1, false) != 0;
            return !record.flag || ReadCountedBytes(buffer, record.bytes);
        case demo_kind::kTransfer: {
            // 56 bits for the id, the result and the length of the body.
            if (!has(kLongBits + 8 + 16))
                return false;
            record.transferId = static_cast<std::uint32_t>(buffer.ReadBits(32, false));
            record.value = buffer.ReadBits(8, false);
            // The writer uses WriteString for the body; here length and bytes are read one by one,
            // so that the length can be checked against the bits left.
            const std::int16_t length = buffer.ReadShort();
            if (length < 0 || static_cast<std::int64_t>(length) * kByteBits > DemoBitsLeft(buffer))
                return false;
            record.bytes.resize(static_cast<std::size_t>(length));
            buffer.ReadBytes(record.bytes.data(), record.bytes.size());
            return true;
        }
        case demo_kind::kRelayBuffer:
            return ReadCountedBytes(buffer, record.bytes);
        case demo_kind::kWheel:
            if (!has(8))
                return false;
            // Signed, unlike the key codes of the same width: one notch back is -1 and would
            // otherwise come out as 255.
            record.value = buffer.ReadBits(8, true);
            return true;
        case demo_kind::kScreenMode:
            if (!has(2 * kByteBits))
                return false;
            record.flag = buffer.ReadBoolean();
            record.value = buffer.ReadByte();
            return true;
        default:
            // Fillers, the window, mouse-crossing and loading records, and the kinds no
            // program writes carry nothing.
            return true;
    }
}

}  // namespace

// Never negative, so a read position past the end counts as nothing left.
std::int64_t DemoBitsLeft(const Buffer& buffer)
{
    return std::max<std::int64_t>(buffer.GetDataBitSize() - buffer.GetReadBitPosition(), 0);
}

// Writes the part in front of the payload. A gap above kDemoMaxDelta is split: twice that value
// plus 3 becomes two fillers and then a distance of 3. Playback reads each filler as a record that
// does nothing but move demoLastRecordUpdate on.
void WriteDemoRecordStart(Buffer& buffer, int delta, bool mouse, int kind)
{
    while (delta > kDemoMaxDelta) {
        buffer.WriteBits(kDemoMaxDelta, kDeltaBits);
        buffer.WriteBits(0, 1);
        buffer.WriteBits(demo_kind::kFiller, kKindBits);
        delta -= kDemoMaxDelta;
    }
    // A negative distance is written as 0, because its low bits alone would read as a jump
    // forward.
    buffer.WriteBits(std::max(delta, 0), kDeltaBits);
    buffer.WriteBits(mouse ? 1 : 0, 1);
    buffer.WriteBits(kind, mouse ? kMouseKindBits : kKindBits);
}

// Mirrors ReadPayload field by field. The record's mouse flag and kind must be those given to
// WriteDemoRecordStart, or the reader picks another layout.
void WriteDemoPayload(Buffer& buffer, const DemoRecord& record)
{
    if (record.mouse) {
        if (record.kind == demo_mouse::kMoveBy) {
            buffer.WriteBits(record.x, kMoveBits);
            buffer.WriteBits(record.y, kMoveBits);
        } else {
            buffer.WriteBits(record.flag ? 1 : 0, 1);
            buffer.WriteBits(record.value, kClickCountBits);
        }
        return;
    }
    switch (record.kind) {
        case demo_kind::kMouseTo:
            // Clamped because a value outside the range would lose its upper bits and come back as
            // another position.
            buffer.WriteBits(std::clamp(record.x, 0, kDemoMaxCoordinate), kCoordinateBits);
            buffer.WriteBits(std::clamp(record.y, 0, kDemoMaxCoordinate), kCoordinateBits);
            break;
        case demo_kind::kActivate:
        case demo_kind::kRegistryWrite:
            buffer.WriteBits(record.flag ? 1 : 0, 1);
            break;
        case demo_kind::kMinimize:
            buffer.WriteBoolean(record.flag);
            break;
        case demo_kind::kKeyDown:
        case demo_kind::kKeyUp:
        // Shares the key codes' 8 bits; only the reader tells signed from unsigned.
        case demo_kind::kWheel:
            buffer.WriteBits(record.value, 8);
            break;
        case demo_kind::kChar:
            buffer.WriteBits(record.flag ? 1 : 0, 1);
            buffer.WriteBits(record.value, record.flag ? 16 : 8);
            break;
        case demo_kind::kRegistryRead:
            buffer.WriteBits(record.flag ? 1 : 0, 1);
            if (record.flag) {
                buffer.WriteLong(record.value);
                WriteCountedBytes(buffer, record.bytes);
            }
            break;
        case demo_kind::kFileRead:
            buffer.WriteBits(record.flag ? 1 : 0, 1);
            if (record.flag)
                WriteCountedBytes(buffer, record.bytes);
            break;
        case demo_kind::kTransfer:
            buffer.WriteBits(static_cast<std::int32_t>(record.transferId), 32);
            buffer.WriteBits(record.value, 8);
            buffer.WriteString(record.bytes);
            break;
        case demo_kind::kRelayBuffer:
            WriteCountedBytes(buffer, record.bytes);
            break;
        case demo_kind::kScreenMode:
            buffer.WriteBoolean(record.flag);
            buffer.WriteByte(static_cast<std::uint8_t>(record.value));
            break;
        default:
            break;
    }
}

// Decodes the next record with its payload. At the end of the log delta and record stay untouched;
// after damage they may be partly filled, and reading must not go on.
DemoReadResult ReadDemoRecord(Buffer& buffer, int& delta, DemoRecord& record)
{
    // Too few bits for a record are a normal end, not damage, because the last byte may have
    // unused bits. A record without payload takes 4 + 1 + 5 = 10 bits.
    if (DemoBitsLeft(buffer) < kDemoMinRecordBits)
        return DemoReadResult::End;
    // Cleared first, so that fields this kind does not carry are not left over from the record
    // before.
    record = DemoRecord{};
    delta = buffer.ReadBits(kDeltaBits, false);
    record.mouse = buffer.ReadBits(1, false) != 0;
    record.kind = buffer.ReadBits(record.mouse ? kMouseKindBits : kKindBits, false);
    return ReadPayload(buffer, record) ? DemoReadResult::Record : DemoReadResult::Damaged;
}

}  // namespace Lumo
