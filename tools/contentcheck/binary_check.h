#pragma once
// V15, the binary content of main.pak that the game reads as raw records:
// - every particle settings file (".psi") has its 128 bytes, each field in its range
//   (tools/psigen/particle_fields.h) and loads with the game's loader;
// - every frame table ("<name>_anim.dat") loads with the game's reader, its picture
//   ("<name>" with a picture extension, in the same folder) decodes, and every frame lies
//   inside the picture and inside its frame box;
// - every mesh animation (".a3d") loads with the game's checked loader (through the skins'
//   mesh-animation seam) and every texture of its materials loads beside it, as the main
//   skin finds it (its language form first).
// Runs inside GameFiles: names resolve as in play.
#include <string>
#include <vector>

#include "tools/contentcheck/findings.h"

namespace harvora::tools {

void CheckBinaryContent(const std::vector<std::string>& mainEntries, Findings& findings);

// What is wrong with the particle settings file at the path (below the game folder): empty
// when it loads with the game's loader and every field is sound.
std::vector<std::string> ParticleSettingsFaults(const std::string& path);

// What is wrong with the mesh animation at the path (below the game folder): empty when it
// loads and every texture of it loads.
std::vector<std::string> MeshAnimationFaults(const std::string& path);

}  // namespace harvora::tools
