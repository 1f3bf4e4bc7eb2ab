// Fuzz target for the XML reader: the input is a document read to its end or its first
// error. Start and end tags must pair up along the reported paths.
#include <cstddef>
#include <cstdint>
#include <string>

#include "framework/media/XMLParser.h"
#include "fuzz/media_fuzz_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string path = media_fuzz::scratch().Write("input.xml", data, size);
    Lumo::XMLParser parser;
    if (!parser.OpenFile(path)) return 0;
    Lumo::XMLElement element;
    int depth = 0;
    int line = parser.GetCurrentLine();
    while (parser.ReadNextElement(element)) {
        media_fuzz::Check(element.kind != Lumo::ElementKind::None && element.kind != Lumo::ElementKind::Comment,
                          "only tags, text and instructions are handed out");
        if (element.kind == Lumo::ElementKind::StartTag) ++depth;
        if (element.kind == Lumo::ElementKind::EndTag) {
            media_fuzz::Check(depth > 0, "an end tag closes an open start tag");
            --depth;
        }
        media_fuzz::Check(parser.GetCurrentLine() >= line, "lines only grow");
        line = parser.GetCurrentLine();
    }
    if (parser.HasFailed()) media_fuzz::Check(!parser.GetErrorText().empty(), "a failure has a text");
    return 0;
}
