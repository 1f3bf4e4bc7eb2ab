// Time controllers: the mapping of the animation time (clamp, loop, ping-pong), every form of
// the base record and its target, scalar controllers and their setters, and the
// matrices and records of the transformation controllers.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>

#include "foundation/shared_objects.h"
#include "tandry/a3d/material.h"
#include "tandry/a3d/matrix_helpers.h"
#include "tandry/a3d/mesh_morph.h"
#include "tandry/a3d/stream_names.h"
#include "tandry/a3d/texture_animation.h"
#include "tandry/a3d/transformation_controller.h"
#include "tests/tandry/a3d/a3d_test_support.h"

namespace {

using a3d_test::Bytes;
using a3d_test::CountingController;
using a3d_test::Reader;
using a3d_test::written;
using tovek::Ptr;
using tovek::math::Matrix4F;
using tovek::math::Point3F;
using tovek::math::QuaternionF;
using tovek::math::Vector3F;
namespace a3d = tovek::tandry::a3d;
namespace g = tovek::g;

// As the end of a range this means unbounded. It is also the range end of a new controller.
constexpr float inf = std::numeric_limits<float>::infinity();

// Mode 0 clamps, 1 loops and 2 runs back and forth. The time is first multiplied by the scale and
// moved by the offset, then mapped into the range. Looping over [2, 5] at 6 gives (6 - 2) / 3 = 1
// 1/3 periods, and the fraction 1/3 of the length 3 lands on 3. Ping-pong at the same time is in
// the odd period 1, so it counts back from the end: 5 - 1 = 4.
TEST(ControllerTime, ClampLoopAndPingPongInsideTheRange) {
    const struct {
        int mode;
        float start, end, scale, offset, time, expected;
    } cases[] = {
        {0, 2, 5, 1, 0, 1, 2},      {0, 2, 5, 1, 0, 3.5f, 3.5f}, {0, 2, 5, 1, 0, 7, 5},
        {1, 2, 5, 1, 0, 6, 3},      {1, 2, 5, 1, 0, 1, 4},  // floor(-1/3) is -1, fraction 2/3
        {2, 2, 5, 1, 0, 6, 4},                              // period 1, odd: backwards
        {2, 2, 5, 1, 0, 9, 3},                              // period 2, even
        {2, 2, 5, 1, 0, 1, 3},                              // period -1, odd
        {1, 2, inf, 1, 0, 1, 2},    {1, 2, inf, 1, 0, 100, 100}, {2, 2, inf, 1, 0, 1, 2},  // unbounded: as clamp
        {1, 5, 5, 1, 0, 7, 5},      {2, 5, 3, 1, 0, 1, 5},  // an empty range gives its start
        {0, 0, inf, 2, 1, 3, 7},                            // scaled, then offset
        {1, 0, 2, 0.5f, 0, 5, 0.5f},
        {2, 0, 1, 1, 0, 1.0e30f, 0},  // a period beyond every int is even, not a cast gone wrong
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "mode " << c.mode << " [" << c.start << ", " << c.end << "] at " << c.time);
        CountingController controller;
        controller.set_mode(c.mode);
        controller.set_range_start(c.start);
        controller.set_range_end(c.end);
        controller.set_scale(c.scale);
        controller.set_offset(c.offset);
        EXPECT_FLOAT_EQ(controller.local_time(c.time), c.expected);
        // local_time keeps its result as well as returning it, and current() hands out the kept
        // value.
        EXPECT_FLOAT_EQ(controller.current(), c.expected);
    }
}

TEST(ControllerTime, ADisabledControllerKeepsItsTime) {
    CountingController controller;
    // A new controller loops over [0, infinity) with scale 1 and offset 0, so 3 is stored
    // unchanged. Once disabled, the controller answers with this stored time instead of mapping 8.
    controller.local_time(3.0f);
    controller.set_enabled(false);
    EXPECT_EQ(controller.local_time(8.0f), 3.0f);
}

// --- the base record ---

