// Texture animations and texture controllers: frames of sequences and switchers, the frame
// and matrix they set on a material, their ranges and their records.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "foundation/shared_objects.h"
#include "tandry/a3d/material.h"
#include "tandry/a3d/texture_controllers.h"
#include "tests/tandry/a3d/a3d_test_support.h"

namespace {

using a3d_test::Bytes;
using a3d_test::Reader;
using a3d_test::written;
using tovek::Ptr;
using tovek::math::Matrix4F;
namespace a3d = tovek::tandry::a3d;
namespace g = tovek::g;
using Transformation = a3d::TextureTransformationController;

// Builds a sequence without texture names; times are in seconds, so 10 frames of 0.1 from 2.0 end
// at 3.0. The pointer is shared because several controllers may hold the same animation.
std::shared_ptr<a3d::TextureSequence> sequence(int frames, float duration, float start) {
    auto made = std::make_shared<a3d::TextureSequence>();
    made->set_frame_count(frames);
    made->set_frame_duration(duration);
    made->set_start_time(start);
    return made;
}

// The frame is the time since the start divided by the duration, rounded down and held between 0
// and the last frame: 2.25 gives 0.25 / 0.1 = 2.5, so frame 2, while 5.0 gives 30, held at 9. The
// times for the ten frames fall mid-frame, so float rounding cannot tip a case over.
TEST(TextureAnimations, SequencesStepThroughTheirFramesAndHoldTheEnds) {
    const auto ten = sequence(10, 0.1f, 2.0f);
    const auto one = sequence(1, 0.1f, 0.0f);
    const auto instant = sequence(4, 0.0f, 1.0f);  // frames of no duration: 0/0 at the start
    // For the instant sequence the division gives infinity after the start, held at the last frame
    // 3, and minus infinity before it, held at 0.
    const struct {
        const a3d::TextureSequence* sequence;
        float time;
        int frame;
    } cases[] = {{ten.get(), 2.05f, 0},    {ten.get(), 2.95f, 9},    {ten.get(), 5.0f, 9}, {ten.get(), 1.9f, 0},
                 {ten.get(), 2.25f, 2},    {one.get(), 7.0f, 0},     {one.get(), -7.0f, 0},
                 {instant.get(), 1.0f, 0}, {instant.get(), 1.5f, 3}, {instant.get(), 0.5f, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.time);
        EXPECT_EQ(c.sequence->frame_at(c.time), c.frame);
    }
    EXPECT_FLOAT_EQ(ten->end_time(), 3.0f);
    EXPECT_EQ(ten->start_time(), 2.0f);
    // With no frames the last index would be -1; the answer must still be 0.
    a3d::TextureSequence fresh;
    EXPECT_EQ(fresh.frame_count(), 0);
    EXPECT_EQ(fresh.frame_at(1.0f), 0);
    // The rate is stored as its reciprocal: 20 frames a second make 0.05 s a frame.
    fresh.set_fps(20.0f);
    EXPECT_FLOAT_EQ(fresh.frame_duration(), 0.05f);
    EXPECT_FLOAT_EQ(fresh.fps(), 20.0f);
}

TEST(TextureAnimations, SwitchersFollowTheirKeysHeldInsideTheirFrames) {
    a3d::TextureSwitcher switcher;
    EXPECT_EQ(switcher.frame_count(), 0);
    EXPECT_EQ(switcher.frame_at(3.0f), 0) << "without keys";
    // The end is a value of its own that does not come from the keys, so it is there even without
    // any.
    EXPECT_EQ(switcher.end_time(), 1.0e12f);
    switcher.set_frame_count(5);
    switcher.add_key(0.0f, 3);
    switcher.add_key(1.0f, 7);
    const struct {
        float time;
        int frame;
    } cases[] = {{0.5f, 3}, {2.0f, 4}, {-1.0f, 3}};
    for (const auto& c : cases) EXPECT_EQ(switcher.frame_at(c.time), c.frame) << c.time;
    switcher.clear();
    EXPECT_EQ(switcher.frame_count(), 0);
    EXPECT_TRUE(switcher.keys().is_empty());
}

TEST(TextureAnimationControllers, ShowTheFrameOfTheirLocalTimeLoopingOverTheAnimation) {
    a3d::Material material;
    Ptr<a3d::TextureAnimationController> frames(new a3d::TextureAnimationController);
    // Setting the animation also sets the controller's range, here 0 to 4 * 0.5 = 2 seconds, over
    // which the time then loops.
    frames->set_animation(sequence(4, 0.5f, 0.0f));
    EXPECT_EQ(frames->range_start(), 0.0f);
    EXPECT_EQ(frames->range_end(), 2.0f);
    material.add_controller(frames);
    const struct {
        float time;
        int frame;
    } cases[] = {{0.2f, 0}, {1.6f, 3}, {2.25f, 0}, {3.1f, 2}};
    // 2.25 wraps to 0.25, which is frame 0, and 3.1 wraps to 1.1, which is frame 2; without the
    // loop both would stay on frame 3.
    for (const auto& c : cases) {
        material.update(c.time);
        EXPECT_EQ(material.frame(), c.frame) << c.time;
    }
}

TEST(TextureAnimationControllers, WithoutAnAnimationNothingHappens) {
    a3d::Material material;
    material.set_frame(2);
    Ptr<a3d::TextureAnimationController> frames(new a3d::TextureAnimationController);
    material.add_controller(frames);
    material.update(1.0f);
    EXPECT_EQ(material.frame(), 2);
    // The fields before the null animation pointer take 28 bytes, and 5 and 6 among them are the
    // stored range. With an animation the range would come from it; with none the stored one has
    // to survive.
    Reader reader(Bytes().u16(0xFF02).u8(1).u8(0).i32(0).i32(1).f32s({5, 6, 0, 1}).null_ptr());
    a3d::TextureAnimationController read;
    read.read(reader.in());
    ASSERT_TRUE(reader->good());
    EXPECT_EQ(read.range_start(), 5.0f) << "no animation sets no range";
    EXPECT_EQ(read.range_end(), 6.0f);
}

// Both controllers go through one stream, and are read back through one reader in the same order,
// because the second record can only refer to an animation the same stream has already carried.
TEST(TextureAnimationRecords, OneAnimationSharedByTwoControllersIsStoredOnce) {
    const auto shared = sequence(4, 0.25f, 1.0f);
    a3d::TextureAnimationController first;
    a3d::TextureAnimationController second;
    first.set_animation(shared);
    second.set_animation(shared);
    const std::string bytes = written([&](tovek::io::OStream& out) {
        first.write(out);
        second.write(out);
    });
    a3d::TextureAnimationController first_back;
    a3d::TextureAnimationController second_back;
    Reader reader(bytes);
    first_back.read(reader.in());
    second_back.read(reader.in());
    ASSERT_TRUE(reader->good());
    EXPECT_EQ(reader.left(), 0);
    ASSERT_TRUE(first_back.animation());
    EXPECT_EQ(first_back.animation(), second_back.animation());
    // The range is the sequence's: start 1, and four frames of 0.25 s later the end at 2.
    EXPECT_EQ(first_back.range_start(), 1.0f);
    EXPECT_EQ(first_back.range_end(), 2.0f);
    const auto* back = dynamic_cast<const a3d::TextureSequence*>(first_back.animation().get());
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->frame_count(), 4);
}

