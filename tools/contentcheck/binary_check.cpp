#include "tools/contentcheck/binary_check.h"

#include "framework/media/ImageLib.h"
#include "tandry/particles/particle_settings.h"
#include "tandry/skin/animation_data.h"
#include "tools/contentcheck/game_files.h"
#include "tools/imgpack/FrameTable.h"
#include "tools/psigen/particle_fields.h"

namespace harvora::tools {

namespace {

const std::string kFrameTableEnd = "_anim.dat";
const char* const kPictureExtensions[] = {".png", ".gif", ".tga", ".jpg", ".jp2", ".j2k"};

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
    for (const std::string& text : imgpack::FrameTableFaults(table, image->GetWidth(), image->GetHeight())) fault(text);
}

}  // namespace

std::vector<std::string> ParticleSettingsFaults(const std::string& path) {
    std::string bytes;
    if (!ReadGameFile(path, bytes)) return {"is not a file of the game"};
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
    }
}

}  // namespace harvora::tools
