// Object streams: the header, the encoding of plain values, object records with their tags and
// body lengths, legacy streams, skipping unknown classes and the failure state.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "foundation/allocator.h"
#include "foundation/object_stream.h"
#include "foundation/stream_registry.h"
#include "tests/foundation/foundation_test_support.h"
#include "tests/foundation/stream_test_support.h"

namespace {

using foundation_test::LogCapture;
using namespace stream_test;
using tovek::io::Failure;
using tovek::io::state_bad;
using tovek::io::state_eof;
using tovek::io::state_failed;
using tovek::io::state_incomplete;

// Turns each byte into two digits and a blank, so a mismatch shows up as readable text even where
// the bytes are zeros or control characters.
std::string hex(const std::string& bytes) {
    static const char digits[] = "0123456789ABCDEF";
    std::string text;
    // The unsigned type matters: a byte such as 0xE9 in a signed char would be negative, and the
    // shift would give a negative index into digits.
    for (unsigned char c : bytes) {
        text += digits[c >> 4];
        text += digits[c & 15];
        text += ' ';
    }
    return text;
}

#define EXPECT_BYTES(actual, expected) EXPECT_EQ(hex(actual), hex(expected))

// Reads what Stranger writes, for reads with a factory given by the caller.
struct Guest : Object {
    static constexpr const char* stream_name = "class tovek::test::Guest";
    void write(OStream&) const override {}
    // Takes the same two fields in the same order as Stranger writes them, so the body is used up
    // exactly and its length check passes.
    void read(IStream& in) override { in >> number >> text; }
    std::int32_t number = 0;
    std::string text;
};

// A class whose read throws.
struct Thrower : Object, Counted {
    static constexpr const char* stream_name = "class tovek::test::Thrower";
    // Writing succeeds, so a valid record with a four-byte body exists before the read is made to
    // throw.
    void write(OStream& out) const override { out << std::int32_t(1); }
    void read(IStream&) override { throw std::logic_error("read failed"); }
};

// ---- header ----

TEST(StreamHeader, IsTheMagicFollowedByTheWriterFlags) {
    // The size is 17 bytes of magic plus 4 bytes of flags. The expected string needs its length
    // given because it holds zero bytes, at which a plain literal would end.
    const std::string bytes = write_stream([](OStream& out) { EXPECT_EQ(out.header_size(), 21); });
    EXPECT_BYTES(bytes, std::string("tovek::io::Stream\x02\x00\x00\x00", 21));
}

TEST(StreamHeader, BufferWithoutPositionsWritesNoBodyLengthsAndReadersAdoptTheFlags) {
    SequentialBuf buffer;
    Note note(1, "a");
    {
        OStream out(&buffer);
        out.write_header();
        // A body length is filled in after the body by going back to it. This buffer has no
        // positions to go back to, so the writer clears the flag in the header it writes.
        EXPECT_EQ(out.flags(), 0);
        out.write_object(&note);
        EXPECT_TRUE(out.good());
    }
    // The object's tag is 2, the first one given to a tracked object, since 0 stands for no object
    // and 1 for an untracked one. The body follows the class name directly, with no length between
    // them.
    const std::string expected = Bytes().header(0).i32(2).new_factory(note_name).raw(note_body(1, "a"));
    EXPECT_BYTES(buffer.str(), expected);

    Reader reader(buffer.str());
    // The reader takes this from the header; if it kept its own default, it would take the first
    // four body bytes for a length.
    EXPECT_EQ(reader->flags() & tovek::io::flag_sized_objects, 0);
    std::unique_ptr<Object> read(reader->read_object());
    auto* copy = dynamic_cast<Note*>(read.get());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->text, "a");
    EXPECT_TRUE(reader->good());
}

struct ShortStreamCase {
    // Also used as the suffix of the test's name, so it must be unique and made of letters, digits
    // and underscores.
    const char* name;
    std::string bytes;
    // When this is set the test stops after the throw, and the legacy field of the case is not
    // looked at.
    bool raises;
    bool legacy;
};

// A case prints as its name, not byte by byte (its padding and its strings' unused bytes
// are never set).
void PrintTo(const ShortStreamCase& c, std::ostream* os) { *os << c.name; }

class ShortStreams : public ::testing::TestWithParam<ShortStreamCase> {};

TEST_P(ShortStreams, OpenAsLegacyFromTheFirstByteOrRaise) {
    const ShortStreamCase& c = GetParam();
    std::stringbuf buffer(c.bytes);
    IStream in(&buffer);
    if (c.raises) {
        EXPECT_THROW(in.read_header(), Failure);
        return;
    }
    in.read_header();
    EXPECT_EQ(in.state(), 0);
    // A legacy stream is put back to byte 0, because the bytes examined for the magic belong to
    // its first record. With a header, reading goes on at byte 21.
    EXPECT_EQ(in.tellg(), c.legacy ? 0 : 21);
    EXPECT_EQ(in.header_size(), c.legacy ? 0 : 21);
    EXPECT_EQ((in.flags() & tovek::io::flag_sized_objects) != 0, !c.legacy);
}