TEST(TextureAnimationRecords, SequenceAndSwitcherBytes) {
    const auto ten = sequence(10, 0.5f, 2.0f);
    EXPECT_EQ(written([&](tovek::io::OStream& out) { ten->write(out); }),
              Bytes().i32(0).f32(0.5f).f32(2.0f).i32(10).str());
    a3d::TextureSwitcher switcher;
    switcher.set_names({"a.png"});
    switcher.set_frame_count(2);
    switcher.set_end(9.0f);
    switcher.add_key(1.0f, 1);
    // The keys' part starts at the second zero byte: the span, the number of keys, then the key
    // with its frame before its time. The span is still the largest and the smallest normal float
    // although a key was added at 1.0, so adding keys does not widen it. The frame count comes
    // last.
    const std::string switcher_bytes = Bytes()
                                           .u8(0)
                                           .f32(9.0f)
                                           .i32(1)
                                           .str("a.png")
                                           .u8(0)
                                           .f32(3.4028235e38f)
                                           .f32(1.1754944e-38f)
                                           .i32(1)
                                           .i32(1)
                                           .f32(1.0f)
                                           .i32(2);
    EXPECT_EQ(written([&](tovek::io::OStream& out) { switcher.write(out); }), switcher_bytes);
    a3d::TextureSwitcher back;
    Reader reader(switcher_bytes);
    back.read(reader.in());
    ASSERT_TRUE(reader->good());
    EXPECT_EQ(back.names(), std::vector<std::string>{"a.png"});
    EXPECT_EQ(back.frame_count(), 2);
    EXPECT_EQ(back.end_time(), 9.0f);
    EXPECT_EQ(back.frame_at(5.0f), 1);
}

// Where the matrix takes the texture coordinate (u, v, 1, 1).
std::pair<float, float> mapped(const Matrix4F& m, float u, float v) {
    // A row vector times the matrix. The third and fourth components are both 1, so a shift counts
    // whether it stands in the third row or the fourth.
    return {u * m.m[0] + v * m.m[4] + m.m[8] + m.m[12], u * m.m[1] + v * m.m[5] + m.m[9] + m.m[13]};
}

