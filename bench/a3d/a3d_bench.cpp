// Mesh animations: the chunks of 20 turning grid nodes of 1,000 vertices at a new time each run
// (vertices/s) beside a plain loop transforming the same vertices by the same matrices; a full
// 800 x 600 frame of that scene (Mpixel/s of the screen) beside the same triangles handed
// straight to Graphics::DrawTrianglesTex; and the hit test of a wrapper on the four-node test
// scene of the golden frames (standing in for the menu scene), per call.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "bench/support/ratios.h"
#include "framework/display/Graphics.h"
#include "framework/display/MemoryImage.h"
#include "tandry/a3d/animation.h"
#include "tandry/a3d/animation_render.h"
#include "tests/tandry/a3d/a3d_builder.h"

namespace {

namespace a3d = tovek::tandry::a3d;
namespace g = tovek::g;
using tovek::math::Matrix4F;
using tovek::math::Vector3F;

// Measures chunk building, whole frames and hit tests of mesh animations, the first two beside
// hand-written loops over the same geometry. BuildGrids fills an animation with the scene,
// MatricesAt reads each node's matrices at one time, and PlainTransform turns those into flat
// triangle lists. The chunk pair times get_render_chunks against PlainTransform; the frame pair
// times render against drawing lists that PlainTransform made before the loop. Both sides of a
// pair report a counter of the same name, which the comparisons at the end rely on.
constexpr int kNodes = 20;
constexpr int kColumns = 40;  // 40 x 25 = 1,000 vertices a node
constexpr int kRows = 25;
// A grid cell is two triangles, so six indices: 39 x 24 x 6 = 5,616 indices a node, or 1,872
// triangles.
constexpr int kIndices = (kColumns - 1) * (kRows - 1) * 6;

// Makes a checkerboard of 8-pixel squares: pixel (0, 0) takes the tint, (8, 0) the light grey, (8,
// 8) the tint again.
std::shared_ptr<Lumo::Image> Texture(std::uint32_t tint)
{
    auto image = std::make_shared<Lumo::MemoryImage>();
    std::vector<std::uint32_t> pixels(64 * 64);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            pixels[static_cast<std::size_t>(y * 64 + x)] = ((x / 8 + y / 8) % 2) ? 0xFFE0E0E0u : tint;
    image->SetBits(pixels.data(), 64, 64);
    return image;
}

// 20 grids of 140 x 125 pixels in a 5 x 4 layout, each turning a little over two seconds, with
// its texture scrolling.
void BuildGrids(a3d::Animation& animation)
{
    for (int n = 0; n < kNodes; ++n) {
        const float x = 80.0f + static_cast<float>(n % 5) * 160.0f;
        // Rows go down as negative y, since PlainTransform negates y for the screen. Node 7 is
        // column 2, row 1: it is placed at (400, -225) and appears around screen point (400, 225).
        const float y = -(75.0f + static_cast<float>(n / 5) * 150.0f);
        a3d::AnimationNode& node = a3d_build::add_node(animation, Vector3F(x, y, static_cast<float>(n)), "grid.png");
        for (int row = 0; row < kRows; ++row)
            for (int column = 0; column < kColumns; ++column) {
                // Dividing by the count less one makes the last column and row reach exactly 1, so
                // x runs from -60 to 60 and y from 55 down to -55.
                const float u = static_cast<float>(column) / (kColumns - 1);
                const float v = static_cast<float>(row) / (kRows - 1);
                // Vertices go in row by row, which gives each the number row * kColumns + column
                // that the index loop below counts on.
                node.static_mesh.vertices.push_back(a3d_build::vertex(-60 + 120 * u, 55 - 110 * v, 0, u * 0.5f, v));
            }
        for (int row = 0; row + 1 < kRows; ++row)
            for (int column = 0; column + 1 < kColumns; ++column) {
                // The first cell gives triangles 0, 1, 40 and 40, 1, 41. The loops stop one short
                // of the last row and column, so the last corner is 958 and its largest index 999,
                // the last vertex.
                const int corner = row * kColumns + column;
                node.static_mesh.indices.insert(node.static_mesh.indices.end(),
                                                {corner, corner + 1, corner + kColumns, corner + kColumns, corner + 1,
                                                 corner + kColumns + 1});
            }
        node.transformation.set_rotation_keys(a3d_build::keys<g::LinearRotationKeys>(
            {{0.0f, a3d_build::turn_about_z(-0.1f)}, {2.0f, a3d_build::turn_about_z(0.1f)}}));
        // Called once the keys are set, as the span comes from them; the scroll controller below
        // keeps the same order.
        node.transformation.take_span_of_keys();
        tovek::Ptr<a3d::TextureTransformationController> scroll(new a3d::TextureTransformationController);
        scroll->keys(a3d::TextureTransformationController::u_offset).insert({0.0f, 0.0f});
        scroll->keys(a3d::TextureTransformationController::u_offset).insert({-0.5f, 2.0f});
        scroll->take_span_of_keys();
        node.material.add_controller(scroll);
        // The name must be the one given to add_node above. Each node adds 10 to the tint's red:
        // node 19 reaches 32 + 190 = 222, so nothing carries into the alpha byte.
        node.material.replace_texture("grid.png", Texture(0xFF2040C0u + static_cast<std::uint32_t>(n) * 0x0A0000u));
    }
}

// The chunks of the grids at a time, as the plain loops use them: each node's placing matrix
// and texture matrix, read from the animation after it was set to that time.
struct PlainNode {
    Matrix4F place;
    Matrix4F texture;
    // Points into the animation, which must outlive the list and keep its nodes in place while the
    // list is used.
    const a3d::AnimationNode* node;
};

// Sets the time before reading, as the matrices depend on it. They are copied into the list, so a
// later call with another time leaves an earlier list's matrices as they were; the animation
// itself stays at the last time set.
std::vector<PlainNode> MatricesAt(a3d::Animation& animation, float time)
{
    animation.set_time(time);
    std::vector<PlainNode> nodes;
    for (const a3d::AnimationNode& node : animation.nodes())
        nodes.push_back({node.transformation.matrix(), node.material.texture_matrix(), &node});
    return nodes;
}

// What the chunks hold, made by a plain loop: per index, the vertex through both matrices,
// into storage of the right size.
void PlainTransform(const std::vector<PlainNode>& nodes, std::vector<std::vector<Lumo::TriVertex>>& out)
{
    // From the second run with the same nodes on, this and the resize below change nothing, so
    // repeated runs do not pay for allocation.
    out.resize(nodes.size());
    for (std::size_t n = 0; n < nodes.size(); ++n) {
        const float* l = nodes[n].place.m;
        const float* t = nodes[n].texture.m;
        // Only the x and y of the placed point are needed, so the elements that make its z are
        // left out; 12 and 13 hold the shift.
        const float l0 = l[0], l1 = l[1], l4 = l[4], l5 = l[5], l8 = l[8], l9 = l[9], l12 = l[12], l13 = l[13];
        // The texture coordinate is taken as (u, v, 1, 1), so elements 8 and 12, and 9 and 13, add
        // up to one constant a node.
        const float t0 = t[0], t1 = t[1], t4 = t[4], t5 = t[5], tu = t[8] + t[12], tv = t[9] + t[13];
        const auto& vertices = nodes[n].node->static_mesh.vertices;
        const auto& indices = nodes[n].node->static_mesh.indices;
        std::vector<Lumo::TriVertex>& triangles = out[n];
        triangles.resize(indices.size());
        Lumo::TriVertex* made = triangles.data();
        // A vertex shared by several triangles is transformed again for each index. Screen y is
        // the placed y negated, and both axes move back half a pixel: a point placed at (80, -75)
        // comes out at (79.5, 74.5).
        for (std::int32_t i : indices) {
            const a3d::MeshVertex& vertex = vertices[static_cast<std::size_t>(i)];
            const Vector3F& p = vertex.position;
            *made++ = Lumo::TriVertex{p.x * l0 + p.y * l4 + p.z * l8 + l12 - 0.5f,
                                      -(p.x * l1 + p.y * l5 + p.z * l9 + l13) - 0.5f, vertex.u * t0 + vertex.v * t4 + tu,
                                      vertex.u * t1 + vertex.v * t5 + tv, vertex.colour};
        }
    }
}

void BM_GetRenderChunks(benchmark::State& state)
{
    a3d::Animation animation;
    BuildGrids(animation);
    float time = 0.0f;
    for (auto _ : state) {
        // A new time each run, so chunks made for the previous one cannot serve again.
        time += 0.01f;
        animation.get_render_chunks(time);
        benchmark::ClobberMemory();
    }
    // Counts vertices as emitted, one an index: 20 x 5,616 = 112,320 a run, not the 20,000 the
    // grids store. The plain loop must count the same way for the rates to compare.
    state.counters["vertices/s"] = benchmark::Counter(
        static_cast<double>(kNodes) * kIndices * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_PlainVertexTransform(benchmark::State& state)
{
    a3d::Animation animation;
    BuildGrids(animation);
    // Taken once outside the loop, so the timed part is the vertex arithmetic alone.
    const std::vector<PlainNode> nodes = MatricesAt(animation, 0.5f);
    std::vector<std::vector<Lumo::TriVertex>> out;
    for (auto _ : state) {
        PlainTransform(nodes, out);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.counters["vertices/s"] = benchmark::Counter(
        static_cast<double>(kNodes) * kIndices * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

// Frames alternate between two times, so the chunks are rebuilt for every frame.
constexpr float kFrameTimes[2] = {0.5f, 1.5f};

void BM_AnimationFrame(benchmark::State& state)
{
    a3d::Animation animation;
    BuildGrids(animation);
    Lumo::MemoryImage screen;
    screen.CreateEmpty(800, 600);
    Lumo::Graphics graphics(&screen);
    int frame = 0;
    for (auto _ : state) {
        animation.render(graphics, Matrix4F::make_identity(), kFrameTimes[frame++ % 2], 255, 255, 255, 255, -1, -1);
        benchmark::DoNotOptimize(screen.GetBits());
    }
    // The rate counts the 480,000 pixels of the screen for each frame, however many of them the
    // triangles cover.
    state.counters["px/s"] =
        benchmark::Counter(800.0 * 600.0 * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_PlainTriangleFrame(benchmark::State& state)
{
    a3d::Animation animation;
    BuildGrids(animation);
    std::vector<std::vector<Lumo::TriVertex>> triangles[2];
    std::vector<Lumo::Image*> textures;
    // Each list is turned into triangles before the next call moves the animation to the other
    // time.
    for (int i = 0; i < 2; ++i) PlainTransform(MatricesAt(animation, kFrameTimes[i]), triangles[i]);
    // Plain pointers to the textures of the nodes' materials, so the animation has to live through
    // the loop. They follow node order, as the triangle lists do, which lets one index n serve
    // both.
    for (const a3d::AnimationNode& node : animation.nodes()) textures.push_back(node.material.texture());
    Lumo::MemoryImage screen;
    screen.CreateEmpty(800, 600);
    Lumo::Graphics graphics(&screen);
    graphics.SetTintImages(true);
    graphics.SetColor(Lumo::Color(255, 255, 255, 255));
    int frame = 0;
    for (auto _ : state) {
        // Each list is a flat run of vertices whose length is a multiple of three, so it can be
        // viewed as an array of triangles: 5,616 vertices make 1,872.
        const auto& chunks = triangles[frame++ % 2];
        for (std::size_t n = 0; n < chunks.size(); ++n)
            graphics.DrawTrianglesTex(textures[n], reinterpret_cast<const Lumo::TriVertex(*)[3]>(chunks[n].data()),
                                      static_cast<int>(chunks[n].size() / 3));
        benchmark::DoNotOptimize(screen.GetBits());
    }
    state.counters["px/s"] =
        benchmark::Counter(800.0 * 600.0 * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

// Points across the screen, each tested in turn.
void BM_HitTestTestScene(benchmark::State& state)
{
    auto animation = std::make_shared<a3d::Animation>();
    a3d_build::build_test_scene(*animation);
    // Gives the materials generated pictures in place of their textures, the animated frames
    // included, with a different tint for the frames.
    for (a3d::AnimationNode& node : animation->nodes()) {
        node.material.replace_texture(node.material.texture_name(), Texture(0xFF806040u));
        for (const std::string& name : node.material.frame_names())
            node.material.replace_texture(name, Texture(0xFF406080u));
    }
    a3d::AnimationRender render;
    render.set_animation(animation);
    render.set_time(1.25f);
    int point = 0;
    std::uint64_t hits = 0;
    for (auto _ : state) {
        // Steps of 37 and 53 share no factor with 800 and 600, so the walk covers 2,400 different
        // points before it repeats: (0, 0), (37, 53), (74, 106) and so on.
        const int x = (point * 37) % 800;
        const int y = (point * 53) % 600;
        ++point;
        hits += render.hit_test(tovek::math::Point2I(x, y)) != 0;
    }
    // Using the count keeps the compiler from dropping the hit tests as work without a result.
    benchmark::DoNotOptimize(hits);
    // Calls per second, inverted, gives the seconds one call takes.
    state.counters["time_per_call"] = benchmark::Counter(static_cast<double>(state.iterations()),
                                                          benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

BENCHMARK(BM_GetRenderChunks)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainVertexTransform)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AnimationFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainTriangleFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HitTestTestScene)->Unit(benchmark::kMicrosecond);

// The calls run while this constant is initialised, before main, and the chain stops at the first
// that returns false. Benchmarks and counters are named by string, so a rename above has to be
// repeated here.
const bool kRatios =
    benchsupport::Compare("chunks of 20 nodes vs a plain transform loop (goal: above 0.5)", "BM_GetRenderChunks",
                          "BM_PlainVertexTransform", "vertices/s") &&
    benchsupport::Compare("800 x 600 frame vs DrawTrianglesTex of the same triangles (goal: above 0.83)",
                          "BM_AnimationFrame", "BM_PlainTriangleFrame", "px/s") &&
    benchsupport::Note("BM_GetRenderChunks", "20 grid nodes of 1,000 vertices and 1,872 triangles; ours also updates "
                                             "every controller at each new time, the plain loop takes the matrices made") &&
    benchsupport::Note("BM_AnimationFrame", "the frames alternate between two times, so ours rebuilds its chunks for "
                                            "every frame; the plain side draws the two sets of triangles made beforehand") &&
    benchsupport::Note("BM_HitTest", "time_per_call on the four-node test scene of the golden frames at 800 x 600 "
                                     "(goal: under 1 ms)");

}  // namespace
