/*
 * Puts vertices and static meshes into streams and takes them back in the same field order, and
 * tests whether a list of indices fits a vertex count.
 */
#include "tandry/a3d/mesh.h"

#include "foundation/stream_operators.h"

namespace tovek::tandry::a3d {

io::OStream& operator<<(io::OStream& out, const MeshVertex& vertex) {
    return out << std::int32_t(0) << vertex.position << vertex.u << vertex.v << vertex.colour;
}

io::IStream& operator>>(io::IStream& in, MeshVertex& vertex) {
    std::int32_t version = 0;
    return in >> version >> vertex.position >> vertex.u >> vertex.v >> vertex.colour;
}

void StaticMesh::write(io::OStream& out) const { out << std::int32_t(0) << indices << vertices; }

void StaticMesh::read(io::IStream& in) {
    std::int32_t version = 0;
    in >> version >> indices >> vertices;
}

bool indices_inside(const std::vector<std::int32_t>& indices, std::size_t vertex_count) {
    for (std::int32_t index : indices) {
        // With 4 vertices, index 3 passes while 4 and -1 fail; an empty list passes for any count,
        // even 0.
        if (index < 0 || static_cast<std::size_t>(index) >= vertex_count) return false;
    }
    return true;
}

}  // namespace tovek::tandry::a3d
