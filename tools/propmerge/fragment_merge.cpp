/*
 * Reads a fragment as raw text first and as XML second: the header decides whether it belongs
 * here, the bytes and repeated keys are checked on the text, and then the parser walks the
 * elements with a stack of group paths. Each element with attributes becomes a group of the
 * manager at once, so a fault found later leaves the groups before it in the manager, and a caller
 * that catches the error must not save it. The counters and the places of definition live as long
 * as the FragmentMerge, so the order of the Add calls decides the numbers.
 */
#include "tools/propmerge/fragment_merge.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <regex>
#include <set>
#include <vector>

#include "framework/media/XMLParser.h"
#include "tandry/properties/tandry_property_manager.h"
#include "tandry/xml/xml_text.h"
#include "tools/table_reader/table_reader.h"

namespace harvora::tools {

namespace {

// Fragments hold ASCII only, so every character narrows to its own byte.
std::string Narrow(const std::wstring& text) { return std::string(text.begin(), text.end()); }

std::string ReadWhole(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw TableError(path, 0, "cannot be read");
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Property files of this game are ASCII, and an entity would be decoded on one reading and
// not on another: both are refused where they stand.
void CheckBytes(const std::string& path, const std::string& text) {
    int line = 1;
    // The line count moves on at the newline itself, so a fault is reported on the line it stands
    // in. The unsigned byte matters: with a signed char, 0xE9 would be negative and print as
    // 0xFFFFFFE9.
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte == '\n') {
            ++line;
            continue;
        }
        if (byte == '&') throw TableError(path, line, "'&' (no entity in property fragments)");
        if ((byte < 0x20 && byte != '\t' && byte != '\r') || byte > 0x7E) {
            char code[8];
            std::snprintf(code, sizeof code, "0x%02X", byte);
            throw TableError(path, line, std::string("byte ") + code + " is not printable ASCII");
        }
    }
}

// The game's XML reader keeps the later of two values of one name in a tag, silently: a key
// set twice in one element is refused where it is set the second time.
void CheckKeysOnce(const std::string& path, const std::string& text) {
    // The name must start with a letter or underscore, so end tags, "<?" and "<!" do not match.
    static const std::regex startTag(R"(<[A-Za-z_][^<>]*>)");
    static const std::regex attribute(R"(([^\s=<>]+)\s*=\s*"[^"]*")");
    const std::sregex_iterator end;
    for (auto tag = std::sregex_iterator(text.begin(), text.end(), startTag); tag != end; ++tag) {
        const std::string body = tag->str();
        std::set<std::string> keys;
        for (auto key = std::sregex_iterator(body.begin(), body.end(), attribute); key != end; ++key) {
            if (keys.insert((*key)[1]).second) continue;
            const auto at = text.begin() + tag->position() + key->position();
            throw TableError(path, 1 + static_cast<int>(std::count(text.begin(), at, '\n')),
                             "key \"" + (*key)[1].str() + "\" set twice in one element");
        }
    }
}

}  // namespace

void FragmentMerge::Add(const std::string& path) {
    const std::string text = ReadWhole(path);
    // Comes before the checks, so a fragment of the other manager is passed over without its bytes
    // being looked at.
    if (ReadFragmentHeader(path, text) != wanted_) return;
    CheckBytes(path, text);
    CheckKeysOnce(path, text);

    Lumo::XMLParser parser;
    // The parser opens the file by its path and does not use the text read above.
    if (!parser.OpenFile(path)) throw TableError(path, 0, "cannot be read");
    // The group names of the open elements below <fragment>; the first entry stands for
    // <fragment> itself.
    std::vector<std::string> open;
    // An empty stack means either that <fragment> has not come yet or that it is closed; this flag
    // tells the two apart and refuses a second top element.
    bool fragmentSeen = false;
    Lumo::XMLElement element;
    while (parser.ReadNextElement(element)) {
        const int line = parser.GetCurrentLine();
        const auto fail = [&](const std::string& what) { throw TableError(path, line, what); };
        switch (element.kind) {
            case Lumo::ElementKind::StartTag: {
                const std::string name = Narrow(element.value);
                if (open.empty()) {
                    if (fragmentSeen) fail("<" + name + "> lies outside <fragment>");
                    fragmentSeen = true;
                    open.emplace_back();
                    break;
                }
                if (!tovek::tandry::is_xml_name(name)) fail("\"" + name + "\" cannot be an element name");
                // A child of <fragment> has an empty parent path and gets no leading slash:
                // "root", then "root/main_menu".
                std::string group = open.back().empty() ? name : open.back() + "/" + name;
                // The counter belongs to the path before the number is added and starts at 0, so
                // the first "root/bouquet." becomes "root/bouquet.00001". A parent's own number is
                // part of the path, so children of different numbered elements count apart.
                if (group.back() == '.') {
                    char number[8];
                    std::snprintf(number, sizeof number, "%05u", ++numbering_[group]);
                    group += number;
                }
                // Pushed before the attributes are looked at, so the end tag of an element without
                // any pops its own entry.
                open.push_back(group);
                // An element without attributes makes no group and is not recorded, so several
                // fragments can each open the same <root>. A numbered one has used up its number
                // all the same.
                if (element.attributes.empty()) break;
                const std::string where = path + ":" + std::to_string(line);
                // emplace leaves an earlier entry as it is, so on a clash it still holds the place
                // to name in the message.
                const auto [first, added] = definedAt_.emplace(group, where);
                if (!added) fail("group " + group + " defined twice (first at " + first->second + ")");
                auto properties = manager_.create_properties(group);
                for (const auto& [key, value] : element.attributes) {
                    const std::string narrowKey = Narrow(key);
                    if (!tovek::tandry::is_xml_name(narrowKey)) fail("\"" + narrowKey + "\" cannot be a key");
                    properties->add_property(std::make_shared<tovek::properties::Property>(narrowKey, Narrow(value)));
                }
                break;
            }
            case Lumo::ElementKind::EndTag:
                if (!open.empty()) open.pop_back();
                break;
            case Lumo::ElementKind::Text:
                throw TableError(path, line,
                                 "text \"" + Narrow(element.value) + "\" between elements (values are attributes)");
            case Lumo::ElementKind::Instruction:
                // Outside the fragment an instruction such as the XML declaration is passed over.
                if (!open.empty()) fail("a processing instruction inside the fragment");
                break;
            default:
                break;
        }
    }
    // The loop also ends on a parse error. That is asked first, since an error can leave elements
    // open and would otherwise be reported as a missing end.
    if (parser.HasFailed()) throw TableError(path, parser.GetCurrentLine(), Narrow(parser.GetErrorText()));
    if (!open.empty()) throw TableError(path, parser.GetCurrentLine(), "the fragment ends inside an element");
}

}  // namespace harvora::tools
