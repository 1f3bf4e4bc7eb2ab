/*
 * Turns the current morph time into a flat list of vertices. The frame keys around the time give
 * one or two frame numbers, and each index then picks the same vertex from both frames for
 * blending. The time is state left by set_morph_time(), so it has to be set before
 * morph_vertices() is called. damage() reports bad data up front, while morph_vertices() also
 * guards its own subscripts.
 */
#include "tandry/a3d/mesh_morph.h"

#include <cmath>

#include "foundation/stream_operators.h"

namespace tovek::tandry::a3d {

namespace {

bool frame_number_inside(std::int32_t frame, std::size_t frame_count) {
    return frame >= 0 && static_cast<std::size_t>(frame) < frame_count;
}

}  // namespace

std::uint32_t blend_colour(std::uint32_t a, std::uint32_t b, float u) {
    // The unsigned subtraction wraps, and the cast reads the result as the shorter signed way
    // round: from 0xFF000000 to 0 the difference is +0x01000000.
    const auto difference = static_cast<std::int32_t>(b - a);
    const double sum = static_cast<double>(a) + static_cast<double>(difference) * static_cast<double>(u);
    // Between two keys u lies in [0, 1]; keys too far apart for their times to divide give no blend.
    if (!(std::fabs(sum) < 9.0e18)) return a;
    // The sum can lie below 0 or above 32 bits, where a direct cast from double to uint32 is
    // undefined. Going through int64 keeps the low 32 bits: 0xFF000000 blended to 0 at u = 1 sums
    // to 0x100000000 and gives 0.
    return static_cast<std::uint32_t>(static_cast<std::int64_t>(sum));
}

void MeshMorph::write_record(io::OStream& out) const {
    out << record_version << frames_;
    frame_keys_.write(out);
    out << indices_;
    ControlledObj::write(out);
}

void MeshMorph::read_record(io::IStream& in) {
    std::int32_t version = 0;
    in >> version;
    if (version <= 0) return;
    in >> frames_;
    frame_keys_.read(in);
    in >> indices_;
    ControlledObj::read(in);
}

std::vector<MeshVertex> MeshMorph::morph_vertices() const {
    std::vector<MeshVertex> vertices;
    morph_vertices(vertices);
    return vertices;
}

void MeshMorph::morph_vertices(std::vector<MeshVertex>& out) const {
    // Emptying keeps the capacity, so a caller's buffer is not allocated anew for a list of the
    // same size.
    out.clear();
    const auto [first_key, second_key] = frame_keys_.find_keys(morph_time_);
    if (!first_key || !frame_number_inside(first_key->value, frames_.size())) return;
    const std::vector<MeshVertex>& first = frames_[static_cast<std::size_t>(first_key->value)];
    out.reserve(indices_.size());
    // Without a usable second frame the first one is copied unblended.
    if (!second_key || !frame_number_inside(second_key->value, frames_.size())) {
        for (std::int32_t index : indices_) {
            if (frame_number_inside(index, first.size())) out.push_back(first[static_cast<std::size_t>(index)]);
        }
        return;
    }
    const std::vector<MeshVertex>& second = frames_[static_cast<std::size_t>(second_key->value)];
    // With keys at 2 and 4, a time of 2.5 gives u = 0.25, so the first frame counts for 0.75.
    const float u = (morph_time_ - first_key->time) / (second_key->time - first_key->time);
    const float rest = 1.0f - u;
    for (std::int32_t index : indices_) {
        // The frames may differ in size, so the index is tested against both; a skipped one leaves
        // no gap in the output.
        if (!frame_number_inside(index, first.size()) || !frame_number_inside(index, second.size())) continue;
        const MeshVertex& a = first[static_cast<std::size_t>(index)];
        const MeshVertex& b = second[static_cast<std::size_t>(index)];
        MeshVertex blended;
        blended.position = math::Vector3F(a.position.x * rest + b.position.x * u, a.position.y * rest + b.position.y * u,
                                          a.position.z * rest + b.position.z * u);
        blended.u = a.u * rest + b.u * u;
        blended.v = a.v * rest + b.v * u;
        blended.colour = blend_colour(a.colour, b.colour, u);
        out.push_back(blended);
    }
}

std::string MeshMorph::damage() const {
    if (!frame_keys_.times_finite()) return "a key time is not a finite number";
    if (!indices_.empty() && frame_keys_.is_empty()) return "a morph with indices has no frame keys";
    for (const auto& key : frame_keys_.keys()) {
        if (!frame_number_inside(key.value, frames_.size())) return "a frame key names a frame the morph does not have";
    }
    // Covers frames that no key names as well.
    for (const std::vector<MeshVertex>& frame : frames_) {
        if (!indices_inside(indices_, frame.size())) return "a morph index lies outside a frame";
    }
    return std::string();
}

}  // namespace tovek::tandry::a3d
