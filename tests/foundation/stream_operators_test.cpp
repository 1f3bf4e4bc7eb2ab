// Stream operators of containers, enumerations and math types: encodings, round trips, the
// count marker, and readers that stop at the first failed element.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <list>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/math_types.h"
#include "foundation/stream_operators.h"
#include "tests/foundation/stream_test_support.h"

namespace stream_operators_test {

using namespace stream_test;
using tovek::io::state_eof;
using tovek::io::state_failed;

// A record of the game's kind with its own operators: a version, a list and a number.
struct Group {
    std::vector<std::string> names;
    std::int32_t delay = 0;
    friend bool operator==(const Group&, const Group&) = default;
};

// The leading zero is the version word; the list and the delay follow in the order the reader
// takes them.
OStream& operator<<(OStream& out, const Group& group) { return out << std::int32_t(0) << group.names << group.delay; }

IStream& operator>>(IStream& in, Group& group) {
    std::int32_t version = 0;
    // The version is read to move past its four bytes and then dropped. The chain has to match the
    // writer's order, since the stream carries no field names.
    return in >> version >> group.names >> group.delay;
}

// Counts how many elements a writer wrote.
struct Tally {
    std::int32_t value = 0;
};
// Global because an operator has no other place to count; a test sets it to 0 before it writes.
int tally_writes = 0;
OStream& operator<<(OStream& out, const Tally& tally) {
    ++tally_writes;
    return out << tally.value;
}

// The values are neither 0 and 1 nor consecutive, so a writer that stored positions instead of
// values would be noticed.
enum class Weather { sunny = 3, rainy = 7 };

// A buffer that takes only so many bytes.
class SmallBuf : public std::streambuf {
public:
    explicit SmallBuf(std::size_t room) : room_(room) {}
    const std::string& text() const { return text_; }

protected:
    std::streamsize xsputn(const char* data, std::streamsize count) override {
        // Takes as much as still fits and returns that number. With room for 31 bytes and 29
        // taken, a 4-byte write stores 2 and returns 2, and that short count is what tells the
        // stream that the write failed.
        const auto n = std::min<std::streamsize>(count, static_cast<std::streamsize>(room_ - text_.size()));
        text_.append(data, static_cast<std::size_t>(n));
        return n;
    }
    // Answers any question about the position with the number of bytes taken so far, whatever
    // offset or direction is passed; it does not move anything.
    pos_type seekoff(off_type, std::ios_base::seekdir, std::ios_base::openmode) override {
        return pos_type(static_cast<off_type>(text_.size()));
    }

private:
    std::size_t room_;
    std::string text_;
};

TEST(ContainerOperators, WriteACountThenTheElementsInOrder) {
    const std::vector<std::string> names{"a", "bc"};
    const std::map<std::string, std::int32_t> scores{{"b", 2}, {"a", 1}};
    const std::string bytes = write_stream([&](OStream& out) { out << names << scores; });
    // The first 21 bytes are the header. The map was filled with "b" first, but it is written in
    // key order, so "a" leads.
    EXPECT_EQ(bytes.substr(21), Bytes().i32(2).str("a").str("bc").i32(2).str("a").i32(1).str("b").i32(2).str());
}

TEST(ContainerOperators, EveryKindOfContainerReadsBackAsWritten) {
    const std::vector<std::string> vector_of_strings{"one", "", "three"};
    const std::list<std::string> list_of_strings{"x", "y"};
    const std::set<std::string> set_of_strings{"b", "a", "c"};
    const std::map<std::string, std::int32_t> string_int{{"k", -1}, {"j", 5}};
    const std::map<std::string, std::string> string_string{{"key", "value"}, {"", "empty key"}};
    const std::vector<std::vector<std::int32_t>> nested{{1, 2}, {}, {3}};
    const std::list<Group> groups{{{"ant", "bee"}, 30}, {{}, 0}};
    const std::vector<std::wstring> wide{L"\u00e9t\u00e9", L"w"};
    // One stream carries all the containers back to back, so a reader that took too few or too
    // many bytes would spoil the ones after it.
    const std::string bytes = write_stream([&](OStream& out) {
        tovek::io::write_string_list(out, list_of_strings);
        tovek::io::write_string_set(out, set_of_strings);
        tovek::io::write_string_int_map(out, string_int);
        tovek::io::write_string_map(out, string_string);
        out << vector_of_strings << nested << groups << wide;
    });

    Reader reader(bytes);
    // Several targets start with a stale element, because a read must replace the old contents and
    // not add to them.
    std::list<std::string> list_back{"stale"};
    std::set<std::string> set_back{"stale"};
    std::map<std::string, std::int32_t> string_int_back{{"stale", 1}};
    std::map<std::string, std::string> string_string_back;
    std::vector<std::string> vector_back{"stale"};
    std::vector<std::vector<std::int32_t>> nested_back;
    std::list<Group> groups_back;
    std::vector<std::wstring> wide_back;
    tovek::io::read_string_list(reader.in(), list_back);
    tovek::io::read_string_set(reader.in(), set_back);
    tovek::io::read_string_int_map(reader.in(), string_int_back);
    tovek::io::read_string_map(reader.in(), string_string_back);
    reader.in() >> vector_back >> nested_back >> groups_back >> wide_back;
    EXPECT_TRUE(reader->good());
    EXPECT_EQ(list_back, list_of_strings);
    EXPECT_EQ(set_back, set_of_strings);
    EXPECT_EQ(string_int_back, string_int);
    EXPECT_EQ(string_string_back, string_string);
    EXPECT_EQ(vector_back, vector_of_strings);
    EXPECT_EQ(nested_back, nested);
    EXPECT_EQ(groups_back, groups);
    EXPECT_EQ(wide_back, wide);
}

TEST(ContainerOperators, SequencesTakeMinusTwoAsAMarkerBeforeTheRealCount) {
    // The first two sequences have -2 before their counts 3 and 2; the last has a plain count of
    // 0, so both forms are read from one stream.
    Reader reader(Bytes().header().i32(-2).i32(3).str("a").str("b").str("c").i32(-2).i32(2).str("d").str("e").i32(0));
    std::vector<std::string> vector_back;
    std::list<std::string> list_back;
    std::vector<std::string> empty{"stale"};
    reader.in() >> vector_back >> list_back >> empty;
    EXPECT_TRUE(reader->good());
    EXPECT_EQ(vector_back, (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(list_back, (std::list<std::string>{"d", "e"}));
    EXPECT_TRUE(empty.empty());
}

TEST(ContainerOperators, ReadersStopAtTheFirstFailedElementAndKeepTheEarlierOnes) {
    // Announces four strings but holds two whole ones and a third that claims 9 bytes and has 2.
    // The readers must keep "a" and "b" and drop the broken piece.
    const std::string truncated = Bytes().i32(4).str("a").str("b").i32(9).raw("cc");
    struct Case {
        const char* name;
        std::function<std::size_t(IStream&)> read;
    };
    const std::vector<Case> cases = {
        {"vector", [](IStream& in) { std::vector<std::string> v; in >> v; return v.size(); }},
        {"list", [](IStream& in) { std::list<std::string> l; in >> l; return l.size(); }},
        {"set", [](IStream& in) { std::set<std::string> s; in >> s; return s.size(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // With an exception mask of 0 a failure only sets state bits, so the partly filled
        // container can be returned and measured.
        Reader reader(Bytes().header().raw(truncated), 0);
        EXPECT_EQ(c.read(reader.in()), 2u);
        EXPECT_EQ(reader->state(), state_eof | state_failed);
    }
    // The second key "j" is there but its value is missing, and a key without a value must not
    // enter the map.
    Reader reader(Bytes().header().i32(2).str("k").i32(1).str("j"), 0);
    std::map<std::string, std::int32_t> map_back;
    reader.in() >> map_back;
    EXPECT_EQ(map_back, (std::map<std::string, std::int32_t>{{"k", 1}}));
}

TEST(ContainerOperators, VectorsOfNumbersAreLittleEndianBlocksAndAShortReadKeepsTheWholeValues) {
    std::vector<std::int32_t> many(100000);  // more than one piece
    // The values rise by 7 from -3 to 699990, so no two are equal and a block that was lost or put
    // in the wrong place shows up in the comparison.
    for (std::size_t i = 0; i < many.size(); ++i) many[i] = static_cast<std::int32_t>(i * 7) - 3;
    const std::vector<std::uint16_t> shorts{1, 0xFFFF};
    const std::vector<double> doubles{1.5, -2.0};
    const std::string bytes = write_stream([&](OStream& out) { out << shorts << doubles << many; });
    // Count 2, then 1 and 0xFFFF with the low byte first. The explicit length 4 is needed because
    // the text contains a zero byte, where a plain literal would end.
    EXPECT_EQ(bytes.substr(21, 8), Bytes().i32(2).raw(std::string("\x01\x00\xFF\xFF", 4)).str());
    Reader reader(bytes);
    std::vector<std::uint16_t> shorts_back;
    std::vector<double> doubles_back;
    std::vector<std::int32_t> many_back{99};
    reader.in() >> shorts_back >> doubles_back >> many_back;
    EXPECT_TRUE(reader->good());
    EXPECT_EQ(shorts_back, shorts);
    EXPECT_EQ(doubles_back, doubles);
    EXPECT_EQ(many_back, many);

    // Three numbers are announced, but the third has only 2 of its 4 bytes; the two whole values
    // stay and the half one is not stored.
    Reader cut(Bytes().header().i32(3).i32(10).i32(20).raw(std::string("\x03\x00", 2)), 0);
    std::vector<std::int32_t> partial;
    cut.in() >> partial;
    EXPECT_EQ(partial, (std::vector<std::int32_t>{10, 20}));
    EXPECT_EQ(cut->state(), state_eof | state_failed);
}

TEST(ContainerOperators, AWriterStopsAfterTheElementThatFailedTheStream) {
    // Room for the 21-byte header, the 4-byte count, one whole element and 2 bytes of the second.
    // The second element therefore fails, and the writer must not try the other three.
    SmallBuf buffer(21 + 4 + 4 + 2);
    OStream out(&buffer);
    // Without this the failed write could raise, and the count of attempted elements could not be
    // checked.
    out.exceptions(0);
    out.write_header();
    tally_writes = 0;
    out << std::vector<Tally>(5);
    EXPECT_EQ(tally_writes, 2);
    EXPECT_TRUE(out.failed());
}

TEST(EnumOperators, AreFourByteIntegers) {
    const std::string bytes = write_stream([](OStream& out) {
        tovek::io::write_enum(out, Weather::rainy);
        tovek::io::write_enum(out, std::int32_t(-1));
    });
    EXPECT_EQ(bytes.substr(21), Bytes().i32(7).i32(-1).str());
    // One extra byte follows the two enumerations, so the third read finds 1 of 4 bytes and has to
    // leave its target as it was.
    Reader reader(bytes + std::string("\x01", 1), 0);
    Weather weather = Weather::sunny;
    std::int32_t number = 0;
    tovek::io::read_enum(reader.in(), weather);
    tovek::io::read_enum(reader.in(), number);
    EXPECT_EQ(weather, Weather::rainy);
    EXPECT_EQ(number, -1);
    Weather untouched = Weather::sunny;
    tovek::io::read_enum(reader.in(), untouched);
    EXPECT_EQ(untouched, Weather::sunny);
}

TEST(MathOperators, PairsAreEightBytesXThenYAndTriplesTwelve) {
    using namespace tovek::math;
    const Point2I point(1, -2);
    const Dimensions2I size(800, 600);
    const Vector2F offset(0.5f, -1.0f);
    const Point3F corner(1.0f, 2.0f, 3.0f);
    const std::string bytes = write_stream([&](OStream& out) { out << point << size << offset << corner; });
    // Sixteen bytes cover the point and the size, in the order x, y, x, y.
    EXPECT_EQ(bytes.substr(21, 16), Bytes().i32(1).i32(-2).i32(800).i32(600).str());
    EXPECT_EQ(bytes.size(), 21u + 8 + 8 + 8 + 12);

    Reader reader(bytes);
    Point2I point_back(0, 0);
    Dimensions2I size_back(0, 0);
    Vector2F offset_back(0, 0);
    Point3F corner_back(0, 0, 0);
    reader.in() >> point_back >> size_back >> offset_back >> corner_back;
    EXPECT_EQ(point_back, point);
    EXPECT_EQ(size_back, size);
    EXPECT_EQ(offset_back, offset);
    EXPECT_EQ(corner_back, corner);
}

TEST(MathOperators, AHalfReadPairLeavesTheTargetUnchanged) {
    // The x value 5 is complete, while y has only two bytes. The target must keep 7 and 8, so x
    // may not be stored before y has arrived.
    Reader reader(Bytes().header().i32(5).raw("\x01\x02"), 0);
    tovek::math::Point2I point(7, 8);
    reader.in() >> point;
    EXPECT_EQ(point, tovek::math::Point2I(7, 8));
    EXPECT_TRUE(reader->failed());
}

TEST(MathOperators, QuaternionsAreSixteenBytesWithWLastAndMatricesSixtyFourRowByRow) {
    using namespace tovek::math;
    const Quaternion<float> turn(1.0f, -2.0f, 0.5f, 4.0f);
    Matrix4F matrix;
    // Every element differs, from -3.5 up to 11.5, so a matrix written column by column would not
    // match.
    for (int i = 0; i < 16; ++i) matrix.m[i] = static_cast<float>(i) - 3.5f;
    const std::string bytes = write_stream([&](OStream& out) { out << turn << matrix; });
    ASSERT_EQ(bytes.size(), 21u + 16 + 64);
    const auto float_bytes = [](float value) {
        std::int32_t bits = 0;
        // Copies the bits of the float into an integer, so the expected bytes are exact and need
        // no rounding tolerance.
        std::memcpy(&bits, &value, 4);
        return Bytes().i32(bits).str();
    };
    EXPECT_EQ(bytes.substr(21, 16), float_bytes(1.0f) + float_bytes(-2.0f) + float_bytes(0.5f) + float_bytes(4.0f));
    // The matrix starts at 37, after the header's 21 bytes and the quaternion's 16. Row 3, column
    // 1 is index 3 * 4 + 1 = 13, whose value is 13 - 3.5 = 9.5.
    EXPECT_EQ(bytes.substr(37 + 4 * 13, 4), float_bytes(9.5f)) << "element (3, 1) is the 14th float";

    Reader reader(bytes);
    Quaternion<float> turn_back(0, 0, 0, 0);
    Matrix4F matrix_back = Matrix4F::make_identity();
    reader.in() >> turn_back >> matrix_back;
    EXPECT_EQ(turn_back, turn);
    EXPECT_EQ(std::memcmp(matrix_back.m, matrix.m, sizeof matrix.m), 0);
}

TEST(MathOperators, AShortQuaternionOrMatrixLeavesTheTargetUnchanged) {
    using namespace tovek::math;
    const Matrix4F identity = Matrix4F::make_identity();
    struct Case {
        const char* name;
        std::function<void(IStream&)> read;
        std::function<bool()> unchanged;
    };
    Quaternion<float> turn(1, 2, 3, 4);
    Matrix4F matrix = identity;
    // The lambdas hold the two targets by reference, so the check looks at the very object that
    // the read was given.
    const Case cases[] = {
        {"quaternion", [&](IStream& in) { in >> turn; }, [&] { return turn == Quaternion<float>(1, 2, 3, 4); }},
        {"matrix", [&](IStream& in) { in >> matrix; },
         [&] { return std::memcmp(matrix.m, identity.m, sizeof matrix.m) == 0; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Twelve bytes are three floats: one short of a quaternion and far short of the sixteen a
        // matrix needs, so both reads fail after they have begun.
        Reader reader(Bytes().header().i32(5).i32(6).i32(7), 0);
        c.read(reader.in());
        EXPECT_TRUE(reader->failed());
        EXPECT_TRUE(c.unchanged());
    }
}

}  // namespace stream_operators_test
