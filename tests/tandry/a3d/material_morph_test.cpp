// Materials and mesh morphs: the material record of every version, frames and textures, the
// morph's choice and blend of frames, and the morph record.
#include <gtest/gtest.h>

#include <memory>

#include "framework/display/MemoryImage.h"
#include "tandry/a3d/material.h"
#include "tandry/a3d/mesh_morph.h"
#include "tests/tandry/a3d/a3d_builder.h"
#include "tests/tandry/a3d/a3d_test_support.h"

namespace {

using a3d_test::Bytes;
using a3d_test::Reader;
using a3d_test::written;
using tovek::math::Vector3F;
namespace a3d = tovek::tandry::a3d;

// Version 1 adds the draw mode to texture name and alpha, and version 2 adds the frame names. Mode
// 7 becomes 0 in versions 1 and 2 but is kept in version 3, while mode 2 passes in version 1.
TEST(MaterialRecords, EveryVersionReadsItsFields) {
    // This zero closes the record in all the versions listed, and the check that no bytes are left
    // shows that it is consumed.
    const std::string controllers = Bytes().i32(0);
    const struct {
        const char* name;
        std::string bytes;
        int draw_mode;
        std::size_t frames;
    } cases[] = {
        {"version 0", Bytes().i32(0).str("wood.png").f32(0.5f).raw(controllers), 0, 0},
        {"version 1, mode 7", Bytes().i32(1).str("wood.png").f32(0.5f).i32(7).raw(controllers), 0, 0},
        {"version 1, mode 2", Bytes().i32(1).str("wood.png").f32(0.5f).i32(2).raw(controllers), 2, 0},
        {"version 2, mode 7",
         Bytes().i32(2).str("wood.png").f32(0.5f).i32(7).i32(2).str("a.png").str("b.png").raw(controllers), 0, 2},
        {"version 3, mode 7", Bytes().i32(3).str("wood.png").f32(0.5f).i32(7).i32(0).raw(controllers), 7, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        a3d::Material material;
        Reader reader(c.bytes);
        material.read_record(reader.in());
        ASSERT_TRUE(reader->good());
        // Leftover bytes would mean a version was read with the wrong set of fields, which would
        // shift whatever follows in a stream.
        EXPECT_EQ(reader.left(), 0);
        EXPECT_EQ(material.texture_name(), "wood.png");
        EXPECT_EQ(material.alpha(), 0.5f);
        EXPECT_EQ(material.draw_mode(), c.draw_mode);
        EXPECT_EQ(material.frame_names().size(), c.frames);
    }
}

// One frame name is set so that its count and text both appear in the output, between the draw
// mode and the closing zero.
TEST(MaterialRecords, Version3IsWritten) {
    a3d::Material material;
    material.set_texture_name("t.png");
    material.set_alpha(0.25f);
    material.set_draw_mode(1);
    material.set_frame_names({"f.png"});
    EXPECT_EQ(written([&](tovek::io::OStream& out) { material.write_record(out); }),
              Bytes().i32(3).str("t.png").f32(0.25f).i32(1).i32(1).str("f.png").i32(0).str());
}

// The tests compare these pictures by pointer, so each call must give a separate image.
std::shared_ptr<Lumo::Image> picture(int width) {
    auto image = std::make_shared<Lumo::MemoryImage>();
    image->CreateEmpty(width, 1);
    return image;
}

TEST(Materials, FramesPickTheirTextureOnlyWhenThereIsOne) {
    a3d::Material single;
    single.set_texture_name("t.png");
    const auto t = picture(1);
    // The name given must be that of the material's texture, as replacement goes by name.
    single.replace_texture("t.png", t);
    single.set_frame(3);
    EXPECT_EQ(single.frame(), 3);
    EXPECT_EQ(single.texture(), t.get()) << "without frame textures only the number changes";

    a3d::Material framed;
    // The name a.png stands at frames 0 and 2, so one replacement has to fill both places. Frame 2
    // is checked below for that reason.
    framed.set_frame_names({"a.png", "b.png", "a.png"});
    const auto a = picture(2);
    const auto b = picture(3);
    framed.replace_texture("a.png", a);
    framed.replace_texture("b.png", b);
    ASSERT_EQ(framed.frame_textures().size(), 3u);
    EXPECT_EQ(framed.frame_textures()[2], a);
    EXPECT_EQ(framed.texture(), nullptr) << "replacing frames leaves the texture shown";
    // Choosing a frame is what moves its texture into view; replacing the frame textures earlier
    // did not.
    framed.set_frame(1);
    EXPECT_EQ(framed.texture(), b.get());
    // With three textures the valid frames are 0 to 2. 3 is the first past the end and -1 the
    // first below, and both keep the picture of frame 1.
    for (int outside : {3, -1}) {
        framed.set_frame(outside);
        EXPECT_EQ(framed.frame(), outside);
        EXPECT_EQ(framed.texture(), b.get()) << "a frame outside the textures changes only the number";
    }
}

// Vertex 0 moves and fades between the frames while vertex 1 stays put. The keys hold frame
// numbers as values, frame 0 at time 0 and frame 1 at time 1, and the indices use vertex 0 twice.
// The expected numbers in the tests below depend on this layout.
a3d::MeshMorph two_frame_morph() {
    a3d::MeshMorph morph;
    morph.frames().push_back({a3d_build::vertex(0, 0, 0, 0, 0, 0xFF000000), a3d_build::vertex(4, 8, 0, 1, 0)});
    morph.frames().push_back({a3d_build::vertex(8, 4, 4, 1, 1, 0x7F000000), a3d_build::vertex(4, 8, 0, 1, 0)});
    morph.frame_keys().insert({0, 0.0f});
    morph.frame_keys().insert({1, 1.0f});
    morph.indices() = {0, 1, 0};
    return morph;
}

TEST(MeshMorphs, FramesBlendBetweenKeysAndHoldBeyondThem) {
    a3d::MeshMorph morph = two_frame_morph();
    // A quarter of the way, x is 0 + 8/4 = 2 and y and z are 4/4 = 1.
    morph.set_morph_time(0.25f);
    const std::vector<a3d::MeshVertex> blended = morph.morph_vertices();
    ASSERT_EQ(blended.size(), 3u) << "one vertex per index";
    EXPECT_EQ(blended[0].position, Vector3F(2, 1, 1)) << "3/4 of frame 0 and 1/4 of frame 1";
    EXPECT_EQ(blended[0].u, 0.25f);
    const struct {
        float time;
        float x;
    } held[] = {{1.0f, 8}, {7.0f, 8}, {-1.0f, 0}};
    // From the last key on, frame 1 holds with x = 8, and before the first key frame 0 holds with
    // x = 0. The morph neither extrapolates nor wraps round.
    for (const auto& c : held) {
        morph.set_morph_time(c.time);
        EXPECT_EQ(morph.morph_vertices()[0].position.x, c.x) << c.time;
    }
}

// The whole colour is blended as one 32-bit number, not channel by channel. From 0xFF000000 to
// 0x7F000000 the difference is -0x80000000, half of it is -0x40000000, and the sum is 0xBF000000.
// In the opposite direction the same negative step gives alpha 63, outside the range of the two
// ends, so swapping the colours is not neutral.
TEST(MeshMorphs, ColoursBlendThroughASignedDifference) {
    // Black of alpha 255 to alpha 127 at the middle: alpha 191, between the two.
    EXPECT_EQ(a3d::blend_colour(0xFF000000u, 0x7F000000u, 0.5f), 0xBF000000u);
    a3d::MeshMorph morph = two_frame_morph();
    morph.set_morph_time(0.5f);
    EXPECT_EQ(morph.morph_vertices()[0].colour, 0xBF000000u);
    // The other way the difference 0x80000000 is taken as the most negative number.
    EXPECT_EQ(a3d::blend_colour(0x7F000000u, 0xFF000000u, 0.5f), 0x3F000000u);
    // The difference is 0x20 and a quarter of it is 8, so 0x10 becomes 0x18.
    EXPECT_EQ(a3d::blend_colour(0x00000010u, 0x00000030u, 0.25f), 0x00000018u);
}

TEST(MeshMorphRecords, Version0EndsTheRecordAndVersion1RoundTrips) {
    a3d::MeshMorph empty;
    // The 99 after the version is a marker that must stay unread, which leaves its four bytes in
    // the stream.
    Reader reader(Bytes().i32(0).i32(99));
    empty.read_record(reader.in());
    EXPECT_EQ(reader.left(), 4) << "only the version is read";
    EXPECT_TRUE(empty.frames().empty());
    // Without indices no vertices come out, and asking for them needs neither frames nor keys.
    EXPECT_TRUE(empty.morph_vertices().empty());

    const a3d::MeshMorph morph = two_frame_morph();
    // The slice compared below is 12 bytes for the version and two counts, then 28 for one vertex:
    // its version, five floats and the colour.
    const std::string bytes = written([&](tovek::io::OStream& out) { morph.write_record(out); });
    // Version, two frames, the first of two vertices: version 0, position, uv, colour.
    EXPECT_EQ(bytes.substr(0, 12 + 28), Bytes().i32(1).i32(2).i32(2).i32(0).f32s({0, 0, 0, 0, 0}).u32(0xFF000000).str());
    a3d::MeshMorph back;
    Reader back_reader(bytes);
    back.read_record(back_reader.in());
    ASSERT_TRUE(back_reader->good());
    EXPECT_EQ(back_reader.left(), 0);
    EXPECT_EQ(back.frames(), morph.frames());
    EXPECT_EQ(back.indices(), morph.indices());
    EXPECT_EQ(back.frame_keys().keys().size(), 2u);
}

// Each case spoils a fresh two-frame morph in a single way, so the message can be traced to that
// change. Valid indices are 0 and 1, because each frame has two vertices, and valid frame numbers
// are 0 and 1. Shortening just the second frame is enough to put index 1 outside, so checking the
// first frame alone would not do. The NaN key names frame 0, which exists, leaving its time as the
// only fault; NaN compares false with every number, so a search by time cannot place it.
TEST(MeshMorphs, DamageNamesWhatWouldDrawOutOfBounds) {
    const struct {
        const char* name;
        std::function<void(a3d::MeshMorph&)> damage;
        const char* found;
    } cases[] = {
        {"sound", [](a3d::MeshMorph&) {}, ""},
        {"index outside a frame", [](a3d::MeshMorph& m) { m.indices().push_back(2); }, "a morph index lies outside a frame"},
        {"negative index", [](a3d::MeshMorph& m) { m.indices().push_back(-1); }, "a morph index lies outside a frame"},
        {"short second frame", [](a3d::MeshMorph& m) { m.frames()[1].pop_back(); }, "a morph index lies outside a frame"},
        {"key beyond the frames", [](a3d::MeshMorph& m) { m.frame_keys().insert({2, 5.0f}); },
         "a frame key names a frame the morph does not have"},
        {"indices without keys", [](a3d::MeshMorph& m) { m.frame_keys().clear(); }, "a morph with indices has no frame keys"},
        {"key time not a number",
         [](a3d::MeshMorph& m) { m.frame_keys().insert({0, std::numeric_limits<float>::quiet_NaN()}); },
         "a key time is not a finite number"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        a3d::MeshMorph morph = two_frame_morph();
        c.damage(morph);
        EXPECT_EQ(morph.damage(), c.found);
    }
}

}  // namespace
