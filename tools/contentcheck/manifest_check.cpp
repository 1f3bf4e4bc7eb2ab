/*
 * Reads the resource lists into the framework's manager and tests that what each record names can
 * be found and loaded, adding V3 findings where it cannot. Each list is gone through twice: a walk
 * with the XML parser notes the line of each entry, then the manager reads the list itself. The
 * two are joined by group and by position within the group, which is how a finding gets its line.
 * The manager stays filled for the caller. A missing or unreadable list ends the check with false
 * before any record is tested.
 */
#include "tools/contentcheck/manifest_check.h"

#include <map>
#include <regex>
#include <vector>

#include "framework/media/ImageLib.h"
#include "framework/media/ImageLinkTable.h"
#include "framework/media/PakFileFunctions.h"
#include "framework/media/ResourceManager.h"
#include "framework/media/XMLParser.h"
#include "platform/files.h"
#include "tandry/skin/resource_manager.h"
#include "tools/contentcheck/attribute_line.h"

namespace harvora::tools {

namespace {

// The order counts: entries that the second list adds to a group are noted after those of the
// first.
const char* const kManifests[] = {"xml/resource.xml", "xml/resource_en.xml"};

using Res = Lumo::ResourceManager::BaseRes;

// Where each entry of a group is written, in declaration order, across both lists.
struct EntryLine {
    std::string file;
    int line = 0;
};

// One walk over a list with the framework's reader: the lines of the entries, and a group
// that does not begin with SetDefaults.
void WalkManifest(const std::string& path, std::map<std::string, std::vector<EntryLine>>& lines, Findings& findings) {
    // A list that does not open, or breaks off in the middle, ends the walk without a finding; the
    // manager reads the same list next and its error is the one reported.
    Lumo::XMLParser parser;
    if (!parser.OpenFile(path)) return;
    const std::string file = ArchiveName(path);
    std::string group;
    bool first = false;
    Lumo::XMLElement element;
    while (parser.ReadNextElement(element)) {
        if (element.kind != Lumo::ElementKind::StartTag) continue;
        const std::wstring& name = element.value;
        if (name == L"Resources") {
            const auto id = element.attributes.find(L"id");
            // Each wide character is cut to a single char, so a group's id has to be plain ASCII
            // to match the manager's name for it.
            group = id == element.attributes.end() ? std::string() : std::string(id->second.begin(), id->second.end());
            first = true;
            continue;
        }
        // The flag holds just for the first start tag after "Resources", so a group gets at most
        // one such finding.
        if (first && name != L"SetDefaults")
            findings.Add(file, parser.GetCurrentLine(), "V3", group,
                         "the group does not begin with its own SetDefaults (the defaults of the group before it would apply)");
        first = false;
        // Only tags that become records may be counted. Noting any other tag, such as SetDefaults,
        // would shift the lines of the entries after it.
        if (name == L"Image" || name == L"Sound" || name == L"Font")
            lines[group].push_back({file, parser.GetCurrentLine()});
    }
}

// "text on Line 12 in File 'xml/resource.xml'" as file, line and text.
void AddReadError(const std::string& error, const std::string& fallbackFile, Findings& findings) {
    static const std::regex withLine("(.*) on Line ([0-9]+) in File '(.*)'");
    std::smatch match;
    if (std::regex_match(error, match, withLine))
        findings.Add(ArchiveName(match[3]), std::stoi(match[2]), "V3", "resource list", match[1]);
    else
        findings.Add(fallbackFile, 0, "V3", "resource list", error);
}

// The record's path after the in-house manager's choice of its language form.
std::string PlayedPath(const Res& record) { return LanguageFormPath(record.path); }

}  // namespace

// The manager function rewrites the path inside a record, so it is given a throwaway one and the
// real record keeps its listed path.
std::string LanguageFormPath(const std::string& path) {
    Lumo::ResourceManager::FontRes copy;
    copy.path = path;
    tovek::tandry::prefer_language_file(copy);
    return copy.path;
}

// Groups other than "Loading" and "Common" share rank 2, so neither of two such groups counts as
// loaded before the other, and no group counts as before itself.
bool GroupLoadedBefore(const std::string& earlier, const std::string& later) {
    auto rank = [](const std::string& group) { return group == "Loading" ? 0 : group == "Common" ? 1 : 2; };
    return rank(earlier) < rank(later);
}

bool CheckManifests(Lumo::ResourceManager& manager, SoundProbe& sounds, Findings& findings) {
    std::map<std::string, std::vector<EntryLine>> lines;
    for (const char* manifest : kManifests) {
        if (!Lumo::PakFileExists(manifest)) {
            findings.Add(ArchiveName(manifest), 0, "V3", manifest, "missing");
            return false;
        }
        WalkManifest(manifest, lines, findings);
        if (!manager.ReadManifestFile(manifest)) {
            AddReadError(manager.GetLastErrorText(), ArchiveName(manifest), findings);
            return false;
        }
    }

    for (const char* group : {"Loading", "Common"}) {
        const Lumo::ResourceManager::ResList* entries = manager.GetGroupEntries(group);
        if (!entries || entries->empty())
            findings.Add("xml\\resource.xml", 0, "V3", group, "the group is missing or empty (its loading shows 0 of 0)");
    }

    // The maps are ordered by id and serve only to learn which groups exist. Each group's own list
    // is then copied once, because the line lookup and the "!ref" test depend on positions in it.
    std::map<std::string, std::vector<const Res*>> groups;
    for (const auto* map : {&manager.GetImageMap(), &manager.GetSoundMap(), &manager.GetFontMap()})
        for (const auto& [id, record] : *map)
            if (groups.find(record->group) == groups.end())
                if (const Lumo::ResourceManager::ResList* entries = manager.GetGroupEntries(record->group))
                    groups[record->group].assign(entries->begin(), entries->end());

    for (const auto& [group, entries] : groups) {
        const std::vector<EntryLine>& where = lines[group];
        for (std::size_t i = 0; i < entries.size(); ++i) {
            const Res& record = *entries[i];
            const EntryLine at = i < where.size() ? where[i] : EntryLine{"xml\\resource.xml", 0};
            auto fault = [&](const std::string& text) { findings.Add(at.file, at.line, "V3", record.id, text); };
            // Such records are skipped, yet they still take up an index in the group's list.
            if (record.programMade) continue;
            const std::string path = PlayedPath(record);
            if (record.kind == Lumo::ResourceManager::kImageRes) {
                // The application asks for a link into an atlas before the picture files.
                const bool linked = Lumo::ImageLinkTable::Instance().ResolveImageLink(path, false) != nullptr;
                if (!linked && !Lumo::LoadImageByName(path, false)) fault("no image decodes at \"" + record.path + "\"");
            } else if (record.kind == Lumo::ResourceManager::kSoundRes) {
                if (!sounds.LoadsByName(path)) fault("no sound loads at \"" + record.path + "\" as the game loads it");
            } else {
                // The cast is valid because images and sounds were handled above and fonts are the
                // one kind left.
                const auto& font = static_cast<const Lumo::ResourceManager::FontRes&>(record);
                if (font.systemFont) continue;
                // The prefix is five characters long, so "!ref:title" gives the target "title".
                if (font.path.rfind("!ref:", 0) == 0) {
                    const std::string target = font.path.substr(5);
                    const auto found = manager.GetFontMap().find(target);
                    bool before = false;
                    if (found != manager.GetFontMap().end()) {
                        const Res& declared = *found->second;
                        if (declared.group == group) {
                            // Within the same group only entries ahead of this one count, so a
                            // font that names itself or a later one is a fault.
                            for (std::size_t j = 0; j < i && !before; ++j) before = entries[j] == &declared;
                        } else {
                            before = GroupLoadedBefore(declared.group, group);
                        }
                    }
                    if (!before) fault("\"" + target + "\" is not a font declared before it or in a group loaded before");
                } else if (!font.imagePath.empty()) {
                    // The strip image is looked up as written, while the width file is looked up
                    // in its language form when there is one. The width test asks the disk and not
                    // the archive.
                    if (!Lumo::LoadImageByName(font.imagePath, false)) fault("no strip image decodes at \"" + font.imagePath + "\"");
                    if (!platform::exists(path))
                        fault("the width file \"" + font.path + "\" is not loose beside the program (width files are read from disk)");
                } else if (!Lumo::PakFileExists(path)) {
                    fault("no font descriptor at \"" + record.path + "\"");
                }
            }
        }
    }
    // True means that the lists were read; records may still have findings.
    return true;
}

}  // namespace harvora::tools
