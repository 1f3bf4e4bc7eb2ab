#pragma once
// A loaded mesh animation: its nodes and a table of named transformations. For a time it
// updates every controller, turns each node into one chunk of screen-space textured triangles,
// orders the chunks by depth and draws them through Graphics::DrawTrianglesTex: taken through
// the render matrix into one vertex buffer shared by every animation, or straight from their
// own storage when the matrix leaves x and y alone.
//
//     animation.render(graphics, x, y, time, scale, Lumo::Color(255, 255, 255), -1);
//     animation.dimensions(time);     // the box of the chunks, before any render matrix
//
// The chunks are rebuilt only when the time changes; drawing again at one time costs at most
// their copy into the shared buffer. A chunk of more than 5000 triangles is not drawn.
//
// Animation record: int32 version (1 is written), the nodes as an io list of node records,
// then from version 1 the named transformations: int32 count, then per entry the name
// (string) and a transformation controller record (a later entry of a name replaces an
// earlier one).
#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "foundation/math_types.h"
#include "framework/display/Color.h"
#include "framework/raster/TriVertex.h"
#include "tandry/a3d/animation_node.h"

namespace Lumo {
class Graphics;
class Image;
}  // namespace Lumo

namespace tovek::tandry {
class Skin;
}

namespace tovek::tandry::a3d {

// The screen-space triangles of one node (three vertices each) and its material.
struct RenderChunk {
    std::vector<Lumo::TriVertex> vertices;
    const Material* material = nullptr;
};

class Animation {
public:
    static constexpr std::int32_t record_version = 1;
    // The most triangles one chunk may draw; also the size of the shared vertex buffer.
    static constexpr int max_chunk_triangles = 5000;

    Animation() = default;
    Animation(const Animation&) = delete;
    Animation& operator=(const Animation&) = delete;

    void write(io::OStream& out) const;
    // The record in place of what the animation held; the chunks are then rebuilt at the
    // first render.
    void read(io::IStream& in);
    // What makes the animation unusable, naming the node or transformation, or empty.
    std::string damage() const;
    // Every node's material takes its textures from the folder (Material::load_textures).
    void load_textures(Skin* skin, const std::string& folder, int report_mode);

    // Updates every controller when the time differs from the last.
    void set_time(float time);
    // Rebuilds the chunks when the time differs from theirs.
    void get_render_chunks(float time);
    // The chunks in drawing order (ascending depth; equal depths in node order), as the last
    // get_render_chunks() made them, with their depths.
    std::vector<std::pair<float, const RenderChunk*>> chunks() const;

    // Draws every chunk with each x and y taken through the matrix, in the colour with its
    // alpha scaled by the material's, in the draw mode given (-1: each material's own); a mode
    // filter other than -1 draws only the chunks of materials of that draw mode.
    void render(Lumo::Graphics& graphics, const math::Matrix4F& matrix, float time, int red, int green, int blue,
                int alpha, int draw_mode, int mode_filter);
    // The matrix scale(scale) x translation(x, y, 0); every draw mode.
    void render(Lumo::Graphics& graphics, float x, float y, float time, float scale, const Lumo::Color& colour,
                int draw_mode);
    void render(Lumo::Graphics& graphics, const math::Point2F& position, float time, float scale,
                const Lumo::Color& colour, int draw_mode);
    // Without a draw mode: y is turned over, scale(scale, -scale, scale) x translation(x, y, 0),
    // each material's own draw mode.
    void render(Lumo::Graphics& graphics, float x, float y, float time, float scale, const Lumo::Color& colour);
    // One chunk's part of render(), before its triangles are drawn: false when nothing of it is
    // drawn (more than max_chunk_triangles, left out by the mode filter, no texture, no alpha).
    // The graphics' colour and draw mode are set as render() sets them unless the first two
    // leave the chunk out.
    static bool prepare_chunk(Lumo::Graphics& graphics, int triangles, const Lumo::Image* texture,
                              float material_alpha, int material_draw_mode, int red, int green, int blue, int alpha,
                              int draw_mode, int mode_filter);

    // The box of every vertex of every chunk at the time, from (9999999, 9999999) to
    // (-999999, -999999) when there is none.
    math::Box2F dimensions(float time);
    // The colour drawn at the point (0 outside the box), rendered into a 2 x 2 image.
    std::uint32_t get_pixel(const math::Point2F& point, float time);

    // The end of the longest controller range (controllers whose range is a single time do not
    // count); 0 when no controller has a range.
    float end_time() const;
    bool has_looping_controller() const;

    // The named transformation at the time with y turned over, the identity for a name not in
    // the table; named_point() is where it puts the origin.
    math::Matrix4F named_matrix(const std::string& name, float time);
    math::Point2F named_point(const std::string& name, float time);

    // Puts the image in place of every texture of that name in every material.
    void replace_texture(const std::string& name, const std::shared_ptr<Lumo::Image>& image);

    std::list<AnimationNode>& nodes() { return nodes_; }
    const std::list<AnimationNode>& nodes() const { return nodes_; }
    std::map<std::string, g::TransformationController>& named_transformations() { return named_; }
    const std::map<std::string, g::TransformationController>& named_transformations() const { return named_; }
    float chunk_time() const { return chunk_time_; }
    float update_time() const { return update_time_; }

private:
    // Calls the function with every controller of every node, then the named transformations.
    template <class Function>
    void for_each_controller(Function&& function) const;
    // The chunk of one node from its vertices; its depth is that of the last vertex.
    bool build_chunk(const AnimationNode& node, RenderChunk& chunk, float& depth);

    std::list<AnimationNode> nodes_;
    std::map<std::string, g::TransformationController> named_;
    float chunk_time_ = -1.0f;
    float update_time_ = -1.0f;
    // One chunk per node, kept to reuse their storage; order_ holds the depth and node of each
    // chunk made, in drawing order.
    std::vector<RenderChunk> chunk_store_;
    std::vector<std::pair<float, std::size_t>> order_;
    std::vector<MeshVertex> morph_vertices_;
};

}  // namespace tovek::tandry::a3d
