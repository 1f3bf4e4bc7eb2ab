#include "tools/contentcheck/font_glyph_check.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <optional>
#include <regex>
#include <set>
#include <vector>

#include "framework/media/PakFileFunctions.h"
#include "framework/media/ResourceManager.h"
#include "tandry/properties/property_manager_registry.h"
#include "tandry/skin/skin.h"
#include "tandry/xml/xml_node.h"
#include "tools/contentcheck/attribute_line.h"
#include "tools/contentcheck/farm_data.h"
#include "tools/contentcheck/font_glyphs.h"
#include "tools/contentcheck/manifest_check.h"
#include "tools/table_reader/table_reader.h"

namespace harvora::tools {

namespace {

// A font one line names: how the message calls it and its glyphs (null: a system font, which
// is not checked, or one that did not load, which its own finding names).
struct DrawingFont {
    std::string name;
    const FontGlyphs* glyphs = nullptr;
};

// One text of the text file: "root/pause/@text", its element path, its key and its value.
struct PackText {
    std::string path;
    std::string element;
    std::string key;
    std::wstring value;
};

void CollectTexts(const std::vector<tovek::tandry::xml::NodePtr>& nodes, const std::string& parent, std::vector<PackText>& out) {
    for (const tovek::tandry::xml::NodePtr& node : nodes) {
        const std::string element = parent.empty() ? node->name : parent + "/" + node->name;
        for (const tovek::tandry::xml::Attribute& attribute : node->attributes)
            out.push_back({element + "/@" + attribute.name(), element, attribute.name(), attribute.value()});
        CollectTexts(node->children, element, out);
    }
}

// "'a'" for a printable ASCII character, "U+0085" for any other.
std::string CharacterName(wchar_t c) {
    if (c > 0x20 && c < 0x7F) return std::string("'") + static_cast<char>(c) + "'";
    char code[16];
    std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(c) & 0xFFFFu);
    return code;
}

// The fonts of the lines, loaded once each, and the findings about the fonts themselves.
class FontShelf {
public:
    FontShelf(const Lumo::ResourceManager* resources, tovek::tandry::Skin& skin, const GameFiles& game, Findings& findings)
        : resources_(resources), skin_(skin), propertiesFile_(game.LanguagePropertiesFile()), findings_(findings) {}

    // Every font of a line's third field that is known.
    std::vector<DrawingFont> Resolve(const TableLine& line) {
        std::vector<DrawingFont> fonts;
        const std::string& list = line.fields[2];
        for (std::size_t start = 0; start <= list.size();) {
            const std::size_t comma = std::min(list.find(',', start), list.size());
            const std::string source = list.substr(start, comma - start);
            start = comma + 1;
            if (source.rfind("button:", 0) == 0 || source.rfind("style:", 0) == 0) {
                const std::string entry = source.substr(source.find(':') + 1);
                std::string style = source[0] == 's' ? entry : skin_.raw_value(entry, "button_style");
                if (style.empty()) style = entry;
                for (const char* key : {"normal_font", "active_font", "disabled_font"}) FromProperty(style, key, fonts);
            } else if (const std::size_t at = source.find("/@"); at != std::string::npos) {
                FromProperty(source.substr(0, at), source.substr(at + 2), fonts);
            } else if (!FromId(source, source, fonts) && resources_) {
                // The screen asks the resource lists for this id and, finding nothing, draws
                // with a fallback of its own: a font nobody chose.
                findings_.Add(line.file, line.number, "V18", source, "no resource list declares this font");
            }
        }
        return fonts;
    }

private:
    void FromProperty(const std::string& group, const std::string& key, std::vector<DrawingFont>& fonts) {
        const std::optional<std::string> value = PropertyValue(tovek::tandry::lang_property_manager(), group, key);
        const std::string entry = group + "/@" + key;
        // Without the entry the holder falls back to a default of the code's: the property
        // audit names the missing key, and the font is not known here.
        if (!value || value->empty()) return;
        if (resources_ && resources_->GetFontMap().count(*value)) {
            FromId(*value, *value + " (named by " + entry + ")", fonts);
        } else if (Lumo::PakFileExists(LanguageFormPath(*value))) {
            fonts.push_back({*value + " (named by " + entry + ")", Descriptor(LanguageFormPath(*value), *value)});
        } else if (reported_.insert(entry).second) {
            findings_.Add(ArchiveName(propertiesFile_), AttributeLine(propertiesFile_, group, key), "V18", entry,
                          "\"" + *value + "\" is neither a font id nor a font descriptor of the game");
        }
    }

    // False when the resource lists do not declare the id itself (a "!ref" to a missing
    // font is V3's finding).
    bool FromId(const std::string& id, const std::string& name, std::vector<DrawingFont>& fonts) {
        if (!resources_) return true;  // the resource lists did not read: V3 says why
        std::string target = id;
        for (int hops = 0; hops < 16; ++hops) {
            const auto found = resources_->GetFontMap().find(target);
            if (found == resources_->GetFontMap().end()) break;
            const auto& font = static_cast<const Lumo::ResourceManager::FontRes&>(*found->second);
            if (font.systemFont) {
                fonts.push_back({name, nullptr});
                return true;
            }
            if (font.path.rfind("!ref:", 0) == 0) {
                target = font.path.substr(5);
                continue;
            }
            fonts.push_back({name, font.imagePath.empty() ? Descriptor(LanguageFormPath(font.path), target) : Strip(font)});
            return true;
        }
        return target != id;
    }

