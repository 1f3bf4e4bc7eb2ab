// Fuzz target for image links: the input is a link file beside a 16 x 16 texture. A link
// that resolves shows a rectangle inside its texture, and the texture goes with the image.
//
// Every input gets a table of its own: the process-wide table keeps each link file it has
// read for the life of the process, so it would either read only the first input under a
// name or grow with every input (and libFuzzer, seeing more allocations than releases,
// would scan the whole heap for leaks after each run). A link may name any file as its
// texture, the link file itself included, so textures keep to the small picture size the
// picture targets use.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "framework/media/ImageLinkTable.h"
#include "fuzz/media_fuzz_file.h"
#include "fuzz/picture_file_fuzz.h"

namespace {

// A 16 x 16 TGA texture.
std::vector<std::uint8_t> Texture() {
    std::vector<std::uint8_t> tga(18, 0);
    tga[2] = 2;
    tga[12] = 16;
    tga[14] = 16;
    tga[16] = 32;
    for (int i = 0; i < 16 * 16; ++i) tga.insert(tga.end(), {static_cast<std::uint8_t>(i), 0x20, 0x40, 0xFF});
    return tga;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::string texture = [] {
        Lumo::SetMaxLoadedPixels(media_fuzz::kFuzzMaxPixels);
        const std::vector<std::uint8_t> bytes = Texture();
        return media_fuzz::scratch().Write("atlas.tga", bytes.data(), bytes.size());
    }();
    (void)texture;
    media_fuzz::scratch().Write("link.ilnk", data, size);

    const Lumo::ImageLinkInfo parsed =
        Lumo::ImageLinkTable::ParseImageLink(std::string(reinterpret_cast<const char*>(data), size < 1024 ? size : 1024));
    Lumo::ImageLinkTable table;
    std::unique_ptr<Lumo::DDImage> image = table.ResolveImageLink(media_fuzz::scratch().folder() + "/link.png", true);
    if (image) {
        const Lumo::Rect& rect = image->GetAtlasRect();
        Lumo::MemoryImage* atlas = image->GetAtlasImage();
        media_fuzz::Check(atlas != nullptr, "a linked image has a texture");
        media_fuzz::Check(rect.x >= 0 && rect.y >= 0 && rect.width >= 0 && rect.height >= 0 &&
                              rect.x + rect.width <= atlas->GetWidth() && rect.y + rect.height <= atlas->GetHeight(),
                          "the rectangle lies inside the texture");
        media_fuzz::Check(rect == Lumo::Rect(parsed.x, parsed.y, parsed.width, parsed.height),
                          "the rectangle is the one the file gives");
        // Without an image host nothing releases the texture; do it as the host would.
        table.ReleaseLinkedTexture(atlas);
        media_fuzz::Check(table.GetTextureUseCount(media_fuzz::scratch().folder() + "/" + parsed.texture) == 0,
                          "the texture goes with its last image");
    }
    return 0;
}
