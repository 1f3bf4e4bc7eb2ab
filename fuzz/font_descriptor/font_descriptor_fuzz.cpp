// Fuzz target for font descriptors: the input is a descriptor run through the parser and
// the font commands, every layer image being one small image; the font it makes is then
// measured and drawn. A failed load has shown an error, and drawing moves the pen exactly
// as far as measuring says.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "framework/display/Graphics.h"
#include "framework/display/MemoryImage.h"
#include "framework/media/FontData.h"
#include "framework/media/ImageFont.h"
#include "fuzz/media_fuzz_file.h"
#include "tests/framework/media/font_test_support.h"

namespace {

// Hands out one 64 x 32 image for every name and counts the error boxes.
class FuzzApp : public font_test::FontTestApp {
public:
    FuzzApp()
    {
        image_.CreateEmpty(64, 32);
        std::uint32_t* bits = image_.GetBits();
        for (int i = 0; i < 64 * 32; ++i)
            bits[i] = (i % 3 == 0) ? 0xFFFFFFFF : 0x80FF0000;
        image_.MarkBitsChanged();
    }
    void ShowErrorBox(const std::string&) override { ++errorBoxes; }
    Lumo::SharedImageRef AcquireSharedImage(const std::string& path, const std::string&, bool* created) override
    {
        Lumo::SharedImageRef ref;
        if (path.find("missing") == std::string::npos) {
            ref = &image_;
            if (created != nullptr)
                *created = false;
        }
        return ref;
    }

    int errorBoxes = 0;

private:
    Lumo::MemoryImage image_;
};

FuzzApp& App()
{
    static FuzzApp app;
    return app;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzApp& app = App();
    const std::string path = media_fuzz::scratch().Write("font.txt", data, size);
    app.errorBoxes = 0;
    Lumo::ImageFont font(&app, path);
    const bool loaded = font.GetFontData()->loaded;
    media_fuzz::Check(loaded || app.errorBoxes > 0, "a descriptor that fails shows an error");

    static Lumo::MemoryImage target;
    if (target.GetWidth() == 0)
        target.CreateEmpty(96, 48);
    Lumo::Graphics g(&target);
    const std::wstring text = L"The quick brown fox, AV To \u0141\u00E9 ^^";
    for (int pass = 0; pass < 2; ++pass) {
        int drawn = -1;
        std::vector<Lumo::Rect> rects;
        font.DrawStringExtended(&g, 3, 20, text, Lumo::Color(200, 100, 50), g.GetClipRect(), &rects, &drawn);
        media_fuzz::Check(drawn == (loaded ? font.MeasureString(text) : 0), "drawing moves the pen by the measure");
        media_fuzz::Check(rects.size() == (loaded ? text.size() * font.GetActiveLayers().size() : 0),
                          "one glyph per character and layer");
        font.AddTag("bold");
    }
    font.LookupDefine("a");
    return 0;
}
