#pragma once
// The vertices of mesh animations and the meshes that do not move by themselves.
//
// Vertex record: int32 version 0 (not looked at), position (3 floats), uv (2 floats), the
// packed ARGB colour as uint32 (0 for none). Static mesh record: int32 version 0 (not looked
// at), the indices as an io list of int32 (three make a triangle), the vertices as an io list
// of vertex records.
#include <cstdint>
#include <vector>

#include "foundation/math_types.h"
#include "foundation/object_stream.h"

namespace tovek::tandry::a3d {

struct MeshVertex {
    math::Vector3F position{0.0f, 0.0f, 0.0f};
    float u = 0.0f;
    float v = 0.0f;
    std::uint32_t colour = 0;

    friend bool operator==(const MeshVertex&, const MeshVertex&) = default;
};

io::OStream& operator<<(io::OStream& out, const MeshVertex& vertex);
io::IStream& operator>>(io::IStream& in, MeshVertex& vertex);

struct StaticMesh {
    std::vector<MeshVertex> vertices;
    std::vector<std::int32_t> indices;

    void write(io::OStream& out) const;
    void read(io::IStream& in);
};

// Whether every index lies inside a vertex list of that size.
bool indices_inside(const std::vector<std::int32_t>& indices, std::size_t vertex_count);

}  // namespace tovek::tandry::a3d
