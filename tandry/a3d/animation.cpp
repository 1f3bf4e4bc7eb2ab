#include "tandry/a3d/animation.h"

#include <algorithm>
#include <cmath>

#include "foundation/profiler.h"
#include "foundation/stream_operators.h"
#include "framework/display/Graphics.h"
#include "framework/display/MemoryImage.h"

namespace tovek::tandry::a3d {

namespace {

constexpr float no_lower_end = 3.4028235e38f;
constexpr float no_upper_end = 1.1754944e-38f;

// The buffer every render copies its chunks into, made on first use.
Lumo::TriVertex* shared_vertex_buffer() {
    static std::vector<Lumo::TriVertex> buffer(3 * Animation::max_chunk_triangles);
    return buffer.data();
}

// Depths in ascending order; a depth that is not a number comes after every other.
bool nearer_first(const std::pair<float, std::size_t>& a, const std::pair<float, std::size_t>& b) {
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
    const double level =
        static_cast<double>(alpha) * static_cast<double>(static_cast<float>(material_alpha * 255.0f)) / 255.0;
    if (!(level > 0.0)) return 0;
    return level >= 255.0 ? 255 : static_cast<int>(level);
}

}  // namespace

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

void Animation::read(io::IStream& in) {
    nodes_.clear();
    named_.clear();
    chunk_store_.clear();
    order_.clear();
    chunk_time_ = -1.0f;
    update_time_ = -1.0f;
    std::int32_t version = 0;
    std::int32_t count = 0;
    in >> version >> count;
    if (count == -2) in >> count;
    if (in.failed() || (count != 0 && !in.check_stored_count(count, "node count", 4))) return;
    for (std::int32_t i = 0; i < count; ++i) {
        nodes_.emplace_back();
        nodes_.back().read(in);
        if (in.failed()) {
            nodes_.pop_back();
            return;
        }
    }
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
        named_[name] = transformation;
    }
}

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

void Animation::get_render_chunks(float time) {
    ProfileNode scope("Animation::get_render_chunks");
    if (time == chunk_time_) return;
    set_time(time);
    chunk_time_ = time;
    order_.clear();
    chunk_store_.resize(nodes_.size());
    std::size_t index = 0;
    for (const AnimationNode& node : nodes_) {
        float depth = 0.0f;
        if (build_chunk(node, chunk_store_[index], depth)) order_.emplace_back(depth, index);
        ++index;
    }
    std::stable_sort(order_.begin(), order_.end(), nearer_first);
}

bool Animation::build_chunk(const AnimationNode& node, RenderChunk& chunk, float& depth) {
    chunk.vertices.clear();
    chunk.material = &node.material;
    const math::Matrix4F place = node.has_offset
                                     ? math::multiply_matrix4f(node.offset_transformation.matrix(), node.transformation.matrix())
                                     : node.transformation.matrix();
    const float* l = place.m;
    const float* t = node.material.texture_matrix().m;
    // (x, y, z, 1) x L, and (u, v, 1, 1) x the texture matrix.
    const auto emit = [&](const MeshVertex& vertex) {
        const math::Vector3F& p = vertex.position;
        const float x = p.x * l[0] + p.y * l[4] + p.z * l[8] + l[12];
        const float y = p.x * l[1] + p.y * l[5] + p.z * l[9] + l[13];
        const float z = p.x * l[2] + p.y * l[6] + p.z * l[10] + l[14];
        const float u = vertex.u * t[0] + vertex.v * t[4] + t[8] + t[12];
        const float v = vertex.u * t[1] + vertex.v * t[5] + t[9] + t[13];
        chunk.vertices.push_back(Lumo::TriVertex{x - 0.5f, -y - 0.5f, u, v, vertex.colour});
        depth = -z;
    };
    if (!node.static_mesh.indices.empty()) {
        ProfileNode scope("Animation::render.create_static_mesh_chunks");
        const std::vector<MeshVertex>& vertices = node.static_mesh.vertices;
        chunk.vertices.reserve(node.static_mesh.indices.size());
        for (std::int32_t i : node.static_mesh.indices) {
            if (i >= 0 && static_cast<std::size_t>(i) < vertices.size()) emit(vertices[static_cast<std::size_t>(i)]);
        }
    } else if (!node.morph.indices().empty()) {
        ProfileNode scope("Animation::render.create_morph_mesh_chunks");
        node.morph.morph_vertices(morph_vertices_);
        chunk.vertices.reserve(morph_vertices_.size());
        for (const MeshVertex& vertex : morph_vertices_) emit(vertex);
    }
    return !chunk.vertices.empty();
}

