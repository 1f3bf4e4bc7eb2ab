#pragma once
// A deforming mesh: complete vertex sets ("frames"), and keys that pick the frame for a morph
// time (the morph time sets by its controller). Between two keys the two frames blend; an
// index selects the same vertex in every frame, three indices make a triangle.
//
// Morph record: int32 version (1 is written; 0 or less ends the record and leaves the morph
// empty), the frames as an io list of io lists of vertex records, the frame keys (a linear
// record of int keys: morph time to frame number), the indices as an io list of int32, then
// the controller list.
#include <cstdint>
#include <vector>

#include "tandry/a3d/controlled_obj.h"
#include "tandry/a3d/interpolators.h"
#include "tandry/a3d/linear_controller.h"
#include "tandry/a3d/mesh.h"
#include "tandry/a3d/stream_names.h"

namespace tovek::tandry::a3d {

class MeshMorph : public g::ControlledObj {
public:
    static constexpr const char* stream_name = stream_names::mesh_morph;
    static constexpr std::int32_t record_version = 1;

    // The whole record; write() and read() of the stream object cover the controller list only.
    void write_record(io::OStream& out) const;
    void read_record(io::IStream& in);

    void set_morph_time(float time) { morph_time_ = time; }
    float morph_time() const { return morph_time_; }

    // One vertex per index for the current morph time.
    std::vector<MeshVertex> morph_vertices() const;
    // The same into out (emptied first), for callers that keep their buffer.
    void morph_vertices(std::vector<MeshVertex>& out) const;

    std::vector<std::vector<MeshVertex>>& frames() { return frames_; }
    const std::vector<std::vector<MeshVertex>>& frames() const { return frames_; }
    g::LinearIntKeys& frame_keys() { return frame_keys_; }
    const g::LinearIntKeys& frame_keys() const { return frame_keys_; }
    std::vector<std::int32_t>& indices() { return indices_; }
    const std::vector<std::int32_t>& indices() const { return indices_; }

    // What makes the data unusable (an index or frame number outside the frames, a key time
    // that is not finite, indices without keys), or empty.
    std::string damage() const;

private:
    std::vector<std::vector<MeshVertex>> frames_;
    g::LinearIntKeys frame_keys_;
    std::vector<std::int32_t> indices_;
    float morph_time_ = 0.0f;
};

// A + (B - A) x u of two packed colours taken as unsigned 32-bit numbers, the difference as a
// signed one, the sum in double truncated toward zero to 32 bits.
std::uint32_t blend_colour(std::uint32_t a, std::uint32_t b, float u);

}  // namespace tovek::tandry::a3d

namespace tovek::g {
template <>
inline constexpr const char*
    method_controller_name<tandry::a3d::MeshMorph, &tandry::a3d::MeshMorph::set_morph_time> =
        tandry::a3d::stream_names::morph_time_controller;
}  // namespace tovek::g

namespace tovek::tandry::a3d {

// Sets the morph time of its morph.
using MorphTimeController = g::MethodLinearController<MeshMorph, float, &MeshMorph::set_morph_time>;

}  // namespace tovek::tandry::a3d