TEST(ControllerRecord, TheWrittenFormIsTag0xFF02) {
    CountingController controller;
    controller.set_mode(2);
    controller.set_range_start(1.0f);
    controller.set_range_end(3.0f);
    controller.set_offset(0.5f);
    controller.set_scale(2.0f);
    controller.set_remove_flag(true);
    // The order is tag, enabled, remove flag, target reference, mode, range start, range end,
    // offset, scale. Enabled is 1 because a new controller starts that way, and the target is 0
    // because none was set. That makes 2 + 1 + 1 + 4 + 4 + 16 = 28 bytes, the length the later
    // tests count on when they look behind the base record.
    EXPECT_EQ(written([&](tovek::io::OStream& out) { controller.write(out); }),
              Bytes().u16(0xFF02).u8(1).u8(1).i32(0).i32(2).f32(1).f32(3).f32(0.5f).f32(2).str());
}

TEST(ControllerRecord, EveryTagReadsItsFields) {
    // These fields are the same from tag 0xFF01 upwards. The tags differ in what comes before
    // them: 0xFF02 and above have a byte for enabled and one for the remove flag, 0xFF01 has the
    // enabled byte alone.
    const std::string fields = Bytes().i32(0).i32(2).f32(1).f32(3).f32(0.5f).f32(2);  // target, mode, range, ...
    const struct {
        const char* name;
        std::string bytes;
        bool enabled, remove;
        int mode;
        float start, end, offset, scale;
    } cases[] = {
        {"0xFF02", Bytes().u16(0xFF02).u8(1).u8(1).raw(fields), true, true, 2, 1, 3, 0.5f, 2},
        {"above 0xFF02", Bytes().u16(0xFF07).u8(0).u8(1).raw(fields), false, true, 2, 1, 3, 0.5f, 2},
        {"0xFF01", Bytes().u16(0xFF01).u8(1).raw(fields), true, false, 2, 1, 3, 0.5f, 2},
        // The oldest form: enabled and target only; the rest keeps a new controller's values.
        {"0xFF00", Bytes().u16(0xFF00).i32(0).i32(0), false, true, 1, 0, inf, 0, 1},
        // A tag below 0xFF00 is no tag: the record is the oldest form from its first byte.
        {"below 0xFF00", Bytes().i32(7).i32(0), true, true, 1, 0, inf, 0, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CountingController controller;
        // Starting from the opposite value means the expected one can only come from the record.
        controller.set_enabled(!c.enabled);
        // The flag is raised beforehand to tell two behaviours apart: 0xFF01 has no byte for it
        // and resets it to false, while the two oldest forms leave it as it was.
        controller.set_remove_flag(true);
        Reader reader(c.bytes);
        controller.read(reader.in());
        EXPECT_TRUE(reader->good());
        // Nothing may be left over, since whatever follows the base record in a derived record
        // would otherwise be read from the wrong place.
        EXPECT_EQ(reader.left(), 0);
        EXPECT_EQ(controller.is_enabled(), c.enabled);
        EXPECT_EQ(controller.remove_flag(), c.remove);
        EXPECT_EQ(controller.mode(), c.mode);
        EXPECT_EQ(controller.range_start(), c.start);
        EXPECT_EQ(controller.range_end(), c.end);
        EXPECT_EQ(controller.offset(), c.offset);
        EXPECT_EQ(controller.scale(), c.scale);
    }
}

// The target is an object reference: none, an object the stream read before, or a new object
// made from the record. The controller keeps it until its owner binds itself in its place.
TEST(ControllerRecord, TheTargetIsReadAsAnObjectReference) {
    const std::string sequence = Bytes().i32(0).f32(0.1f).f32(0).i32(3);
    const std::string fields = Bytes().i32(2).f32s({1, 3, 0.5f, 2});  // mode, range, offset, scale
    const struct {
        const char* name;
        std::string before;  // an object record read before the controller, or nothing
        std::string target;
        // The record is split in two because the target sits in its middle, after the flags and
        // before the mode. In the oldest form the target comes last, so the tail is empty and the
        // mode stays at a new controller's 1.
        std::string record_head;
        std::string record_tail;
        bool remove;
        int mode;
        bool referenced;  // the target is the object read before
        bool made;        // the target is a new texture sequence
    } cases[] = {
        {"none", "", Bytes().i32(0), Bytes().u16(0xFF02).u8(1).u8(1), fields, true, 2, false, false},
        {"a new object", "", Bytes().object(2, a3d::stream_names::texture_sequence, sequence),
         Bytes().u16(0xFF02).u8(1).u8(0), fields, false, 2, false, true},
        {"an object read before", Bytes().object(2, a3d::stream_names::texture_sequence, sequence), Bytes().i32(2),
         Bytes().u16(0xFF01).u8(1), fields, false, 2, true, false},
        {"a new object in the oldest form", "", Bytes().object(2, a3d::stream_names::texture_sequence, sequence),
         Bytes().u16(0xFF00).i32(1), "", false, 1, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Reader reader(c.before + c.record_head + c.target + c.record_tail);
        // The earlier object has to be read through the same stream, as that is what makes its
        // number 2 known when the controller refers to it. It is declared before the controller
        // and so outlives it, which keeps the target pointer valid.
        std::unique_ptr<tovek::io::Object> earlier(c.before.empty() ? nullptr : reader->read_object());
        CountingController controller;
        controller.read(reader.in());
        EXPECT_TRUE(reader->good()) << "state " << reader->state();
        EXPECT_EQ(reader.left(), 0);
        EXPECT_TRUE(controller.is_enabled());
        EXPECT_EQ(controller.remove_flag(), c.remove);
        EXPECT_EQ(controller.mode(), c.mode);
        if (c.referenced) {
            // A reference must lead to the very object read before, not to an equal one, so the
            // addresses are compared.
            EXPECT_EQ(controller.target(), earlier.get());
        } else if (c.made) {
            EXPECT_NE(dynamic_cast<a3d::TextureSequence*>(controller.target()), nullptr);
        } else {
            EXPECT_EQ(controller.target(), nullptr);
        }
    }
}

// A material whose controller names the material itself, and one whose controller names an
// object of its own: both read, and each controller sets the alpha of the material it belongs to.
TEST(ControllerRecord, AControllerWithATargetWorksOnTheObjectThatHoldsIt) {
    // Builds the record of an alpha controller around a given target: a looping base record over
    // [0, 1], a zero byte, no keys and the default 0.25. Without keys an update applies that
    // default at whatever time it is given.
    const auto fade = [](const std::string& target) {
        return Bytes().u16(0xFF02).u8(1).u8(0).raw(target).i32(1).f32s({0, 1, 0, 1}).u8(0).null_ptr().f32(0.25f).str();
    };
    const std::string morph = Bytes().i32(0);  // an empty controller list
    const struct {
        const char* name;
        std::string target;
    } cases[] = {
        {"the material itself", Bytes().i32(2)},
        {"a morph of its own", Bytes().object(4, a3d::stream_names::mesh_morph, morph)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The records are nested, and the numbers follow the order in which the objects begin: the
        // material is 2, its controller 3 and the morph, if there is one, 4. The material is still
        // being read when its controller refers back to number 2, so the stream must know an
        // object before its record is complete.
        Reader reader(
            Bytes().object(2, a3d::stream_names::material, Bytes().i32(1).object(3, a3d::stream_names::alpha_controller, fade(c.target))));
        std::unique_ptr<tovek::io::Object> read(reader->read_object());
        ASSERT_TRUE(reader->good()) << "state " << reader->state();
        auto* material = dynamic_cast<a3d::Material*>(read.get());
        ASSERT_NE(material, nullptr);
        ASSERT_EQ(material->controllers().size(), 1u);
        // The update goes through the owner, which binds the controller to itself before applying
        // it. In the morph case this is what makes the alpha arrive, because an alpha controller
        // leaves a morph untouched.
        material->update(0.5f);
        EXPECT_EQ(material->alpha(), 0.25f);
        EXPECT_EQ(material->controllers().front()->target(), material) << "bound by its owner";
    }
}

// --- scalar controllers ---

TEST(ScalarControllers, ApplyTheirKeysOrTheirDefaultToTheirTargetsSetter) {
    // The material is declared before the controller that points at it, and fade is moved through
    // several states below, so the order of the steps matters.
    a3d::Material material;
    a3d::AlphaController fade;
    fade.set_target(&material);
    fade.set_default_value(0.25f);
    fade.update(3.0f);
    EXPECT_EQ(material.alpha(), 0.25f) << "without keys, the default";

    Ptr<g::LinearFloatKeys> keys(new g::LinearFloatKeys);
    // A key is given as value, then time: the alpha is 1 at time 0 and 0 at time 4. At time 1 a
    // quarter of the way is done, which gives 0.75.
    keys->insert({1.0f, 0.0f});
    keys->insert({0.0f, 4.0f});
    // The span is set separately from the keys. take_span_of_keys copies it into the controller's
    // range, here [0, 4].
    keys->set_span(0.0f, 4.0f);
    fade.set_keys(keys);
    fade.take_span_of_keys();
    fade.update(1.0f);
    EXPECT_FLOAT_EQ(material.alpha(), 0.75f);
    fade.set_enabled(false);
    // If it were applied, time 3 would give 0.25, so an unchanged 0.75 shows that the setter was
    // not called.
    fade.update(3.0f);
    EXPECT_FLOAT_EQ(material.alpha(), 0.75f) << "a disabled controller applies nothing";

    a3d::MeshMorph morph;
    fade.set_enabled(true);
    fade.set_target(&morph);
    // The keys give 0.5 at time 2. A morph time of 0 shows that this value did not reach an object
    // that is no material.
    fade.update(2.0f);
    EXPECT_EQ(morph.morph_time(), 0.0f) << "a target of another class is left alone";
    a3d::MorphTimeController time;
    time.set_target(&morph);
    time.set_default_value(1.5f);
    time.update(0.0f);
    EXPECT_EQ(morph.morph_time(), 1.5f);
}

TEST(ScalarControllers, RecordsRoundTripAndTakeTheirKeysSpanAsRange) {
    a3d::AlphaController fade;
    Ptr<g::LinearFloatKeys> keys(new g::LinearFloatKeys);
    keys->insert({1.0f, 2.0f});
    // The span is wider than the single key at time 2, so the range checked after reading can be
    // told from the key's own time.
    keys->set_span(2.0f, 6.0f);
    fade.set_keys(keys);
    fade.set_default_value(0.5f);
    const std::string bytes = written([&](tovek::io::OStream& out) { fade.write(out); });
    // Base record, uint8 0, the keys' object and count records, then the default.
    EXPECT_EQ(bytes.substr(28, 1), std::string(1, '\0'));
    EXPECT_EQ(bytes.substr(bytes.size() - 4), Bytes().f32(0.5f).str());

    a3d::AlphaController back;
    Reader reader(bytes);
    back.read(reader.in());
    ASSERT_TRUE(reader->good());
    ASSERT_TRUE(back.keys());
    EXPECT_EQ(back.keys()->keys().size(), 1u);
    EXPECT_EQ(back.default_value(), 0.5f);
    // The written base record still holds the range of a new controller, because fade never took
    // the span of its keys. Reading replaces that range with the span of the keys, [2, 6].
    EXPECT_EQ(back.range_start(), 2.0f);
    EXPECT_EQ(back.range_end(), 6.0f);

    // Without keys the span starts at the largest float.
    a3d::AlphaController keyless;
    // The base record says [0, 1], yet the checks below expect another range: taking the span
    // after reading overwrites the stored one even when there are no keys.
    Reader keyless_reader(Bytes().u16(0xFF02).u8(1).u8(0).i32(0).i32(1).f32s({0, 1, 0, 1}).u8(0).null_ptr().f32(0.3f));
    keyless.read(keyless_reader.in());
    ASSERT_TRUE(keyless_reader->good());
    EXPECT_EQ(keyless.range_start(), 3.4028235e38f);
    EXPECT_EQ(keyless.range_end(), 0.0f);
    a3d::Material material;
    keyless.set_target(&material);
    // The start now lies beyond the end, so the range is empty. That does not matter to the
    // result, since a controller without keys applies its default whatever the local time is.
    keyless.update(10.0f);
    EXPECT_EQ(material.alpha(), 0.3f);
}

// --- transformation controllers ---

void expect_matrix_near(const Matrix4F& got, const Matrix4F& expected, float tolerance) {
    // Compares the sixteen elements one by one with an absolute tolerance, and names the index of
    // an element that differs.
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(got.m[i], expected.m[i], tolerance) << "element " << i;
}

// Fills the elements in storage order, row by row, so a translation stands in the last row at
// indices 12 to 14. The list must hold exactly sixteen values, as the count is not checked here.
Matrix4F matrix_of(std::initializer_list<float> values) {
    Matrix4F m;
    int i = 0;
    for (float value : values) m.m[i++] = value;
    return m;
}

TEST(TransformationControllers, ANeverReadControllerMakesTheIdentity) {
    g::TransformationController transformation;
    transformation.update(1.0f);
    EXPECT_TRUE(transformation.matrix().is_identity());
    EXPECT_TRUE(transformation.base().is_identity());
    EXPECT_TRUE(transformation.inverse_base().is_identity());
    // The components are in the order x, y, z, w, so the 1 at the end makes this the rotation that
    // turns nothing.
    EXPECT_EQ(transformation.default_rotation(), QuaternionF(0, 0, 0, 1));
}

// Matrices worked out by hand, to 1e-6.
TEST(TransformationControllers, ScaleThenRotationThenTranslation) {
    // The sine and cosine of 45 degrees, which is half the quarter turn, as a quaternion needs.
    const float half = std::sqrt(0.5f);
    const struct {
        const char* name;
        Vector3F position;
        QuaternionF rotation;
        // Chooses whether the rotation also comes in as a key. For (0, 0, 2, 0) the first diagonal
        // element is 1 - 2 * 2 * 2 = -7 when the value is used as it stands. As a key it becomes
        // (0, 0, 1, 0) first, which gives 1 - 2 = -1.
        bool rotation_as_key;
        Vector3F scale;
        Matrix4F expected;
    } cases[] = {
        // A quarter turn about z: x goes to -y in the row-vector convention.
        {"quarter turn", Vector3F(10, 20, 30), QuaternionF(0, 0, half, half), false, Vector3F(2, 3, 4),
         matrix_of({0, -2, 0, 0, 3, 0, 0, 0, 0, 0, 4, 0, 10, 20, 30, 1})},
        // The stored default rotation is used as it stands, not normalised.
        {"default not normalised", Vector3F(0, 0, 0), QuaternionF(0, 0, 2, 0), false, Vector3F(1, 1, 1),
         matrix_of({-7, 0, 0, 0, 0, -7, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1})},
        // A key rotation is normalised: the half turn.
        {"key normalised", Vector3F(0, 0, 0), QuaternionF(0, 0, 2, 0), true, Vector3F(1, 1, 1),
         matrix_of({-1, 0, 0, 0, 0, -1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        g::TransformationController transformation;
        // The rotation is set as the default in the key case too, so the different matrix there
        // shows that keys take precedence over the default.
        transformation.set_defaults(c.position, c.rotation, c.scale);
        if (c.rotation_as_key) {
            Ptr<g::LinearRotationKeys> keys(new g::LinearRotationKeys);
            // A single key at time 0, the time of the update below, so no interpolation takes part
            // in the result.
            keys->insert({c.rotation, 0.0f});
            transformation.set_rotation_keys(keys);
        }
        transformation.update(0.0f);
        expect_matrix_near(transformation.matrix(), c.expected, 1e-6f);
    }
}

TEST(TransformationControllers, TheLinearKindStartsFromTheInverseBaseAndTheDiscreteEndsWithTheBase) {
    Matrix4F base = Matrix4F::make_identity();
    // The move is applied before the scale: the origin goes to 5 and is then doubled to 10. In the
    // other order it would end at 5.
    base.translate(Vector3F(5, 0, 0));
    base.scale(tovek::math::Vector4F(2, 2, 2, 1));  // origin to (10, 0, 0)
    g::TransformationController linear;
    g::DiscreteTransformationController discrete;
    linear.set_base(base);
    discrete.set_base(base);
    linear.update(0.0f);
    discrete.update(0.0f);
    const Point3F origin(0, 0, 0);
    const Point3F moved = tovek::math::transform_point3f(origin, linear.matrix());
    // With identity defaults the linear matrix is the inverse base alone, which takes the origin
    // to 0 / 2 - 5 = -5.
    EXPECT_NEAR(moved.x, -5.0f, 1e-6f);
    // In the discrete matrix the inverse base and the base cancel, as nothing lies between them
    // but the identity, so the point comes back. The base alone would have sent x to (3 + 5) * 2 =
    // 16.
    const Point3F back = tovek::math::transform_point3f(Point3F(3, 4, 5), discrete.matrix());
    EXPECT_NEAR(back.x, 3.0f, 1e-5f);
    EXPECT_NEAR(back.y, 4.0f, 1e-5f);
    EXPECT_NEAR(back.z, 5.0f, 1e-5f);
}

TEST(TransformationControllers, TheInverseBaseUndoesTheBaseForRandomMatrices) {
    // The fixed seed makes the engine give the same numbers on each run, so a failing round can be
    // repeated.
    std::mt19937 random(20240611);
    std::uniform_real_distribution<float> element(-4.0f, 4.0f);
    int checked = 0;
    for (int round = 0; round < 200; ++round) {
        Matrix4F base;
        // The last column is random as well, so the inverse has to hold for general matrices and
        // not just for those made of rotation, scale and translation.
        for (float& value : base.m) value = element(random);
        const Matrix4F product = tovek::math::multiply_matrix4f(tovek::g::inverse_matrix(base), base);
        // Badly conditioned matrices would need a looser bound; they are rare and skipped.
        float largest = 0;
        // The largest element of the inverse measures the conditioning: the larger it is, the more
        // rounding errors in the product grow. A NaN does not raise it, because std::max keeps its
        // first argument when the comparison is false, so a NaN by itself does not get a round
        // skipped and fails the comparison below.
        for (float value : tovek::g::inverse_matrix(base).m) largest = std::max(largest, std::fabs(value));
        if (largest > 50.0f) continue;
        ++checked;
        expect_matrix_near(product, Matrix4F::make_identity(), 1e-4f);
    }
    // Guards the test against its own filter. If the inverse went wrong with huge elements, nearly
    // every round would be skipped and the loop would pass without having compared anything.
    EXPECT_GT(checked, 150);
}

TEST(TransformationControllers, ARowOfZerosIsFoundAndNeverDividedBy) {
    Matrix4F flat = Matrix4F::make_identity();
    // Element (1, 1) is the only one in its row of the identity that is not zero, so clearing it
    // leaves a whole row of zeros and a matrix that has no inverse.
    flat.set_element(1, 1, 0.0f);
    EXPECT_TRUE(tovek::g::has_zero_row(flat));
    EXPECT_FALSE(tovek::g::has_zero_row(Matrix4F::make_identity()));
    g::TransformationController transformation;
    transformation.set_base(flat);
    // Setting such a base does not throw. The controller records the problem as a text, which is
    // compared word for word here.
    EXPECT_EQ(transformation.damage(), "a base matrix has a row of zeros");
    // A division by the zero row would give 0 / 0, which is NaN, and it would spread into every
    // matrix made with this inverse.
    for (float value : transformation.inverse_base().m) EXPECT_FALSE(std::isnan(value));
}

TEST(TransformationControllers, TheRangeIsTheSpanOfTheKeysPresentFrom100000) {
    g::TransformationController transformation;
    // The search for the smallest start begins at 100000 and the one for the largest end at 0.
    // With no keys at all, both starting values are left standing as the range.
    transformation.take_span_of_keys();
    EXPECT_EQ(transformation.range_start(), 100000.0f);
    EXPECT_EQ(transformation.range_end(), 0.0f);
    Ptr<g::LinearVectorKeys> positions(new g::LinearVectorKeys);
    positions->set_span(1.0f, 3.0f);
    Ptr<g::LinearRotationKeys> rotations(new g::LinearRotationKeys);
    // The starts are 1 and 0.5 and the ends 3 and 2, so the range becomes [0.5, 3], each end from
    // a different record. The scale keys are absent and add nothing, and the spans count although
    // neither record holds a key.
    rotations->set_span(0.5f, 2.0f);
    transformation.set_position_keys(positions);
    transformation.set_rotation_keys(rotations);
    transformation.take_span_of_keys();
    EXPECT_EQ(transformation.range_start(), 0.5f);
    EXPECT_EQ(transformation.range_end(), 3.0f);
}

// The defaults and base of a record: position (1, 2, 3), the rotation (0, 0, 0, 1), scale 2,
// and a base moving by (4, 0, 0).
std::string defaults_and_base() {
    // The base is written row by row, which puts the movement (4, 0, 0) into the last row, where
    // element(3, 0) finds it.
    return Bytes().f32s({1, 2, 3}).f32s({0, 0, 0, 1}).f32s({2, 2, 2}).f32s({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 4, 0, 0, 1});
}

TEST(TransformationRecords, EveryTagReadsTheDefaultsAndTheBase) {
    const std::string base_record = Bytes().u16(0xFF02).u8(1).u8(0).i32(0).i32(1).f32s({0, inf, 0, 1});
    // Tag -255 carries three discrete key records more, which are read and let go.
    Ptr<g::DiscreteVectorKeys> positions(new g::DiscreteVectorKeys);
    // The values (9, 9, 9) appear nowhere in the defaults, so they would show up if the discrete
    // position keys were used instead of being let go.
    positions->insert({Vector3F(9, 9, 9), 0.0f});
    Ptr<g::DiscreteRotationKeys> rotations(new g::DiscreteRotationKeys);
    // Writes six key pointers in the order position, rotation, scale: first the linear ones, all
    // empty, then the discrete ones. They go through one stream because object numbers and class
    // names are handled per stream.
    const std::string with_discrete = written([&](tovek::io::OStream& out) {
        const Ptr<g::LinearVectorKeys> none;
        out << none << Ptr<g::LinearRotationKeys>() << none << positions << rotations << Ptr<g::DiscreteVectorKeys>();
    });
    // The three absent linear key records. In the untagged form they follow the base record
    // directly, without an int32 tag in front.
    const std::string three_null_ptrs = Bytes().null_ptr().null_ptr().null_ptr();
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"tag -254", base_record + Bytes().i32(-254).raw(three_null_ptrs).raw(defaults_and_base()).str()},
        {"tag -255", base_record + Bytes().i32(-255).raw(with_discrete).raw(defaults_and_base()).str()},
        {"tag -256", base_record + Bytes().i32(-256).raw(three_null_ptrs).raw(defaults_and_base()).str()},
        {"untagged", base_record + three_null_ptrs + defaults_and_base()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        g::TransformationController transformation;
        Reader reader(c.bytes);
        transformation.read(reader.in());
        ASSERT_TRUE(reader->good());
        // For tag -255 this shows that the three additional records were read to their end.
        // Otherwise the defaults behind them would start at the wrong byte.
        EXPECT_EQ(reader.left(), 0);
        EXPECT_EQ(transformation.default_position(), Vector3F(1, 2, 3));
        EXPECT_EQ(transformation.default_scale(), Vector3F(2, 2, 2));
        EXPECT_EQ(transformation.base().element(3, 0), 4.0f);
        // The inverse is not part of the record. It is worked out from the base on reading, and
        // undoing a move by 4 takes a move by -4.
        EXPECT_NEAR(transformation.inverse_base().element(3, 0), -4.0f, 1e-6f);
        EXPECT_FALSE(transformation.position_keys());
        // The base record gives the start as 0. With no keys present, taking the span after
        // reading replaces it with 100000.
        EXPECT_EQ(transformation.range_start(), 100000.0f);
    }
}

TEST(TransformationRecords, BothKindsRoundTripTheirKeysAndBase) {
    g::TransformationController linear;
    Ptr<g::LinearVectorKeys> positions(new g::LinearVectorKeys);
    positions->insert({Vector3F(1, 0, 0), 0.0f});
    positions->insert({Vector3F(3, 0, 0), 2.0f});
    positions->set_span(0.0f, 2.0f);
    linear.set_position_keys(positions);
    linear.set_scale_keys(positions);  // one record shared by two pointers is stored once
    Matrix4F base = Matrix4F::make_identity();
    base.translate(Vector3F(0, 7, 0));
    linear.set_base(base);
    const std::string bytes = written([&](tovek::io::OStream& out) { linear.write(out); });
    // The tag stands directly behind the 28 bytes of the base record. Of the tagged forms that can
    // be read, the linear kind writes -254.
    EXPECT_EQ(bytes.substr(28, 4), Bytes().i32(-254).str());
    g::TransformationController back;
    Reader reader(bytes);
    back.read(reader.in());
    ASSERT_TRUE(reader->good());
    ASSERT_TRUE(back.position_keys());
    // Equal addresses show that the second pointer was read as a reference to the first record, so
    // the sharing survives the round trip.
    EXPECT_EQ(back.position_keys().get(), back.scale_keys().get());
    // Time 1 is halfway between the keys at 0 and 2, so x is halfway between 1 and 3.
    EXPECT_EQ(back.position_keys()->value_at(1.0f), Vector3F(2, 0, 0));
    EXPECT_EQ(back.base().element(3, 1), 7.0f);
    EXPECT_EQ(back.range_end(), 2.0f);

    g::DiscreteTransformationController discrete;
    Ptr<g::DiscreteRotationKeys> turns(new g::DiscreteRotationKeys);
    turns->insert({QuaternionF(0, 0, 1, 0), 1.0f});
    discrete.set_rotation_keys(turns);
    const std::string discrete_bytes = written([&](tovek::io::OStream& out) { discrete.write(out); });
    // The discrete kind puts no tag here: where the linear kind has -254, its record goes on with
    // zeros.
    EXPECT_EQ(discrete_bytes.substr(28, 4), Bytes().i32(0).str());
    g::DiscreteTransformationController discrete_back;
    Reader discrete_reader(discrete_bytes);
    discrete_back.read(discrete_reader.in());
    ASSERT_TRUE(discrete_reader->good());
    ASSERT_TRUE(discrete_back.rotation_keys());
    // The only key is at time 1, and its value still holds at time 5.
    EXPECT_EQ(discrete_back.rotation_keys()->value_at(5.0f), QuaternionF(0, 0, 1, 0));
}

TEST(TransformationControllers, ACopyKeepsTheBasesInverseAndSharesTheKeys) {
    g::TransformationController source;
    Matrix4F base = Matrix4F::make_identity();
    // The inverse of a scale by 4 has 1 / 4 on its diagonal. The copy must carry that inverse
    // along with the base, since update depends on it.
    base.scale(tovek::math::Vector4F(4, 4, 4, 1));
    source.set_base(base);
    Ptr<g::LinearVectorKeys> positions(new g::LinearVectorKeys);
    source.set_position_keys(positions);
    const g::TransformationController copy(source);
    EXPECT_NEAR(copy.inverse_base().element(0, 0), 0.25f, 1e-7f);
    EXPECT_EQ(copy.position_keys().get(), positions.get());
    // The three references are the local pointer, the source and the copy. Because the keys are
    // shared and not duplicated, a change made to them through one controller is seen by the
    // other.
    EXPECT_EQ(positions.use_count(), 3);
}

}  // namespace
