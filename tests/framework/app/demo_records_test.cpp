// Demo records against hand-built bits (fields least significant bit first), the file's
// header byte for byte, and every way a demo file can be refused.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app_test_support.h"
#include "framework/app/demo/DemoFile.h"
#include "framework/app/demo/DemoRecords.h"
#include "tests/support/temp_folder.h"

namespace apptest {
namespace {

using Lumo::DemoRecord;
namespace kind = Lumo::demo_kind;
namespace mouse = Lumo::demo_mouse;

// The written bits in order, '0' and '1' (spaces in `expected` strings are only for reading).
std::string BitsOf(const Lumo::Buffer& buffer)
{
    // Takes the low bit of each byte first: 0x60 reads as "00000110". Stopping at the write
    // position leaves out the padding of the last byte, so a record's exact width is checked too.
    std::string bits;
    for (std::int64_t i = 0; i < buffer.GetWriteBitPosition(); ++i)
        bits.push_back(((buffer.GetData()[i / 8] >> (i % 8)) & 1) != 0 ? '1' : '0');
    return bits;
}

std::string WithoutSpaces(std::string text)
{
    std::erase(text, ' ');
    return text;
}

// Sets every field, so a case also states the ones its kind does not carry; those must come back
// as zero, false or empty when the record is read.
DemoRecord MakeRecord(bool isMouse, int recordKind, int x, int y, bool flag, int value, std::string bytes = {},
                      std::uint32_t transferId = 0)
{
    DemoRecord record;
    record.mouse = isMouse;
    record.kind = recordKind;
    record.x = x;
    record.y = y;
    record.flag = flag;
    record.value = value;
    record.bytes = std::move(bytes);
    record.transferId = transferId;
    return record;
}

// A record begins with a 4-bit delta and a mouse bit, then a kind of one bit for mouse records or
// five bits for the others, and the payload follows without alignment. The hand-written bits are
// needed besides the round trip, since a writer and a reader with the same mistake would still
// agree with each other.
TEST(DemoRecordBits, EveryKindIsWrittenAsTheFormatSaysAndReadsBack)
{
    // Signed numbers are two's complement, low bit first: -31 in six bits is 33, "100001", and a
    // wheel of -2 in eight bits is 0xFE, "01111111". The flag of a character picks 16 bits or 8.
    // Minimize and screen mode store their flag in eight bits, activation in one. A failed file
    // read ends after its flag, while a successful one goes on with a 32-bit length and the bytes;
    // a transfer's length has 16 bits.
    const struct {
        const char* name;
        int delta;
        DemoRecord record;
        const char* expected;
    } cases[] = {
        {"mouse moved by (31, -31)", 0, MakeRecord(true, mouse::kMoveBy, 31, -31, false, 0),
         "0000 1 0 111110 100001"},
        {"right button down", 0, MakeRecord(true, mouse::kButton, 0, 0, true, -1), "0000 1 1 1 111"},
        {"left double click released", 0, MakeRecord(true, mouse::kButton, 0, 0, false, 2), "0000 1 1 0 010"},
        {"mouse to (100, 4095)", 3, MakeRecord(false, kind::kMouseTo, 100, 4095, false, 0),
         "1100 0 00000 001001100000 111111111111"},
        {"key 'A' down", 0, MakeRecord(false, kind::kKeyDown, 0, 0, false, 65), "0000 0 11000 10000010"},
        {"wide character", 0, MakeRecord(false, kind::kChar, 0, 0, true, 0x416), "0000 0 10100 1 0110100000100000"},
        {"wheel two steps back", 0, MakeRecord(false, kind::kWheel, 0, 0, false, -2), "0000 0 10101 01111111"},
        {"screen mode", 0, MakeRecord(false, kind::kScreenMode, 0, 0, true, 60), "0000 0 11101 10000000 00111100"},
        {"minimised", 0, MakeRecord(false, kind::kMinimize, 0, 0, true, 0), "0000 0 01000 10000000"},
        {"registry read", 0, MakeRecord(false, kind::kRegistryRead, 0, 0, true, 4, "\xAB\xCD"),
         "0000 0 11010 1 00100000 00000000 00000000 00000000 01000000 00000000 00000000 00000000 11010101 10110011"},
        {"file read of one byte", 0, MakeRecord(false, kind::kFileRead, 0, 0, true, 0, "A"),
         "0000 0 11110 1 10000000 00000000 00000000 00000000 10000010"},
        {"middle button down", 0, MakeRecord(true, mouse::kButton, 0, 0, true, 3), "0000 1 1 1 110"},
        {"registry write", 15, MakeRecord(false, kind::kRegistryWrite, 0, 0, true, 0), "1111 0 00110 1"},
        {"failed file read", 0, MakeRecord(false, kind::kFileRead, 0, 0, false, 0), "0000 0 11110 0"},
        {"relayed data", 0, MakeRecord(false, kind::kRelayBuffer, 0, 0, false, 0, "z"),
         "0000 0 01001 10000000 00000000 00000000 00000000 01011110"},
        {"transfer result", 1, MakeRecord(false, kind::kTransfer, 0, 0, false, 0, "x", 7),
         "1000 0 10001 11100000000000000000000000000000 00000000 10000000 00000000 00011110"},
        {"activated", 0, MakeRecord(false, kind::kActivate, 0, 0, true, 0), "0000 0 10000 1"},
        {"closed", 0, MakeRecord(false, kind::kClose, 0, 0, false, 0), "0000 0 01100"},
        {"mouse entered", 0, MakeRecord(false, kind::kMouseEnter, 0, 0, false, 0), "0000 0 11100"},
        {"mouse left", 2, MakeRecord(false, kind::kMouseLeave, 0, 0, false, 0), "0100 0 00010"},
        {"loading done", 0, MakeRecord(false, kind::kLoadingDone, 0, 0, false, 0), "0000 0 10010"},
        {"failed registry write", 0, MakeRecord(false, kind::kRegistryWrite, 0, 0, false, 0), "0000 0 00110 0"},
        {"narrow character", 0, MakeRecord(false, kind::kChar, 0, 0, false, 0xE9), "0000 0 10100 0 10010111"},
        {"key up after 40 quiet updates", 40, MakeRecord(false, kind::kKeyUp, 0, 0, false, 13),
         "1111 0 11111 1111 0 11111 0101 0 00100 10110000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Lumo::Buffer buffer;
        Lumo::WriteDemoRecordStart(buffer, c.delta, c.record.mouse, c.record.kind);
        Lumo::WriteDemoPayload(buffer, c.record);
        EXPECT_EQ(BitsOf(buffer), WithoutSpaces(c.expected));

        // Read back: fillers first (one per 15 updates), then the record itself.
        int delta = 0;
        DemoRecord back;
        int remaining = c.delta;
        // Must split the delta exactly as the writer does. With 40 the loop reads two fillers and
        // leaves 10 for the record; with 15 it does not run at all, because 15 still fits the
        // header.
        while (remaining > Lumo::kDemoMaxDelta) {
            ASSERT_EQ(Lumo::ReadDemoRecord(buffer, delta, back), Lumo::DemoReadResult::Record);
            EXPECT_EQ(delta, 15);
            EXPECT_EQ(back.kind, kind::kFiller);
            remaining -= Lumo::kDemoMaxDelta;
        }
        ASSERT_EQ(Lumo::ReadDemoRecord(buffer, delta, back), Lumo::DemoReadResult::Record);
        EXPECT_EQ(delta, remaining);
        EXPECT_EQ(back.mouse, c.record.mouse);
        EXPECT_EQ(back.kind, c.record.kind);
        EXPECT_EQ(back.x, c.record.x);
        EXPECT_EQ(back.y, c.record.y);
        EXPECT_EQ(back.flag, c.record.flag);
        EXPECT_EQ(back.value, c.record.value);
        EXPECT_EQ(back.bytes, c.record.bytes);
        EXPECT_EQ(back.transferId, c.record.transferId);
        // The shortest record takes 10 bits, and rounding up to whole bytes adds 7 at the most, so
        // padding cannot be taken for another record.
        EXPECT_EQ(Lumo::ReadDemoRecord(buffer, delta, back), Lumo::DemoReadResult::End) << "only padding is left";
    }
}

// Two outcomes are told apart. When the header fits but the payload does not, the result is
// Damaged, as with the 14 bits of an absolute mouse record below; 9 bits cannot hold a header and
// read as End. Announced lengths that are too long or negative both count as damage.
TEST(DemoRecordBits, LengthsBeyondTheBitsLeftAreDamage)
{
    const auto read = [](const std::string& bits) {
        Lumo::Buffer buffer;
        const std::string clean = WithoutSpaces(bits);
        // Writing single bits lets a case stop anywhere, for example inside a length field, which
        // writing whole fields would not allow.
        for (char bit : clean)
            buffer.WriteBits(bit == '1' ? 1 : 0, 1);
        int delta = 0;
        DemoRecord record;
        return Lumo::ReadDemoRecord(buffer, delta, record);
    };
    // Relayed data announcing 2 bytes with 1 there.
    EXPECT_EQ(read("0000 0 01001 01000000 00000000 00000000 00000000 01011110"), Lumo::DemoReadResult::Damaged);
    // A registry read announcing a negative length.
    EXPECT_EQ(read("0000 0 11010 1 00100000 00000000 00000000 00000000 11111111 11111111 11111111 11111111"),
              Lumo::DemoReadResult::Damaged);
    // A file read whose length field itself is cut off.
    EXPECT_EQ(read("0000 0 11110 1 0000000"), Lumo::DemoReadResult::Damaged);
    // A transfer body longer than what is left.
    EXPECT_EQ(read("0000 0 10001 11100000000000000000000000000000 00000000 01000000 00000000 00011110"),
              Lumo::DemoReadResult::Damaged);
    // An absolute mouse record without its coordinates.
    EXPECT_EQ(read("0000 0 00000 0000"), Lumo::DemoReadResult::Damaged);
    // Fewer bits than any record takes.
    EXPECT_EQ(read("0000 0 0000"), Lumo::DemoReadResult::End);
}

// --- The file ----------------------------------------------------------------------------------

std::vector<std::uint8_t> Bytes(std::initializer_list<int> values)
{
    // Takes int so that tables can mix numbers and characters without casts. Each value is cut to
    // its low eight bits, and 0xFF four times spells a 32-bit -1.
    std::vector<std::uint8_t> bytes;
    for (int v : values)
        bytes.push_back(static_cast<std::uint8_t>(v));
    return bytes;
}

// One key-down record (delta 0, kind 3, key 13): 10 header bits and 8 key bits in 3 bytes.
const std::vector<std::uint8_t> kOneKeyRecord = Bytes({0x60, 0x34, 0x00});

// A fixed byte table pins the layout: numbers are little-endian, and strings carry a 16-bit length
// and no terminator. Decoding that table, rather than the encoder's output, ties the reader to the
// same layout.
TEST(DemoFileFormat, TheHeaderIsWrittenByteForByte)
{
    Lumo::DemoFileContents contents;
    contents.randomSeed = 0x01020304;
    contents.productVersion = "1.5";
    // The block size counts what follows it: 4 bytes for the marker count, 2 + 2 for the name and
    // 4 for the value, 12 in all. 300 is 0x012C, stored as 2C 01 00 00.
    contents.markers = {{"ab", 300}};
    contents.length = 0x1234;
    contents.records = kOneKeyRecord;
    const std::vector<std::uint8_t> expected = Bytes({
        0x78, 0xEF, 0xBE, 0x42,  // magic
        0x02, 0x00, 0x00, 0x00,  // version
        0x04, 0x03, 0x02, 0x01,  // seed
        0x03, 0x00, '1', '.', '5',
        0x0C, 0x00, 0x00, 0x00,  // marker block: count, "ab", 300
        0x01, 0x00, 0x00, 0x00, 0x02, 0x00, 'a', 'b', 0x2C, 0x01, 0x00, 0x00,
        0x34, 0x12, 0x00, 0x00,  // length in updates
        0x60, 0x34, 0x00,
    });
    EXPECT_EQ(Lumo::EncodeDemoFile(contents), expected);

    Lumo::DemoFileContents back;
    ASSERT_EQ(Lumo::DecodeDemoFile(expected.data(), expected.size(), "1.5", back), Lumo::DemoFileStatus::Ok);
    EXPECT_EQ(back.randomSeed, contents.randomSeed);
    EXPECT_EQ(back.markers, contents.markers);
    EXPECT_EQ(back.length, contents.length);
    EXPECT_EQ(back.records, contents.records);
}

// The header of a file in the given format version up to its marker block.
std::vector<std::uint8_t> HeaderOf(int version, const std::string& productVersion)
{
    // Magic, format version and seed take 12 bytes, so the length of the version text stands at
    // offset 12, where the table test patches it. The seed of 9 is the one the loading test
    // expects.
    std::vector<std::uint8_t> bytes = Bytes({0x78, 0xEF, 0xBE, 0x42, version, 0, 0, 0, 9, 0, 0, 0});
    bytes.push_back(static_cast<std::uint8_t>(productVersion.size()));
    bytes.push_back(0);
    bytes.insert(bytes.end(), productVersion.begin(), productVersion.end());
    return bytes;
}

// `a` comes in by value and is extended, so shared pieces such as the header and marker bytes stay
// unchanged and nested calls can build a file from front to back.
std::vector<std::uint8_t> Concat(std::vector<std::uint8_t> a, const std::vector<std::uint8_t>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// A file is magic, format version, seed, version text, marker block, length and records; format
// version 1 goes from the version text straight to the length. The last check announces a size far
// beyond the real array, so decoding has to refuse it by size before reading a byte.
TEST(DemoFileFormat, DamagedFilesAreRefusedAsATable)
{
    const std::vector<std::uint8_t> length = Bytes({100, 0, 0, 0});
    const std::vector<std::uint8_t> noMarkers = Bytes({4, 0, 0, 0, 0, 0, 0, 0});
    const std::vector<std::uint8_t> good = Concat(Concat(Concat(HeaderOf(2, "1.0"), noMarkers), length), kOneKeyRecord);
    // A marker block of 7 with 7 bytes left would leave nothing for the length and the records. In
    // a block shorter than its count the missing bytes read as zero: two zero bytes mean no
    // markers, while the single byte 1 means one marker that is not there. The four zero bytes of
    // the last case are 32 bits, but an absolute mouse record takes 10 + 24 = 34.
    const struct {
        const char* name;
        std::vector<std::uint8_t> bytes;
        Lumo::DemoFileStatus status;
    } cases[] = {
        {"a good file", good, Lumo::DemoFileStatus::Ok},
        {"version 1 has no marker block", Concat(Concat(HeaderOf(1, "1.0"), length), kOneKeyRecord),
         Lumo::DemoFileStatus::Ok},
        {"empty", {}, Lumo::DemoFileStatus::Invalid},
        {"another magic", Concat(Bytes({0x79}), std::vector<std::uint8_t>(good.begin() + 1, good.end())),
         Lumo::DemoFileStatus::Invalid},
        {"cut inside the seed", std::vector<std::uint8_t>(good.begin(), good.begin() + 10),
         Lumo::DemoFileStatus::Invalid},
        {"version text longer than the file", Concat(HeaderOf(2, ""), Bytes({})) /* patched below */,
         Lumo::DemoFileStatus::Invalid},
        {"another version", Concat(Concat(Concat(HeaderOf(2, "1.01"), noMarkers), length), kOneKeyRecord),
         Lumo::DemoFileStatus::OtherVersion},
        {"version text equal only in its first bytes",
         Concat(Concat(Concat(HeaderOf(2, "1.0 beta"), noMarkers), length), kOneKeyRecord),
         Lumo::DemoFileStatus::OtherVersion},
        {"marker block as long as the rest", Concat(Concat(HeaderOf(2, "1.0"), Bytes({7, 0, 0, 0})), Bytes({0, 0, 0, 0, 1, 2, 3})),
         Lumo::DemoFileStatus::Invalid},
        {"marker block of 4 GB", Concat(Concat(HeaderOf(2, "1.0"), Bytes({0xFF, 0xFF, 0xFF, 0xFF})), Bytes({0, 0, 0, 0, 1})),
         Lumo::DemoFileStatus::Invalid},
        {"fewer markers than counted",
         Concat(Concat(Concat(HeaderOf(2, "1.0"), Bytes({4, 0, 0, 0, 2, 0, 0, 0})), length), kOneKeyRecord),
         Lumo::DemoFileStatus::Invalid},
        {"negative marker count",
         Concat(Concat(Concat(HeaderOf(2, "1.0"), Bytes({4, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF})), length), kOneKeyRecord),
         Lumo::DemoFileStatus::Invalid},
        {"marker name beyond its block",
         Concat(Concat(Concat(HeaderOf(2, "1.0"), Bytes({10, 0, 0, 0, 1, 0, 0, 0, 0x40, 0, 'a', 'b', 'c', 'd'})), length),
                kOneKeyRecord),
         Lumo::DemoFileStatus::Invalid},
        {"an empty marker block holds no markers",
         Concat(Concat(Concat(HeaderOf(2, "1.0"), Bytes({0, 0, 0, 0})), length), kOneKeyRecord), Lumo::DemoFileStatus::Ok},
        {"a marker block shorter than its count holds no markers",
         Concat(Concat(Concat(HeaderOf(2, "1.0"), Bytes({2, 0, 0, 0, 0, 0})), length), kOneKeyRecord),
         Lumo::DemoFileStatus::Ok},
        {"a count in a short block still needs its markers",
         Concat(Concat(Concat(HeaderOf(2, "1.0"), Bytes({1, 0, 0, 0, 1})), length), kOneKeyRecord),
         Lumo::DemoFileStatus::Invalid},
        {"no records", Concat(Concat(HeaderOf(2, "1.0"), noMarkers), length), Lumo::DemoFileStatus::Invalid},
        {"records cut inside a record",
         Concat(Concat(Concat(HeaderOf(2, "1.0"), noMarkers), length), Bytes({0x00, 0x00, 0x00, 0x00})),
         Lumo::DemoFileStatus::Invalid},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::uint8_t> bytes = c.bytes;
        // The case is found by its name, so this string and the one in the table have to change
        // together. Unpatched, the header would hold an empty version text instead of one that is
        // too long.
        if (std::string(c.name) == "version text longer than the file")
            bytes[12] = 0x40;  // announces 64 bytes, none follow
        Lumo::DemoFileContents contents;
        EXPECT_EQ(Lumo::DecodeDemoFile(bytes.data(), bytes.size(), "1.0", contents), c.status);
    }
    // A negative name length reads as an empty name, as the bit buffer reads strings.
    Lumo::DemoFileContents contents;
    // The 10 bytes of the block are the count (4), the name length 0xFFFF, which is -1 as a signed
    // 16-bit number (2), and the value 7 (4). No name bytes are taken, so the value follows the
    // length directly.
    const std::vector<std::uint8_t> emptyName = Concat(
        Concat(Concat(HeaderOf(2, "1.0"), Bytes({10, 0, 0, 0, 1, 0, 0, 0, 0xFF, 0xFF, 7, 0, 0, 0})), length),
        kOneKeyRecord);
    ASSERT_EQ(Lumo::DecodeDemoFile(emptyName.data(), emptyName.size(), "1.0", contents), Lumo::DemoFileStatus::Ok);
    EXPECT_EQ(contents.markers, (std::list<std::pair<std::string, int>>{{"", 7}}));

    // Beyond the size cap nothing is read at all.
    EXPECT_EQ(Lumo::DecodeDemoFile(good.data(), Lumo::kMaxDemoFileBytes + 1, "1.0", contents),
              Lumo::DemoFileStatus::Invalid);
}

class DemoLoadTest : public AppFixture {};

TEST_F(DemoLoadTest, LoadingReportsTheUsersMessagesAndTakesTheSeed)
{
    test_support::TempFolder temp("demo-load");
    TestApp& app = MakeApp(false);
    // Compared with the version text in each file's header: good.dmo says 1.0 and old.dmo says
    // 0.9.
    app.productVersion = "1.0";
    const std::vector<std::uint8_t> noMarkers = Bytes({4, 0, 0, 0, 0, 0, 0, 0});
    // Writes the bytes and hands back the path, so the table creates its files while it is being
    // built. missing.dmo does not go through here and therefore never exists.
    const auto file = [&](const std::string& name, const std::vector<std::uint8_t>& bytes) {
        temp.write(name, std::string(bytes.begin(), bytes.end()));
        return temp.path() + "/" + name;
    };
    // The good file stands last, so the checks after the loop see the state that it left in the
    // app.
    const struct {
        std::string path;
        bool loads;
        std::string error;
    } cases[] = {
        {temp.path() + "/missing.dmo", false, "Demo file not found: " + temp.path() + "/missing.dmo"},
        {file("junk.dmo", Bytes({1, 2, 3})), false, "Invalid demo file."},
        {file("old.dmo", Concat(Concat(Concat(HeaderOf(2, "0.9"), noMarkers), Bytes({5, 0, 0, 0})), kOneKeyRecord)),
         false, "This demo file appears to be for '0.9'"},
        {file("good.dmo", Concat(Concat(Concat(HeaderOf(2, "1.0"), noMarkers), Bytes({5, 0, 0, 0})), kOneKeyRecord)),
         true, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        app.demoFileName = c.path;
        // A new string for each case keeps an earlier message from passing for this one; a load
        // that succeeds must leave it empty.
        std::string error;
        EXPECT_EQ(app.LoadDemoFile(error), c.loads);
        EXPECT_EQ(error, c.error);
    }
    EXPECT_EQ(app.randomSeed, 9u);
    EXPECT_EQ(app.demoLength, 5);
    // The buffer gets the records alone, 3 bytes, without the header that stands before them in
    // the file.
    EXPECT_EQ(app.demoBuffer.GetDataLength(), kOneKeyRecord.size());
}

}  // namespace
}  // namespace apptest