// Not every cut header raises: four magic bytes alone do, and so does a full magic with two of its
// four flag bytes, while three or nine magic bytes open as legacy. An empty stream is a valid
// legacy one.
INSTANTIATE_TEST_SUITE_P(
    Header, ShortStreams,
    ::testing::Values(ShortStreamCase{"empty", "", false, true},
                      ShortStreamCase{"three_bytes", "tov", false, true},
                      ShortStreamCase{"ten_other_bytes", "0123456789", false, true},
                      ShortStreamCase{"magic_start_then_other", "tovek::io::Xtream\x02\x00\x00\x00", false, true},
                      ShortStreamCase{"four_magic_bytes_only", "tove", true, false},
                      ShortStreamCase{"nine_magic_bytes", "tovek::io", false, true},
                      ShortStreamCase{"magic_and_two_flag_bytes", std::string("tovek::io::Stream\x02\x00", 19), true, false},
                      ShortStreamCase{"whole_header", Bytes().header(2), false, false}),
    [](const auto& info) { return std::string(info.param.name); });

// Without the header the reader must go back to the first byte; a buffer that cannot seek fails.
TEST(StreamHeader, ALegacyStreamThatCannotGoBackToItsStartFails) {
    // Run once with raising on and once with it off, since both ways must leave the same state
    // behind.
    for (const int mask : {tovek::io::default_exception_mask, 0}) {
        SCOPED_TRACE(mask);
        SequentialBuf buffer(Bytes().i32(2).str(note_name));
        IStream in(&buffer);
        // Set before read_header, because that call is the one that fails.
        in.exceptions(mask);
        try {
            in.read_header();
            EXPECT_EQ(mask, 0) << "no failure raised";
        } catch (const Failure& failure) {
            EXPECT_STREQ(failure.what(), "Failed to open legacy stream.");
        }
        // Neither the bad nor the end-of-file bit is set. The next read_object then returns
        // nullptr without raising, as the mask is 0.
        EXPECT_EQ(in.state(), state_failed);
        if (mask == 0) {
            EXPECT_EQ(in.read_object(), nullptr);
        }
    }
}

// ---- plain values ----

TEST(StreamValues, AreLittleEndianWithCountedStringsAndReadBack) {
    // One value of each kind, so that the expected bytes fix the width of each: one byte for bool
    // and char, two for the 16-bit integers, four for float, eight for double and the 64-bit
    // integer.
    const std::string bytes = write_stream([](OStream& out) {
        out << std::int32_t(0x01020304) << std::uint32_t(0xFFFFFFFE) << std::int16_t(-2) << std::uint16_t(0xABCD)
            << std::int64_t(0x0102030405060708) << true << false << 'x' << 1.5f << -2.25 << std::string("ab")
            << std::string() << std::wstring(L"\u00e9A\u20ac") << "lit" << L"w";
    });
    // Integers start with the lowest byte, so 0x01020304 is 04 03 02 01. A string is a 32-bit
    // count and then its characters with no terminator. A wide string counts 16-bit units, not
    // bytes: three characters give the count 3 and six bytes. The raw pieces carry explicit
    // lengths because many contain zeros.
    const std::string expected = Bytes()
                                     .header()
                                     .raw(std::string("\x04\x03\x02\x01", 4))
                                     .raw(std::string("\xFE\xFF\xFF\xFF", 4))
                                     .raw(std::string("\xFE\xFF\xCD\xAB", 4))
                                     .raw(std::string("\x08\x07\x06\x05\x04\x03\x02\x01", 8))
                                     .raw(std::string("\x01\x00x", 3))
                                     .raw(std::string("\x00\x00\xC0\x3F", 4))
                                     .raw(std::string("\x00\x00\x00\x00\x00\x00\x02\xC0", 8))
                                     .str("ab")
                                     .i32(0)
                                     .i32(3)
                                     .raw(std::string("\xE9\x00\x41\x00\xAC\x20", 6))
                                     .str("lit")
                                     .i32(1)
                                     .raw(std::string("w\x00", 2));
    EXPECT_BYTES(bytes, expected);

    Reader reader(bytes);
    std::int32_t i32 = 0;
    std::uint32_t u32 = 0;
    std::int16_t i16 = 0;
    std::uint16_t u16 = 0;
    std::int64_t i64 = 0;
    bool yes = false;
    // Starts as the opposite of what is read, as does the string "x" that must come back empty; a
    // read that skipped its target would otherwise go unseen.
    bool no = true;
    char c = 0;
    float f = 0;
    double d = 0;
    std::string ab;
    std::string empty = "x";
    std::wstring wide;
    std::string lit;
    std::wstring w;
    // The stream holds no type marks for plain values, so they have to be read in the order and
    // with the types they were written in.
    reader.in() >> i32 >> u32 >> i16 >> u16 >> i64 >> yes >> no >> c >> f >> d >> ab >> empty >> wide >> lit >> w;
    EXPECT_TRUE(reader->good());
    EXPECT_EQ(i32, 0x01020304);
    EXPECT_EQ(u32, 0xFFFFFFFEu);
    EXPECT_EQ(i16, -2);
    EXPECT_EQ(u16, 0xABCD);
    EXPECT_EQ(i64, 0x0102030405060708);
    EXPECT_TRUE(yes);
    EXPECT_FALSE(no);
    EXPECT_EQ(c, 'x');
    EXPECT_EQ(f, 1.5f);
    EXPECT_EQ(d, -2.25);
    EXPECT_EQ(ab, "ab");
    EXPECT_EQ(empty, "");
    EXPECT_EQ(wide, L"\u00e9A\u20ac");
    EXPECT_EQ(lit, "lit");
    EXPECT_EQ(w, L"w");
}

