/*
 * Loads a bitmap font through the framework's own reader, with no application behind it, and
 * answers whether the font draws a given character. FromDescriptor runs a reader subclass that
 * puts each layer picture in the reader's cache before the framework asks for it; FromStrip
 * decodes one strip and hands it over with its width file. Both leave the loaded data in the
 * returned object, or a text in Error(), and once that text is set Draws answers false for every
 * character.
 */
#include "tools/contentcheck/font_glyphs.h"

#include <cstdint>
#include <utility>

#include "framework/base/PathUtils.h"
#include "framework/base/StringUtils.h"
#include "framework/display/MemoryImage.h"
#include "framework/media/FontData.h"
#include "framework/media/ImageLib.h"

namespace harvora::tools {

namespace {

// The picture of the file as a plain image the font can measure its rectangles against; null
// when it does not decode.
std::unique_ptr<Lumo::MemoryImage> GlyphPicture(const std::string& path) {
    const Lumo::ImagePtr pixels = Lumo::LoadImageByName(path, false);
    if (!pixels) return nullptr;
    auto picture = std::make_unique<Lumo::MemoryImage>(nullptr);
    if (!picture->SetBits(pixels->GetBits(), pixels->GetWidth(), pixels->GetHeight())) return nullptr;
    return picture;
}

// The framework's descriptor reader with no application behind it: it hands the reader the
// layer pictures itself, keeps the reports instead of showing them, and notes the kerning
// values the reader would wrap.
class GlyphReader : public Lumo::FontData {
public:
    std::string report;
    std::vector<KerningFault> kerning;

    // Keeps the first report; later ones are dropped, since they may only follow from it.
    // FromDescriptor puts the kept text into the font's error.
    bool ReportError(const std::wstring& text) override {
        if (report.empty()) report = Lumo::NarrowStringReplacing(text) + " (line " + std::to_string(currentLine) + ")";
        return false;
    }

    // Acts before the base class runs the same statement, because the base must already find the
    // picture in its cache. The kerning values are likewise read here as written. Statements of
    // another shape pass through untouched.
    bool RunCommand(Lumo::ListDataElement* statement) override {
        const auto& items = statement->items;
        // The cast below holds only for a single element, so an empty statement or one that starts
        // with a list is left to the base class.
        if (!items.empty() && !items[0]->isList) {
            const std::wstring command = Lumo::WStringToUpper(static_cast<const Lumo::SingleDataElementW*>(items[0])->text);
            if (command == L"LAYERSETIMAGE" && items.size() == 3) ProvidePicture(*items[2]);
            if (command == L"LAYERSETKERNINGPAIRS" && items.size() == 4) NoteKerning(*items[2], *items[3]);
        }
        return Lumo::FontData::RunCommand(statement);
    }

private:
    // The reader resolves the file against the descriptor's folder and asks its cache first.
    void ProvidePicture(const Lumo::DataElement& argument) {
        std::wstring file;
        if (!DataToString(&argument, file)) return;
        const std::string name = Lumo::NarrowStringReplacing(file);
        const std::string folder = Lumo::GetPathDirectory(sourceFile);
        const std::string path = folder.empty() ? name : Lumo::ResolveRelativePath(name, folder);
        // Two layers cut from one file share the picture: the second statement finds the path here
        // and decodes nothing.
        if (imageCache.count(path)) return;
        std::unique_ptr<Lumo::MemoryImage> picture = GlyphPicture(path);
        if (!picture) return;  // the reader reports "Failed to Load Image"
        // The cache holds a plain pointer and ownedImages owns the picture. The pointer has to be
        // taken before the move, which leaves the local variable null.
        imageCache[path] = picture.get();
        ownedImages.push_back(std::move(picture));
    }

    void NoteKerning(const Lumo::DataElement& pairsArgument, const Lumo::DataElement& valuesArgument) {
        std::vector<std::wstring> pairs;
        std::vector<int> values;
        if (!DataToStringList(&pairsArgument, pairs) || !DataToIntList(&valuesArgument, values)) return;
        for (std::size_t i = 0; i < values.size(); ++i) {
            // -128 and 127 pass; 200 is noted, as a signed byte would turn it into -56. A value
            // with no pair at its index is noted with an empty pair.
            if (values[i] >= -128 && values[i] <= 127) continue;
            kerning.push_back({currentLine, i < pairs.size() ? Lumo::NarrowStringReplacing(pairs[i]) : std::string(), values[i]});
        }
    }
};

}  // namespace

// These are defined here because the header only declares FontData, and unique_ptr needs the
// complete type to destroy it.
FontGlyphs::FontGlyphs() = default;
FontGlyphs::FontGlyphs(FontGlyphs&&) noexcept = default;
FontGlyphs& FontGlyphs::operator=(FontGlyphs&&) noexcept = default;
FontGlyphs::~FontGlyphs() = default;

FontGlyphs FontGlyphs::FromDescriptor(const std::string& path) {
    FontGlyphs font;
    auto reader = std::make_unique<GlyphReader>();
    reader->ReadDescriptorFile(nullptr, path);
    if (!reader->loaded)
        font.error_ = reader->report.empty() ? "the descriptor \"" + path + "\" cannot be read"
                                             : "the descriptor \"" + path + "\" fails: " + reader->report;
    // The faults are taken out first: after the next line the reader is reachable only as a plain
    // FontData, which has no kerning member.
    font.kerning_ = std::move(reader->kerning);
    font.data_ = std::move(reader);
    return font;
}

FontGlyphs FontGlyphs::FromStrip(const std::string& imagePath, const std::string& widthFile) {
    FontGlyphs font;
    font.data_ = std::make_unique<Lumo::FontData>();
    std::unique_ptr<Lumo::MemoryImage> strip = GlyphPicture(imagePath);
    if (!strip) {
        font.error_ = "the glyph strip \"" + imagePath + "\" does not decode";
        return font;
    }
    font.data_->ReadDescriptorWithImage(strip.get(), widthFile);
    // The font was given a plain pointer to the strip, so the strip must live as long as the font
    // data. Moving the unique_ptr does not move the picture itself.
    font.data_->ownedImages.push_back(std::move(strip));
    if (!font.data_->loaded) font.error_ = "the width file \"" + widthFile + "\" cannot be read";
    return font;
}

bool FontGlyphs::Draws(wchar_t c) const {
    if (!data_ || !error_.empty()) return false;
    // Codes below 256 go through the character map, the rest stand for themselves. The mask keeps
    // the low 16 bits, so a negative or wider wchar_t cannot index outside the map.
    const auto code = static_cast<std::uint32_t>(c) & 0xFFFF;
    const wchar_t mapped = code < 256 ? static_cast<wchar_t>(data_->charMap[code]) : static_cast<wchar_t>(code);
    bool anyLayer = false;
    for (const Lumo::FontLayer& layer : data_->layers) {
        // Layers that need tags do not count. A font with no other layer draws nothing, which is
        // why anyLayer is returned and not true.
        if (!layer.requiredTags.empty()) continue;
        anyLayer = true;
        const Lumo::CharData* glyph = layer.FindChar(mapped);
        // Width 4 with no picture passes as a blank, and width 0 with a 5 x 7 picture passes too.
        // Width 0 with a 5 x 0 picture fails, and one failing layer is enough.
        if (!glyph || (glyph->width <= 0 && (glyph->imageRect.width <= 0 || glyph->imageRect.height <= 0))) return false;
    }
    return anyLayer;
}

}  // namespace harvora::tools
