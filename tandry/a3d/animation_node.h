#pragma once
// One mesh of an animation: where it is (its transformation, and an offset transformation
// applied before it), how it looks (its material) and its triangles (a static mesh, else a
// morph).
//
// Node record: int32 version (1 is written), the static mesh, the morph and the material
// records, the transformation record, then from version 1 the offset transformation record
// and has_offset (uint8); a node of version 0 has no offset.
#include <cstdint>
#include <string>

#include "foundation/object_stream.h"
#include "tandry/a3d/material.h"
#include "tandry/a3d/mesh.h"
#include "tandry/a3d/mesh_morph.h"
#include "tandry/a3d/transformation_controller.h"

namespace tovek::tandry::a3d {

struct AnimationNode {
    static constexpr std::int32_t record_version = 1;

    g::TransformationController transformation;
    g::DiscreteTransformationController offset_transformation;
    Material material;
    StaticMesh static_mesh;
    MeshMorph morph;
    bool has_offset = false;

    void write(io::OStream& out) const;
    void read(io::IStream& in);

    // Calls the function with every controller of the node: its transformations (the offset
    // one while it applies), then those of the material's and the morph's lists.
    template <class Function>
    void for_each_controller(Function&& function) const;
    // What makes the node unusable (an index outside its vertices or frames, a key time or a
    // matrix that is not finite, a base matrix with a row of zeros, ...), or empty.
    std::string damage() const;
};

template <class Function>
void AnimationNode::for_each_controller(Function&& function) const {
    function(static_cast<const g::Controller&>(transformation));
    if (has_offset) function(static_cast<const g::Controller&>(offset_transformation));
    for (const auto& controller : material.controllers()) {
        if (controller) function(*controller);
    }
    for (const auto& controller : morph.controllers()) {
        if (controller) function(*controller);
    }
}

}  // namespace tovek::tandry::a3d