TEST(StreamValues, EveryByteAndEverySixteenBitUnitSurvive) {
    std::string all_bytes;
    // The zero byte is among them, which works because text is counted and not ended by a
    // terminator.
    for (int i = 0; i < 256; ++i) all_bytes += static_cast<char>(i);
    std::wstring units;
    // A step of 97 takes 676 units spread from 0 to 0xFFC3. Some of them are lone surrogates,
    // which must come back unchanged as well.
    for (std::uint32_t u = 0; u <= 0xFFFF; u += 97) units += static_cast<wchar_t>(u);
    units += static_cast<wchar_t>(0xD83D);  // a pair stays two units
    units += static_cast<wchar_t>(0xDE00);
    std::string long_text(200000, 'q');  // longer than the pieces text is read in
    const std::string bytes = write_stream([&](OStream& out) { out << all_bytes << units << long_text; });
    Reader reader(bytes);
    std::string bytes_back;
    std::wstring units_back;
    std::string long_back;
    reader.in() >> bytes_back >> units_back >> long_back;
    EXPECT_EQ(bytes_back, all_bytes);
    EXPECT_EQ(units_back, units);
    EXPECT_EQ(long_back, long_text);
}

TEST(StreamValues, CharactersAboveSixteenBitsAreWrittenAsSurrogatePairs) {
    std::wstring text;
    // This needs a wchar_t wider than 16 bits. The count written is 2, the units and not the
    // characters: 0x1F600 - 0x10000 is 0xF600, its upper ten bits 0x3D give 0xD83D and its lower
    // ten bits 0x200 give 0xDE00.
    text += static_cast<wchar_t>(0x1F600);
    const std::string bytes = write_stream([&](OStream& out) { out << text; });
    EXPECT_BYTES(bytes.substr(21), Bytes().i32(2).raw(std::string("\x3D\xD8\x00\xDE", 4)).str());
}

TEST(StreamValues, StringLengthsMinusOneAndZeroBothReadAsEmpty) {
    // Read in order: -1 into a, 0 into b, a normal string into c, then -1 into the wide d. The old
    // contents must be replaced, not kept, and a count of -1 is no failure.
    Reader reader(Bytes().header().i32(-1).i32(0).str("x").i32(-1));
    std::string a = "old";
    std::string b = "old";
    std::string c;
    std::wstring d = L"old";
    reader.in() >> a >> b >> c >> d;
    EXPECT_TRUE(reader->good());
    EXPECT_EQ(a, "");
    EXPECT_EQ(b, "");
    EXPECT_EQ(c, "x");
    EXPECT_EQ(d, L"");
}

TEST(StreamValues, AfterAFailureReadsLeaveTheirTargetsAndWritesPutNothing) {
    // The second argument is the exception mask; with 0 the failure shows in the state alone. Two
    // bytes are left where an int needs four.
    Reader reader(Bytes().header().raw(std::string("\x05\x00", 2)), 0);
    std::int32_t value = 42;
    reader.in() >> value;
    EXPECT_EQ(reader->state(), state_eof | state_failed);
    std::int32_t later = 9;
    // The stream is failed already, so this read must not touch its target, which keeps 9.
    reader.in() >> later;
    EXPECT_EQ(later, 9);

    std::stringbuf buffer;
    OStream out(&buffer);
    out.exceptions(0);
    out.write_header();
    // With the mask at 0 this sets the state without raising. The two writes after it add nothing,
    // and the buffer keeps its 21 header bytes.
    out.set_state(state_failed);
    out << std::int32_t(1) << std::string("lost");
    EXPECT_EQ(buffer.str().size(), 21u);
}

TEST(StreamValues, ShortReadRaisesUnderTheUsualMaskWithTheStreamName) {
    class NamedStream : public IStream {
    public:
        using IStream::IStream;
        // The failure's message takes the stream's name from this virtual method, so a derived
        // stream can say what it reads.
        std::string name() const override { return "memory"; }
    };
    // One byte follows the header, so the int read below runs out after its first byte.
    std::stringbuf buffer(Bytes().header().raw("\x05"));
    NamedStream in(&buffer);
    in.read_header();
    std::int32_t value = 0;
    try {
        in >> value;
        FAIL() << "no failure raised";
    } catch (const Failure& failure) {
        EXPECT_STREQ(failure.what(), "i/o error ('memory')");
        EXPECT_STREQ(failure.class_name(), "class tovek::io::Failure");
    }
    // Raising does not clear the state: a caller that catches the failure still holds a failed
    // stream.
    EXPECT_EQ(in.state(), state_eof | state_failed);
}

