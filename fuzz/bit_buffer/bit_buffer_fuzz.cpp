// Fuzz target for the bit buffer. The input is a script: each operation byte picks a writer
// and the bytes after it give its arguments. After every write the size invariants must
// hold; afterwards everything is read back in the same order and must come out as written,
// reads past the end must give zeros without moving, and the written bytes must survive a
// trip through SetData. Finally the raw input is loaded with SetData and read with a mix of
// readers chosen by the input itself, which must stay inside the data.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "framework/base/Buffer.h"

namespace {

// Aborting makes the fuzzer keep the input as a crash, and unlike assert the check stays active in
// builds that define NDEBUG.
void Check(bool condition, const char* what) {
    if (!condition) {
        std::fprintf(stderr, "bit buffer invariant broken: %s\n", what);
        std::abort();
    }
}

// Reads from the input without copying it, so the bytes must outlive the script. Reading past the
// end gives 0 instead of failing, so an operation cut off by the end of the input still gets all
// its arguments.
class Script {
public:
    Script(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    bool AtEnd() const { return position_ >= size_; }
    std::uint8_t Byte() { return position_ < size_ ? data_[position_++] : 0; }
    // Lowest byte first: the bytes 01 02 00 00 give 0x0201, which is 513.
    std::uint32_t Long() {
        std::uint32_t value = 0;
        for (int i = 0; i < 4; ++i) value |= static_cast<std::uint32_t>(Byte()) << (8 * i);
        return value;
    }
    // Past the end of the input the text is filled with zero characters, so it has the asked
    // length whatever is left and may hold zeros anywhere.
    std::string Text(std::size_t length) {
        std::string text;
        for (std::size_t i = 0; i < length; ++i) text.push_back(static_cast<char>(Byte()));
        return text;
    }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t position_ = 0;
};

// The order matters: an operation byte modulo 7 is cast straight to this type. A new kind needs
// that 7 raised, and reordering changes what stored inputs mean.
enum class Kind { Byte, Bits, Boolean, Short, Long, String, Bytes };

// One write, kept so it can be checked on reading. The text serves String and Bytes, the width and
// sign serve Bits, and the value holds the raw unsigned pattern of the others.
struct Written {
    Kind kind;
    std::uint32_t value = 0;
    int bits = 0;
    bool isSigned = false;
    std::string text;
};

void CheckSizes(const Lumo::Buffer& buffer) {
    const std::int64_t bits = buffer.GetWriteBitPosition();
    Check(buffer.GetDataBitSize() == bits, "data size follows the write position");
    Check(buffer.GetDataLength() == static_cast<std::size_t>((bits + 7) / 8), "length is (bits + 7) / 8");
    Check((buffer.GetData() == nullptr) == (bits == 0), "no bytes only while nothing is written");
    // After 11 bits the length is 2 bytes and the last one has 3 bits in use, so shifting it right
    // by 3 must leave 0. On a byte boundary there is no partial byte, and this index would lie
    // past the data.
    if (bits % 8 != 0) {
        const std::uint8_t last = buffer.GetData()[bits / 8];
        Check((last >> (bits % 8)) == 0, "bits above the write position are 0");
    }
}

// What reading a bit field must give. With 3 bits, 13 is masked to 5; read as signed, its top bit
// is set, so the bits above are filled and the result is -3. Width 32 returns early because
// shifting by 32 is undefined, and width 0 gives 0 without shifting by -1.
std::int32_t Expected(const Written& w) {
    if (w.bits >= 32) return static_cast<std::int32_t>(w.value);
    const std::uint32_t mask = (1u << w.bits) - 1u;
    std::uint32_t value = w.value & mask;
    if (w.isSigned && w.bits > 0 && (value >> (w.bits - 1)) != 0) value |= ~mask;
    return static_cast<std::int32_t>(value);
}

void WriteAndReadBack(Script& script) {
    Lumo::Buffer buffer;
    std::vector<Written> written;
    while (!script.AtEnd() && written.size() < 4096) {
        const std::uint8_t op = script.Byte();
        Written w;
        // The same byte also carries the sign flag of a bit field in its top bit: 1 picks an
        // unsigned field, 134 a signed one.
        w.kind = static_cast<Kind>(op % 7);
        switch (w.kind) {
            case Kind::Byte:
                w.value = script.Byte();
                buffer.WriteByte(static_cast<std::uint8_t>(w.value));
                break;
            case Kind::Bits:
                w.bits = script.Byte() % 34;  // 32 and 33 test the clamp to 32
                w.isSigned = (op & 0x80) != 0;
                w.value = script.Long();
                buffer.WriteBits(static_cast<std::int32_t>(w.value), w.bits);
                // The buffer was given the unclamped width; the record keeps the width really
                // stored, so that the read asks for 32.
                if (w.bits > 32) w.bits = 32;
                break;
            case Kind::Boolean:
                w.value = script.Byte() & 1;
                buffer.WriteBoolean(w.value != 0);
                break;
            case Kind::Short:
                // Two statements fix which byte is taken first; inside one expression the order of
                // the two calls would be unspecified.
                w.value = script.Byte();
                w.value |= static_cast<std::uint32_t>(script.Byte()) << 8;
                buffer.WriteShort(static_cast<std::int16_t>(static_cast<std::uint16_t>(w.value)));
                break;
            case Kind::Long:
                w.value = script.Long();
                buffer.WriteLong(static_cast<std::int32_t>(w.value));
                break;
            case Kind::String:
                w.text = script.Text(script.Byte());
                buffer.WriteString(w.text);
                break;
            case Kind::Bytes:
                w.text = script.Text(script.Byte() % 40);
                buffer.WriteBytes(w.text.data(), w.text.size());
                break;
        }
        written.push_back(std::move(w));
        CheckSizes(buffer);
    }

    // The stored bytes, read byte-aligned through SetData, are the bytes themselves.
    const std::size_t length = buffer.GetDataLength();
    std::vector<std::uint8_t> bytes(buffer.GetData(), buffer.GetData() + length);
    Lumo::Buffer copy;
    copy.SetData(bytes.data(), bytes.size());
    Check(copy.GetDataLength() == length, "SetData keeps the length");
    for (std::size_t i = 0; i < length; ++i) Check(copy.ReadByte() == bytes[i], "aligned bytes read back");
    Check(copy.IsAtEnd(), "copy read to its end");

    // Nothing in the buffer marks where a value starts, so each read must use the kind and width
    // of its write, or every later value would be shifted.
    for (const Written& w : written) {
        switch (w.kind) {
            case Kind::Byte: Check(buffer.ReadByte() == w.value, "byte"); break;
            case Kind::Bits: Check(buffer.ReadBits(w.bits, w.isSigned) == Expected(w), "bit field"); break;
            case Kind::Boolean: Check(buffer.ReadBoolean() == (w.value != 0), "boolean"); break;
            case Kind::Short:
                Check(buffer.ReadShort() == static_cast<std::int16_t>(static_cast<std::uint16_t>(w.value)), "short");
                break;
            case Kind::Long: Check(buffer.ReadLong() == static_cast<std::int32_t>(w.value), "long"); break;
            case Kind::String: Check(buffer.ReadString() == w.text, "string"); break;
            case Kind::Bytes: {
                std::string back(w.text.size(), '\0');
                buffer.ReadBytes(back.data(), back.size());
                Check(back == w.text, "bytes");
                break;
            }
        }
    }
    // Catches a reader that takes too many or too few bits even when the values happened to match.
    Check(buffer.GetReadBitPosition() == buffer.GetWriteBitPosition(), "everything read");
    Check(buffer.IsAtEnd(), "at the end");
    const std::int64_t end = buffer.GetReadBitPosition();
    Check(buffer.ReadByte() == 0 && buffer.GetReadBitPosition() == end, "reading past the end");
}

// The same bytes serve twice, as data for the buffer and as the script choosing readers, each with
// its own position. The values read are arbitrary, so only positions and the string length are
// checked.
void ReadArbitraryData(const std::uint8_t* data, std::size_t size) {
    Lumo::Buffer buffer;
    buffer.SetData(data, size);
    Check(buffer.GetDataBitSize() == static_cast<std::int64_t>(size) * 8, "SetData size");
    Script script(data, size);
    const std::int64_t limit = static_cast<std::int64_t>(size) * 8;
    for (int steps = 0; steps < 4096 && !script.AtEnd(); ++steps) {
        const std::uint8_t op = script.Byte();
        const std::int64_t before = buffer.GetReadBitPosition();
        switch (op % 6) {
            case 0: buffer.ReadByte(); break;
            // Widths run from 0 to 39, so some exceed 32.
            case 1: buffer.ReadBits(script.Byte() % 40, (op & 0x80) != 0); break;
            case 2: buffer.ReadShort(); break;
            case 3: buffer.ReadLong(); break;
            case 4: Check(buffer.ReadString().size() <= Lumo::Buffer::kMaxStringLength, "string length"); break;
            case 5: {
                std::uint8_t sink[64];
                // At most 63 bytes, which always fits the sink.
                buffer.ReadBytes(sink, script.Byte() % sizeof sink);
                break;
            }
        }
        // Equality is allowed, since a read of no bits or one at the end leaves the position
        // alone.
        Check(buffer.GetReadBitPosition() >= before, "reading never moves back");
        Check(buffer.GetReadBitPosition() <= limit, "reading stays inside the data");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Script script(data, size);
    WriteAndReadBack(script);
    // Starts again from the first byte, since the script above has already been used up or stopped
    // at its limit.
    ReadArbitraryData(data, size);
    return 0;
}
