#pragma once
// A font of the system's typefaces, found by name, size and style. It measures with the
// face's hinted advances and draws through an ImageFont built on first use from one image
// holding the 256 single-byte characters, white with their coverage as alpha. Byte b is the
// character b (the system code page is ISO 8859-1).
#include <array>
#include <memory>
#include <string>

#include "framework/display/Font.h"

namespace platform {
class RasterFont;
}

namespace Lumo {

class ImageFont;
class MediaHost;
class MemoryImage;

class SysFont : public Font {
public:
    // Pixel size = points * 96 / 72, rounded; the presenter scales for the screen.
    static constexpr int kDotsPerInch = 96;

    SysFont(MediaHost* application, const std::string& faceName, int pointSize, int charSet, bool bold,
            bool italic, bool underline);
    // On the global application, character set 0.
    static std::unique_ptr<SysFont> SysFontFixedDpi(const std::string& faceName, int pointSize, bool bold,
                                                    bool italic, bool underline);
    SysFont(const SysFont& other);
    SysFont& operator=(const SysFont&) = delete;
    ~SysFont() override;

    int MeasureString(const std::wstring& text) override;
    void DrawString(Graphics* g, int x, int y, const std::wstring& text, const Color& color,
                    const Rect& clip) override;
    Font* Clone() override;

    // The font drawing goes through; built on first use, shared with the clones.
    ImageFont* GetRenderFont();
    // The advance of one character: 0 below 32; a character above 255 as its low byte.
    int CharAdvance(wchar_t c);
    int GetPixelSize() const { return pixelSize_; }
    bool IsEmpty() const { return !raster_; }

private:
    void BuildRenderFont();

    MediaHost* app_;
    std::string faceName_;
    int pointSize_;
    int charSet_;
    bool bold_;
    bool italic_;
    bool underline_;
    int pixelSize_;
    std::shared_ptr<platform::RasterFont> raster_;
    // Shared with the clones (every widget keeps its own clone of a font): the glyph image is
    // made once for all of them.
    struct RenderFont;
    std::shared_ptr<RenderFont> renderFont_;
};

}  // namespace Lumo
