// The animation scene: chunks (their source, vertices, depths and order), what a render draws
// and leaves out, boxes and pixels, controller ranges, named transformations, the drawing
// wrapper, and the animation record.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "framework/display/Graphics.h"
#include "framework/display/MemoryImage.h"
#include "tandry/a3d/animation.h"
#include "tandry/a3d/animation_render.h"
#include "tests/tandry/a3d/a3d_builder.h"
#include "tests/tandry/a3d/a3d_test_support.h"

namespace {

using a3d_test::Bytes;
using a3d_test::CountingController;
using a3d_test::Reader;
using a3d_test::written;
using tovek::Ptr;
using tovek::math::Box2F;
using tovek::math::Matrix4F;
using tovek::math::Point2F;
using tovek::math::Point2I;
using tovek::math::QuaternionF;
using tovek::math::Vector3F;
namespace a3d = tovek::tandry::a3d;
namespace g = tovek::g;
using a3d_build::add_node;

std::shared_ptr<Lumo::Image> solid(std::uint32_t argb) {
    // Sixteen equal pixels, 4 x 4, so whatever part of the texture a triangle samples, the colour
    // is the same and pixel checks need not care about texture coordinates.
    auto image = std::make_shared<Lumo::MemoryImage>();
    const std::vector<std::uint32_t> pixels(16, argb);
    image->SetBits(pixels.data(), 4, 4);
    return image;
}

// A square node whose chunk covers [x - half, x + half] x [y - half, y + half] on screen, at depth z.
a3d::AnimationNode& square(a3d::Animation& animation, float x, float y, float half, float z,
                           std::shared_ptr<Lumo::Image> texture = solid(0xFFFFFFFFu)) {
    // Building a chunk turns y over and takes half a pixel from both coordinates, and this
    // position undoes that. For x = 10 and y = 10 the node sits at (10.5, -10.5) and its chunk is
    // centred on (10, 10) again. The key the chunk is sorted by is -z.
    a3d::AnimationNode& node = add_node(animation, Vector3F(x + 0.5f, -(y + 0.5f), z), "square.png");
    node.static_mesh.vertices = a3d_build::quad_vertices(half, half);
    node.static_mesh.indices = a3d_build::quad_indices;
    // Puts the picture into the material directly, under the name the node was added with, so no
    // file is needed. Passing a null picture skips this and leaves the node without a texture.
    if (texture) node.material.replace_texture("square.png", texture);
    return node;
}

// An opaque black image; what was drawn is what is no longer black.
struct Canvas {
    static constexpr std::uint32_t black = 0xFF000000u;
    explicit Canvas(int width = 64, int height = 64) {
        // The width is widened before the multiplication, so the product is computed as a size and
        // not as an int.
        const std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width) * height, black);
        image.SetBits(pixels.data(), width, height);
    }
    // Pixels lie row by row. The coordinates are not checked, so callers must stay inside the
    // image.
    std::uint32_t at(int x, int y) { return image.GetBits()[y * image.GetWidth() + x]; }
    std::vector<std::uint32_t> pixels() {
        return std::vector<std::uint32_t>(image.GetBits(), image.GetBits() + image.GetWidth() * image.GetHeight());
    }
    // Something painted in opaque black would count as not drawn, so the tests use textures of
    // other colours.
    bool drawn_at(int x, int y) { return at(x, y) != black; }
    int drawn() {
        const std::uint32_t* bits = image.GetBits();
        return static_cast<int>(std::count_if(bits, bits + image.GetWidth() * image.GetHeight(),
                                              [](std::uint32_t p) { return p != black; }));
    }
    Lumo::MemoryImage image;
};

// The filter comes before the draw mode here, but render takes them the other way round. With -1
// for both, nothing is filtered and no draw mode is imposed. The graphics is new on each call, so
// no state carries over from one drawing to the next.
void draw(a3d::Animation& animation, Canvas& canvas, float time = 0.0f, int mode_filter = -1, int draw_mode = -1) {
    Lumo::Graphics graphics(&canvas.image);
    animation.render(graphics, Matrix4F::make_identity(), time, 255, 255, 255, 255, draw_mode, mode_filter);
}

