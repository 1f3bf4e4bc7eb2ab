// Stream registries: tag numbering, factory ids in both dialects, ids of classes without a
// factory, the bounds of factory names and ids, and their messages.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <sstream>
#include <streambuf>
#include <string>
#include <vector>

#include "foundation/stream_registry.h"
#include "tests/foundation/foundation_test_support.h"
#include "tests/foundation/stream_test_support.h"

namespace {

using foundation_test::LogCapture;
using namespace stream_test;
using tovek::io::Failure;
using tovek::io::state_bad;
using tovek::io::state_failed;

// Checks the bytes that tie objects to their classes in an object stream, comparing written output
// with hand-built bytes and feeding such bytes to a reader. A new object is a tag, a factory
// record and a body; the record spells out a class name or gives the id of one met earlier. The
// current format announces a new name with id 0, while the legacy one puts the name first and an
// id after an empty name. Later cases use bad ids, records that break off and full buffers, and
// check exceptions, logs and states.
TEST(StreamTags, CountFromTwoInWritingOrderAndStartOverAfterAReset) {
    Note a(1, "a");
    Note b(2, "b");
    const std::string body_a = note_body(1, "a");
    const std::string body_b = note_body(2, "b");
    std::stringbuf buffer;
    OStream out(&buffer);
    out.write_header();
    out.write_object(&a);
    out.write_object(&b);
    out.write_object(&a);
    out.registry()->reset();
    out.write_object(&b);
    // Object a takes tag 2 with its class name, b takes tag 3 and class id 1, and a again is the
    // bare tag 2. The reset drops tags and classes alike, so b goes out anew as tag 2 with the
    // name. 13 is the body length: 4 for the value, 4 + 1 for the text, 4 for the empty wide text.
    const std::string expected = Bytes()
                                     .header()
                                     .i32(2)
                                     .new_factory(note_name)
                                     .i32(13)
                                     .raw(body_a)
                                     .i32(3)
                                     .i32(1)
                                     .i32(13)
                                     .raw(body_b)
                                     .i32(2)
                                     .i32(2)
                                     .new_factory(note_name)
                                     .i32(13)
                                     .raw(body_b);
    EXPECT_EQ(buffer.str(), expected);
}

TEST(StreamTags, ReadersAcceptAnyTagValue) {
    const std::string body = note_body(3, "t");
    Reader reader(Bytes()
                      .header()
                      .i32(0x12345678)
                      .new_factory(note_name)
                      .i32(13)
                      .raw(body)
                      .i32(-5)
                      .i32(1)
                      .i32(13)
                      .raw(body)
                      .i32(0x12345678)
                      .i32(-5));
    std::unique_ptr<Object> first(reader->read_object());
    std::unique_ptr<Object> second(reader->read_object());
    // A repeated tag returns the object already made, which first and second still own; putting
    // these raw results in a unique_ptr too would delete the objects twice.
    EXPECT_EQ(reader->read_object(), first.get());
    EXPECT_EQ(reader->read_object(), second.get());
    EXPECT_TRUE(reader->good());
    EXPECT_NE(first, nullptr);
    EXPECT_NE(first, second);
}

// Reader and writer must number classes alike, so a class the reader cannot make uses up an id
// too. Stranger takes id 1 and Note id 2, which the record with tag 4 refers to; without
// Stranger's id, 2 would lie beyond the table.
TEST(FactoryIds, AClassWithoutAFactoryStillTakesItsId) {
    const std::string body = note_body(4, "known");
    const std::string stranger_body = Bytes().i32(77).str("unknown");
    Reader reader(Bytes()
                      .header()
                      .i32(2)
                      .new_factory("class tovek::test::Stranger")
                      .body(stranger_body)
                      .i32(3)
                      .new_factory(note_name)
                      .body(body)
                      .i32(4)
                      .i32(2)
                      .body(body),
                  state_bad | state_failed);
    // The 15 bytes of the unknown body are passed over by their stored length, so the next read
    // starts at tag 3.
    EXPECT_EQ(reader->read_object(), nullptr);
    std::unique_ptr<Object> second(reader->read_object());
    std::unique_ptr<Object> third(reader->read_object());
    EXPECT_TRUE(reader->good());
    ASSERT_NE(third, nullptr);
    EXPECT_EQ(dynamic_cast<Note&>(*third).text, "known");
}

// At 4096 bytes the name is read whole, as the log shows, and merely lacks a factory, so the
// stream stays good. At 4097 the length is refused with a Failure.
TEST(FactoryNames, OfAtMost4096BytesAreReadAndLongerOnesFail) {
    {
        const std::string name(4096, 'n');
        LogCapture capture;
        Reader reader(Bytes().header().i32(2).new_factory(name).i32(0), state_bad | state_failed);
        EXPECT_EQ(reader->read_object(), nullptr);
        EXPECT_TRUE(reader->good());
        EXPECT_NE(capture.text().find("`" + name + "' factory not found."), std::string::npos);
    }
    {
        LogCapture capture;
        Reader reader(Bytes().header().i32(2).i32(0).i32(4097).raw(std::string(4097, 'n')));
        try {
            reader->read_object();
            FAIL() << "no failure";
        } catch (const Failure& failure) {
            EXPECT_STREQ(failure.what(), "Invalid factory name length (4097).");
        }
        EXPECT_NE(capture.text().find("[tovek.io] error: Invalid factory name length (4097).\n"), std::string::npos)
            << capture.text();
    }
}

struct BadIdCase {
    const char* name;
    std::string bytes;
    const char* message;
    // Searched for inside the log, so a fragment will do. The log says "at the time" where the
    // exception says "at this time".
    const char* log;
};

// A case prints as its name, not byte by byte (its padding and its strings' unused bytes
// are never set).
void PrintTo(const BadIdCase& c, std::ostream* os) { *os << c.name; }

class BadFactoryIds : public ::testing::TestWithParam<BadIdCase> {};

TEST_P(BadFactoryIds, FailWithTheIdAndTheNumberOfFactoriesLoaded) {
    const BadIdCase& c = GetParam();
    LogCapture capture;
    Reader reader(c.bytes);
    std::unique_ptr<Object> first;
    try {
        first.reset(reader->read_object());
        // Needed by current_id_after_one_class: its first read makes a Note and loads one class,
        // and this one fails on id 2 while first still owns the Note.
        first.reset(reader->read_object());
        FAIL() << "no failure";
    } catch (const Failure& failure) {
        EXPECT_STREQ(failure.what(), c.message);
    }
    EXPECT_TRUE(reader->failed());
    EXPECT_NE(capture.text().find(c.log), std::string::npos) << capture.text();
}

// Valid ids run from 1 to the number of classes loaded, so 5 fails with none loaded and 2 fails
// with one. Ids and lengths are shown unsigned, which turns -1 into 4294967295. Bytes without a
// header are read as legacy: in legacy_id_zero the first 0 is the length of an empty name, the
// second the id.
INSTANTIATE_TEST_SUITE_P(
    Records, BadFactoryIds,
    ::testing::Values(
        BadIdCase{"current_id_beyond_the_table", Bytes().header().i32(2).i32(5),
                  "Invalid factory id (5) while loading object. There are 0 factories loaded at this time.",
                  "[tovek.io] error: Invalid factory id (5) while loading object. There are 0 factories loaded at the time.\n"},
        BadIdCase{"current_id_after_one_class",
                  Bytes().header().i32(2).new_factory(note_name).i32(13).raw(note_body(1, "a")).i32(3).i32(2),
                  "Invalid factory id (2) while loading object. There are 1 factories loaded at this time.",
                  "Invalid factory id (2)"},
        BadIdCase{"negative_current_id", Bytes().header().i32(2).i32(-1),
                  "Invalid factory id (4294967295) while loading object. There are 0 factories loaded at this time.",
                  "Invalid factory id (4294967295)"},
        BadIdCase{"legacy_id_zero", Bytes().i32(2).i32(0).i32(0),
                  "Invalid factory id (0) while loading object. There are 0 factories loaded at this time.",
                  "Invalid factory id (0)"},
        BadIdCase{"negative_name_length", Bytes().header().i32(2).i32(0).i32(-1),
                  "Invalid factory name length (4294967295).", "Invalid factory name length (4294967295)."},
        BadIdCase{"zero_name_length", Bytes().header().i32(2).i32(0).i32(0), "Invalid factory name length (0).",
                  "Invalid factory name length (0)."}),
    [](const auto& info) { return std::string(info.param.name); });

// The error's own text is followed directly by that of its cause, hence "time.cause"; the second
// error has no cause and its text stands alone.
TEST(FactoryErrorInfo, TextsShowNumbersUnsignedAndKeepTheRestOfTheChain) {
    const tovek::TextualErrorInfo cause("cause");
    const tovek::io::InvalidFactoryIdError id_error(-1, 2, &cause);
    char text[256];
    id_error.format(text, sizeof text);
    EXPECT_STREQ(text, "Invalid factory id (4294967295) while loading object. There are 2 factories loaded at this time.cause");
    const tovek::io::InvalidFactoryNameLengthError length_error(4097);
    length_error.format(text, sizeof text);
    EXPECT_STREQ(text, "Invalid factory name length (4097).");
}

// An empty name would clash with both formats: the current reader refuses a name length of 0, and
// in a legacy record an empty name means that an id follows. The current writer throws
// tovek::Exception, the legacy one Failure.
TEST(FactoryRecords, AnEmptyClassNameCannotBeStored) {
    Note note(1, "n");
    {
        std::stringbuf buffer;
        OStream out(&buffer);
        out.write_header();
        try {
            out.write_object(&note, "", false);
            FAIL() << "no exception";
        } catch (const tovek::Exception& e) {
            EXPECT_STREQ(e.what(), "Invalid attempt to store empty factory name.");
            EXPECT_STREQ(e.class_name(), "class tovek::Exception");
        }
    }
    {
        std::stringbuf buffer;
        tovek::io::Registry1 legacy;
        OStream out(&buffer, &legacy);
        EXPECT_THROW(out.write_object(&note, "", false), Failure);
    }
}

TEST(FactoryRecords, SkippingATagReadsTheFactoryRecordWithoutMakingAnything) {
    const int before = live_objects();
    const std::string bytes = Bytes().header().i32(2).new_factory(note_name).i32(13).raw(note_body(1, "a"));
    Reader reader(bytes);
    tovek::io::Registry2 registry;
    EXPECT_TRUE(registry.skip_object_tag(reader.in()));
    // 21 header bytes, 4 each for the tag, the id 0 and the name length, then the 23 bytes of the
    // name make 56. The body's length is still unread.
    EXPECT_EQ(reader->tellg(), 21 + 4 + 4 + 4 + static_cast<std::int64_t>(note_name.size()));
    EXPECT_EQ(registry.factories_loaded(), 1u);
    EXPECT_EQ(live_objects(), before);
}

// ---- messages of records that break off ----

struct CutRecordCase {
    const char* name;
    std::string bytes;
    std::vector<const char*> log_lines;
};

// A case prints as its name, not byte by byte (its padding and its strings' unused bytes
// are never set).
void PrintTo(const CutRecordCase& c, std::ostream* os) { *os << c.name; }

class CutRecords : public ::testing::TestWithParam<CutRecordCase> {};

TEST_P(CutRecords, LogWhatCouldNotBeReadAndLeaveTheStreamFailed) {
    const CutRecordCase& c = GetParam();
    LogCapture capture;
    // Mask 0 turns exceptions off, so the failure shows as a null result and a failed state.
    Reader reader(c.bytes, 0);
    EXPECT_EQ(reader->read_object(), nullptr);
    EXPECT_TRUE(reader->failed());
    for (const char* line : c.log_lines) EXPECT_NE(capture.text().find(line), std::string::npos) << capture.text();
}

// The first case promises 23 name bytes and holds 11, the second has 2 of the length's 4 bytes,
// the third 1 of the id's 4. The string with a zero byte needs its explicit count, or it would end
// at the zero.
INSTANTIATE_TEST_SUITE_P(
    Records, CutRecords,
    ::testing::Values(
        CutRecordCase{"name_bytes_cut", Bytes().header().i32(2).i32(0).i32(23).raw("class tovek"),
                      {"[tovek.io] error: Reading factory name failed.\n"}},
        CutRecordCase{"name_length_cut", Bytes().header().i32(2).i32(0).raw(std::string("\x05\x00", 2)),
                      {"[tovek.io] error: Failed to read factory name length.\n"}},
        CutRecordCase{"legacy_id_cut", Bytes().i32(2).i32(0).raw(std::string("\x01", 1)),
                      {"[tovek.io] error: Failed to read factory id.\n"}},
        // A legacy stream has no body lengths, so an object of an unknown class cannot be passed over.
        CutRecordCase{"legacy_unknown_class", Bytes().i32(2).str("class Missing").i32(7).i32(8),
                      {"[tovek.io] warning: `class Missing' factory not found.\n",
                       "[tovek.io] error: Failed to skip object.\n"}}),
    [](const auto& info) { return std::string(info.param.name); });

// Takes only so many bytes and cannot tell positions.
class RoomBuf : public std::streambuf {
public:
    explicit RoomBuf(std::size_t room) : room_(room) {}
    const std::string& text() const { return text_; }

protected:
    // Stores the part that fits and returns the short count, which tells the caller the write was
    // cut: with room 10 and 8 bytes held, a write of 4 returns 2.
    std::streamsize xsputn(const char* data, std::streamsize count) override {
        // text_ does not grow beyond room_, so this unsigned difference cannot wrap.
        const auto n = std::min<std::size_t>(static_cast<std::size_t>(count), room_ - text_.size());
        text_.append(data, n);
        return static_cast<std::streamsize>(n);
    }
    // No put area is set, so characters written singly through sputc arrive here one by one;
    // returning eof reports the failure.
    int_type overflow(int_type c) override {
        if (traits_type::eq_int_type(c, traits_type::eof()) || text_.size() >= room_) return traits_type::eof();
        text_ += traits_type::to_char_type(c);
        return c;
    }

private:
    std::size_t room_;
    std::string text_;
};

struct CutWriteCase {
    const char* name;
    bool legacy;
    int objects;            // Notes written, the last one into a full buffer
    std::size_t spare;      // bytes of room after the last record's tag
    const char* log_line;
};

// A case prints as its name, not byte by byte (its padding and its strings' unused bytes
// are never set).
void PrintTo(const CutWriteCase& c, std::ostream* os) { *os << c.name; }

class CutWrites : public ::testing::TestWithParam<CutWriteCase> {};

// The cut point is measured: the notes first go to unlimited buffers, with and without the last
// one, and the room is then set to end inside the last note's factory record.
TEST_P(CutWrites, LogTheFactoryRecordThatCouldNotBeWrittenAndWriteNoBody) {
    const CutWriteCase& c = GetParam();
    const Note note(1, "a");
    // Writes count copies of the note without a header or body lengths; the stream's state.
    const auto write = [&](std::streambuf& buffer, int count) {
        tovek::io::Registry1 legacy;
        OStream out(&buffer, c.legacy ? &legacy : nullptr);
        out.exceptions(0);
        out.set_flags(0);
        // Copies have distinct addresses and so count as distinct objects; writing one note
        // repeatedly would give bare tags after the first.
        std::vector<Note> notes(static_cast<std::size_t>(count), note);
        for (const Note& copy : notes) out.write_object(&copy);
        return out.state();
    };
    std::stringbuf whole;
    ASSERT_EQ(write(whole, c.objects), 0);
    std::stringbuf before_last;
    ASSERT_EQ(write(before_last, c.objects - 1), 0);
    const std::size_t room = before_last.str().size() + 4 + c.spare;

    LogCapture capture;
    RoomBuf buffer(room);
    EXPECT_TRUE(write(buffer, c.objects) & state_failed);
    EXPECT_EQ(buffer.text(), whole.str().substr(0, room));
    EXPECT_NE(capture.text().find(c.log_line), std::string::npos) << capture.text();
}

// The current name breaks off after the id 0 and 2 bytes of the name length, the legacy name after
// 2 bytes of its length. The ids break off after 2 of their 4 bytes, in legacy behind the 4-byte
// empty name. Id cases need two notes, since the first stores the name.
INSTANTIATE_TEST_SUITE_P(
    Records, CutWrites,
    ::testing::Values(CutWriteCase{"current_name", false, 1, 6, "[tovek.io] error: Failed to write factory name.\n"},
                      CutWriteCase{"current_id", false, 2, 2, "[tovek.io] error: Failed to write factory id.\n"},
                      CutWriteCase{"legacy_name", true, 1, 2, "[tovek.io] error: Failed to write factory name.\n"},
                      CutWriteCase{"legacy_id", true, 2, 6, "[tovek.io] error: Failed to write factory id.\n"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
