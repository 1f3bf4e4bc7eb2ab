/*
 * Checks three kinds of binary file by loading them with the game's own loaders and then testing
 * what the loaders do not report. CheckBinaryContent picks the check by the end of each entry's
 * name and turns each returned text into a V15 finding. The particle and mesh checks return plain
 * texts and can be called for a single path, while the frame table check needs the list of entries
 * to find its picture.
 */
#include "tools/contentcheck/binary_check.h"

#include "foundation/exception.h"
#include "framework/media/ImageLib.h"
#include "tandry/a3d/a3d_file.h"
#include "tandry/a3d/animation.h"
#include "tandry/a3d/mesh_animation_player.h"
#include "tandry/a3d/texture_cache.h"
#include "tandry/base/path_manager.h"
#include "tandry/skin/mesh_animation_loader.h"
#include "tandry/particles/particle_settings.h"
#include "tandry/skin/animation_data.h"
#include "tools/contentcheck/game_files.h"
#include "tools/imgpack/FrameTable.h"
#include "tools/psigen/particle_fields.h"

namespace harvora::tools {

namespace {

const std::string kFrameTableEnd = "_anim.dat";
const char* const kPictureExtensions[] = {".png", ".gif", ".tga", ".jpg", ".jp2", ".j2k"};

// The text must be longer than the end, so an entry named just "_anim.dat" is no frame table and
// the stem cut from a table's name is never empty.
bool EndsWith(const std::string& text, const std::string& end) {
    return text.size() > end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

void CheckFrameTable(const std::string& entry, const std::vector<std::string>& mainEntries, Findings& findings) {
    auto fault = [&](const std::string& text) { findings.Add("main.pak", 0, "V15", entry, text); };
    tovek::tandry::AnimationOptimizedData table;
    if (!table.load(entry)) {
        fault("does not load with the game's frame table reader");
        return;
    }
    const std::string stem = entry.substr(0, entry.size() - kFrameTableEnd.size());
    std::string picture;
    // The extensions form the outer loop, so their order decides: with both "a.gif" and "a.png"
    // beside "a_anim.dat", the ".png" is taken wherever it stands in the list.
    for (const char* extension : kPictureExtensions)
        for (const std::string& other : mainEntries)
            if (picture.empty() && other == stem + extension) picture = other;
    if (picture.empty()) {
        fault("no picture " + stem + ".* lies beside it (the skin reads the table of a picture by its name)");
        return;
    }
    const Lumo::ImagePtr image = Lumo::LoadImageByName(picture, false);
    if (!image) {
        fault("its picture " + picture + " does not decode");
        return;
    }
    // The frames can be tested only now, since their limits are the width and height of the
    // decoded picture.
    for (const std::string& text : imgpack::FrameTableFaults(table, image->GetWidth(), image->GetHeight())) fault(text);
}

// The mesh-animation player installed as the game installs it, and the texture cache empty
// before and after.
class InstalledPlayer {
public:
    // The cache is emptied first so that a texture left by an earlier animation cannot stand in
    // for one of this animation.
    InstalledPlayer() {
        tovek::tandry::a3d::a3d_texture_cache().clear();
        tovek::tandry::a3d::install_mesh_animation_player();
    }
    ~InstalledPlayer() { tovek::tandry::a3d::uninstall_mesh_animation_player(); }
    // A copy would uninstall the player a second time when it is destroyed.
    InstalledPlayer(const InstalledPlayer&) = delete;
    InstalledPlayer& operator=(const InstalledPlayer&) = delete;
};

}  // namespace

std::vector<std::string> MeshAnimationFaults(const std::string& path) {
    std::string bytes;
    // The bytes are not used further; the read only tells a file that is not there from one that
    // the loader refuses.
    if (!ReadGameFile(path, bytes)) return {"is not a file of the game"};
    // Declared before the animation, because locals are destroyed in reverse order: this function
    // lets go of the animation while the player is still installed.
    const InstalledPlayer player;
    const char* const refused = "does not load with the game's mesh-animation loader (damaged, or data it refuses to draw)";
    std::shared_ptr<tovek::tandry::a3d::Animation> animation;
    try {
        animation = tovek::tandry::load_a3d_animation(path, tovek::tandry::a3d::report_nothing);
    } catch (const tovek::Exception&) {
        return {refused};
    }
    // The loader can refuse by an exception or by an empty pointer, and both give the same text.
    if (!animation) return {refused};
    // Each texture as the skin finds it for the texture cache: named by the file's folder and
    // the texture's name without its extension, in its language form first, then plain.
    const std::string folder = tovek::tandry::a3d::a3d_texture_folder(path);
    std::vector<std::string> faults;
    int node = 0;
    // The lambda holds the node counter by reference, so its message names the node the loop below
    // has reached.
    const auto check = [&](const std::string& name) {
        const std::string file = tovek::tandry::a3d::A3dTextureCache::key(name, folder);
        if (!Lumo::LoadImageByName(tovek::tandry::apply_path_postfix(file), true) && !Lumo::LoadImageByName(file, true))
            faults.push_back("node " + std::to_string(node) + ": its texture \"" + name + "\" does not load as " + file +
                             " (nor in its language form)");
    };
    for (const tovek::tandry::a3d::AnimationNode& each : animation->nodes()) {
        const tovek::tandry::a3d::Material& material = each.material;
        // A material with frame names has each frame checked and its single texture name left
        // aside. Without frames the single name counts, and an empty one means there is no texture
        // to look for.
        if (material.frame_names().empty()) {
            if (!material.texture_name().empty()) check(material.texture_name());
        } else {
            for (const std::string& name : material.frame_names()) check(name);
        }
        // Nodes without a texture count too, so the number in a message is the node's place in
        // nodes(), from 0.
        ++node;
    }
    return faults;
}

std::vector<std::string> ParticleSettingsFaults(const std::string& path) {
    std::string bytes;
    if (!ReadGameFile(path, bytes)) return {"is not a file of the game"};
    // The fields are judged first and the loader runs only when they are sound, so one bad field
    // does not also bring the loader's general message.
    std::vector<std::string> faults = ParticleFileFaults(bytes);
    tovek::tandry::ParticleEmitterSettings settings;
    if (faults.empty() && !tovek::tandry::load_particle_settings(path, settings))
        faults.push_back("does not load with the game's particle settings loader");
    return faults;
}

void CheckBinaryContent(const std::vector<std::string>& mainEntries, Findings& findings) {
    for (const std::string& entry : mainEntries) {
        if (EndsWith(entry, ".psi"))
            for (const std::string& text : ParticleSettingsFaults(entry)) findings.Add("main.pak", 0, "V15", entry, text);
        if (EndsWith(entry, kFrameTableEnd)) CheckFrameTable(entry, mainEntries, findings);
        if (EndsWith(entry, ".a3d"))
            for (const std::string& text : MeshAnimationFaults(entry)) findings.Add("main.pak", 0, "V15", entry, text);
    }
}

}  // namespace harvora::tools