TEST(StreamValues, PositionsCountFromAfterTheHeaderOnlyWhenSeekingFromTheBeginning) {
    Reader reader(Bytes().header().i32(10).i32(20).i32(30));
    std::int32_t value = 0;
    reader.in() >> value;
    EXPECT_EQ(reader->tellg(), 25);
    // Seeking from the beginning counts from the end of the header, but the result is the plain
    // position: 21 + 4 = 25. The one-argument seekg and tellg use plain positions throughout, so
    // seekg(21) reaches the first int.
    EXPECT_EQ(reader->seekg(4, std::ios_base::beg), 25);
    reader.in() >> value;
    EXPECT_EQ(value, 20);
    EXPECT_EQ(reader->seekg(21), 21);
    reader.in() >> value;
    EXPECT_EQ(value, 10);
    // The stream has 21 + 3 * 4 = 33 bytes and the last read ended at 25.
    EXPECT_EQ(reader->bytes_left(), 8);
}

// ---- object records ----

TEST(ObjectRecords, NameTheClassOnceAndReferToRepeatedObjectsByTag) {
    Note a(7, "a");
    Note b(8, "b");
    const std::string bytes = write_stream([&](OStream& out) {
        out.write_object(&a);
        out.write_object(&a);
        out.write_object(&b);
        // The type is named because a bare nullptr gives the template nothing to deduce it from.
        out.write_object<Note>(nullptr);
    });
    const std::string body_a = note_body(7, "a");
    const std::string body_b = note_body(8, "b");
    // The first object has tag 2 and introduces its class by name; its repeat is the tag 2 and
    // nothing more. The second object has tag 3 and names its class by the number 1, the first one
    // introduced. The final 0 is the null pointer.
    const std::string expected = Bytes()
                                     .header()
                                     .i32(2)
                                     .new_factory(note_name)
                                     .body(body_a)
                                     .i32(2)
                                     .i32(3)
                                     .i32(1)
                                     .body(body_b)
                                     .i32(0);
    EXPECT_BYTES(bytes, expected);

    Reader reader(bytes);
    std::unique_ptr<Object> first(reader->read_object());
    // A repeated tag gives back the same pointer, which first already owns; a second owner would
    // delete the object twice.
    Object* again = reader->read_object();
    std::unique_ptr<Object> second(reader->read_object());
    EXPECT_EQ(reader->read_object(), nullptr);
    EXPECT_TRUE(reader->good());
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(again, first.get());
    EXPECT_EQ(dynamic_cast<Note&>(*first).value, 7);
    EXPECT_EQ(dynamic_cast<Note&>(*second).text, "b");
}

TEST(ObjectRecords, UntrackedObjectsAreWrittenInFullEachTimeAndReadAsSeparateObjects) {
    Note a(1, "u");
    const std::string bytes = write_stream([&](OStream& out) {
        // The last argument asks for no tracking: the record has tag 1 and later writes of the
        // same object cannot refer to it.
        out.write_object(&a, Note::stream_name, true);
        out.write_object(&a, Note::stream_name, true);
    });
    const std::string body = note_body(1, "u");
    const auto length = static_cast<std::int32_t>(body.size());
    // The class is still remembered between untracked records: the second one has tag 1 followed
    // by class number 1, and no name.
    EXPECT_BYTES(bytes, Bytes().header().i32(1).new_factory(note_name).i32(length).raw(body).i32(1).i32(1).i32(length).raw(body).str());

    Reader reader(bytes);
    std::unique_ptr<Object> first(reader->read_object());
    std::unique_ptr<Object> second(reader->read_object());
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    // Each untracked record makes an object of its own, so both need an owner.
    EXPECT_NE(first, second);
}

// No object stays a null record when it is asked to be untracked: there is no body to write.
TEST(ObjectRecords, NoObjectIsANullTagAlsoWhenUntracked) {
    const std::string bytes = write_stream([](OStream& out) {
        out.write_object(nullptr, Note::stream_name, true);
        out.write_block(nullptr, 4, "long", true);
    });
    // Each call writes a single zero tag, with no class name, size or body after it.
    EXPECT_BYTES(bytes, Bytes().header().i32(0).i32(0).str());
    Reader reader(bytes);
    EXPECT_EQ(reader->read_object(), nullptr);
    EXPECT_EQ(reader->read_block(), nullptr);
    EXPECT_TRUE(reader->good());
}

TEST(ObjectRecords, UseTheNameOfTheDynamicClassStructsIncluded) {
    LoudNote loud(3, "loud");
    loud.volume = 12;
    Mark mark;
    mark.position = {5, -6};
    // The static type is Note, so a writer that went by the pointer's type would name the wrong
    // class and lose the volume.
    const Note* as_note = &loud;
    const std::string bytes = write_stream([&](OStream& out) {
        out.write_object(as_note);
        out.write_object(&mark);
    });
    EXPECT_NE(bytes.find("class tovek::test::LoudNote"), std::string::npos);
    // The keyword is part of the stored name, so a class and a struct of the same name would count
    // as different ones.
    EXPECT_NE(bytes.find("struct tovek::test::Mark"), std::string::npos);

    Reader reader(bytes);
    std::unique_ptr<Note> note(reader->read_polymorphic_ptr<Note>());
    std::unique_ptr<Mark> mark_back(reader->read_polymorphic_ptr<Mark>());
    auto* loud_back = dynamic_cast<LoudNote*>(note.get());
    ASSERT_NE(loud_back, nullptr);
    EXPECT_EQ(loud_back->volume, 12);
    ASSERT_NE(mark_back, nullptr);
    EXPECT_EQ(mark_back->position, tovek::math::Point2I(5, -6));
}

