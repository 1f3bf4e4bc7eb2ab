/*
 * Checks one XML document in three passes: its raw bytes, a full read with the framework's parser,
 * and a load into the node layer, whose top-level elements are then counted. Byte findings do not
 * keep the parsers from running, but a parser that fails ends the check. The shown name, not the
 * name used for opening, decides which rules hold for the document.
 */
#include "tools/contentcheck/xml_check.h"

#include <cstdio>

#include "framework/base/StringUtils.h"
#include "framework/media/XMLParser.h"
#include "tandry/xml/xml_node.h"

namespace harvora::tools {

namespace {

std::string BaseName(const std::string& name) {
    const std::size_t cut = name.find_last_of("/\\");
    return cut == std::string::npos ? name : name.substr(cut + 1);
}

// For "xml\en\en.xml" the base is "en.xml" and the folder above it "en", two letters that match. A
// bare "en.xml" has no folder, so it is held to the ASCII rules.
bool IsLanguageText(const std::string& name) {
    const std::string base = BaseName(name);
    const std::string parent = name.size() > base.size() + 1 ? BaseName(name.substr(0, name.size() - base.size() - 1)) : "";
    return base.size() > 4 && base.compare(base.size() - 4, 4, ".xml") == 0 && parent + ".xml" == base &&
           parent.size() == 2;  // xml\<language>\<language>.xml
}

bool MayHoldSeveralTopElements(const std::string& name) {
    const std::string base = BaseName(name);
    // "properties_" is 11 characters and ".xml" 4, so a size above 15 asks for at least one
    // character between them.
    return base == "items.xml" || base == "skills.xml" || base == "properties.xml" ||
           (base.rfind("properties_", 0) == 0 && base.size() > 15);
}

std::string Hex(unsigned value) {
    char text[12];
    std::snprintf(text, sizeof text, value > 0xFF ? "U+%04X" : "0x%02X", value);
    return text;
}

// The byte rules, line by line.
void CheckBytes(const std::string& shown, const std::string& bytes, Findings& findings) {
    const bool utf8 = IsLanguageText(shown);
    std::size_t i = 0;
    if (utf8) {
        if (bytes.rfind("\xEF\xBB\xBF", 0) != 0) findings.Add(shown, 1, "V2", BaseName(shown), "no UTF-8 byte-order mark");
        else i = 3;
    } else if (bytes.rfind("\xEF\xBB\xBF", 0) == 0) {
        // The mark is skipped after it is reported; otherwise its first byte would end the scan as
        // not ASCII and the rest would go unchecked.
        findings.Add(shown, 1, "V2", BaseName(shown), "a byte-order mark in an ASCII document");
        i = 3;
    }
    int line = 1;
    for (; i < bytes.size(); ++i) {
        const auto byte = static_cast<unsigned char>(bytes[i]);
        if (byte == '\n') {
            ++line;
            continue;
        }
        unsigned code = byte;
        if (utf8 && byte >= 0x80) {
            // Two-byte sequences reach U+07FF; the text may use U+0080 to U+00FF only.
            const auto next = i + 1 < bytes.size() ? static_cast<unsigned char>(bytes[i + 1]) : 0;
            // A lead byte at the very end gets 0 as its next byte and fails here too. The scan
            // stops at the first such byte, so a file in another encoding gives one finding and
            // not one for each character.
            if ((byte & 0xE0) != 0xC0 || (next & 0xC0) != 0x80) {
                findings.Add(shown, line, "V2", BaseName(shown), "byte " + Hex(byte) + " is not UTF-8 of U+0080 to U+00FF");
                return;
            }
            // Bytes C3 A9 give (3 << 6) | 0x29 = 0xE9. The extra step of i passes over the second
            // byte.
            code = ((byte & 0x1Fu) << 6) | (next & 0x3Fu);
            ++i;
        }
        // Codes 0x7F to 0x9F are refused in both kinds of document, though the decoding above
        // accepts U+0080 to U+009F.
        const bool allowed = code == '\t' || code == '\r' || (code >= 0x20 && code <= 0x7E) || (utf8 && code >= 0xA0 && code <= 0xFF);
        if (!allowed) {
            findings.Add(shown, line, "V2", BaseName(shown),
                         (utf8 ? "character " : "byte ") + Hex(code) + (utf8 ? " is outside U+0020 to U+00FF" : " is not ASCII"));
            return;
        }
        if (code == '&') findings.Add(shown, line, "V2", BaseName(shown), "'&': no entities in content");
        // From here on a finding does not end the scan. Near the end compare() sees a shorter
        // tail, which simply does not match.
        if (bytes.compare(i, 4, "<!--") == 0 && (i + 4 >= bytes.size() || bytes[i + 4] != ' '))
            findings.Add(shown, line, "V2", BaseName(shown), "a comment opens without a blank after \"<!--\"");
        if (bytes.compare(i, 3, "/\">") == 0)
            findings.Add(shown, line, "V2", BaseName(shown), "a value ends in '/' right before '>'");
    }
}

}  // namespace

void CheckXmlDocument(const std::string& shownName, const std::string& openName, const std::string& bytes,
                      Findings& findings) {
    CheckBytes(shownName, bytes, findings);

    Lumo::XMLParser parser;
    if (!parser.OpenFile(openName)) {
        findings.Add(shownName, 0, "V2", BaseName(shownName), "the framework's reader cannot open it");
        return;
    }
    Lumo::XMLElement element;
    // The elements are dropped: an error shows only once the parser reaches it, so the document is
    // read to its end, and HasFailed() then tells a fault from a normal end.
    while (parser.ReadNextElement(element)) {
    }
    if (parser.HasFailed()) {
        findings.Add(shownName, parser.GetCurrentLine(), "V2", BaseName(shownName),
                     Lumo::NarrowString(parser.GetErrorText()));
        return;
    }
    tovek::tandry::xml::XmlNodeReader document;
    if (!document.load(openName)) {
        findings.Add(shownName, 0, "V2", BaseName(shownName), "the node layer does not read it");
        return;
    }
    // A property file may be empty: its manager then has no group yet.
    const std::string base = BaseName(shownName);
    if (document.nodes().empty() && base.rfind("properties", 0) != 0)
        findings.Add(shownName, 0, "V2", base, "no element");
    if (document.nodes().size() > 1 && !MayHoldSeveralTopElements(shownName))
        findings.Add(shownName, 0, "V2", BaseName(shownName),
                     std::to_string(document.nodes().size()) + " top-level elements (one, but in items, skills and property files)");
}

}  // namespace harvora::tools
