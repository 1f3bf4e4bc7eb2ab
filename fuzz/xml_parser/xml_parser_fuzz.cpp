// Fuzz target for the XML reader: the input is a document read to its end or its first
// error. Start and end tags must pair up along the reported paths: a start tag opens a level
// of the path for each slash-separated part of its name, an end tag closes one, and every
// element reports the path of the levels open, never deeper than the reader's limit.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "framework/media/XMLParser.h"
#include "fuzz/media_fuzz_file.h"

namespace {

// Levels of a path: its slash-separated parts, none for the empty path.
std::size_t Levels(std::wstring_view path) {
    return path.empty() ? 0 : static_cast<std::size_t>(std::count(path.begin(), path.end(), L'/')) + 1;
}

// The path the element after `previous` (read with `previousPath`) must report.
void CheckStep(Lumo::ElementKind previous, std::wstring_view previousPath, std::wstring_view path) {
    if (previous == Lumo::ElementKind::StartTag) {
        // The tag's name as written joined the path.
        media_fuzz::Check(path.substr(0, previousPath.size()) == previousPath &&
                              (previousPath.empty() || path.size() > previousPath.size()) &&
                              (previousPath.empty() || path[previousPath.size()] == L'/'),
                          "a start tag opens its name below the path it was read in");
    } else if (previous == Lumo::ElementKind::EndTag) {
        const std::size_t slash = previousPath.rfind(L'/');
        media_fuzz::Check(path == previousPath.substr(0, slash == std::wstring_view::npos ? 0 : slash),
                          "an end tag closes the last level of its path");
    } else {
        media_fuzz::Check(path == previousPath, "text and instructions leave the path");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string path = media_fuzz::scratch().Write("input.xml", data, size);
    Lumo::XMLParser parser;
    if (!parser.OpenFile(path)) return 0;
    Lumo::XMLElement element;
    Lumo::ElementKind previous = Lumo::ElementKind::None;
    std::wstring previousPath;
    int line = parser.GetCurrentLine();
    while (parser.ReadNextElement(element)) {
        media_fuzz::Check(element.kind != Lumo::ElementKind::None && element.kind != Lumo::ElementKind::Comment,
                          "only tags, text and instructions are handed out");
        if (previous == Lumo::ElementKind::None) media_fuzz::Check(element.path.empty(), "a document starts outside every element");
        else CheckStep(previous, previousPath, element.path);
        media_fuzz::Check(Levels(element.path) <= Lumo::XMLParser::kMaxDepth, "no deeper than the limit");
        if (element.kind == Lumo::ElementKind::EndTag) media_fuzz::Check(!element.path.empty(), "an end tag closes an open level");
        previous = element.kind;
        previousPath = element.path;
        media_fuzz::Check(parser.GetCurrentLine() >= line, "lines only grow");
        line = parser.GetCurrentLine();
    }
    if (parser.HasFailed()) media_fuzz::Check(!parser.GetErrorText().empty(), "a failure has a text");
    return 0;
}
