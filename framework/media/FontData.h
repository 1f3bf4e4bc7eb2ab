#pragma once
// The loaded description of one bitmap font: its layers (glyph rectangles inside one image
// each, with per-character metrics, colours, tags and a point-size range), a 256-entry
// character map and a default point size. Built once from a descriptor file or from a glyph
// strip with a width file, then only read; the image fonts made from it share it through a
// reference count.
#include <array>
#include <atomic>
#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "framework/display/Color.h"
#include "framework/display/Rect.h"
#include "framework/display/SharedImageRef.h"
#include "framework/media/DescParser.h"

namespace Lumo {

class MediaHost;
class MemoryImage;
class FontData;

// Makes `to` hold what `from` holds: its shared entry, or else its plain image.
void AssignImageRef(SharedImageRef& to, const SharedImageRef& from);

struct CharData {
    virtual ~CharData() = default;

    Rect imageRect;
    Point offset;
    // Added to this character's advance when the keyed character follows.
    std::map<wchar_t, std::int8_t> kerningOffsets;
    int width = 0;
    int order = 0;
};

// 256 characters of one page: page p holds the characters p * 256 .. p * 256 + 255.
using CharPage = std::array<CharData, 256>;

class FontLayer {
public:
    explicit FontLayer(FontData* owner = nullptr) : fontData(owner) {}
    FontLayer(const FontLayer& other);
    FontLayer& operator=(const FontLayer&) = delete;
    virtual ~FontLayer() = default;

    // The data of the character, or null when its page is absent.
    const CharData* FindChar(wchar_t c) const;
    // The data of the character, creating its page when absent.
    CharData& CharAt(wchar_t c);
    bool HasPage(int page) const { return charPages[static_cast<std::size_t>(page)] != nullptr; }

    FontData* fontData;
    std::vector<std::wstring> requiredTags;
    std::vector<std::wstring> excludedTags;
    std::array<std::unique_ptr<CharPage>, 256> charPages;
    Color colorMult{255, 255, 255, 255};
    Color colorAdd{0, 0, 0, 0};
    SharedImageRef image;
    // -1: the layer keeps the drawing context's mode; otherwise 0 normal or 1 additive.
    int drawMode = -1;
    Point offset;
    int spacing = 0;
    int minPointSize = -1;
    // -1: no upper bound.
    int maxPointSize = -1;
    // The point size the glyphs were drawn for; 0 when not given.
    int pointSize = 0;
    int ascent = 0;
    int ascentPadding = 0;
    // Used instead of `height` by the font when not 0.
    int explicitHeight = 0;
    int height = 0;
    int lineSpacingOffset = 0;
    int baseOrder = 0;
};

class FontData : public DescParserW {
public:
    FontData();
    ~FontData() override;

    void AddRef() { ++refCount; }
    // Deletes this font data with the last reference.
    void Release();

    // Runs a descriptor file. False (nothing changed) when already loaded; otherwise true,
    // the outcome being `loaded`. Its errors are shown in the application's error box.
    bool ReadDescriptorFile(MediaHost* application, const std::string& fileName);
    // One layer from a glyph strip (borrowed: the caller keeps it alive) and a text file of
    // character widths read from disk.
    bool ReadDescriptorWithImage(MemoryImage* stripImage, const std::string& widthFile);

    // Shows the text, with the file, line and statement, in the application's error box (none
    // without an application); always false.
    bool ReportError(const std::wstring& text) override;
    bool RunCommand(ListDataElement* statement) override;

    // The layer named by the argument; reports "Undefined Layer" when there is none.
    FontLayer* FindLayer(const DataElement* argument);
    // Appends a layer (a copy of `source` when given) and enters it under the name.
    FontLayer& AppendLayer(const std::wstring& upperName, const FontLayer* source);

    bool loaded = false;
    std::atomic<std::int32_t> refCount{0};
    MediaHost* app = nullptr;
    int defaultPointSize = 0;
    std::array<std::uint8_t, 256> charMap{};
    std::map<std::string, SharedImageRef> imageCache;
    std::list<FontLayer> layers;
    std::map<std::wstring, FontLayer*> layerMap;
    std::string sourceFile;
    std::string errorHeader;
    // Glyph images handed over by the font's creator; they go with the font data.
    std::vector<std::unique_ptr<MemoryImage>> ownedImages;

private:
    // The layer image from the cache or the application; false after "Failed to Load Image".
    bool LoadLayerImage(FontLayer& layer, const std::wstring& fileName);
    bool CommandDefine(const ListDataElement& args);
    bool CommandCreateHorzSpanRectList(const ListDataElement& args);
    bool CommandSetCharMap(const ListDataElement& args);
    bool CommandCreateLayer(const ListDataElement& args, bool fromSource);
    bool CommandLayerTags(const ListDataElement& args, bool required);
    bool CommandLayerPointRange(const ListDataElement& args);
    bool CommandLayerInt(const ListDataElement& args, int FontLayer::*field);
    bool CommandLayerSetImage(const ListDataElement& args);
    bool CommandLayerSetDrawMode(const ListDataElement& args);
    bool CommandLayerColor(const ListDataElement& args, Color FontLayer::*field);
    bool CommandLayerSetOffset(const ListDataElement& args);
    bool CommandLayerCharInts(const ListDataElement& args, int CharData::*field);
    bool CommandLayerSetImageMap(const ListDataElement& args);
    bool CommandLayerSetCharOffsets(const ListDataElement& args);
    bool CommandLayerSetKerningPairs(const ListDataElement& args);
};

}  // namespace Lumo
