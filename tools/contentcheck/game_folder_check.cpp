/*
 * Runs the whole series of checks over one game folder and gathers their results in one list of
 * findings. The first part works from outside, with the folder's path; the second builds a
 * GameFiles and reads by the game's own names. The entry names listed by the layout check feed
 * most later checks, and the resource lists, once read, are shared by those that look up declared
 * resources. A failed check does not stop the series, except when the folder cannot be read as the
 * game reads it.
 */
#include "tools/contentcheck/game_folder_check.h"

#include "framework/media/PakInterface.h"
#include "framework/media/ResourceManager.h"
#include "platform/files.h"
#include "tools/contentcheck/archive_listing.h"
#include "tools/contentcheck/binary_check.h"
#include "tools/contentcheck/budget_check.h"
#include "tools/contentcheck/config_check.h"
#include "tools/contentcheck/contrast_check.h"
#include "tools/contentcheck/cursor_check.h"
#include "tools/contentcheck/farm_cross_check.h"
#include "tools/contentcheck/farm_documents_check.h"
#include "tools/contentcheck/font_glyph_check.h"
#include "tools/contentcheck/game_files.h"
#include "tools/contentcheck/image_check.h"
#include "tools/contentcheck/label_check.h"
#include "tools/contentcheck/layout_check.h"
#include "tools/contentcheck/level_up_check.h"
#include "tools/contentcheck/manifest_check.h"
#include "tools/contentcheck/map_check.h"
#include "tools/contentcheck/marks_check.h"
#include "tools/contentcheck/music_check.h"
#include "tools/contentcheck/provenance_check.h"
#include "tools/contentcheck/quest_documents_check.h"
#include "tools/contentcheck/required_check.h"
#include "tools/contentcheck/sound_check.h"
#include "tools/contentcheck/sound_probe.h"
#include "tools/contentcheck/xml_check.h"

namespace harvora::tools {

// The lists are taken by value because their relative names are made absolute in place, before the
// current folder changes: from /work, "required.txt" becomes "/work/required.txt". An empty name
// stays empty.
void CheckGameFolder(const std::string& folder, bool loose, GameFolderLists lists, Findings& findings) {
    const LayoutResult layout = CheckLayout(folder, loose, findings);
    {
        // The inner block ends this reader before GameFiles is built, whose Ready() demands that
        // its own reader be the one registered for the process.
        Lumo::PakInterface xmlReader;
        // A failure needs no finding here, as CheckLayout has already reported an archive that
        // does not open.
        if (xmlReader.AddArchive(folder + "/xml.pak")) {
            for (const std::string& entry : layout.xmlEntries) {
                if (!entry.ends_with(".xml")) continue;
                std::string bytes;
                if (!ReadArchiveEntry(xmlReader, entry, bytes)) {
                    findings.Add("xml.pak", 0, "V2", entry, "cannot be read whole");
                    continue;
                }
                CheckXmlDocument(entry, entry, bytes, findings);
            }
        }
    }
    CheckConfiguration(folder, findings);
    CheckArchiveBudget(folder, lists.archiveBudget, findings);
    // The lists are read once the current folder is the game folder.
    for (std::string* list : {&lists.required, &lists.images, &lists.provenance, &lists.contrast})
        if (!list->empty() && (*list)[0] != '/') *list = platform::current_directory() + "/" + *list;
    // This and the checks above use the folder's path, so they must come before GameFiles changes
    // the current folder, or a relative path would no longer resolve. Further down the path is
    // used only as text in findings.
    CheckProvenance(lists.provenance, folder, layout.mainEntries, layout.xmlEntries, findings);

    // Declared before the sounds and resources, so it is destroyed after them and the game folder
    // stays current while they go.
    GameFiles game(folder);
    if (!game.Ready()) {
        findings.Add(folder, 0, "V3", folder, "the game folder cannot be read as the game reads it");
        return;
    }
    SoundProbe sounds;
    // The run goes on without sound output, so the checks that do not need it still report.
    if (!sounds.Ready()) findings.Add(folder, 0, "V12", folder, "no headless sound output: the sounds cannot be loaded");
    Lumo::ResourceManager resources(nullptr);
    // When the manifests could not be read, the checks below get a null pointer in place of a
    // partly filled resource manager.
    const bool read = CheckManifests(resources, sounds, findings);
    CheckRequired(lists.required, read ? &resources : nullptr, game, sounds, findings);
    CheckWrittenLabels(game, findings);
    CheckCursors(layout.mainEntries, game.LanguagePropertiesFile(), findings);
    const Lumo::ResourceManager* declared = read ? &resources : nullptr;
    CheckFarmCrossReferences(layout.xmlEntries, declared, game, findings);
    CheckGlobalMap(game, findings);
    CheckLocationDocuments(layout.xmlEntries, declared, game.Language(), findings);
    CheckItemsAndSkills(layout.xmlEntries, layout.mainEntries, declared, game, findings);
    CheckLevelUpPanel(game, declared, findings);
    CheckMarks(layout.xmlEntries, findings);
    CheckSounds(layout.mainEntries, sounds, findings);
    CheckMusic(layout.mainEntries, findings);
    CheckImages(lists.images, layout.mainEntries, findings);
    CheckBinaryContent(layout.mainEntries, findings);
    CheckQuestDocuments(layout.xmlEntries, findings);
    WalkQuestDocuments(layout.xmlEntries, game.TextFile(), findings);
    CheckFontGlyphs(lists.required, declared, game, findings);
    CheckContrast(lists.contrast, game, findings);
}

}  // namespace harvora::tools