TEST(ObjectRecords, AnObjectOfAClassWithoutAStreamNameFailsTheWriter) {
    // The stream_name member inherited from Note does not serve here: if it did, the object would
    // be stored as a Note and lose its own class without a word.
    class Anonymous : public Note {};
    Anonymous anonymous;
    std::stringbuf buffer;
    OStream out(&buffer);
    out.write_header();
    try {
        out.write_object<Note>(&anonymous);
        FAIL() << "no failure raised";
    } catch (const Failure& failure) {
        EXPECT_STREQ(failure.what(), "Object of a class without a stream name.");
    }
    // The name is found before the first byte is put, so the failed object leaves no half-written
    // record behind its header.
    EXPECT_EQ(buffer.str().size(), 21u);
}

TEST(ObjectRecords, AFactoryGivenByTheCallerMakesTheObjectWhateverTheRecordNames) {
    tovek::Factory<Guest> guest_factory;
    Stranger stranger;
    const std::string bytes = write_stream([&](OStream& out) { out.write_object(&stranger); });
    LogCapture capture;
    Reader reader(bytes);
    // The factory passed in is used instead of a search by the recorded name, so Stranger, which
    // has no factory, gives neither a warning nor a skip. The body must still fit what Guest
    // reads.
    std::unique_ptr<Object> object(reader->read_object(&guest_factory));
    auto* guest = dynamic_cast<Guest*>(object.get());
    ASSERT_NE(guest, nullptr);
    EXPECT_EQ(guest->number, 77);
    EXPECT_EQ(guest->text, "unknown");
    EXPECT_TRUE(reader->good());
    EXPECT_EQ(capture.text().find("factory not found"), std::string::npos);
}

// ---- block records ----

// Storage of 8 bytes for blocks, counting what it makes and frees.
class PairStorage : public tovek::AbstractFactory {
public:
    explicit PairStorage(const char* name = nullptr) {
        // With a name the storage can be found through the registry; without one it serves the
        // caller that passes it to read_block.
        if (name) register_factory(name);
    }
    void* allocate() override { return ::operator new(8); }
    void destroy(void* storage) override {
        // Null is left out of the count, so freed counts real blocks.
        if (!storage) return;
        ++freed;
        ::operator delete(storage);
    }
    void* create_obj() override {
        // This is the call the reader makes for a new block, so made counts the blocks read in
        // full and leaves out references to earlier ones.
        ++made;
        return ::operator new(8);
    }
    void* uninitialized_copy(void*, const void*) override { return nullptr; }
    // The reader holds the size stored in a record against this before it asks for storage.
    std::size_t block_size() const override { return 8; }
    int made = 0;
    int freed = 0;
};

TEST(BlockRecords, CarryTagFactoryRecordSizeAndBytesAndAreReferredToByTag) {
    const float a[2] = {1.5f, -2.0f};
    const float b[2] = {3.0f, 4.0f};
    const std::string bytes = write_stream([&](OStream& out) {
        // Blocks are tracked by address: the third call passes a again and becomes a reference.
        // The last one is untracked, so it is written in full although b already has tag 3.
        out.write_value(a, 8, "struct Pair");
        out.write_value(b, 8, "struct Pair");
        out.write_value(a, 8, "struct Pair");
        out.write_block(b, 8, "struct Pair", true);
    });
    const std::string a_bytes("\x00\x00\xC0\x3F\x00\x00\x00\xC0", 8);
    const std::string b_bytes("\x00\x00\x40\x40\x00\x00\x80\x40", 8);
    // Tag 2 brings the type name, size 8 and the bytes of a; tag 3 uses type number 1 for b; the
    // lone 2 refers back to a; tag 1 with type number 1 repeats b in full.
    const std::string expected = Bytes()
                                     .header()
                                     .i32(2)
                                     .new_factory("struct Pair")
                                     .i32(8)
                                     .raw(a_bytes)
                                     .i32(3)
                                     .i32(1)
                                     .i32(8)
                                     .raw(b_bytes)
                                     .i32(2)
                                     .i32(1)
                                     .i32(1)
                                     .i32(8)
                                     .raw(b_bytes);
    EXPECT_BYTES(bytes, expected);

    {
        // Without an allocator, and no factory of the name: plain storage, freed by the caller.
        Reader reader(bytes);
        void* first = reader->read_block();
        void* second = reader->read_block();
        void* again = reader->read_block();
        void* untracked = reader->read_block();
        EXPECT_TRUE(reader->good());
        ASSERT_NE(first, nullptr);
        ASSERT_NE(second, nullptr);
        ASSERT_NE(untracked, nullptr);
        EXPECT_EQ(again, first);
        EXPECT_NE(untracked, second);
        EXPECT_EQ(std::string(static_cast<const char*>(first), 8), a_bytes);
        EXPECT_EQ(std::string(static_cast<const char*>(second), 8), b_bytes);
        EXPECT_EQ(std::string(static_cast<const char*>(untracked), 8), b_bytes);
        // The reference is left out because it is the same pointer as first and would be freed
        // twice.
        for (void* block : {first, second, untracked}) tovek::Allocator::deallocate(block);
    }
    {
        // The caller's allocator makes the storage of each new block.
        PairStorage storage;
        Reader reader(bytes);
        void* blocks[4] = {};
        for (void*& block : blocks) block = reader->read_block(&storage);
        EXPECT_TRUE(reader->good());
        // Four records make three blocks: the third record is a reference and asks for no storage.
        EXPECT_EQ(storage.made, 3);
        EXPECT_EQ(blocks[2], blocks[0]);
        EXPECT_EQ(std::string(static_cast<const char*>(blocks[1]), 8), b_bytes);
        // Index 2 is missing because it holds the same pointer as index 0.
        for (void* block : {blocks[0], blocks[1], blocks[3]}) storage.destroy(block);
    }
    {
        // Without one, the allocator registered under the block's type name.
        PairStorage named("struct Pair");
        // Declared after the registered storage, so the reader goes first when the block ends and
        // the storage outlives it.
        Reader reader(bytes);
        void* block = reader->read_block();
        EXPECT_EQ(named.made, 1);
        EXPECT_EQ(std::string(static_cast<const char*>(block), 8), a_bytes);
        named.destroy(block);
    }
}

