#pragma once
// Where an XML document of the game sets a value, for the line of a finding.
#include <string>

namespace harvora::tools {

// The line of the file (read with the framework's reader) where the start tag of the element
// of the path, such as "root/cursors/normal", ends when the element carries the attribute; 0
// when it does not. A tag written over several lines (as the property managers write them)
// ends a line or a few below its attribute.
int AttributeLine(const std::string& file, const std::string& path, const std::string& key);

// "xml/en/skin_en.xml" as the archive names it: "xml\en\skin_en.xml".
std::string ArchiveName(std::string path);

}  // namespace harvora::tools
