#pragma once
// The framework's bitmap font. Its glyphs, layers and metrics come from a shared FontData;
// each font picks the layers that apply to its point size, tags and scale, prepares them
// for drawing (rescaling glyph images where the size asks for it) and derives its metrics
// from them.
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "framework/display/Font.h"
#include "framework/display/Rect.h"

namespace Lumo {

struct CharData;
class FontData;
class FontLayer;
class MediaHost;
class MemoryImage;

// One applying layer of a font, ready to draw: the image to copy glyphs from and the
// source rectangle of every character in it.
class ActiveFontLayer {
public:
    using RectPage = std::array<Rect, 256>;

    ActiveFontLayer() = default;
    // Shares a borrowed image; an owned one is copied and owned by the copy.
    ActiveFontLayer(const ActiveFontLayer& other);
    ActiveFontLayer& operator=(const ActiveFontLayer&) = delete;
    virtual ~ActiveFontLayer();

    // The source rectangle of a character; an empty one when the layer has no data for it.
    Rect SourceRect(wchar_t c) const;

    const FontLayer* baseLayer = nullptr;
    MemoryImage* image = nullptr;
    bool ownsImage = false;
    std::array<std::unique_ptr<RectPage>, 256> charRects;
};

class ImageFont : public Font {
public:
    // Reads the descriptor (layer images through the application). A descriptor that fails
    // leaves the font empty: no layers, metrics 0. Its errors are shown in the application's
    // error box.
    ImageFont(MediaHost* application, const std::string& descriptorFile);
    // One layer from a glyph strip (kept alive by the caller) and a file of character widths.
    static std::unique_ptr<ImageFont> ImageFontWithImage(MemoryImage* strip, const std::string& widthFile);
    // One layer over a glyph image, loaded but with no character data and no active layers
    // yet: the creator fills the layer, then builds. With `takeOwnership` the image lives and
    // dies with the font data.
    static std::unique_ptr<ImageFont> ImageFontFromImage(MemoryImage* glyphs, bool takeOwnership);
    // Shares the font data; has its own point size, tags, scale and active layers.
    ImageFont(const ImageFont& other);
    ImageFont& operator=(const ImageFont&) = delete;
    ~ImageFont() override;

    int MeasureString(const std::wstring& text) override;
    int MeasureChar(wchar_t ch) override;
    int MeasureCharAfter(wchar_t ch, wchar_t previous) override;
    void DrawString(Graphics* g, int x, int y, const std::wstring& text, const Color& color,
                    const Rect& clip) override;
    Font* Clone() override;

    virtual void BuildActiveLayers();
    // Draws with the baseline at y; optionally gives every glyph's rectangle and the width
    // the pen moved by.
    virtual void DrawStringExtended(Graphics* g, int x, int y, const std::wstring& text, const Color& color,
                                    const Rect& clip, std::vector<Rect>* glyphRects, int* drawnWidth);
    virtual void DrawNarrowStringExtended(Graphics* g, int x, int y, const std::string& text, const Color& color,
                                          const Rect& clip, std::vector<Rect>* glyphRects, int* drawnWidth);
    virtual int MeasureNarrowChar(char ch);
    virtual int MeasureNarrowCharAfter(char ch, char previous);
    virtual int MeasureNarrowString(const std::string& text);
    virtual void DrawStringNarrow(Graphics* g, int x, int y, const std::string& text, const Color& color,
                                  const Rect& clip);
    virtual void SetPointSize(int size);
    virtual int GetPointSize();
    virtual void SetScale(double newScale);
    virtual int GetDefaultPointSize();
    virtual bool AddTag(const std::string& tag);
    virtual bool RemoveTag(const std::string& tag);
    virtual bool HasTag(const std::string& tag);
    // The text form of a value the descriptor defined, "" when the name is not defined.
    virtual std::wstring LookupDefine(const std::string& name);
    // Rebuilds the active layers when a setting changed since the last build.
    virtual void Prepare();

    FontData* GetFontData() const { return fontData; }
    const std::vector<std::unique_ptr<ActiveFontLayer>>& GetActiveLayers() const { return activeLayers; }
    bool AreLayersValid() const { return layersValid; }
    void SetLayersValid(bool valid) { layersValid = valid; }

protected:
    explicit ImageFont(FontData* data);

    FontData* fontData;
    int pointSize = 0;
    std::vector<std::wstring> tags;
    bool layersValid = false;
    std::vector<std::unique_ptr<ActiveFontLayer>> activeLayers;
    double scale = 1.0;

private:
    // The character after the font's character map.
    wchar_t MapChar(wchar_t c) const;
    // The factor glyphs of a layer are scaled by.
    double LayerFactor(const FontLayer& layer) const;
    // How far a character with this data moves the pen on the layer before `next` (0: none).
    long long LayerAdvance(const FontLayer& layer, const CharData* data, wchar_t next) const;
    void DrawMapped(Graphics* g, int x, int y, const std::wstring& text, const Color& color,
                    std::vector<Rect>* glyphRects, int* drawnWidth);
};

}  // namespace Lumo