TEST(AnimationChunks, VerticesAreTransformedMovedHalfAPixelAndTurnedOverInY) {
    a3d::Animation animation;
    a3d::AnimationNode& node = add_node(animation, Vector3F(5, -5, 0), "t.png");
    node.static_mesh.vertices = {a3d_build::vertex(10, 20, 3, 0.5f, 0.25f, 0x11223344u)};
    // One vertex used three times makes a triangle without area, which is enough because the
    // chunk's vertices are read here and nothing is drawn.
    node.static_mesh.indices = {0, 0, 0};
    node.material.set_texture_transform(tovek::tandry::a3d::texture_matrix(0.25f, 0, 1, 1, 0));
    // Called for what it leaves behind: it builds the chunks for the time, and chunks() then hands
    // them out.
    animation.get_render_chunks(0.0f);
    const auto chunks = animation.chunks();
    ASSERT_EQ(chunks.size(), 1u);
    const Lumo::TriVertex& v = chunks[0].second->vertices[0];
    // 10 + 5 gives 15, less half a pixel 14.5. In y, 20 - 5 gives 15, turned over -15, less half a
    // pixel -15.5. The texture transform takes u from 0.5 to 0.25 and leaves v alone.
    EXPECT_FLOAT_EQ(v.x, 14.5f);
    EXPECT_FLOAT_EQ(v.y, -15.5f);
    EXPECT_FLOAT_EQ(v.u, 0.25f);
    EXPECT_FLOAT_EQ(v.v, 0.25f);
    EXPECT_EQ(v.color, 0x11223344u);
    EXPECT_EQ(chunks[0].first, -3.0f) << "the depth is -z";
}

TEST(AnimationChunks, TheStaticMeshWinsOverTheMorphAndANodeWithoutIndicesGivesNone) {
    a3d::Animation animation;
    // This node has six indices in its static mesh and three in its morph. A chunk holds one
    // vertex per index, so the vertex count tells which of the two was used.
    a3d::AnimationNode& both = square(animation, 10, 10, 2, 0);
    both.morph.frames().push_back({a3d_build::vertex(0, 0, 0, 0, 0)});
    both.morph.frame_keys().insert({0, 0.0f});
    both.morph.indices() = {0, 0, 0};
    add_node(animation, Vector3F(0, 0, 0), "none.png");
    a3d::AnimationNode& morph_only = add_node(animation, Vector3F(0, 0, 0), "m.png");
    morph_only.morph.frames().push_back({a3d_build::vertex(1, 1, 0, 0, 0)});
    morph_only.morph.frame_keys().insert({0, 0.0f});
    morph_only.morph.indices() = {0, 0, 0};
    animation.get_render_chunks(0.0f);
    const auto chunks = animation.chunks();
    // Three nodes but two chunks, since the node without indices gives none. Both chunks have the
    // same depth, so they keep the order of their nodes.
    ASSERT_EQ(chunks.size(), 2u);
    EXPECT_EQ(chunks[0].second->vertices.size(), 6u) << "the static mesh's two triangles";
    EXPECT_EQ(chunks[1].second->vertices.size(), 3u);
    EXPECT_EQ(chunks[1].second->material, &morph_only.material);
}

TEST(AnimationChunks, OrderedByTheDepthOfTheirLastVertexEqualDepthsInNodeOrder) {
    a3d::Animation animation;
    // The last vertices give the keys -1, 5 and -1, so the nodes come out as first, third, second.
    // Sorting by the first vertices would give 9, -9 and 0 and the order second, third, first, so
    // a mix-up cannot pass.
    const float depths[][2] = {{-9, 1}, {9, -5}, {0, 1}};  // z of the first and last vertex of each node
    for (const auto& z : depths) {
        a3d::AnimationNode& node = add_node(animation, Vector3F(0, 0, 0), "t.png");
        node.static_mesh.vertices = {a3d_build::vertex(0, 0, z[0], 0, 0), a3d_build::vertex(1, 0, z[1], 0, 0)};
        // The last corner of the triangle is vertex 1, whose z therefore decides the chunk's
        // place.
        node.static_mesh.indices = {0, 0, 1};
    }
    animation.get_render_chunks(0.0f);
    std::vector<const a3d::Material*> order;
    std::vector<float> keys;
    for (const auto& [depth, chunk] : animation.chunks()) {
        order.push_back(chunk->material);
        keys.push_back(depth);
    }
    auto node = animation.nodes().begin();
    const a3d::Material* first = &node->material;
    const a3d::Material* second = &(++node)->material;
    const a3d::Material* third = &(++node)->material;
    EXPECT_EQ(keys, (std::vector<float>{-1, -1, 5}));
    EXPECT_EQ(order, (std::vector<const a3d::Material*>{first, third, second}));
}

TEST(AnimationChunks, AreRebuiltOnlyAtANewTime) {
    a3d::Animation animation;
    a3d::AnimationNode& node = square(animation, 10, 10, 2, 0);
    // The material holds the controller; the plain pointer is kept for reading its counters and is
    // good for as long as the node stands.
    auto* counter = static_cast<CountingController*>(node.material.add_controller(Ptr<g::Controller>(new CountingController)));
    Canvas canvas;
    draw(animation, canvas, 1.0f);
    draw(animation, canvas, 1.0f);
    // Asking for the box needs the chunks as well, but those of time 1 are there already, so the
    // controller is not run again.
    animation.dimensions(1.0f);
    EXPECT_EQ(counter->updates, 1) << "the same time updates nothing again";
    EXPECT_EQ(animation.chunk_time(), 1.0f);
    draw(animation, canvas, 2.0f);
    EXPECT_EQ(counter->updates, 2);
    EXPECT_EQ(counter->last_time, 2.0f);
    // Setting the time goes through the same check: the chunks are already those of time 2, and
    // the count stays at 2.
    animation.set_time(2.0f);
    EXPECT_EQ(counter->updates, 2);
}