std::vector<std::pair<float, const RenderChunk*>> Animation::chunks() const {
    std::vector<std::pair<float, const RenderChunk*>> drawn;
    drawn.reserve(order_.size());
    for (const auto& [depth, index] : order_) drawn.emplace_back(depth, &chunk_store_[index]);
    return drawn;
}

void Animation::render(Lumo::Graphics& graphics, const math::Matrix4F& matrix, float time, int red, int green, int blue,
                       int alpha, int draw_mode, int mode_filter) {
    ProfileNode scope("Animation::render");
    const bool tint = graphics.GetTintImages();
    const int old_mode = graphics.GetDrawMode();
    graphics.SetTintImages(true);
    get_render_chunks(time);
    Lumo::TriVertex* buffer = shared_vertex_buffer();
    const float* m = matrix.m;
    for (const auto& [depth, index] : order_) {
        const RenderChunk& chunk = chunk_store_[index];
        const int triangles = static_cast<int>(chunk.vertices.size() / 3);
        if (triangles > max_chunk_triangles) continue;
        const Material& material = *chunk.material;
        if (mode_filter != -1 && material.draw_mode() != mode_filter) continue;
        const int drawn_alpha = chunk_alpha(alpha, material.alpha());
        graphics.SetColor(Lumo::Color(red, green, blue, drawn_alpha));
        graphics.SetDrawMode(draw_mode != -1 ? draw_mode : material.draw_mode());
        // Nothing is drawn without a texture or without alpha, so nothing need be copied.
        if (!material.texture() || drawn_alpha <= 0) continue;
        {
            ProfileNode copy_scope("Animation::render.copy_triangles");
            const std::size_t count = 3 * static_cast<std::size_t>(triangles);
            for (std::size_t k = 0; k < count; ++k) {
                const Lumo::TriVertex& v = chunk.vertices[k];
                buffer[k] = Lumo::TriVertex{v.x * m[0] + v.y * m[4] + m[12], v.x * m[1] + v.y * m[5] + m[13], v.u, v.v,
                                            v.color};
            }
        }
        ProfileNode draw_scope("Animation::render.DrawTrianglesTex");
        graphics.DrawTrianglesTex(material.texture(), reinterpret_cast<const Lumo::TriVertex(*)[3]>(buffer), triangles);
    }
    graphics.SetTintImages(tint);
    graphics.SetDrawMode(old_mode);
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
    render(graphics, scale_then_move(scale, -scale, scale, x, y), time, colour.red, colour.green, colour.blue,
           colour.alpha, -1, -1);
}

math::Box2F Animation::dimensions(float time) {
    ProfileNode scope("Animation::dimensions");
    get_render_chunks(time);
    math::Box2F box;
    box.set(9999999.0f, 9999999.0f, -999999.0f, -999999.0f);
    for (const auto& [depth, index] : order_) {
        for (const Lumo::TriVertex& vertex : chunk_store_[index].vertices) box.extend(math::Point2F(vertex.x, vertex.y));
    }
    return box;
}

std::uint32_t Animation::get_pixel(const math::Point2F& point, float time) {
    ProfileNode scope("Animation::get_pixel()");
    const math::Box2F box = dimensions(time);
    if (!(box.min.x <= point.x && point.x < box.max.x && box.min.y <= point.y && point.y < box.max.y)) return 0;
    ProfileNode drawing_scope("Animation::get_pixel() [global]");
    Lumo::MemoryImage image;
    image.CreateEmpty(2, 2);
    image.GetBits()[0] = 0;
    Lumo::Graphics graphics(&image);
    render(graphics, -point.x, -point.y, time, 1.0f, Lumo::Color(255, 255, 255, 255), -1);
    return image.GetBits()[0];
}

template <class Function>
void Animation::for_each_controller(Function&& function) const {
    for (const AnimationNode& node : nodes_) node.for_each_controller(function);
    for (const auto& [name, transformation] : named_) function(static_cast<const g::Controller&>(transformation));
}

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
    for_each_controller([&](const g::Controller& controller) { looping = looping || controller.mode() != 0; });
    return looping;
}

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
    return math::Point2F(placed.element(3, 0), -placed.element(3, 1));
}

void Animation::replace_texture(const std::string& name, const std::shared_ptr<Lumo::Image>& image) {
    for (AnimationNode& node : nodes_) node.material.replace_texture(name, image);
}

}  // namespace tovek::tandry::a3d