TEST(BlockRecords, AStoredSizeOtherThanTheAllocatorsFailsAndFreesNothingItDidNotMake) {
    // The record is well formed but claims 12 bytes, while the storage hands out blocks of 8;
    // copying the bytes in would run past the end of the block.
    const std::string bytes = Bytes().header().i32(2).new_factory("struct Pair").i32(12).raw(std::string(12, 'x'));
    PairStorage storage;
    Reader reader(bytes, 0);
    EXPECT_EQ(reader->read_block(&storage), nullptr);
    EXPECT_TRUE(reader->failed());
    // The sizes are compared before storage is asked for, so there is nothing to free afterwards.
    EXPECT_EQ(storage.made, 0);
    EXPECT_EQ(storage.freed, 0);
}

// ---- legacy streams ----

TEST(LegacyStreams, AreReadFromTheFirstByteWithTheirOwnFactoryRecords) {
    // Legacy records have no body lengths. A new class is its counted name straight after the tag,
    // and a known one is a 0 followed by its number, here 1. The last tag 2 refers back to the
    // first object.
    const std::string bytes = Bytes()
                                  .i32(2)
                                  .str(note_name)
                                  .raw(note_body(5, "old"))
                                  .i32(3)
                                  .i32(0)
                                  .i32(1)
                                  .raw(note_body(6, "older"))
                                  .i32(2);
    Reader reader(bytes);
    EXPECT_EQ(reader->header_size(), 0);
    std::unique_ptr<Object> first(reader->read_object());
    std::unique_ptr<Object> second(reader->read_object());
    Object* reference = reader->read_object();
    EXPECT_TRUE(reader->good());
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(dynamic_cast<Note&>(*first).text, "old");
    EXPECT_EQ(dynamic_cast<Note&>(*second).text, "older");
    EXPECT_EQ(reference, first.get());
}

TEST(LegacyStreams, ALegacyRegistryWritesTheLegacyRecords) {
    std::stringbuf buffer;
    // Declared before the writer that holds its address, so that it outlives the writer.
    tovek::io::Registry1 legacy;
    Note a(5, "old");
    Note b(6, "older");
    {
        OStream out(&buffer, &legacy);
        // Turns body lengths off by hand, because write_header is not called: a legacy stream
        // begins with its first record.
        out.set_flags(0);
        out.write_object(&a);
        out.write_object(&b);
        EXPECT_TRUE(out.good());
    }
    EXPECT_BYTES(buffer.str(),
                 Bytes().i32(2).str(note_name).raw(note_body(5, "old")).i32(3).i32(0).i32(1).raw(note_body(6, "older")).str());
}

// ---- skipping ----

class SkippingTest : public ::testing::Test {
protected:
    Stranger stranger;
    Note note{1, "after"};
    // Members are initialised in the order they are declared, so this has to stay below the two
    // objects it writes. The third record is a reference to the tag of the object that cannot be
    // read.
    std::string bytes = write_stream([this](OStream& out) {
        out.write_object(&stranger);
        out.write_object(&note);
        out.write_object(&stranger);
    });
};

TEST_F(SkippingTest, AnUnknownClassIsSkippedWithAWarningAndLaterReferencesReadAsNone) {
    LogCapture capture;
    // The mask leaves out the incomplete state, so a skip is recorded without raising and the
    // stream still counts as good.
    Reader reader(bytes, state_bad | state_failed);
    EXPECT_EQ(reader->read_object(), nullptr);
    EXPECT_EQ(reader->state(), state_incomplete);
    EXPECT_TRUE(reader->good());
    std::unique_ptr<Object> after(reader->read_object());
    ASSERT_NE(after, nullptr);
    EXPECT_EQ(dynamic_cast<Note&>(*after).text, "after");
    // The skipped object keeps its tag with no object behind it. The reference to it gives
    // nullptr, and the single "Object skipped." in the log shows that it causes no second warning.
    EXPECT_EQ(reader->read_object(), nullptr);
    const std::string log = capture.text();
    EXPECT_NE(log.find("[tovek.io] warning: `class tovek::test::Stranger' factory not found.\n"), std::string::npos) << log;
    EXPECT_NE(log.find("[tovek.io] warning: Object skipped.\n"), std::string::npos) << log;
    EXPECT_EQ(log.find("Object skipped."), log.rfind("Object skipped.")) << "warned twice: " << log;
}