TEST(AnimationRendering, AChunkOfMoreThan5000TrianglesIsLeftOut) {
    for (int triangles : {5000, 5001}) {
        SCOPED_TRACE(triangles);
        a3d::Animation animation;
        a3d::AnimationNode& node = square(animation, 10, 10, 4, 0);
        node.static_mesh.indices.clear();
        // The quad's own indices are replaced by the same triangle over and over, so 5001
        // triangles mean 15003 indices. Both passes cover the same pixels and differ in nothing
        // but the count.
        for (int i = 0; i < triangles; ++i) node.static_mesh.indices.insert(node.static_mesh.indices.end(), {0, 1, 2});
        Canvas canvas;
        draw(animation, canvas);
        // The limit is inclusive: 5000 triangles are still drawn, and one more drops the whole
        // chunk instead of cutting it short.
        EXPECT_EQ(canvas.drawn() > 0, triangles == 5000);
        const Box2F box = animation.dimensions(0.0f);
        EXPECT_FLOAT_EQ(box.min.x, 6.0f) << "counted in the box all the same";
    }
}

// The software rasteriser draws triangles in the normal mode only, so the additive chunk is
// drawn in the normal mode given for all.
TEST(AnimationRendering, TheModeFilterDrawsOnlyMaterialsOfThatMode) {
    a3d::Animation animation;
    square(animation, 10, 10, 4, 0);
    square(animation, 40, 40, 4, 0).material.set_draw_mode(1);
    Canvas filtered;
    // Filter 1 keeps the second square alone, and draw mode 0 overrides that material's own mode
    // so that the rasteriser can show it.
    draw(animation, filtered, 0.0f, 1, 0);
    EXPECT_FALSE(filtered.drawn_at(10, 10));
    EXPECT_TRUE(filtered.drawn_at(40, 40));
    Canvas all;
    draw(animation, all);
    EXPECT_TRUE(all.drawn_at(10, 10));
}

TEST(AnimationRendering, TheMaterialsAlphaScalesTheColoursAlpha) {
    const struct {
        float material_alpha;
        int colour_alpha;
        // The product is cut to a whole number and held between 0 and 255: 0.5 * 255 = 127.5
        // becomes 127, 3 * 255 ends at 255 and -1 * 255 at 0.
        int drawn_alpha;
    } cases[] = {{0.5f, 255, 127}, {1.0f, 200, 200}, {0.0f, 255, 0}, {3.0f, 255, 255}, {-1.0f, 255, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.material_alpha);
        a3d::Animation animation;
        square(animation, 10, 10, 4, 0).material.set_alpha(c.material_alpha);
        Canvas canvas;
        Lumo::Graphics graphics(&canvas.image);
        animation.render(graphics, Matrix4F::make_identity(), 0.0f, 255, 255, 255, c.colour_alpha, -1, -1);
        // The colour set for the chunk is still on the graphics after rendering, which lets the
        // test read the alpha that was used.
        EXPECT_EQ(graphics.GetColor().alpha, c.drawn_alpha);
        EXPECT_EQ(canvas.drawn() > 0, c.drawn_alpha > 0) << "nothing is drawn without alpha";
    }
}

TEST(AnimationRendering, ANodeWithoutTextureIsNotDrawnButCountsInTheBox) {
    a3d::Animation animation;
    // Without a picture the chunk is still built from the mesh, so the box reaches from 10 - 4 = 6
    // to 10 + 4 = 14 although no pixel changes.
    square(animation, 10, 10, 4, 0, nullptr);
    Canvas canvas;
    draw(animation, canvas);
    EXPECT_EQ(canvas.drawn(), 0);
    const Box2F box = animation.dimensions(0.0f);
    EXPECT_FLOAT_EQ(box.min.x, 6.0f);
    EXPECT_FLOAT_EQ(box.max.y, 14.0f);
}

