#pragma once
// Shared by the object-stream tests: small serialisable classes with their factories, byte
// builders for hand-written stream fixtures, and in-memory streams.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <sstream>
#include <streambuf>
#include <string>
#include <vector>

#include "foundation/factory.h"
#include "foundation/object_stream.h"
#include "foundation/shared_objects.h"
#include "foundation/stream_operators.h"
#include "foundation/stream_registry.h"

namespace stream_test {

using tovek::Ptr;
using tovek::io::IStream;
using tovek::io::Object;
using tovek::io::OStream;

// Counts the live objects of the test classes, so tests can see that nothing leaked or was
// deleted twice.
inline int& live_objects() {
    static int count = 0;
    return count;
}

class Counted {
public:
    Counted() { ++live_objects(); }
    Counted(const Counted&) { ++live_objects(); }
    ~Counted() { --live_objects(); }
};

// A value and two texts.
class Note : public Object, public Counted {
public:
    static constexpr const char* stream_name = "class tovek::test::Note";
    Note() = default;
    Note(std::int32_t v, std::string t, std::wstring w = L"") : value(v), text(std::move(t)), wide(std::move(w)) {}

    void write(OStream& out) const override { out << value << text << wide; }
    void read(IStream& in) override { in >> value >> text >> wide; }

    std::int32_t value = 0;
    std::string text;
    std::wstring wide;
};

// A class derived from a registered one, with its own name.
class LoudNote : public Note {
public:
    static constexpr const char* stream_name = "class tovek::test::LoudNote";
    LoudNote() = default;
    LoudNote(std::int32_t v, std::string t) : Note(v, std::move(t)) {}

    void write(OStream& out) const override {
        Note::write(out);
        out << volume;
    }
    void read(IStream& in) override {
        Note::read(in);
        in >> volume;
    }

    std::int32_t volume = 11;
};

// A struct, to show the "struct " form of names.
struct Mark : public Object, public Counted {
    static constexpr const char* stream_name = "struct tovek::test::Mark";
    void write(OStream& out) const override { out << position; }
    void read(IStream& in) override { in >> position; }
    tovek::math::Point2I position{0, 0};
};

// A node of a graph held through Ptr and shared pointers.
class Node : public Object, public Counted {
public:
    static constexpr const char* stream_name = "class tovek::test::Node";
    Node() = default;
    explicit Node(std::int32_t i) : id(i) {}

    void write(OStream& out) const override { out << id << next << children << shared_children; }
    void read(IStream& in) override { in >> id >> next >> children >> shared_children; }

