#pragma once
// The factories of the classes that ".a3d" files make by name (stream_names.h). They register
// when the program starts; calling require_a3d_classes() from code that reads or writes such
// files makes sure the linker keeps them.

namespace tovek::tandry::a3d {

void require_a3d_classes();

}  // namespace tovek::tandry::a3d
