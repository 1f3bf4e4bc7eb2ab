#pragma once
// Image links: a small text file "<image path without extension>.ilnk" that makes an image
// a rectangle of a larger shared texture (an atlas):
//
//     texture=atlas.png          (relative to the link file's folder)
//     rect=10,20,32,16           (x, y, width, height in the texture)
//
// The application asks the process-wide table before it loads an image file. Every image
// linked to one texture shares it; the texture is loaded on first use, counted, and freed
// when the last linked image goes (the image host reports that through ReleaseImageLink).
// Parsed link files are kept for the life of the process. The table locks itself.
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "framework/display/DDImage.h"

namespace Lumo {

struct ImageLinkInfo {
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::string texture;
};

class ImageLinkTable {
public:
    static ImageLinkTable& Instance();

    // A new image showing the linked rectangle of its texture, or null when the image has
    // no link file, its texture cannot be loaded, or the rectangle leaves the texture.
    std::unique_ptr<DDImage> ResolveImageLink(const std::string& path, bool scanAlpha);
    // One linked image of `texture` is gone; the texture goes with the last one.
    void ReleaseLinkedTexture(MemoryImage* texture);

    // The link file's contents (first 1024 bytes, lines split at line feeds with a
    // carriage return before the line feed dropped).
    static ImageLinkInfo ParseImageLink(const std::string& text);

    // How many linked images use a texture (0 when it is not loaded).
    int GetTextureUseCount(const std::string& texturePath);

private:
    struct TextureUse {
        std::string path;
        std::int32_t count = 0;
    };

    std::mutex mutex_;
    std::map<std::string, std::shared_ptr<DDImage>> textures_;
    // By address: only looked up, never walked.
    std::map<const MemoryImage*, TextureUse> uses_;
    std::map<std::string, ImageLinkInfo> links_;
};

}  // namespace Lumo