    // The descriptor's glyphs; a descriptor that is there but does not read, or writes a
    // kerning value the reader would wrap, is a finding once.
    const FontGlyphs* Descriptor(const std::string& path, const std::string& id) {
        auto found = fonts_.find(path);
        if (found == fonts_.end()) {
            found = fonts_.emplace(path, std::make_unique<FontGlyphs>(FontGlyphs::FromDescriptor(path))).first;
            const FontGlyphs& font = *found->second;
            if (!font.Error().empty() && Lumo::PakFileExists(path)) findings_.Add(ArchiveName(path), 0, "V18", id, font.Error());
            for (const KerningFault& fault : font.KerningFaults())
                findings_.Add(ArchiveName(path), fault.line, "V18", id,
                              "the kerning of \"" + fault.pair + "\" is " + std::to_string(fault.value) +
                                  ", outside -128..127 (the font would take it as " +
                                  std::to_string(static_cast<std::int8_t>(fault.value & 0xFF)) + ")");
        }
        return found->second->Error().empty() ? found->second.get() : nullptr;
    }

    // A strip that does not load is V3's finding.
    const FontGlyphs* Strip(const Lumo::ResourceManager::FontRes& font) {
        const std::string key = font.imagePath + "|" + font.path;
        auto found = fonts_.find(key);
        if (found == fonts_.end())
            found = fonts_.emplace(key, std::make_unique<FontGlyphs>(FontGlyphs::FromStrip(font.imagePath, font.path))).first;
        return found->second->Error().empty() ? found->second.get() : nullptr;
    }

    const Lumo::ResourceManager* resources_;
    tovek::tandry::Skin& skin_;
    std::string propertiesFile_;
    Findings& findings_;
    std::map<std::string, std::unique_ptr<FontGlyphs>> fonts_;
    std::set<std::string> reported_;
};

// The fonts that draw the text: those of its exact lines, else those of its longest "*" line.
std::vector<const std::vector<DrawingFont>*> FontsOf(const PackText& text, const std::vector<TableLine>& lines,
                                                     const std::vector<std::vector<DrawingFont>>& fonts) {
    std::vector<const std::vector<DrawingFont>*> exact;
    const std::vector<DrawingFont>* widest = nullptr;
    std::size_t longest = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string& pattern = lines[i].fields[1];
        if (pattern == text.path) {
            exact.push_back(&fonts[i]);
        } else if (pattern.size() >= 2 && pattern.ends_with("/*")) {
            const std::string prefix = pattern.substr(0, pattern.size() - 1);
            if (text.path.rfind(prefix, 0) == 0 && prefix.size() > longest) {
                longest = prefix.size();
                widest = &fonts[i];
            }
        }
    }
    if (exact.empty() && widest) exact.push_back(widest);
    return exact;
}

}  // namespace

void CheckFontGlyphs(const std::string& requiredList, const Lumo::ResourceManager* resources, const GameFiles& game,
                     Findings& findings) {
    // A list that does not read is V4's finding.
    std::vector<TableLine> lines;
    try {
        for (TableLine& line : ReadTable(requiredList, TableFormat{TableFormat::Split::Blanks, 3, 3}))
            if (line.fields[0] == "drawn") lines.push_back(std::move(line));
    } catch (const TableError&) {
        return;
    }
    if (lines.empty()) return;

    const std::string textFile = game.TextFile();
    tovek::tandry::Skin skin(nullptr, game.SkinFile(), game.Language(), textFile, false);
    FontShelf shelf(resources, skin, game, findings);
    std::vector<std::vector<DrawingFont>> fonts;
    for (const TableLine& line : lines) fonts.push_back(shelf.Resolve(line));

    std::vector<PackText> texts;
    CollectTexts(tovek::tandry::xml::XmlNodeReader(textFile).nodes(), "", texts);
    // The screens replace placeholders before drawing.
    const std::wregex placeholder(L"%[A-Za-z0-9_]+%");
    for (const PackText& text : texts) {
        const std::wstring drawn = std::regex_replace(text.value, placeholder, L"");
        for (const std::vector<DrawingFont>* list : FontsOf(text, lines, fonts)) {
            for (const DrawingFont& font : *list) {
                if (!font.glyphs) continue;
                std::set<wchar_t> lacking;
                for (wchar_t c : drawn)
                    if (c != L'\n' && !font.glyphs->Draws(c)) lacking.insert(c);
                if (lacking.empty()) continue;
                std::string names;
                for (wchar_t c : lacking) names += (names.empty() ? "" : ", ") + CharacterName(c);
                findings.Add(ArchiveName(textFile), AttributeLine(textFile, text.element, text.key), "V18", text.path,
                             "has " + names + ", which the font " + font.name + " lacks");
            }
        }
    }
}

}  // namespace harvora::tools