TEST(AnimationRendering, TheTintFlagAndDrawModeOfTheGraphicsComeBack) {
    a3d::Animation animation;
    square(animation, 10, 10, 4, 0);
    Canvas canvas;
    Lumo::Graphics graphics(&canvas.image);
    // The mode must differ from the one the drawing uses, or a render that failed to put it back
    // would go unnoticed.
    graphics.SetDrawMode(2);
    animation.render(graphics, 5.0f, 5.0f, 0.0f, 1.0f, Lumo::Color(255, 255, 255), -1);
    EXPECT_FALSE(graphics.GetTintImages());
    EXPECT_EQ(graphics.GetDrawMode(), 2);
    // Moved by 5, the square is centred on (15, 15) and reaches from 11 to 19, so its old centre
    // at (10, 10) is now outside.
    EXPECT_TRUE(canvas.drawn_at(15, 15)) << "moved by the position";
    EXPECT_FALSE(canvas.drawn_at(10, 10));
}

TEST(AnimationRendering, TheVariantWithoutDrawModeTurnsYOver) {
    a3d::Animation animation;
    // The square is placed at y = -20, off the canvas. It can be seen at 20 only because this
    // overload turns y over once more; the one that takes a draw mode leaves y as it is.
    square(animation, 10, -20, 4, 0);
    Canvas canvas;
    Lumo::Graphics graphics(&canvas.image);
    animation.render(graphics, 0.0f, 0.0f, 0.0f, 1.0f, Lumo::Color(255, 255, 255));
    EXPECT_TRUE(canvas.drawn_at(10, 20));
}

TEST(AnimationBoxes, WithoutChunksTheBoxIsTheEmptyStart) {
    a3d::Animation animation;
    const Box2F box = animation.dimensions(0.0f);
    // The smallest corner starts very high and the largest very low, so that the first vertex
    // replaces both. A box whose min is greater than its max therefore means that there was
    // nothing to measure.
    EXPECT_EQ(box.min, Point2F(9999999.0f, 9999999.0f));
    EXPECT_EQ(box.max, Point2F(-999999.0f, -999999.0f));
}

TEST(AnimationBoxes, GetPixelRendersTheColourAtThePoint) {
    a3d::Animation animation;
    square(animation, 10, 10, 4, 0, solid(0xFF336699u));
    square(animation, 30, 30, 4, 0, solid(0xFF996633u));
    Canvas canvas;
    draw(animation, canvas);
    // Three points lie on the squares, (20, 20) lies between them inside the common box of 6 to
    // 34, and the last two lie outside that box.
    const Point2I points[] = {{10, 10}, {7, 12}, {30, 31}, {20, 20}, {2, 2}, {50, 50}};
    for (const Point2I& p : points) {
        SCOPED_TRACE(::testing::Message() << p.x << ", " << p.y);
        // The canvas starts opaque black but get_pixel starts from a clear image, so a place where
        // nothing was drawn has to be compared with 0 and not with black.
        const std::uint32_t expected = canvas.drawn_at(p.x, p.y) ? canvas.at(p.x, p.y) : 0u;
        EXPECT_EQ(animation.get_pixel(Point2F(static_cast<float>(p.x), static_cast<float>(p.y)), 0.0f), expected)
            << "the pixel of a clear 2 x 2 image rendered at the point is the frame's pixel there";
    }
    EXPECT_EQ(animation.get_pixel(Point2F(20, 20), 0.0f), 0u) << "inside the box, nothing drawn";
    EXPECT_EQ(animation.get_pixel(Point2F(50, 50), 0.0f), 0u) << "outside the box";
}

TEST(AnimationTimes, TheEndIsTheLongestRangeAndLoopingIsAnyModeButClamp) {
    a3d::Animation animation;
    EXPECT_EQ(animation.end_time(), 0.0f) << "no controller has a range";
    a3d::AnimationNode& node = square(animation, 10, 10, 4, 0);
    // Mode 0 is the clamping one. It is set so that the node's transformation does not count as
    // looping in the checks below.
    node.transformation.set_mode(0);
    node.transformation.set_range_start(2.0f);
    node.transformation.set_range_end(2.0f);
    EXPECT_EQ(animation.end_time(), 0.0f) << "a range of one time does not count";
    EXPECT_FALSE(animation.has_looping_controller());
    // Controllers of the morph count as well. This one keeps its initial mode, which is not the
    // clamping one, so the animation now counts as looping.
    auto* counter = static_cast<CountingController*>(node.morph.add_controller(Ptr<g::Controller>(new CountingController)));
    counter->set_range_start(1.0f);
    counter->set_range_end(6.5f);
    EXPECT_EQ(animation.end_time(), 6.5f);
    EXPECT_TRUE(animation.has_looping_controller());
    g::TransformationController named;
    named.set_mode(0);
    named.set_range_end(8.0f);
    // The map receives a copy, so the mode and the range have to be set on the controller before
    // this line. Named transformations then take part in the end time like the nodes do: 8 is
    // later than 6.5.
    animation.named_transformations()["hand"] = named;
    EXPECT_EQ(animation.end_time(), 8.0f);
}

