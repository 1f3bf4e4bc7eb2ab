// Repeats one operation a given number of times, ours or its reference's, for
// scripts/instruction-counts.sh: callgrind counts the instructions of two runs with different
// counts, and their difference divided by the difference of the counts is the cost of one call,
// without the set-up.
//   instruction_ops <operation> <calls>
// Operations (each beside its reference):
//   sprite_blit      a 64 x 64 translucent sprite onto an opaque 800 x 600 image; pixman OVER
//   smooth_stretch   a 256 x 256 picture stretched to 512 x 512 (filtered); pixman bilinear
//   xml              a 64 KiB XML document read element by element; expat with handlers
//   text_line        a 100-character line of a one-layer bitmap font; cairo show_text
//   present          an 800 x 600 8-8-8 frame presented in a window (needs DISPLAY); SDL's
//                    window surface after one blit of the same frame
// A reference is named with the suffix "_reference".
#include <expat.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bench/support/cairo_line.h"
#include "bench/support/manifest_document.h"
#include "bench/support/pixman_compare.h"
#include "bench/support/sprite_art.h"
#include "bench/support/window_display.h"
#include "framework/display/Graphics.h"
#include "framework/display/MemoryImage.h"
#include "framework/media/ImageFont.h"
#include "framework/media/SysFont.h"
#include "framework/media/XMLParser.h"
#include "platform/files.h"
#include "platform/folders.h"
#include "platform/font_raster.h"

