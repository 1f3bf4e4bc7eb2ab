/*
 * Saves, restores and checks one mesh node. Writing and reading go through the parts in the same
 * order, so a change to one needs the matching change in the other. The damage check returns the
 * first problem found, geometry before controllers.
 */
#include "tandry/a3d/animation_node.h"

namespace tovek::tandry::a3d {

void AnimationNode::write(io::OStream& out) const {
    out << record_version;
    static_mesh.write(out);
    morph.write_record(out);
    material.write_record(out);
    transformation.write(out);
    offset_transformation.write(out);
    out << has_offset;
}

void AnimationNode::read(io::IStream& in) {
    std::int32_t version = 0;
    in >> version;
    static_mesh.read(in);
    morph.read_record(in);
    material.read_record(in);
    transformation.read(in);
    has_offset = false;
    // For version 0 the offset transformation keeps what it held before, and the cleared
    // has_offset keeps for_each_controller() away from it.
    if (version > 0) {
        offset_transformation.read(in);
        std::uint8_t offset = 0;
        in >> offset;
        has_offset = offset != 0;
    }
}

std::string AnimationNode::damage() const {
    if (!indices_inside(static_mesh.indices, static_mesh.vertices.size()))
        return "a mesh index lies outside its vertices";
    std::string found = morph.damage();
    // The offset transformation is checked whether it applies or not: it was read all the same.
    if (found.empty()) found = offset_transformation.damage();
    // The walk cannot stop early, so the empty test keeps a later controller from overwriting the
    // first description.
    for_each_controller([&found](const g::Controller& controller) {
        if (found.empty()) found = controller.damage();
    });
    return found;
}

}  // namespace tovek::tandry::a3d