    std::int32_t id = 0;
    Ptr<Node> next;
    std::vector<Ptr<Node>> children;
    std::vector<std::shared_ptr<Node>> shared_children;
};

// Writes three numbers and reads back `reads` of them (set before reading through the
// global below), to get bodies that do not match their length.
inline int& greedy_reads() {
    static int reads = 3;
    return reads;
}
class Greedy : public Object, public Counted {
public:
    static constexpr const char* stream_name = "class tovek::test::Greedy";
    void write(OStream& out) const override { out << std::int32_t(1) << std::int32_t(2) << std::int32_t(3); }
    void read(IStream& in) override {
        std::int32_t value = 0;
        for (int i = 0; i < greedy_reads(); ++i) in >> value;
    }
};

// A class the reader has no factory for. It names itself so it can be written.
class Stranger : public Object {
public:
    static constexpr const char* stream_name = "class tovek::test::Stranger";
    void write(OStream& out) const override { out << std::int32_t(77) << std::string("unknown"); }
    void read(IStream& in) override {
        std::int32_t value = 0;
        std::string text;
        in >> value >> text;
    }
};

// A class whose write throws, for streams that fail while writing.
class Faulty : public Object, public Counted {
public:
    static constexpr const char* stream_name = "class tovek::test::Faulty";
    void write(OStream& out) const override {
        out << std::int32_t(5);
        throw std::runtime_error("write failed");
    }
    void read(IStream&) override {}
};

// The stored name of Note, as the fixtures spell it out.
inline const std::string note_name = Note::stream_name;

// Checks after every test that each test object made was deleted, once.
template <class Base = ::testing::Test>
class NoLeaks : public Base {
protected:
    void SetUp() override { baseline_ = live_objects(); }
    void TearDown() override { EXPECT_EQ(live_objects(), baseline_) << "objects leaked or deleted twice"; }

private:
    int baseline_ = 0;
};

// The factories of the test classes (Stranger has none on purpose).
inline tovek::Factory<Note> note_factory;
inline tovek::Factory<LoudNote> loud_note_factory;
inline tovek::Factory<Mark> mark_factory;
inline tovek::Factory<Node> node_factory;
inline tovek::Factory<Greedy> greedy_factory;
inline tovek::Factory<Faulty> faulty_factory;

// Little-endian byte builder for hand-written fixtures.
class Bytes {
public:
    Bytes& i32(std::int32_t value) {
        for (int i = 0; i < 4; ++i) text_ += static_cast<char>((static_cast<std::uint32_t>(value) >> (8 * i)) & 0xFF);
        return *this;
    }
    Bytes& raw(const std::string& bytes) {
        text_ += bytes;
        return *this;
    }
    // int32 length, then the bytes.
    Bytes& str(const std::string& text) { return i32(static_cast<std::int32_t>(text.size())).raw(text); }
    // An object body after its record: the same form, its length, then its bytes.
    Bytes& body(const std::string& bytes) { return str(bytes); }
    // The 21-byte header with the flags.
    Bytes& header(std::int32_t flags = 2) { return raw("tovek::io::Stream").i32(flags); }
    // A current-format factory record for a new name.
    Bytes& new_factory(const std::string& name) { return i32(0).str(name); }
    const std::string& str() const { return text_; }
    operator std::string() const { return text_; }

private:
    std::string text_;
};

// The bytes of a Note body: value, text, wide text (as 16-bit units).
inline std::string note_body(std::int32_t value, const std::string& text) {
    return Bytes().i32(value).str(text).i32(0);
}

// Writes with a fresh header into a string.
template <class Writer>
std::string write_stream(Writer&& writer, int mask = tovek::io::default_exception_mask) {
    std::stringbuf buffer;
    {
        OStream out(&buffer);
        out.exceptions(mask);
        out.write_header();
        writer(out);
        EXPECT_TRUE(out.good()) << "state " << out.state();
    }
    return buffer.str();
}

// An input stream over a copy of the bytes, header already read.
class Reader {
public:
    explicit Reader(const std::string& bytes, int mask = tovek::io::default_exception_mask)
        : buffer_(bytes), in_(std::make_unique<IStream>(&buffer_)) {
        in_->exceptions(mask);
        in_->read_header();
    }
    IStream& in() { return *in_; }
    IStream* operator->() { return in_.get(); }
    // Destroys the stream (and what it holds) before the test looks at counts.
    void close() { in_.reset(); }

private:
    std::stringbuf buffer_;
    std::unique_ptr<IStream> in_;
};

// Reads `value` from the bytes and expects a good stream; the stream (and what it holds)
// is gone on return, so use counts are the caller's own.
template <class T>
void read_stream(const std::string& bytes, T& value) {
    Reader reader(bytes);
    reader.in() >> value;
    EXPECT_TRUE(reader->good()) << "state " << reader->state();
}

// A stream buffer that can neither tell nor change positions (a pipe, say).
class SequentialBuf : public std::stringbuf {
public:
    using std::stringbuf::stringbuf;

protected:
    pos_type seekoff(off_type, std::ios_base::seekdir, std::ios_base::openmode) override {
        return pos_type(off_type(-1));
    }
    pos_type seekpos(pos_type, std::ios_base::openmode) override { return pos_type(off_type(-1)); }
};

// A stream buffer that tells positions but cannot move back to one.
class ForwardOnlyBuf : public std::stringbuf {
protected:
    pos_type seekpos(pos_type, std::ios_base::openmode) override { return pos_type(off_type(-1)); }
};

}  // namespace stream_test