TEST_F(SkippingTest, UnderTheUsualMaskTheSkipRaisesAfterMovingToTheNextRecord) {
    Reader reader(bytes);
    EXPECT_THROW(reader->read_object(), Failure);
    EXPECT_EQ(reader->state(), state_incomplete);
    // This works right after the throw because the body was jumped over, by its stored length,
    // before the failure was raised, and the incomplete state alone does not stop later reads.
    std::unique_ptr<Object> after(reader->read_object());
    ASSERT_NE(after, nullptr);
    EXPECT_EQ(dynamic_cast<Note&>(*after).value, 1);
}

TEST(ObjectBodies, ABodyThatIsNotReadExactlyFailsTheStream) {
    struct Case {
        int reads;
        const char* message;
    };
    for (const Case& c : {Case{2, "loaded less than must"}, Case{4, "loaded more than must"}}) {
        SCOPED_TRACE(c.message);
        Greedy greedy;
        // Gives the case that reads too much some bytes to run into, so that the length check
        // catches it and not the end of the stream.
        Note next(9, "next");
        const std::string bytes = write_stream([&](OStream& out) {
            out.write_object(&greedy);
            out.write_object(&next);
        });
        // A setting shared by the whole program, so the loop puts it back to 3 at its end; a value
        // left at 2 or 4 would reach later tests.
        greedy_reads() = c.reads;
        {
            LogCapture capture;
            Reader reader(bytes);
            EXPECT_THROW(reader->read_object(), Failure);
            EXPECT_EQ(reader->state() & (state_bad | state_failed), state_bad | state_failed);
            EXPECT_NE(capture.text().find(std::string("Object: class tovek::test::Greedy - ") + c.message),
                      std::string::npos)
                << capture.text();
        }
        {
            // Without raising, the object is returned and the stream stays failed.
            Reader reader(bytes, 0);
            std::unique_ptr<Object> object(reader->read_object());
            // With raising off, the mismatch does not destroy the object: the caller gets it and
            // must free it, and has to look at the state to learn that its contents are in doubt.
            EXPECT_NE(object, nullptr);
            EXPECT_FALSE(reader->good());
            EXPECT_EQ(reader->read_object(), nullptr);
        }
        greedy_reads() = 3;
    }
    // Covers the raising case too: the object made there did not reach the caller, so the reader
    // has to destroy it.
    EXPECT_EQ(live_objects(), 0);
}

TEST(ObjectBodies, AnUnfilledLengthIsIncompleteAndCannotBeSkipped) {
    ForwardOnlyBuf buffer;
    Stranger stranger;
    {
        OStream out(&buffer);
        // Without the incomplete state in the mask, the length that cannot be filled in is noted
        // in the state instead of thrown.
        out.exceptions(state_bad | state_failed);
        out.write_header();
        out.write_object(&stranger);
        EXPECT_EQ(out.state(), state_incomplete);
    }
    const std::string bytes = buffer.str();
    // The length field comes after the 21-byte header, the 4-byte tag, 4 bytes that announce a new
    // class, the 4-byte name count and the 27 letters of the name. It still holds -1, written
    // before the body's size was known.
    EXPECT_EQ(bytes.substr(21 + 4 + 4 + 4 + 27, 4), std::string("\xFF\xFF\xFF\xFF", 4));

    LogCapture capture;
    Reader reader(bytes, 0);
    EXPECT_EQ(reader->read_object(), nullptr);
    // Skipping needs the length, and -1 gives none. The reader cannot find the next record, so
    // this is a full failure and not the milder incomplete state.
    EXPECT_TRUE(reader->failed());
    EXPECT_NE(capture.text().find("[tovek.io] error: Data length is not available for skipping.\n"), std::string::npos)
        << capture.text();
}

// A reader whose buffer cannot tell positions still takes the lengths out of a sized stream,
// but cannot compare them with what the objects read.
TEST(ObjectBodies, ASizedStreamReadThroughABufferWithoutPositionsReadsItsObjects) {
    Note first(1, "one");
    Note second(2, "two");
    const std::string bytes = write_stream([&](OStream& out) {
        out.write_object(&first);
        out.write_object(&second);
        // A plain int after the records shows that the reader stopped at the exact end of the
        // second body: a length left unread would shift this value.
        out << std::int32_t(99);
    });
    SequentialBuf buffer(bytes);
    IStream in(&buffer);
    in.read_header();
    EXPECT_EQ(in.flags() & tovek::io::flag_sized_objects, tovek::io::flag_sized_objects);
    std::unique_ptr<Object> a(in.read_object());
    std::unique_ptr<Object> b(in.read_object());
    std::int32_t after = 0;
    in >> after;
    EXPECT_EQ(in.state(), 0);
    ASSERT_NE(dynamic_cast<Note*>(a.get()), nullptr);
    ASSERT_NE(dynamic_cast<Note*>(b.get()), nullptr);
    EXPECT_EQ(dynamic_cast<Note&>(*a).text, "one");
    EXPECT_EQ(dynamic_cast<Note&>(*b).text, "two");
    EXPECT_EQ(after, 99);
}

