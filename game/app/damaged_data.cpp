/*
 * Looks for a cause in two places in turn and returns at the first hit: a problem recorded for the
 * main archive hides a resource group's failed file. A null pointer counts as nothing to report
 * from that source.
 */
#include "game/app/damaged_data.h"

#include "framework/media/AppMedia.h"
#include "framework/media/PakFileFunctions.h"
#include "framework/media/ResourceManager.h"
#include "platform/files.h"

namespace tovek::harvora {

std::string damaged_data_problem(const std::string& main_archive, Lumo::AppMedia* media,
                                 const Lumo::ResourceManager* resources) {
    if (media != nullptr) {
        if (std::string problem = media->ArchiveProblem(main_archive); !problem.empty()) return problem;
    }
    const std::string failed = resources != nullptr ? resources->GetFailedFile() : std::string();
    if (failed.empty()) return std::string();
    // Only the text uses the system form; the archive lookup below takes the name as the resource
    // manager gave it.
    const std::string file = platform::to_system_path(failed);
    if (const std::string archive = Lumo::PakArchiveOf(failed); !archive.empty())
        return file + " in " + archive + " cannot be loaded";
    // The archive's own name opens it once it was added.
    if (!Lumo::PakFileExists(main_archive)) return file + " cannot be loaded: " + main_archive + " is missing";
    return file + " cannot be loaded";
}

}  // namespace tovek::harvora
