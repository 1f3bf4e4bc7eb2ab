// Keyframe interpolators: values between, on and beyond their keys for both kinds, the
// spherical blend of rotations, the key set's rule for equal times, and every record form
// the readers take.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "tandry/a3d/interpolators.h"
#include "tests/tandry/a3d/a3d_test_support.h"

namespace {

using a3d_test::Bytes;
using a3d_test::Reader;
using a3d_test::written;
using tovek::math::QuaternionF;
using tovek::math::Vector3F;
namespace g = tovek::g;

// Callers list pairs as time then value, while a key itself is built as value then time, so the
// swap happens here. Keys cannot be deduced from a braced list and must be named in the call.
// Entries go through insert, so they may come in any order.
template <class Keys>
Keys make_keys(std::initializer_list<std::pair<float, typename Keys::value_type>> entries) {
    Keys keys;
    for (const auto& [time, value] : entries) keys.insert({value, time});
    return keys;
}

// At time 3 the linear keys are halfway from 10 to 6 and give 8, while the discrete keys still
// hold the 10 of time 2. A discrete value changes exactly at the next key's time, which is why
// time 2 itself already gives 10.
TEST(Interpolators, ValuesBetweenOnAndBeyondTheKeysForBothKinds) {
    const auto linear = make_keys<g::LinearFloatKeys>({{0.0f, 0.0f}, {2.0f, 10.0f}, {4.0f, 6.0f}});
    const auto discrete = make_keys<g::DiscreteFloatKeys>({{0.0f, 0.0f}, {2.0f, 10.0f}, {4.0f, 6.0f}});
    const struct {
        float time;
        float linear;
        float discrete;
    } cases[] = {
        {-1.0f, 0.0f, 0.0f},  // before the first key: the first value, for both kinds
        {0.0f, 0.0f, 0.0f},   {1.0f, 5.0f, 0.0f},
        {2.0f, 10.0f, 10.0f},  // on an inner key: that key's value
        {3.0f, 8.0f, 10.0f},  {4.0f, 6.0f, 6.0f},  // on the last key
        {9.0f, 6.0f, 6.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.time);
        EXPECT_FLOAT_EQ(linear.value_at(c.time), c.linear);
        EXPECT_FLOAT_EQ(discrete.value_at(c.time), c.discrete);
    }
}

TEST(Interpolators, OneKeyGivesItsValueAtEveryTime) {
    const auto linear = make_keys<g::LinearVectorKeys>({{3.0f, Vector3F(1, 2, 3)}});
    const auto discrete = make_keys<g::DiscreteIntKeys>({{3.0f, 7}});
    // 2.9 and 3.1 lie just either side of the key at 3. With no second key there is nothing to
    // blend towards, so the single value must hold both ways.
    for (float time : {-100.0f, 2.9f, 3.0f, 3.1f, 1.0e9f}) {
        EXPECT_EQ(linear.value_at(time), Vector3F(1, 2, 3));
        EXPECT_EQ(discrete.value_at(time), 7);
    }
}

TEST(Interpolators, VectorsBlendPerComponent) {
    // Time 1 of 4 gives a weight of 1/4: x is 0 + 8/4 = 2, y stays at 10 and z is -4 + 8/4 = -2.
    // These values are exact in float, so plain equality works.
    const auto keys = make_keys<g::LinearVectorKeys>({{0.0f, Vector3F(0, 10, -4)}, {4.0f, Vector3F(8, 10, 4)}});
    EXPECT_EQ(keys.value_at(1.0f), Vector3F(2, 10, -2));
}

TEST(Interpolators, WithoutKeysEveryKindGivesItsTypesZero) {
    EXPECT_EQ(g::LinearFloatKeys().value_at(1.0f), 0.0f);
    EXPECT_EQ(g::LinearVectorKeys().value_at(1.0f), Vector3F(0, 0, 0));
    // The empty result has all four components zero, which is not the identity rotation (0, 0, 0,
    // 1). Code that turns something by it must first make sure there are keys.
    EXPECT_EQ(g::LinearRotationKeys().value_at(1.0f), QuaternionF(0, 0, 0, 0));
    EXPECT_EQ(g::DiscreteIntKeys().value_at(1.0f), 0);
    EXPECT_EQ(g::DiscreteRotationKeys().value_at(1.0f), QuaternionF(0, 0, 0, 0));
    // With no keys both pointers are null, so a caller has to test first as well as second before
    // reading through them.
    const auto none = g::LinearIntKeys().find_keys(0.0f);
    EXPECT_EQ(none.first, nullptr);
    EXPECT_EQ(none.second, nullptr);
}

TEST(Interpolators, RotationsBlendAlongTheShortWay) {
    // A quaternion holds the sine and cosine of half its angle. The end key uses 2 * pi/8, a 90
    // degree turn about z, so the midpoint is a 45 degree turn with half angle pi/8.
    const float half_quarter = 3.14159265f / 8;  // half of a 45 degree turn
    const QuaternionF start(0, 0, 0, 1);
    const QuaternionF quarter(0, 0, std::sin(2 * half_quarter), std::cos(2 * half_quarter));
    // Negating all four components leaves the rotation the same but makes the dot product with
    // start about -0.707. Blended without a sign change, the middle would be near z = -0.924, w =
    // 0.383, a turn of 135 degrees the other way. Both ends must therefore give the same middle.
    const QuaternionF quarter_negated(-quarter.x, -quarter.y, -quarter.z, -quarter.w);
    for (const QuaternionF& end : {quarter, quarter_negated}) {
        const auto keys = make_keys<g::LinearRotationKeys>({{0.0f, start}, {1.0f, end}});
        const QuaternionF middle = keys.value_at(0.5f);
        EXPECT_NEAR(middle.x, 0.0f, 1e-6f);
        EXPECT_NEAR(middle.y, 0.0f, 1e-6f);
        EXPECT_NEAR(middle.z, std::sin(half_quarter), 1e-6f) << "the 45 degree turn, not the long way round";
        EXPECT_NEAR(middle.w, std::cos(half_quarter), 1e-6f);
    }
}

TEST(Interpolators, NearlyEqualRotationsBlendLinearlyWithoutNormalising) {
    const QuaternionF a(0.0f, 0.0f, 0.0f, 1.0f);
    const QuaternionF b(0.1f, 0.0f, 0.0f, 0.995f);  // 1 - d = 0.005
    const auto keys = make_keys<g::LinearRotationKeys>({{0.0f, a}, {1.0f, b}});
    const QuaternionF blended = keys.value_at(0.25f);
    // Components are weighted 3/4 and 1/4, giving x = 0.025 and w = 0.99875. The length is then
    // about 0.9991, slightly under one, and equality without tolerance would catch a normalising
    // step.
    EXPECT_EQ(blended, QuaternionF(0.25f * 0.1f, 0.0f, 0.0f, 0.75f * 1.0f + 0.25f * 0.995f));
}

TEST(Interpolators, AKeyAtATimeAlreadyPresentIsNotTaken) {
    // The later time is listed first on purpose, so the check on the front key shows that insert
    // sorts.
    auto keys = make_keys<g::DiscreteFloatKeys>({{1.0f, 5.0f}, {0.0f, 1.0f}});
    // Read this as value 7 at time 1. That time is already held by value 5, so the new key is
    // dropped instead of replacing it.
    keys.insert({7.0f, 1.0f});
    ASSERT_EQ(keys.keys().size(), 2u);
    EXPECT_EQ(keys.value_at(1.0f), 5.0f) << "the earlier key stays";
    EXPECT_EQ(keys.keys().front().time, 0.0f) << "kept in ascending time";
}

// The first key is the last one at or before the time, and the second is the one after it. Before
// the first key or from the last key on, second is null and first is the key whose value holds.
// Time 1.0 therefore gives 4 and none, not 3 and 4.
TEST(Interpolators, FindKeysGivesTheKeysAroundTheTime) {
    const auto keys = make_keys<g::LinearIntKeys>({{0.0f, 3}, {1.0f, 4}});
    const struct {
        float time;
        int first;
        int second;  // -1: none
    } cases[] = {{-1.0f, 3, -1}, {0.0f, 3, 4}, {0.25f, 3, 4}, {1.0f, 4, -1}, {5.0f, 4, -1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.time);
        const auto [first, second] = keys.find_keys(c.time);
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(first->value, c.first);
        if (c.second < 0) {
            EXPECT_EQ(second, nullptr);
        } else {
            ASSERT_NE(second, nullptr);
            EXPECT_EQ(second->value, c.second);
        }
    }
}

TEST(Interpolators, TheSpanIsStoredNeverDerivedFromTheKeys) {
    // A fresh span is inverted, with min far above max, and inserting keys does not repair it.
    // Whoever builds keys must call set_span.
    g::LinearFloatKeys keys;
    EXPECT_EQ(keys.min_time(), 3.4028235e38f);
    EXPECT_EQ(keys.max_time(), 1.1754944e-38f) << "the smallest normal float, not the most negative";
    keys.insert({1.0f, 5.0f});
    keys.insert({2.0f, 9.0f});
    EXPECT_EQ(keys.min_time(), 3.4028235e38f);
    keys.set_span(-1.0f, 20.0f);
    // Clearing drops the keys but leaves the span at -1 to 20, and a copy takes the span along.
    keys.clear();
    EXPECT_EQ(keys.min_time(), -1.0f);
    EXPECT_EQ(keys.max_time(), 20.0f);
    const g::LinearFloatKeys copy = keys;
    EXPECT_EQ(copy.max_time(), 20.0f);
}

// --- records ---

TEST(InterpolatorRecords, TheLinearRecordIsWrittenWithTagMinus255) {
    auto keys = make_keys<g::LinearFloatKeys>({{0.5f, 2.0f}, {1.5f, 4.0f}});
    // Without this call the record would carry the initial span, since insert leaves it alone.
    keys.set_span(0.5f, 1.5f);
    // After the tag come the span, the key count and then each key with its value before its time.
    const std::string expected = Bytes().i32(-255).f32(0.5f).f32(1.5f).i32(2).f32(2.0f).f32(0.5f).f32(4.0f).f32(1.5f);
    EXPECT_EQ(written([&](tovek::io::OStream& out) { keys.write(out); }), expected);
}

// The first four bytes decide the form. Read as floats, -255 and -256 are both NaN patterns, so a
// finite span start cannot be taken for a tag; 0.5 in the untagged form is 0x3F000000.
TEST(InterpolatorRecords, EveryLinearFormReadsTheSameKeys) {
    const std::string span_and_keys = Bytes().f32(0.5f).f32(1.5f).i32(2).f32(2.0f).f32(0.5f).f32(4.0f).f32(1.5f);
    const struct {
        const char* name;
        std::string bytes;
        bool clears;  // the tagged form drops the keys held before
    } cases[] = {
        {"tag -255", Bytes().i32(-255).raw(span_and_keys), true},
        {"tag -256", Bytes().i32(-256).raw(span_and_keys), false},
        {"untagged", span_and_keys, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        g::LinearFloatKeys keys;
        // Value 9 at time 7 lies past the keys in the record. Whether it survives shows in the
        // size alone, and the value at time 1 is 3 in all three forms.
        keys.insert({9.0f, 7.0f});
        Reader reader(c.bytes);
        keys.read(reader.in());
        EXPECT_TRUE(reader->good());
        EXPECT_EQ(reader.left(), 0);
        EXPECT_EQ(keys.min_time(), 0.5f);
        EXPECT_EQ(keys.max_time(), 1.5f);
        EXPECT_EQ(keys.keys().size(), c.clears ? 2u : 3u);
        EXPECT_FLOAT_EQ(keys.value_at(1.0f), 3.0f);
    }
}

TEST(InterpolatorRecords, TheDiscreteRecordStartsWithAVersionByte) {
    auto keys = make_keys<g::DiscreteVectorKeys>({{1.0f, Vector3F(1, 2, 3)}});
    keys.set_span(1.0f, 1.0f);
    const std::string bytes = Bytes().u8(0).f32(1.0f).f32(1.0f).i32(1).f32s({1, 2, 3}).f32(1.0f);
    EXPECT_EQ(written([&](tovek::io::OStream& out) { keys.write(out); }), bytes);
    g::DiscreteVectorKeys back;
    back.insert({Vector3F(9, 9, 9), 5.0f});
    // The leading byte is swapped for 7 and the rest of the record is kept, so the read must give
    // the same key as with 0.
    Reader reader(Bytes().u8(7).raw(bytes.substr(1)));  // the version is not looked at
    back.read(reader.in());
    ASSERT_EQ(back.keys().size(), 1u) << "the keys held before are dropped";
    EXPECT_EQ(back.value_at(0.0f), Vector3F(1, 2, 3));
}

TEST(InterpolatorRecords, KeysWithEqualTimesKeepTheFirstRead) {
    // Values 5 and 6 share time 1 and value 2 comes last at time 0. Three keys are announced but
    // two are kept, sorted by time, so a reader cannot take the count for the final size.
    Reader reader(Bytes().i32(-255).f32(0).f32(1).i32(3).i32(5).f32(1.0f).i32(6).f32(1.0f).i32(2).f32(0.0f));
    g::LinearIntKeys keys;
    keys.read(reader.in());
    ASSERT_EQ(keys.keys().size(), 2u);
    EXPECT_EQ(keys.keys()[0].value, 2);
    EXPECT_EQ(keys.keys()[1].value, 5);
}

// The keys an interpolator of that kind keeps from the bytes, and whether the stream failed.
template <class Keys>
std::pair<std::size_t, bool> keys_kept(const std::string& bytes) {
    Reader reader(bytes);
    Keys keys;
    keys.read(reader.in());
    // The key count is returned along with the failed flag because a failed read may still leave
    // keys behind.
    return {keys.keys().size(), reader->failed()};
}

TEST(InterpolatorRecords, ACutInsideTheKeyBlockKeepsTheKeysRead) {
    // Three keys announced, the stream ends inside the third one's time.
    const std::string cut_keys = Bytes().i32(3).f32(1).f32(0.0f).f32(2).f32(1.0f).f32(3).u16(0);
    const struct {
        const char* name;
        std::pair<std::size_t, bool> kept;
    } cases[] = {
        {"linear", keys_kept<g::LinearFloatKeys>(Bytes().i32(-255).f32(0).f32(2).raw(cut_keys))},
        {"discrete", keys_kept<g::DiscreteFloatKeys>(Bytes().u8(0).f32(0).f32(2).raw(cut_keys))},
    };
    // The third key has its value but two of the four bytes of its time. It must not be added half
    // read, while the two complete keys stay and the stream reports failure.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.kept.first, 2u);
        EXPECT_TRUE(c.kept.second);
    }
}

// A count of -3 must mark the stream as failed, not pass for an empty block, although no keys
// result in either case.
TEST(InterpolatorRecords, ANegativeKeyCountFailsTheStream) {
    Reader reader(Bytes().i32(-255).f32(0).f32(1).i32(-3));
    g::LinearFloatKeys keys;
    keys.read(reader.in());
    EXPECT_TRUE(reader->failed());
    EXPECT_TRUE(keys.is_empty());
}

TEST(InterpolatorRecords, RotationsAreSixteenBytesWithWLast) {
    auto keys = make_keys<g::LinearRotationKeys>({{2.0f, QuaternionF(1, 2, 3, 4)}});
    const std::string bytes = written([&](tovek::io::OStream& out) { keys.write(out); });
    // The first 16 bytes are the tag, the two span floats and the count. Skipping them leaves the
    // single key: x, y, z, w and then its time.
    EXPECT_EQ(bytes.substr(16), Bytes().f32s({1, 2, 3, 4}).f32(2.0f).str());
}

}  // namespace
