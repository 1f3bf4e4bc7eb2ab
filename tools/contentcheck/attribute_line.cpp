/*
 * Finds the line of an attribute by reading the document element by element, and turns paths into
 * the archive's spelling.
 */
#include "tools/contentcheck/attribute_line.h"

#include "framework/media/XMLParser.h"

namespace harvora::tools {

int AttributeLine(const std::string& file, const std::string& path, const std::string& key) {
    Lumo::XMLParser parser;
    if (!parser.OpenFile(file)) return 0;
    Lumo::XMLElement element;
    const std::wstring wideKey(key.begin(), key.end());
    while (parser.ReadNextElement(element)) {
        if (element.kind != Lumo::ElementKind::StartTag) continue;
        // An element's path holds only its parents: "root/cursors" and "normal" make
        // "root/cursors/normal", while the outermost element has an empty path and stands alone.
        const std::wstring full = element.path.empty() ? element.value : std::wstring(element.path) + L"/" + element.value;
        if (std::string(full.begin(), full.end()) == path && element.attributes.count(wideKey)) return parser.GetCurrentLine();
    }
    return 0;
}

std::string ArchiveName(std::string path) {
    for (char& c : path)
        if (c == '/') c = '\\';
    return path;
}

}  // namespace harvora::tools
