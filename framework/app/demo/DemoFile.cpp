/*
 * Turns a demo's contents into file bytes and back. Encoding appends the header fields in order,
 * with the markers packed by a bit buffer into a block of their own, and then the record log.
 * Decoding walks the same order with a bounds-checked reader and stops at the first field that
 * doesn't fit. The product version is compared before the markers and records are touched, so a
 * demo of another version is reported as such even if the rest could not be read. Last, the whole
 * log is read through once to prove that it ends on a record.
 */
#include "framework/app/demo/DemoFile.h"

#include <algorithm>

#include "framework/app/demo/DemoRecords.h"
#include "framework/base/Buffer.h"

namespace Lumo {

namespace {

// Reads the little-endian fields of the header, never past the end.
class HeaderReader {
public:
    // The reader borrows the bytes, which must outlive it. position_ never passes size_, so Left()
    // can't wrap around.
    HeaderReader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

    std::size_t Left() const { return size_ - position_; }
    std::size_t Position() const { return position_; }
    bool Take(std::size_t count, const std::uint8_t*& bytes)
    {
        // Compared with the bytes left instead of adding to the position, so a huge count can't
        // overflow. A failed take moves nothing.
        if (count > Left())
            return false;
        bytes = data_ + position_;
        position_ += count;
        return true;
    }
    bool ReadU32(std::uint32_t& value)
    {
        const std::uint8_t* bytes = nullptr;
        if (!Take(4, bytes))
            return false;
        // Each byte is widened to 32 unsigned bits before the shift; as a plain int, a top byte of
        // 0x80 or more would be shifted into the sign.
        value = static_cast<std::uint32_t>(bytes[0]) | static_cast<std::uint32_t>(bytes[1]) << 8 |
                static_cast<std::uint32_t>(bytes[2]) << 16 | static_cast<std::uint32_t>(bytes[3]) << 24;
        return true;
    }
    bool ReadU16(std::uint16_t& value)
    {
        const std::uint8_t* bytes = nullptr;
        if (!Take(2, bytes))
            return false;
        value = static_cast<std::uint16_t>(bytes[0] | bytes[1] << 8);
        return true;
    }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t position_ = 0;
};

// Low byte first, whatever the machine's own order: 0x42BEEF78 goes out as 78 EF BE 42.
void PutU32(std::vector<std::uint8_t>& out, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

// The marker block: a count, then per marker its name (a 16-bit length and the bytes) and
// its update number. Every marker counted must be there. The block is read as the bit buffer
// reads: a block too short for its count counts the bytes it has (an empty block holds no
// markers), and a negative name length is an empty name.
bool DecodeMarkers(const std::uint8_t* data, std::size_t size, std::list<std::pair<std::string, int>>& markers)
{
    Buffer block;
    block.SetData(data, size);
    const std::int32_t count = block.ReadLong();
    if (count < 0)
        return false;
    std::int32_t read = 0;
    // Sixteen bits are the least a marker's name length needs. With fewer left the loop ends
    // early, and the final comparison with count turns that into a failure.
    while (read < count && DemoBitsLeft(block) >= 16) {
        const std::int16_t nameLength = std::max<std::int16_t>(block.ReadShort(), 0);
        // Checks the name and the 4-byte update number together before the string is allocated: a
        // name of 5 bytes needs (5 + 4) * 8 = 72 bits.
        if ((static_cast<std::int64_t>(nameLength) + 4) * 8 > DemoBitsLeft(block))
            return false;
        std::string name(static_cast<std::size_t>(nameLength), '\0');
        block.ReadBytes(name.data(), name.size());
        const int update = block.ReadLong();
        markers.emplace_back(std::move(name), update);
        ++read;
    }
    return read == count;
}

// True when the log is a run of whole records (with at most the padding of its last byte).
bool RecordsAreWhole(const std::vector<std::uint8_t>& records)
{
    Buffer log;
    log.SetData(records.data(), records.size());
    int delta = 0;
    DemoRecord record;
    for (;;) {
        const DemoReadResult result = ReadDemoRecord(log, delta, record);
        if (result == DemoReadResult::End)
            return true;
        if (result == DemoReadResult::Damaged)
            return false;
    }
}

}  // namespace

std::vector<std::uint8_t> EncodeDemoFile(const DemoFileContents& contents)
{
    std::vector<std::uint8_t> out;
    PutU32(out, kDemoFileMagic);
    PutU32(out, static_cast<std::uint32_t>(kDemoFileVersion));
    PutU32(out, contents.randomSeed);
    // The length field has 16 bits, so a longer text is cut to 65535 bytes to keep the length and
    // the bytes in agreement.
    const std::size_t versionLength = std::min<std::size_t>(contents.productVersion.size(), 0xFFFF);
    out.push_back(static_cast<std::uint8_t>(versionLength & 0xFF));
    out.push_back(static_cast<std::uint8_t>(versionLength >> 8));
    out.insert(out.end(), contents.productVersion.begin(),
               contents.productVersion.begin() + static_cast<std::ptrdiff_t>(versionLength));

    // Built apart from the output because its byte length has to be written in front of it.
    Buffer block;
    block.WriteLong(static_cast<std::int32_t>(contents.markers.size()));
    for (const auto& [name, update] : contents.markers) {
        block.WriteString(name);
        block.WriteLong(update);
    }
    PutU32(out, static_cast<std::uint32_t>(block.GetDataLength()));
    out.insert(out.end(), block.GetData(), block.GetData() + block.GetDataLength());

    PutU32(out, static_cast<std::uint32_t>(contents.length));
    out.insert(out.end(), contents.records.begin(), contents.records.end());
    return out;
}

DemoFileStatus DecodeDemoFile(const std::uint8_t* data, std::size_t size, const std::string& productVersion,
                              DemoFileContents& contents)
{
    // Starts from empty contents, so nothing of an earlier demo survives a failed read. On failure
    // the fields read so far stay filled in.
    contents = DemoFileContents{};
    if (data == nullptr || size > kMaxDemoFileBytes)
        return DemoFileStatus::Invalid;
    HeaderReader reader(data, size);
    std::uint32_t magic = 0;
    std::uint32_t version = 0;
    // The order of the tests is the order of the fields, and each read moves the position. The
    // seed is read here, ahead of the product version test, so it is known for OtherVersion too.
    if (!reader.ReadU32(magic) || magic != kDemoFileMagic || !reader.ReadU32(version) ||
        !reader.ReadU32(contents.randomSeed))
        return DemoFileStatus::Invalid;
    contents.version = static_cast<std::int32_t>(version);

    std::uint16_t versionLength = 0;
    const std::uint8_t* versionText = nullptr;
    if (!reader.ReadU16(versionLength) || !reader.Take(versionLength, versionText))
        return DemoFileStatus::Invalid;
    contents.productVersion.assign(reinterpret_cast<const char*>(versionText), versionLength);
    if (contents.productVersion != productVersion)
        return DemoFileStatus::OtherVersion;

    // Files of format 1 have no marker block: the demo's length follows the product version
    // directly, and the marker list stays empty.
    if (contents.version > 1) {
        std::uint32_t blockLength = 0;
        const std::uint8_t* block = nullptr;
        // The demo length and at least one byte of records follow the block.
        if (!reader.ReadU32(blockLength) || blockLength >= reader.Left() || !reader.Take(blockLength, block) ||
            !DecodeMarkers(block, blockLength, contents.markers))
            return DemoFileStatus::Invalid;
    }

    std::uint32_t length = 0;
    // An empty record log is refused, so a valid demo has at least one byte after its length.
    if (!reader.ReadU32(length) || reader.Left() < 1)
        return DemoFileStatus::Invalid;
    contents.length = static_cast<std::int32_t>(length);
    contents.records.assign(data + reader.Position(), data + size);
    return RecordsAreWhole(contents.records) ? DemoFileStatus::Ok : DemoFileStatus::Invalid;
}

// The contents matter only for OtherVersion, whose message quotes the version text that decoding
// left there.
std::string DemoFileErrorText(DemoFileStatus status, const DemoFileContents& contents)
{
    switch (status) {
        case DemoFileStatus::Ok: return std::string();
        case DemoFileStatus::OtherVersion: return "This demo file appears to be for '" + contents.productVersion + "'";
        case DemoFileStatus::Invalid: break;
    }
    return "Invalid demo file.";
}

}  // namespace Lumo
