/*
 * Compares the provenance list with the game folder in both directions. The rows are walked first,
 * to check that each output, source and licence exists; then the licences are compared with their
 * sources, and last the archive entries are searched for files without a row. Archive names are
 * compared in upper case, so a difference in case alone is no fault.
 */
#include "tools/contentcheck/provenance_check.h"

#include <filesystem>
#include <map>
#include <set>

#include "framework/base/StringUtils.h"
#include "platform/files.h"
#include "tools/contentcheck/attribute_line.h"
#include "tools/contentcheck/check_list.h"
#include "tools/table_reader/table_reader.h"

namespace harvora::tools {

namespace {

std::string Key(const std::string& archiveName) { return Lumo::StringToUpper(archiveName); }

}  // namespace

void CheckProvenance(const std::string& provenanceList, const std::string& gameFolder, const std::vector<std::string>& mainEntries,
                     const std::vector<std::string>& xmlEntries, Findings& findings) {
    const auto rows = ReadCheckList(provenanceList, TableFormat{TableFormat::Split::Tabs, 3, 3}, "V19", "provenance list", findings);
    if (!rows) return;
    // An entry present in both archives counts as main.pak's, since emplace keeps the first.
    std::map<std::string, std::string> archived;  // upper-case entry -> the archive holding it
    for (const std::string& entry : mainEntries) archived.emplace(Key(entry), "main.pak");
    for (const std::string& entry : xmlEntries) archived.emplace(Key(entry), "xml.pak");
    const std::filesystem::path folder(gameFolder);
    std::set<std::string> made;
    // These pointers, like those of the next map, point into the rows read above, which must stay
    // unchanged while the maps are used.
    std::map<std::string, const TableLine*> licencesSeen;  // licence -> the first line naming it
    std::map<std::string, const TableLine*> rowOf;        // output -> its line
    for (const TableLine& row : *rows) {
        rowOf.emplace(row.fields[0], &row);
        const std::string& output = row.fields[0];
        const std::string& source = row.fields[1];
        const std::string& licence = row.fields[2];
        auto fault = [&](const std::string& text) { findings.Add(row.file, row.number, "V19", output, text); };
        const std::string key = Key(ArchiveName(output));
        made.insert(key);
        std::error_code error;
        if (!archived.count(key) && !std::filesystem::is_regular_file(folder / output, error))
            fault("is in neither archive nor beside the program, though the build makes it");
        if (!std::filesystem::exists(source, error)) fault("its source " + source + " does not exist");
        // Each licence is examined once, at the first row naming it. This leaves the loop body for
        // the later rows, so a check meant for every row belongs above it.
        if (!licencesSeen.emplace(licence, &row).second) continue;
        // For a missing file the size call sets the error code instead of throwing, so both halves
        // of the condition are needed: zero for empty, the error for missing.
        if (std::filesystem::file_size(folder / licence, error) == 0 || error)
            fault("its licence " + licence + " is " + (std::filesystem::exists(folder / licence, error) ? "empty" : "missing") +
                  " beside the program");
    }
    // A licence is its maker's text as they wrote it: shipped as its source, byte for byte.
    for (const auto& [licence, firstNaming] : licencesSeen) {
        std::error_code error;
        if (!std::filesystem::is_regular_file(folder / licence, error)) continue;  // said above
        // Looked up by exact spelling, unlike the archive names: the licence column must repeat
        // the output column letter for letter.
        const auto own = rowOf.find(licence);
        if (own == rowOf.end()) {
            findings.Add(firstNaming->file, firstNaming->number, "V19", licence, "the licence has no line of its own: its source is not known");
            continue;
        }
        const TableLine& row = *own->second;
        const auto shipped = platform::read_file((folder / licence).string());
        const auto source = platform::read_file(row.fields[1]);
        // Compared only when both files could be read; a source that does not exist already has
        // its finding from the row loop.
        if (shipped && source && *shipped != *source)
            findings.Add(row.file, row.number, "V19", licence, "the licence differs from its source " + row.fields[1] + ": it ships unchanged");
    }
    // The lookup of the archive below cannot fail, because the map was filled from these same two
    // lists. Loose files are not searched for missing rows.
    for (const std::vector<std::string>* list : {&mainEntries, &xmlEntries})
        for (const std::string& entry : *list)
            if (!made.count(Key(entry)))
                findings.Add(archived.at(Key(entry)), 0, "V19", entry,
                             "no step of the content build makes it: a stray file left in the stage tree");
}

}  // namespace harvora::tools