TEST(AnimationNamedTransformations, MatricesAndPointsWithYTurnedOver) {
    a3d::Animation animation;
    // An unknown name is not an error: it gives the identity and the zero point, so a caller who
    // must tell the cases apart has to look in the map first.
    EXPECT_TRUE(animation.named_matrix("missing", 0.0f).is_identity());
    EXPECT_EQ(animation.named_point("missing", 0.0f), Point2F(0, 0));
    g::TransformationController hand;
    hand.set_defaults(Vector3F(10, 20, 0), QuaternionF(0, 0, 0, 1), Vector3F(1, 1, 1));
    animation.named_transformations()["hand"] = hand;
    EXPECT_EQ(animation.named_point("hand", 0.0f), Point2F(10, -20));
    const Matrix4F m = animation.named_matrix("hand", 0.0f);
    // Turning y over shows in two places, the y axis in row 1 and the translation in row 3, where
    // (10, 20) has become (10, -20).
    EXPECT_EQ(m.element(1, 1), -1.0f);
    EXPECT_EQ(m.element(3, 0), 10.0f);
    EXPECT_EQ(m.element(3, 1), -20.0f);
}

TEST(AnimationRenders, TheWrapperMatrixScalesMirrorsMovesAndHangsOnItsParent) {
    auto animation = std::make_shared<a3d::Animation>();
    square(*animation, 10, 10, 4, 0);
    g::TransformationController hand;
    hand.set_defaults(Vector3F(100, 0, 0), QuaternionF(0, 0, 0, 1), Vector3F(1, 1, 1));
    animation->named_transformations()["hand"] = hand;
    // The child is given the parent's address, and the parent is declared first so that it is
    // destroyed after the child.
    a3d::AnimationRender parent;
    parent.set_animation(animation);
    parent.set_position(1000, 0);
    parent.set_scale(2.0f);
    a3d::AnimationRender child;
    // The wrapper without an animation gives a box of zeros, unlike an animation without chunks,
    // whose box keeps its very large starting values.
    EXPECT_EQ(child.bounds().max, Point2F(0, 0)) << "all zeros without an animation";
    child.set_animation(animation);
    child.set_position(3, 4);
    child.set_scale(2.0f);
    child.set_mirrored(true);
    // Scale and mirroring come before the move. In x, 1 * 2 turned over is -2, plus 3 is 1; in y,
    // 1 * 2 + 4 = 6, as mirroring leaves y alone.
    tovek::math::Point3F origin = tovek::math::transform_point3f(tovek::math::Point3F(1, 1, 0), child.matrix());
    EXPECT_EQ(origin.x, 1.0f);  // -2 + 3
    EXPECT_EQ(origin.y, 6.0f);
    child.attach(&parent, "hand");
    origin = tovek::math::transform_point3f(tovek::math::Point3F(0, 0, 0), child.matrix());
    // (3, 4) on the hand at (100, 0) with y turned over, scaled by 2, moved by 1000.
    EXPECT_EQ(origin.x, 2 * 103.0f + 1000);
    EXPECT_EQ(origin.y, -8.0f);
    child.detach();
    EXPECT_EQ(child.parent(), nullptr);
    // Mirroring swaps left and right, so the corners have to be sorted again: x from 6 to 14
    // becomes -9 to -25, and the smaller value must end up in min.
    const Box2F box = child.bounds();
    EXPECT_FLOAT_EQ(box.min.x, -2 * 14 + 3.0f) << "the box corners through the mirrored matrix";
    EXPECT_FLOAT_EQ(box.max.x, -2 * 6 + 3.0f);
    EXPECT_FLOAT_EQ(box.min.y, 2 * 6 + 4.0f);
}

TEST(AnimationRenders, HitTestsReadTheAnimationsOwnCoordinates) {
    auto animation = std::make_shared<a3d::Animation>();
    square(*animation, 10, 10, 4, 0, solid(0xFF112233u));
    a3d::AnimationRender render;
    EXPECT_EQ(render.hit_test(Point2I(10, 10)), 0u);
    render.set_animation(animation);
    render.set_position(500, 500);
    // The caller has to take the render's position off the point before asking. Mirroring, by
    // contrast, is handled inside, as the next checks show.
    EXPECT_EQ(render.hit_test(Point2I(10, 10)), 0xFF112233u) << "the position is not applied";
    render.set_mirrored(true);
    EXPECT_EQ(render.hit_test(Point2I(10, 10)), 0u);
    EXPECT_EQ(render.hit_test(Point2I(-10, 10)), 0xFF112233u) << "x turned over";
}