TEST(TextureTransformations, OffsetTurnAndScaleAboutTheCentre) {
    // Offsets are subtracted: 0.3 - 0.25 = 0.05 and 0.2 + 0.5 = 0.7. Scale and turn work about
    // (0.5, 0.5): at double width 0.75 lies 0.25 from the centre, which becomes 0.5, giving 1.0.
    const struct {
        const char* name;
        float u_offset, v_offset, u_scale, v_scale, rotation;
        float u, v, expected_u, expected_v;
    } cases[] = {
        {"offsets only", 0.25f, -0.5f, 1, 1, 0, 0.3f, 0.2f, 0.05f, 0.7f},
        {"double width", 0, 0, 2, 1, 0, 0.75f, 0.4f, 1.0f, 0.4f},
        {"double width at the centre", 0, 0, 2, 1, 0, 0.5f, 0.5f, 0.5f, 0.5f},
        {"quarter turn", 0, 0, 1, 1, 3.14159265f / 2, 1.0f, 0.5f, 0.5f, 0.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto [u, v] = mapped(a3d::texture_matrix(c.u_offset, c.v_offset, c.u_scale, c.v_scale, c.rotation), c.u, c.v);
        EXPECT_NEAR(u, c.expected_u, 1e-6f);
        EXPECT_NEAR(v, c.expected_v, 1e-6f);
    }
}

TEST(TextureTransformations, WithEveryChannelEmptyAndNeutralTheMatrixIsTheIdentity) {
    Transformation transformation;
    EXPECT_TRUE(transformation.is_identity());
    EXPECT_TRUE(transformation.matrix_at(3.0f).is_identity());
    // A key's value comes before its time, so this is rotation 0 at 1 s. Even a key of neutral
    // value ends the identity, as the channel is no longer empty.
    transformation.keys(Transformation::rotation).insert({0.0f, 1.0f});
    EXPECT_FALSE(transformation.is_identity());
    a3d::DiscreteTextureTransformationController discrete;
    discrete.set_value(a3d::DiscreteTextureTransformationController::v_scale, 2.0f);
    EXPECT_FALSE(discrete.is_identity());
}

// At 2 s the u offset is halfway from 0 at 0 s to 1 at 4 s, so 0.5; the v channel has no keys and
// falls back on its set value 0.5. Subtracting both takes the centre to (0, 0).
TEST(TextureTransformations, UpdateSetsTheMaterialsTextureMatrixFromKeysOrValues) {
    a3d::Material material;
    Ptr<Transformation> scroll(new Transformation);
    scroll->keys(Transformation::u_offset).insert({0.0f, 0.0f});
    scroll->keys(Transformation::u_offset).insert({1.0f, 4.0f});
    scroll->set_value(Transformation::v_offset, 0.5f);
    material.add_controller(scroll);
    material.update(2.0f);
    const auto [u, v] = mapped(material.texture_matrix(), 0.5f, 0.5f);
    EXPECT_FLOAT_EQ(u, 0.0f);
    EXPECT_FLOAT_EQ(v, 0.0f);
}

TEST(TextureTransformations, TheRangeIsTheSpanOfAllFiveChannelsFrom100000) {
    Transformation transformation;
    transformation.take_span_of_keys();
    // The start is the smallest of 100000 and the channels' stored starts, which are the largest
    // float while empty, so 100000 remains.
    EXPECT_EQ(transformation.range_start(), 100000.0f) << "empty channels count with their stored span";
    EXPECT_EQ(transformation.range_end(), 1.1754944e-38f);
    // Sets a span without adding a key: the range follows the stored spans, not the keys
    // themselves, and changes only when it is taken again.
    transformation.keys(Transformation::v_scale).set_span(1.0f, 3.0f);
    transformation.take_span_of_keys();
    EXPECT_EQ(transformation.range_start(), 1.0f);
    EXPECT_EQ(transformation.range_end(), 3.0f);
}

TEST(TextureTransformationRecords, FiveChannelRecordsThenFiveValues) {
    Transformation transformation;
    transformation.keys(Transformation::rotation).insert({0.5f, 2.0f});
    transformation.set_value(Transformation::u_scale, 3.0f);
    const std::string bytes = written([&](tovek::io::OStream& out) { transformation.write(out); });
    const std::string empty_channel = Bytes().i32(-255).f32(3.4028235e38f).f32(1.1754944e-38f).i32(0);
    // The channels follow 28 bytes of controller fields; the first one has no keys and takes 16
    // bytes.
    EXPECT_EQ(bytes.substr(28, empty_channel.size()), empty_channel);
    // The last 20 bytes are the five values as floats, with the u scale of 3 in third place and
    // the untouched v scale of 1 after it.
    EXPECT_EQ(bytes.substr(bytes.size() - 20), Bytes().f32s({0, 0, 3, 1, 0}).str());
    Transformation back;
    Reader reader(bytes);
    back.read(reader.in());
    ASSERT_TRUE(reader->good());
    EXPECT_EQ(back.value(Transformation::u_scale), 3.0f);
    // Past the only key, at 2 s, its value 0.5 holds.
    EXPECT_EQ(back.keys(Transformation::rotation).value_at(9.0f), 0.5f);

    a3d::DiscreteTextureTransformationController discrete;
    const std::string discrete_bytes = written([&](tovek::io::OStream& out) { discrete.write(out); });
    EXPECT_EQ(discrete_bytes.substr(28, 1), std::string(1, '\0')) << "discrete channel records start with their version";
    // An empty discrete channel takes 13 bytes: one for the version, eight for the span and four
    // for the count. With 28 before and 20 for the values that makes 113.
    EXPECT_EQ(discrete_bytes.size(), 28u + 5 * 13 + 20);
}

}  // namespace
