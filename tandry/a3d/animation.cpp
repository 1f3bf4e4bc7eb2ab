/*
 * Reads, writes, evaluates and draws mesh animations made of nodes and named transformations. For
 * a given time, set_time updates the controllers of the nodes, get_render_chunks turns each node
 * into screen-space triangles sorted by depth, and render draws these through the caller's matrix.
 * Two remembered times let repeated calls for the same moment skip the work. The chunks point at
 * materials inside nodes_, so nodes and chunks have to be reset together. Named transformations
 * stay outside this path and are evaluated when asked for.
 */
#include "tandry/a3d/animation.h"

#include <algorithm>
#include <cmath>

#include "foundation/profiler.h"
#include "foundation/stream_operators.h"
#include "framework/display/Graphics.h"
#include "framework/display/MemoryImage.h"

namespace tovek::tandry::a3d {

namespace {

// Starting values for the search in end_time: the largest float and the smallest positive normal
// one. As the second is above zero, ranges that end at or below zero never replace it.
constexpr float no_lower_end = 3.4028235e38f;
constexpr float no_upper_end = 1.1754944e-38f;

// The buffer every render copies its chunks into, made on first use.
Lumo::TriVertex* shared_vertex_buffer() {
    // Shared by all animations, so its contents last only until the next chunk is copied in.
    // prepare_chunk turns away chunks that would not fit.
    static std::vector<Lumo::TriVertex> buffer(3 * Animation::max_chunk_triangles);
    return buffer.data();
}

// Depths in ascending order; a depth that is not a number comes after every other.
bool nearer_first(const std::pair<float, std::size_t>& a, const std::pair<float, std::size_t>& b) {
    // With a plain "<" a NaN would compare as equal to every depth, which breaks the consistent
    // ordering that std::stable_sort requires.
    return a.first < b.first || (!std::isnan(a.first) && std::isnan(b.first));
}

// scale(x, y, z) x translation(tx, ty, 0).
math::Matrix4F scale_then_move(float x, float y, float z, float tx, float ty) {
    math::Matrix4F m = math::Matrix4F::make_identity();
    m.scale(math::Vector4F(x, y, z, 1.0f));
    m.translate(math::Vector3F(tx, ty, 0.0f));
    return m;
}

// The alpha of a chunk: the colour's alpha scaled by the material's, held to 0..255.
int chunk_alpha(int alpha, float material_alpha) {
    // Alpha 200 with a material alpha of 0.5 gives 200 * 127.5 / 255 = 100.
    const double level =
        static_cast<double>(alpha) * static_cast<double>(static_cast<float>(material_alpha * 255.0f)) / 255.0;
    // Written as a negated test so that NaN ends here as well and never reaches the conversion to
    // int.
    if (!(level > 0.0)) return 0;
    return level >= 255.0 ? 255 : static_cast<int>(level);
}

}  // namespace

// The order has to match read(): version, node count, nodes, then the named count with a name and
// a transformation for each. Writing stops at the first record that leaves the stream bad, and the
// caller learns of it from the stream.
void Animation::write(io::OStream& out) const {
    out << record_version << static_cast<std::int32_t>(nodes_.size());
    for (const AnimationNode& node : nodes_) {
        node.write(out);
        if (!out.good()) return;
    }
    out << static_cast<std::int32_t>(named_.size());
    for (const auto& [name, transformation] : named_) {
        out << name;
        transformation.write(out);
        if (!out.good()) return;
    }
}

// On a failure the nodes and named transformations read whole so far stay in place, and the
// stream's failed state tells the caller.
void Animation::read(io::IStream& in) {
    nodes_.clear();
    named_.clear();
    chunk_store_.clear();
    order_.clear();
    // -1 stands for "nothing computed yet"; without the reset, a request for the time used before
    // would keep the chunks of the old nodes.
    chunk_time_ = -1.0f;
    update_time_ = -1.0f;
    std::int32_t version = 0;
    std::int32_t count = 0;
    in >> version >> count;
    // A count of -2 is only a marker, and the real count follows it.
    if (count == -2) in >> count;
    // A count of 0 passes without the check, since a file may hold named transformations alone.
    if (in.failed() || (count != 0 && !in.check_stored_count(count, "node count", 4))) return;
    for (std::int32_t i = 0; i < count; ++i) {
        nodes_.emplace_back();
        nodes_.back().read(in);
        if (in.failed()) {
            // Drops the half-read node.
            nodes_.pop_back();
            return;
        }
    }
    // Records of version 0 or below end after the nodes.
    if (version <= 0) return;
    std::int32_t named_count = 0;
    in >> named_count;
    for (std::int32_t i = 0; i < named_count && !in.failed(); ++i) {
        std::string name;
        in >> name;
        if (in.failed()) return;
        g::TransformationController transformation;
        transformation.read(in);
        if (in.failed()) return;
        // When a name occurs twice, the later transformation replaces the earlier.
        named_[name] = transformation;
    }
}

// Reports the first problem only, nodes before named transformations, with nodes counted from 0.
// An empty string means that none was found.
std::string Animation::damage() const {
    std::size_t index = 0;
    for (const AnimationNode& node : nodes_) {
        const std::string found = node.damage();
        if (!found.empty()) return "node " + std::to_string(index) + ": " + found;
        ++index;
    }
    for (const auto& [name, transformation] : named_) {
        const std::string found = transformation.damage();
        if (!found.empty()) return "transformation \"" + name + "\": " + found;
    }
    return std::string();
}

void Animation::load_textures(Skin* skin, const std::string& folder, int report_mode) {
    for (AnimationNode& node : nodes_) node.material.load_textures(skin, folder, report_mode);
}

// Leaves the named transformations alone: named_matrix and named_point work out their own local
// time.
void Animation::set_time(float time) {
    ProfileNode scope("Animation::set_time");
    if (time == update_time_) return;
    for (AnimationNode& node : nodes_) {
        node.transformation.update(time);
        if (node.has_offset) node.offset_transformation.update(time);
        node.material.update(time);
        node.morph.update(time);
    }
    update_time_ = time;
}

// Keeps its own time stamp beside that of set_time, because set_time may be called alone and
// builds no chunks.
void Animation::get_render_chunks(float time) {
    ProfileNode scope("Animation::get_render_chunks");
    if (time == chunk_time_) return;
    set_time(time);
    chunk_time_ = time;
    order_.clear();
    // One slot for each node, even for those that draw nothing, so an index in order_ is also the
    // node's index. Slots keep their vertex storage from one time to the next.
    chunk_store_.resize(nodes_.size());
    std::size_t index = 0;
    for (const AnimationNode& node : nodes_) {
        float depth = 0.0f;
        if (build_chunk(node, chunk_store_[index], depth)) order_.emplace_back(depth, index);
        ++index;
    }
    // Being stable, the sort leaves nodes of equal depth in their stored order, so they do not
    // swap places between frames.
    std::stable_sort(order_.begin(), order_.end(), nearer_first);
}

namespace {

// The screen-space vertices of the source vertices picked by the indices (all when null),
// through the node's placing matrix and the material's texture matrix: (x, y, z, 1) x place,
// then half a pixel up and left with y turned over, and (u, v, 1, 1) x texture. Writes into the
// chunk's storage as it stands (its size is kept from the last time) and gives the depth, -z,
// of the last vertex made.
float place_vertices(const std::vector<MeshVertex>& source, const std::vector<std::int32_t>* indices,
                     const math::Matrix4F& place, const math::Matrix4F& texture, std::vector<Lumo::TriVertex>& out) {
    // Local copies: the stores below could otherwise alias the matrices and reload them.
    const float l0 = place.m[0], l1 = place.m[1], l4 = place.m[4], l5 = place.m[5], l8 = place.m[8], l9 = place.m[9];
    const float l12 = place.m[12], l13 = place.m[13];
    const float t0 = texture.m[0], t1 = texture.m[1], t4 = texture.m[4], t5 = texture.m[5];
    // The third and fourth inputs are both 1, so their two matrix rows fold into one constant for
    // each coordinate.
    const float tu = texture.m[8] + texture.m[12];
    const float tv = texture.m[9] + texture.m[13];
    const std::size_t wanted = indices ? indices->size() : source.size();
    out.resize(wanted);
    Lumo::TriVertex* made = out.data();
    const MeshVertex* last = nullptr;
    // With an identity matrix, position (10, 20, 0) becomes (9.5, -20.5).
    const auto place_one = [&](const MeshVertex& vertex) {
        const math::Vector3F& p = vertex.position;
        *made++ = Lumo::TriVertex{p.x * l0 + p.y * l4 + p.z * l8 + l12 - 0.5f,
                                  -(p.x * l1 + p.y * l5 + p.z * l9 + l13) - 0.5f, vertex.u * t0 + vertex.v * t4 + tu,
                                  vertex.u * t1 + vertex.v * t5 + tv, vertex.colour};
        last = &vertex;
    };
    if (indices) {
        const std::size_t count = source.size();
        for (std::int32_t i : *indices) {
            // An index outside the source makes no vertex, so fewer than `wanted` may be written;
            // the resize below cuts off the rest.
            if (i >= 0 && static_cast<std::size_t>(i) < count) place_one(source[static_cast<std::size_t>(i)]);
        }
    } else {
        for (const MeshVertex& vertex : source) place_one(vertex);
    }
    out.resize(static_cast<std::size_t>(made - out.data()));
    if (!last) return 0.0f;
    const math::Vector3F& p = last->position;
    return -(p.x * place.m[2] + p.y * place.m[6] + p.z * place.m[10] + place.m[14]);
}

}  // namespace

// Builds one node's triangles and returns false when there are none, which keeps the node out of
// order_. A static mesh with indices takes precedence over a morph.
bool Animation::build_chunk(const AnimationNode& node, RenderChunk& chunk, float& depth) {
    // Points into nodes_, so the chunk is valid only while the nodes stay where they are.
    chunk.material = &node.material;
    const math::Matrix4F place = node.has_offset
                                     ? math::multiply_matrix4f(node.offset_transformation.matrix(), node.transformation.matrix())
                                     : node.transformation.matrix();
    const math::Matrix4F& texture = node.material.texture_matrix();
    if (!node.static_mesh.indices.empty()) {
        ProfileNode scope("Animation::render.create_static_mesh_chunks");
        depth = place_vertices(node.static_mesh.vertices, &node.static_mesh.indices, place, texture, chunk.vertices);
    } else if (!node.morph.indices().empty()) {
        ProfileNode scope("Animation::render.create_morph_mesh_chunks");
        // morph_vertices_ is scratch space reused from node to node. The result is already in
        // triangle order, hence the null indices below.
        node.morph.morph_vertices(morph_vertices_);
        depth = place_vertices(morph_vertices_, nullptr, place, texture, chunk.vertices);
    } else {
        // Removes what the slot may hold from an earlier time.
        chunk.vertices.clear();
    }
    return !chunk.vertices.empty();
}

// Gives the result of the last get_render_chunks in drawing order. The pointers lead into
// chunk_store_, so use them before the next rebuild or read.
std::vector<std::pair<float, const RenderChunk*>> Animation::chunks() const {
    std::vector<std::pair<float, const RenderChunk*>> drawn;
    drawn.reserve(order_.size());
    for (const auto& [depth, index] : order_) drawn.emplace_back(depth, &chunk_store_[index]);
    return drawn;
}

// Draws the chunks from the smallest depth up. The caller's tint setting and draw mode are changed
// on the way and put back at the end.
void Animation::render(Lumo::Graphics& graphics, const math::Matrix4F& matrix, float time, int red, int green, int blue,
                       int alpha, int draw_mode, int mode_filter) {
    ProfileNode scope("Animation::render");
    const bool tint = graphics.GetTintImages();
    const int old_mode = graphics.GetDrawMode();
    graphics.SetTintImages(true);
    get_render_chunks(time);
    Lumo::TriVertex* buffer = shared_vertex_buffer();
    // Chunk vertices are flat by now, so only the x and y parts of the matrix count; its z part
    // affects neither the picture nor the order.
    const float m0 = matrix.m[0], m1 = matrix.m[1], m4 = matrix.m[4], m5 = matrix.m[5];
    const float m12 = matrix.m[12], m13 = matrix.m[13];
    // Under a matrix that leaves x and y as they are the chunks are drawn as they stand, with no
    // copy into the shared buffer (a triangle with a coordinate that is not finite is left out
    // by the drawing either way).
    const bool plain = m0 == 1.0f && m1 == 0.0f && m4 == 0.0f && m5 == 1.0f && m12 == 0.0f && m13 == 0.0f;
    for (const auto& [depth, index] : order_) {
        const RenderChunk& chunk = chunk_store_[index];
        // Vertices left over after the last full triangle are not drawn: 7 vertices give 2
        // triangles.
        const int triangles = static_cast<int>(chunk.vertices.size() / 3);
        const Material& material = *chunk.material;
        // Nothing need be copied of a chunk that is not drawn.
        if (!prepare_chunk(graphics, triangles, material.texture(), material.alpha(), material.draw_mode(), red, green,
                           blue, alpha, draw_mode, mode_filter))
            continue;
        const Lumo::TriVertex* drawn = chunk.vertices.data();
        if (!plain) {
            ProfileNode copy_scope("Animation::render.copy_triangles");
            const std::size_t count = 3 * static_cast<std::size_t>(triangles);
            for (std::size_t k = 0; k < count; ++k) {
                const Lumo::TriVertex& v = chunk.vertices[k];
                // With a scale of 2 and a move of (100, 50), the point (10, 20) lands at (120,
                // 90).
                buffer[k] = Lumo::TriVertex{v.x * m0 + v.y * m4 + m12, v.x * m1 + v.y * m5 + m13, v.u, v.v, v.color};
            }
            drawn = buffer;
        }
        ProfileNode draw_scope("Animation::render.DrawTrianglesTex");
        // The vertices lie one after another, so each run of three can be passed as one triangle.
        graphics.DrawTrianglesTex(material.texture(), reinterpret_cast<const Lumo::TriVertex(*)[3]>(drawn), triangles);
    }
    graphics.SetTintImages(tint);
    graphics.SetDrawMode(old_mode);
}

// Sets colour and draw mode for a chunk and says whether to draw it. -1 as mode_filter lets every
// material through, and -1 as draw_mode takes the material's own mode. Chunks refused for size or
// mode leave the graphics untouched, while one without a texture or with alpha 0 still sets both.
bool Animation::prepare_chunk(Lumo::Graphics& graphics, int triangles, const Lumo::Image* texture,
                              float material_alpha, int material_draw_mode, int red, int green, int blue, int alpha,
                              int draw_mode, int mode_filter) {
    if (triangles > max_chunk_triangles) return false;
    if (mode_filter != -1 && material_draw_mode != mode_filter) return false;
    const int drawn_alpha = chunk_alpha(alpha, material_alpha);
    graphics.SetColor(Lumo::Color(red, green, blue, drawn_alpha));
    graphics.SetDrawMode(draw_mode != -1 ? draw_mode : material_draw_mode);
    return texture != nullptr && drawn_alpha > 0;
}

void Animation::render(Lumo::Graphics& graphics, float x, float y, float time, float scale, const Lumo::Color& colour,
                       int draw_mode) {
    render(graphics, scale_then_move(scale, scale, scale, x, y), time, colour.red, colour.green, colour.blue,
           colour.alpha, draw_mode, -1);
}

void Animation::render(Lumo::Graphics& graphics, const math::Point2F& position, float time, float scale,
                       const Lumo::Color& colour, int draw_mode) {
    render(graphics, position.x, position.y, time, scale, colour, draw_mode);
}

void Animation::render(Lumo::Graphics& graphics, float x, float y, float time, float scale, const Lumo::Color& colour) {
    // place_vertices has already turned y over, so the negative y scale turns it back: a vertex
    // made at y = -20.5 is drawn 20.5 * scale below the given position.
    render(graphics, scale_then_move(scale, -scale, scale, x, y), time, colour.red, colour.green, colour.blue,
           colour.alpha, -1, -1);
}

// The box is in chunk coordinates, before any matrix given to render.
math::Box2F Animation::dimensions(float time) {
    ProfileNode scope("Animation::dimensions");
    get_render_chunks(time);
    math::Box2F box;
    // Starts inside out so that the first vertex sets both corners. With nothing to draw it stays
    // so, and get_pixel finds no point inside it.
    box.set(9999999.0f, 9999999.0f, -999999.0f, -999999.0f);
    for (const auto& [depth, index] : order_) {
        for (const Lumo::TriVertex& vertex : chunk_store_[index].vertices) box.extend(math::Point2F(vertex.x, vertex.y));
    }
    return box;
}

// Finds the colour at a point by drawing the whole animation into a tiny image; 0 means outside
// the box or nothing drawn there.
std::uint32_t Animation::get_pixel(const math::Point2F& point, float time) {
    ProfileNode scope("Animation::get_pixel()");
    const math::Box2F box = dimensions(time);
    if (!(box.min.x <= point.x && point.x < box.max.x && box.min.y <= point.y && point.y < box.max.y)) return 0;
    ProfileNode drawing_scope("Animation::get_pixel() [global]");
    Lumo::MemoryImage image;
    image.CreateEmpty(2, 2);
    image.GetBits()[0] = 0;
    Lumo::Graphics graphics(&image);
    // Moves the wanted point to pixel (0, 0): for (30, 40) everything shifts by (-30, -40). This
    // overload keeps y as the chunks have it, in agreement with the box tested above.
    render(graphics, -point.x, -point.y, time, 1.0f, Lumo::Color(255, 255, 255, 255), -1);
    return image.GetBits()[0];
}

template <class Function>
void Animation::for_each_controller(Function&& function) const {
    // The function is passed on as an lvalue, not forwarded, because it is called again for later
    // nodes and the named transformations.
    for (const AnimationNode& node : nodes_) node.for_each_controller(function);
    for (const auto& [name, transformation] : named_) function(static_cast<const g::Controller&>(transformation));
}

// The latest end among controllers whose range has a length: ranges 0..2 and 1..3.5 give 3.5.
// Without such a range the result is 0.
float Animation::end_time() const {
    float lower = no_lower_end;
    float upper = no_upper_end;
    for_each_controller([&](const g::Controller& controller) {
        if (controller.range_start() == controller.range_end()) return;
        lower = std::min(lower, controller.range_start());
        upper = std::max(upper, controller.range_end());
    });
    return upper == no_upper_end || lower == no_lower_end ? 0.0f : upper;
}

bool Animation::has_looping_controller() const {
    bool looping = false;
    // Mode 0 is the one that does not count as looping.
    for_each_controller([&](const g::Controller& controller) { looping = looping || controller.mode() != 0; });
    return looping;
}

// Evaluates the transformation at its own local time, whatever time the nodes were set to. An
// unknown name gives the identity, so the caller cannot tell it from a transformation that changes
// nothing.
math::Matrix4F Animation::named_matrix(const std::string& name, float time) {
    const auto found = named_.find(name);
    if (found == named_.end()) return math::Matrix4F::make_identity();
    g::TransformationController& transformation = found->second;
    const math::Matrix4F placed =
        math::multiply_matrix4f(transformation.base(), transformation.matrix_at(transformation.local_time(time)));
    math::Matrix4F turned = placed;
    turned.scale(math::Vector4F(1.0f, -1.0f, 1.0f, 1.0f));
    return turned;
}

math::Point2F Animation::named_point(const std::string& name, float time) {
    const auto found = named_.find(name);
    if (found == named_.end()) return math::Point2F(0.0f, 0.0f);
    g::TransformationController& transformation = found->second;
    const math::Matrix4F placed =
        math::multiply_matrix4f(transformation.base(), transformation.matrix_at(transformation.local_time(time)));
    // Takes the translation row with y turned over, as the chunks do but without their half pixel:
    // a translation of (30, 40) gives (30, -40).
    return math::Point2F(placed.element(3, 0), -placed.element(3, 1));
}

// Chunks need no rebuild after this, as render asks the material for its texture at each drawing.
void Animation::replace_texture(const std::string& name, const std::shared_ptr<Lumo::Image>& image) {
    for (AnimationNode& node : nodes_) node.material.replace_texture(name, image);
}

}  // namespace tovek::tandry::a3d