TEST(AnimationRenders, ClockDrawingAndTheEnd) {
    auto animation = std::make_shared<a3d::Animation>();
    a3d::AnimationNode& node = square(*animation, 10, 10, 4, 0);
    node.transformation.set_range_end(1.5f);
    a3d::AnimationRender render;
    Canvas canvas;
    Lumo::Graphics graphics(&canvas.image);
    // Drawing without an animation must be harmless, and a render that has nothing to play does
    // not count as finished either.
    render.draw(graphics);
    EXPECT_FALSE(render.is_finished()) << "no animation";
    render.set_animation(animation);
    render.add_time(1.0f);
    render.add_time(0.25f);
    // The steps add up to the clock. 1 and 0.25 have exact binary forms, so the sum can be
    // compared for equality.
    EXPECT_EQ(render.time(), 1.25f);
    EXPECT_FALSE(render.is_finished());
    render.set_colour(255, 255, 255, 128);
    render.set_position(20, 0);
    render.draw(graphics);
    // The chunks were built for the render's own clock, so drawing needs no time from the caller.
    EXPECT_EQ(animation->chunk_time(), 1.25f);
    EXPECT_TRUE(canvas.drawn_at(30, 10));
    EXPECT_EQ(graphics.GetColor().alpha, 128);
    render.set_time(2.0f);
    // Time 2 lies past the end of the longest range, which is 1.5 here.
    EXPECT_TRUE(render.is_finished());
}

// --- what changed between two pictures ---