namespace {

constexpr int kScreenW = 800, kScreenH = 600;

using Op = std::function<void()>;
// Makes the operation (its set-up runs once, before the counted calls).
using Maker = std::function<Op()>;

using benchsupport::PixmanImage;
using benchsupport::Premultiplied;

std::shared_ptr<Lumo::MemoryImage> Image(int w, int h, const std::vector<std::uint32_t>& pixels) {
    auto image = std::make_shared<Lumo::MemoryImage>(nullptr);
    image->SetBits(pixels.data(), w, h, true);
    return image;
}

int Place(int i, int range) {
    return static_cast<int>((static_cast<unsigned>(i) * 2654435761u >> 8) % static_cast<unsigned>(range));
}

const Lumo::Color kWhite(255, 255, 255, 255);

Op SpriteBlit() {
    auto sprite = Image(64, 64, benchsupport::SpritePixels(64));
    auto screen = Image(kScreenW, kScreenH, std::vector<std::uint32_t>(kScreenW * kScreenH, 0xFF304050u));
    auto i = std::make_shared<int>(0);
    return [=] {
        ++*i;
        screen->BlitImage(sprite.get(), Place(*i, kScreenW - 64), Place(*i * 7, kScreenH - 64),
                          Lumo::Rect(0, 0, 64, 64), kWhite, 0);
    };
}

Op SpriteBlitReference() {
    auto sprite = std::make_shared<PixmanImage>(64, 64, Premultiplied(benchsupport::SpritePixels(64)));
    auto screen =
        std::make_shared<PixmanImage>(kScreenW, kScreenH, std::vector<std::uint32_t>(kScreenW * kScreenH, 0xFF304050u));
    auto i = std::make_shared<int>(0);
    return [=] {
        ++*i;
        pixman_image_composite32(PIXMAN_OP_OVER, sprite->image, nullptr, screen->image, 0, 0, 0, 0,
                                 Place(*i, kScreenW - 64), Place(*i * 7, kScreenH - 64), 64, 64);
    };
}

Op SmoothStretch() {
    auto picture = Image(256, 256, benchsupport::SpritePixels(256));
    auto screen = Image(kScreenW, kScreenH, std::vector<std::uint32_t>(kScreenW * kScreenH, 0xFF304050u));
    return [=] {
        screen->BlitStretched(picture.get(), Lumo::Rect(100, 40, 512, 512), Lumo::Rect(0, 0, 256, 256),
                              Lumo::Rect(0, 0, kScreenW, kScreenH), kWhite, 0, false);
    };
}

Op SmoothStretchReference() {
    auto picture = std::make_shared<PixmanImage>(256, 256, Premultiplied(benchsupport::SpritePixels(256)));
    auto screen =
        std::make_shared<PixmanImage>(kScreenW, kScreenH, std::vector<std::uint32_t>(kScreenW * kScreenH, 0xFF304050u));
    pixman_transform_t t;
    pixman_transform_init_scale(&t, pixman_double_to_fixed(0.5), pixman_double_to_fixed(0.5));
    pixman_image_set_transform(picture->image, &t);
    pixman_image_set_filter(picture->image, PIXMAN_FILTER_BILINEAR, nullptr, 0);
    return [=] {
        pixman_image_composite32(PIXMAN_OP_OVER, picture->image, nullptr, screen->image, 0, 0, 0, 0, 100, 40, 512, 512);
    };
}

// The XML document both readers read, written once into the temporary folder.
std::string XmlDocument()
{
    static const std::string path = [] {
        const std::string file = platform::temp_folder() + "/harvora-instruction-ops.xml";
        platform::write_file_atomic(file, benchsupport::ManifestDocument(64u << 10));
        return file;
    }();
    return path;
}

Op Xml() {
    const std::string path = XmlDocument();
    return [path] {
        Lumo::XMLParser parser;
        parser.OpenFile(path);
        Lumo::XMLElement element;
        while (parser.ReadNextElement(element)) {
        }
    };
}

// The expat handlers keep what the framework's reader hands out: names, attributes, text, path.
struct ExpatKept {
    std::string path;
    std::vector<std::pair<std::string, std::string>> attributes;
    std::string text;
};

void XMLCALL KeepStart(void* data, const XML_Char* name, const XML_Char** attributes) {
    auto* kept = static_cast<ExpatKept*>(data);
    kept->attributes.clear();
    for (int i = 0; attributes[i]; i += 2)
        kept->attributes.emplace_back(attributes[i], attributes[i + 1]);
    if (!kept->path.empty())
        kept->path += '/';
    kept->path += name;
}

void XMLCALL KeepEnd(void* data, const XML_Char*) {
    auto* kept = static_cast<ExpatKept*>(data);
    const std::size_t slash = kept->path.rfind('/');
    kept->path.resize(slash == std::string::npos ? 0 : slash);
}

void XMLCALL KeepText(void* data, const XML_Char* text, int length) {
    static_cast<ExpatKept*>(data)->text.assign(text, static_cast<std::size_t>(length));
}

Op XmlReference() {
    const std::string path = XmlDocument();
    return [path] {
        std::vector<char> block(64 * 1024);
        ExpatKept kept;
        XML_Parser parser = XML_ParserCreate(nullptr);
        XML_SetUserData(parser, &kept);
        XML_SetElementHandler(parser, KeepStart, KeepEnd);
        XML_SetCharacterDataHandler(parser, KeepText);
        std::FILE* file = std::fopen(path.c_str(), "rb");
        for (std::size_t n; file != nullptr && (n = std::fread(block.data(), 1, block.size(), file)) > 0;)
            XML_Parse(parser, block.data(), static_cast<int>(n), 0);
        XML_Parse(parser, nullptr, 0, 1);
        if (file != nullptr)
            std::fclose(file);
        XML_ParserFree(parser);
    };
}

Op TextLine() {
    platform::register_font_file(benchsupport::kLineFaceFile);
    auto system = std::make_shared<Lumo::SysFont>(nullptr, "DejaVu Sans", 12, 0, false, false, false);
    auto target = std::make_shared<Lumo::MemoryImage>(nullptr);
    target->CreateEmpty(kScreenW, kScreenH);
    auto g = std::make_shared<Lumo::Graphics>(target.get());
    g->SetFont(system->GetRenderFont());
    g->SetColor(Lumo::Color(255, 255, 255));
    const std::string narrow = benchsupport::kTextLine;
    const std::wstring line(narrow.begin(), narrow.end());
    auto i = std::make_shared<int>(0);
    // The font and the image live as long as the operation.
    return [system, target, g, line, i] { g->DrawString(line, 10, 30 + Place(++*i, kScreenH - 60)); };
}

Op TextLineReference() {
    auto text = std::make_shared<benchsupport::CairoLine>(kScreenW, kScreenH, 16);
    auto i = std::make_shared<int>(0);
    return [=] { text->Draw(30 + Place(++*i, kScreenH - 60)); };
}

Op Present()
{
    auto rig = std::make_shared<benchsupport::WindowDisplay>();
    if (rig->display == nullptr)
        return nullptr;
    return [rig] { rig->display->Redraw(nullptr); };
}

Op PresentReference()
{
    // The video system (started by the display) stays up while the reference window shows.
    auto rig = std::make_shared<benchsupport::WindowDisplay>();
    auto surface = std::make_shared<benchsupport::SdlWindowSurface>();
    if (rig->display == nullptr || !surface->ready())
        return nullptr;
    return [rig, surface] { surface->Present(); };
}

const std::map<std::string, Maker>& Operations() {
    static const std::map<std::string, Maker> ops = {
        {"sprite_blit", SpriteBlit},
        {"sprite_blit_reference", SpriteBlitReference},
        {"smooth_stretch", SmoothStretch},
        {"smooth_stretch_reference", SmoothStretchReference},
        {"xml", Xml},
        {"xml_reference", XmlReference},
        {"text_line", TextLine},
        {"text_line_reference", TextLineReference},
        {"present", Present},
        {"present_reference", PresentReference},
    };
    return ops;
}

}  // namespace

int main(int argc, char** argv) {
    const auto usage = [] {
        std::fprintf(stderr, "usage: instruction_ops <operation> <calls>\noperations:");
        for (const auto& [name, maker] : Operations())
            std::fprintf(stderr, " %s", name.c_str());
        std::fprintf(stderr, "\n");
        return 2;
    };
    if (argc != 3)
        return usage();
    const auto found = Operations().find(argv[1]);
    char* end = nullptr;
    const long calls = std::strtol(argv[2], &end, 10);
    if (found == Operations().end() || end == argv[2] || *end != '\0' || calls < 0)
        return usage();
    const Op op = found->second();
    if (!op) {
        std::fprintf(stderr, "instruction_ops: %s cannot run here (a window needs an X display in DISPLAY)\n", argv[1]);
        return 3;
    }
    for (long i = 0; i < calls; ++i)
        op();
    return 0;
}