// A buffer whose operations throw once told to.
class ThrowingBuf : public std::stringbuf {
public:
    using std::stringbuf::stringbuf;
    // The switches start off, so that the header can pass before a test turns one on.
    bool throw_get = false;
    bool throw_put = false;
    bool throw_seek = false;

protected:
    std::streamsize xsgetn(char* data, std::streamsize count) override {
        if (throw_get) throw std::runtime_error("get");
        return std::stringbuf::xsgetn(data, count);
    }
    // Single characters and refills come through here and blocks through xsgetn. Both have to
    // throw, since which one a read uses is up to the stream; the same holds for overflow and
    // xsputn.
    int_type underflow() override {
        if (throw_get) throw std::runtime_error("get");
        return std::stringbuf::underflow();
    }
    std::streamsize xsputn(const char* data, std::streamsize count) override {
        if (throw_put) throw std::runtime_error("put");
        return std::stringbuf::xsputn(data, count);
    }
    int_type overflow(int_type c) override {
        if (throw_put) throw std::runtime_error("put");
        return std::stringbuf::overflow(c);
    }
    // Asking for the position also ends up here, as a seek by 0 from the current place, so
    // throw_seek breaks telling as well as moving.
    pos_type seekoff(off_type offset, std::ios_base::seekdir direction, std::ios_base::openmode which) override {
        if (throw_seek) throw std::runtime_error("seek");
        return std::stringbuf::seekoff(offset, direction, which);
    }
    pos_type seekpos(pos_type position, std::ios_base::openmode which) override {
        if (throw_seek) throw std::runtime_error("seek");
        return std::stringbuf::seekpos(position, which);
    }
};

// The buffer's own exception passes on (not a Failure), and the stream is left bad and failed.
TEST(ObjectBodies, ABufferThatThrowsLeavesTheStreamBadAndFailedAndItsExceptionPassesOn) {
    struct Case {
        const char* name;
        bool get, put, seek;
        std::function<void(IStream&, OStream&)> action;
        // Picks which of the two buffers gets the switches and which stream's state is examined.
        bool reading;
    };
    Note note(1, "n");
    // The object cases throw on a seek and not on the bytes themselves: with body lengths on, both
    // reader and writer ask the buffer for positions around a body.
    const std::vector<Case> cases = {
        {"read_value", true, false, false, [](IStream& in, OStream&) {
             std::int32_t value = 0;
             in >> value;
         }, true},
        {"read_string", true, false, false, [](IStream& in, OStream&) {
             std::string text;
             in >> text;
         }, true},
        {"tell_input", false, false, true, [](IStream& in, OStream&) { in.tellg(); }, true},
        {"read_object", false, false, true, [](IStream& in, OStream&) { in.read_object(); }, true},
        {"write_value", false, true, false, [](IStream&, OStream& out) { out << std::int32_t(1); }, false},
        {"write_object_length", false, false, true, [&](IStream&, OStream& out) { out.write_object(&note); }, false},
        {"seek_output", false, false, true, [](IStream&, OStream& out) { out.seekp(0); }, false},
    };
    const std::string bytes = write_stream([&](OStream& out) {
        out.write_object(&note);
        out << std::string("text");
    });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ThrowingBuf input(bytes);
        IStream in(&input);
        // Both headers must be through before the switches are set, or the throw would come from
        // here instead of from the action.
        in.read_header();
        ThrowingBuf output;
        OStream out(&output);
        out.write_header();
        ThrowingBuf& buffer = c.reading ? input : output;
        buffer.throw_get = c.get;
        buffer.throw_put = c.put;
        buffer.throw_seek = c.seek;
        // The type is the buffer's own: the stream marks itself bad and failed, then lets the
        // exception go on without turning it into a Failure.
        EXPECT_THROW(c.action(in, out), std::runtime_error);
        const int state = c.reading ? in.state() : out.state();
        EXPECT_EQ(state & (state_bad | state_failed), state_bad | state_failed);
    }
}

TEST(ObjectBodies, AWriteThatThrowsMarksTheStreamBadAndFailedAndPassesTheExceptionOn) {
    Faulty faulty;
    std::stringbuf buffer;
    OStream out(&buffer);
    out.write_header();
    EXPECT_THROW(out.write_object(&faulty), std::runtime_error);
    // The state is compared whole, so no other bit, such as the incomplete one for the unfinished
    // body length, may be set as well.
    EXPECT_EQ(out.state(), state_bad | state_failed);
}

TEST(ObjectBodies, AReadThatThrowsDestroysTheNewObjectAndForgetsItsTag) {
    // Registers the class for the length of this test, so that the reader finds it by name and
    // gets as far as the throwing read.
    tovek::Factory<Thrower> thrower_factory;
    Thrower thrower;
    // Taken after the local object is made, so it is part of the count; the same number at the end
    // means that the object made by the reader was destroyed.
    const int before = live_objects();
    const std::string bytes = write_stream([&](OStream& out) { out.write_object(&thrower); });
    Reader reader(bytes);
    EXPECT_THROW(reader->read_object(), std::logic_error);
    EXPECT_EQ(reader->state(), state_bad | state_failed);
    EXPECT_EQ(live_objects(), before);
}

}  // namespace