// A render tells where its picture changed: redrawing only there, over what the last picture
// left, gives the new picture exactly, and a part that did not change lies outside.
TEST(AnimationPictureChanges, RedrawingTheChangedAreasGivesTheNewPicture) {
    const struct {
        const char* name;
        void (*change)(a3d::AnimationNode& node);
        bool changed;
    } cases[] = {
        {"moved",
         [](a3d::AnimationNode& node) {
             node.transformation.set_defaults(Vector3F(30.5f, -33.5f, -1.0f), QuaternionF(0, 0, 0, 1), Vector3F(1, 1, 1));
         },
         true},
        {"another texture", [](a3d::AnimationNode& node) { node.material.replace_texture("square.png", solid(0xFF00FF00u)); },
         true},
        {"half its alpha", [](a3d::AnimationNode& node) { node.material.set_alpha(0.5f); }, true},
        {"grown", [](a3d::AnimationNode& node) { node.static_mesh.vertices = a3d_build::quad_vertices(7, 7); }, true},
        {"nothing", [](a3d::AnimationNode&) {}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto animation = std::make_shared<a3d::Animation>();
        square(*animation, 20, 20, 6, 0, solid(0xFFFF0000u));
        // The mover is half transparent and overlaps the red square: 21 to 31 against 14 to 26.
        // Redrawing it over old pixels, or without the red square beneath it, would give another
        // colour, so the comparison at the end catches both.
        a3d::AnimationNode& mover = square(*animation, 26, 26, 5, -1, solid(0x800000FFu));
        square(*animation, 54, 8, 3, 0, solid(0xFFFFFF00u));
        a3d::AnimationRender render;
        render.set_animation(animation);
        render.set_position(2, 1);
        std::vector<Lumo::Rect> areas;
        // This first call also records the picture that the next call compares with. Without it
        // the change below would be reported as a whole new picture.
        EXPECT_EQ(render.take_changes(areas), a3d::PictureChange::whole) << "the first picture";
        Canvas kept;
        {
            Lumo::Graphics graphics(&kept.image);
            render.draw(graphics);
        }
        const std::vector<std::uint32_t> before(kept.image.GetBits(), kept.image.GetBits() + 64 * 64);

        c.change(mover);
        // Chunks are rebuilt only for a new time, so a change made to the node does not reach the
        // picture until the clock moves.
        render.set_time(1.0f);
        const a3d::PictureChange change = render.take_changes(areas);
        std::vector<Lumo::Rect> again;
        // Asking takes the changes: the picture just compared becomes the one to compare with, so
        // the same question at the same time has nothing left to tell.
        EXPECT_EQ(render.take_changes(again), a3d::PictureChange::none) << "the same picture again";
        EXPECT_TRUE(again.empty());
        if (!c.changed) {
            EXPECT_EQ(change, a3d::PictureChange::none);
            continue;
        }
        ASSERT_EQ(change, a3d::PictureChange::areas);
        // One rectangle has to cover both the old and the new place of the mover, since its old
        // pixels must be cleared too.
        ASSERT_EQ(areas.size(), 1u) << "the one chunk that changed";
        Canvas whole;
        {
            Lumo::Graphics graphics(&whole.image);
            render.draw(graphics);
        }
        const std::vector<std::uint32_t> after(whole.image.GetBits(), whole.image.GetBits() + 64 * 64);
        EXPECT_NE(after, before);
        // The unchanged square far to the right is left out.
        EXPECT_LT(areas[0].x + areas[0].width, 2 + 54 - 3);
        {
            Lumo::Graphics graphics(&kept.image);
            graphics.SetColor(Lumo::Color(0, 0, 0));
            // The area is cleared first because the chunks are blended over what is there. The
            // region then confines the full drawing to the area, so the unchanged parts keep their
            // old pixels.
            graphics.FillRect(areas[0]);
            graphics.SetRegion(areas[0]);
            render.draw(graphics);
        }
        const std::vector<std::uint32_t> redrawn(kept.image.GetBits(), kept.image.GetBits() + 64 * 64);
        EXPECT_EQ(redrawn, after);
    }
}

TEST(AnimationPictureChanges, AnotherAnimationNoneOrAMovedRenderCountAsChanges) {
    auto first = std::make_shared<a3d::Animation>();
    square(*first, 20, 20, 6, 0);
    auto second = std::make_shared<a3d::Animation>();
    square(*second, 20, 20, 6, 0);
    a3d::AnimationRender render;
    std::vector<Lumo::Rect> areas;
    EXPECT_EQ(render.take_changes(areas), a3d::PictureChange::whole);
    render.set_animation(first);
    EXPECT_EQ(render.take_changes(areas), a3d::PictureChange::whole);
    EXPECT_EQ(render.take_changes(areas), a3d::PictureChange::none);
    render.set_animation(second);
    // Both animations hold the same square, yet the change is whole: the render goes by which
    // animation it has, not by how the two look.
    EXPECT_EQ(render.take_changes(areas), a3d::PictureChange::whole);
    // Moved as a whole: the chunk's old and new place.
    render.set_position(10, 0);
    // No new time is needed here, as the position belongs to the render and not to the chunks. The
    // square moves from 14..26 to 24..36, and a single rectangle spans both places.
    ASSERT_EQ(render.take_changes(areas), a3d::PictureChange::areas);
    ASSERT_EQ(areas.size(), 1u);
    EXPECT_LE(areas[0].x, 20 - 6);
    EXPECT_GE(areas[0].x + areas[0].width, 30 + 6);
}

// A chunk that moved or faded by less than a step (a fraction of a pixel, of an alpha level) is
// a change like any other: its boxes are told at once, the still square's are not, and redrawing
// only there, update after update, gives the animation's picture at its time, pixel for pixel.
// Another chunk changing meanwhile adds its own boxes.
TEST(AnimationPictureChanges, AChangeOfLessThanAStepIsToldAndDrawnAtItsTime) {
    const struct {
        const char* name;
        void (*animate)(a3d::AnimationNode& node);
        float times[3];  // each less than a step on from the one before
    } cases[] = {
        {"moving right by a pixel a second",
         [](a3d::AnimationNode& node) {
             // Ten pixels in ten seconds, so 0.3 seconds move the square by 0.3 of a pixel. These
             // helper keys are given as time first, then value, the reverse of the pairs inserted
             // into key sets directly.
             node.transformation.set_position_keys(a3d_build::keys<g::LinearVectorKeys>(
                 {{0.0f, Vector3F(20.5f, -20.5f, -1.0f)}, {10.0f, Vector3F(30.5f, -20.5f, -1.0f)}}));
             node.transformation.take_span_of_keys();
         },
         {0.3f, 0.6f, 0.9f}},
        {"fading by a level of 255 every 0.4 seconds",
         [](a3d::AnimationNode& node) {
             Ptr<a3d::AlphaController> fade(new a3d::AlphaController);
             // A hundred alpha levels in 40 seconds are 2.5 levels a second, so every step of 0.1
             // seconds fades by a quarter of a level.
             fade->set_keys(a3d_build::keys<g::LinearFloatKeys>({{0.0f, 1.0f}, {40.0f, 1.0f - 100.0f / 255.0f}}));
             fade->take_span_of_keys();
             node.material.add_controller(fade);
         },
         {0.1f, 0.2f, 0.3f}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto animation = std::make_shared<a3d::Animation>();
        // The reference is used again after another node has been added, so it relies on the
        // animation keeping its nodes in place as it grows.
        a3d::AnimationNode& still = square(*animation, 54, 8, 3, 0, solid(0xFFFFFF00u));
        c.animate(square(*animation, 20, 20, 6, -1, solid(0xFFFF0000u)));
        a3d::AnimationRender render;
        render.set_animation(animation);
        // What the animation renders at the time on a fresh canvas.
        const auto live = [&](float time) {
            Canvas canvas;
            draw(*animation, canvas, time);
            return canvas.pixels();
        };
        const auto redraw = [&](Canvas& screen, const std::vector<Lumo::Rect>& areas) {
            for (const Lumo::Rect& area : areas) {
                // Each area gets its own graphics, so the region set for one area does not limit
                // the drawing of the next.
                Lumo::Graphics graphics(&screen.image);
                graphics.SetColor(Lumo::Color(0, 0, 0));
                graphics.FillRect(area);
                graphics.SetRegion(area);
                render.draw(graphics);
            }
        };
        std::vector<Lumo::Rect> areas;
        ASSERT_EQ(render.take_changes(areas), a3d::PictureChange::whole);
        Canvas screen;
        {
            Lumo::Graphics graphics(&screen.image);
            render.draw(graphics);
        }
        for (const float time : c.times) {
            SCOPED_TRACE(time);
            render.set_time(time);
            ASSERT_EQ(render.take_changes(areas), a3d::PictureChange::areas);
            ASSERT_EQ(areas.size(), 1u) << "the changing square; the still one is left out";
            EXPECT_LT(areas[0].x + areas[0].width, 54 - 3) << "the still square lies outside";
            redraw(screen, areas);
            // The screen is carried from one time to the next and never redrawn as a whole, so a
            // small change that was missed at one step would still show here.
            EXPECT_EQ(screen.pixels(), live(time));
        }
        still.material.replace_texture("square.png", solid(0xFF00FF00u));
        // The new texture is picked up only when the chunks are rebuilt, hence a time that has not
        // been used yet.
        const float last = c.times[2] + 0.05f;
        render.set_time(last);
        ASSERT_EQ(render.take_changes(areas), a3d::PictureChange::areas);
        EXPECT_EQ(areas.size(), 2u) << "both squares";
        redraw(screen, areas);
        EXPECT_EQ(screen.pixels(), live(last));
        EXPECT_EQ(render.take_changes(areas), a3d::PictureChange::none) << "the same picture again";
    }
}

// --- the record ---

TEST(AnimationRecords, RoundTripAndTheOlderForms) {
    a3d::Animation animation;
    a3d_build::build_test_scene(animation);
    g::TransformationController hand;
    hand.set_defaults(Vector3F(1, 2, 3), QuaternionF(0, 0, 0, 1), Vector3F(1, 1, 1));
    hand.take_span_of_keys();
    animation.named_transformations()["hand"] = hand;
    // The helper strips the stream header from the result and Reader puts one back, so the strings
    // compared here are the bare animation records.
    const std::string bytes = written([&](tovek::io::OStream& out) { animation.write(out); });
    a3d::Animation back;
    Reader reader(bytes);
    back.read(reader.in());
    ASSERT_TRUE(reader->good());
    // Nothing may be left over: a reader that stops short would misplace whatever follows the
    // record in a longer stream.
    EXPECT_EQ(reader.left(), 0);
    EXPECT_EQ(back.nodes().size(), 4u);
    EXPECT_EQ(back.named_transformations().size(), 1u);
    // No chunks belong to the animation after reading. The time -1 stands for that and makes a
    // first request at time 0 build them.
    EXPECT_EQ(back.chunk_time(), -1.0f);
    EXPECT_TRUE(written([&](tovek::io::OStream& out) { back.write(out); }) == bytes) << "written again, the same bytes";

    // An empty node of version 0: no offset transformation, no has_offset byte.
    const std::string base_record = Bytes().u16(0xFF02).u8(1).u8(0).i32(0).i32(1).f32s({0, 1, 0, 1});
    // The leading 0 is the node's version. The record ends with the first transformation, where
    // the version 1 node in a3d_file_test.cpp goes on with a second one and a byte.
    const std::string node_v0 = Bytes()
                                    .i32(0)
                                    .i32(0).i32(0).i32(0)                                   // static mesh
                                    .i32(0)                                                 // morph version 0
                                    .i32(3).str("").f32(1).i32(0).i32(0).i32(0)             // material
                                    .raw(base_record).i32(-254).null_ptr().null_ptr().null_ptr()
                                    .f32s({0, 0, 0, 0, 0, 0, 1, 1, 1, 1})
                                    .identity();
    // The first form stops after its nodes. The second is of version 1, so it ends with a count of
    // named transformations, here 0, although its node is still of version 0: the two versions are
    // independent.
    const struct {
        const char* name;
        std::string bytes;
    } older[] = {
        {"version 0, no named transformations", Bytes().i32(0).i32(1).raw(node_v0)},
        {"count -2 before the real count", Bytes().i32(1).i32(-2).i32(1).raw(node_v0).i32(0)},
    };
    for (const auto& c : older) {
        SCOPED_TRACE(c.name);
        a3d::Animation old;
        Reader old_reader(c.bytes);
        old.read(old_reader.in());
        // The reader raises nothing by default and only sets its state, so a failed read has to be
        // looked for here.
        ASSERT_TRUE(old_reader->good());
        EXPECT_EQ(old_reader.left(), 0);
        ASSERT_EQ(old.nodes().size(), 1u);
        EXPECT_FALSE(old.nodes().front().has_offset);
        EXPECT_TRUE(old.named_transformations().empty());
    }
}

}  // namespace
