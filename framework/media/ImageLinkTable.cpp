/*
 * Turns small text link files into images that show a rectangle of a shared texture. Resolving a
 * path finds and parses the link, fetches or loads the texture it names, checks the rectangle and
 * hands out an image tied to that texture. Parsed links, textures and use counts sit in one table
 * under one mutex. Every resolved image adds one use, and a texture leaves the table when releases
 * have brought its count back to zero.
 */
#include "framework/media/ImageLinkTable.h"

#include <locale>
#include <optional>
#include <sstream>
#include <vector>

#include "framework/media/DisplayImageFactory.h"
#include "framework/media/ImageLib.h"
#include "framework/media/PakFileFunctions.h"

namespace Lumo {

namespace {

// Bytes of a link file beyond this are not read, so both keys have to fit within it.
constexpr std::size_t kLinkFileLimit = 1024;

// The link file's text, or nothing when there is no link file.
std::optional<std::string> ReadLinkFile(const std::string& linkPath) {
    if (!PakFileExists(linkPath)) return std::nullopt;
    const PakFilePtr file = PakFOpen(linkPath, "rb");
    if (!file) return std::nullopt;
    std::string text(kLinkFileLimit, '\0');
    // With an element size of 1 the result is a byte count, which cuts off the unused zeros. An
    // empty file gives an empty text, which still counts as a link.
    text.resize(PakFRead(text.data(), 1, text.size(), file.get()));
    return text;
}

// "x,y,width,height": each integer followed by one separator that is not white space.
// Anything but exactly four integers leaves the rectangle as it was.
void ParseRect(const std::string& text, ImageLinkInfo& info) {
    std::istringstream in(text);
    in.imbue(std::locale::classic());
    std::vector<std::int32_t> values;
    std::int32_t value = 0;
    // A fifth integer is read on purpose: "1,2,3,4,5" ends with five values and is refused, while
    // "0,0,32,16" stops at the missing separator with four.
    while (values.size() <= 4 && in >> value) {
        values.push_back(value);
        char separator = 0;
        if (!(in >> separator)) break;
    }
    if (values.size() != 4) return;
    info.x = values[0];
    info.y = values[1];
    info.width = values[2];
    info.height = values[3];
}

// The sums are 64-bit because x + width from a file can exceed an int. Touching the edge is
// allowed: x 96 with width 32 fits a texture 128 wide.
bool RectInside(const ImageLinkInfo& info, const MemoryImage& texture) {
    const std::int64_t right = std::int64_t{info.x} + info.width;
    const std::int64_t bottom = std::int64_t{info.y} + info.height;
    return info.x >= 0 && info.y >= 0 && info.width >= 0 && info.height >= 0 && right <= texture.GetWidth() &&
           bottom <= texture.GetHeight();
}

}  // namespace

ImageLinkTable& ImageLinkTable::Instance() {
    // Outlives every image that might still release a texture while the process ends.
    static ImageLinkTable* table = new ImageLinkTable();
    return *table;
}

// Keys must start their line and match case; other lines are skipped. When a key is repeated, the
// last usable value stays.
ImageLinkInfo ImageLinkTable::ParseImageLink(const std::string& text) {
    ImageLinkInfo info;
    std::size_t start = 0;
    for (;;) {
        const std::size_t feed = text.find('\n', start);
        std::string line = text.substr(start, feed == std::string::npos ? std::string::npos : feed - start);
        if (feed != std::string::npos && !line.empty() && line.back() == '\r') line.pop_back();
        if (line.compare(0, 5, "rect=") == 0) ParseRect(line.substr(5), info);
        else if (line.compare(0, 8, "texture=") == 0) info.texture = line.substr(8);
        // Tested after the line is handled, so a last line without a line feed still counts.
        if (feed == std::string::npos) break;
        start = feed + 1;
    }
    return info;
}

std::unique_ptr<DDImage> ImageLinkTable::ResolveImageLink(const std::string& path, bool scanAlpha) {
    const std::size_t separator = path.find_last_of("/\\");
    const std::string folder = separator == std::string::npos ? std::string() : path.substr(0, separator);
    const std::size_t dot = path.find_last_of('.');
    // "ui/button.png" gives folder "ui" and link file "ui/button.ilnk"; the extension asked for
    // plays no part.
    const std::string linkPath = (dot == std::string::npos ? path : path.substr(0, dot)) + ".ilnk";

    ImageLinkInfo info;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        auto found = links_.find(linkPath);
        if (found == links_.end()) {
            std::optional<std::string> text = ReadLinkFile(linkPath);
            if (!text) return nullptr;  // no link: nothing is remembered
            found = links_.emplace(linkPath, ParseImageLink(*text)).first;
        }
        info = found->second;
    }
    // Without a folder the texture name stands alone (never a path from the root).
    const std::string texturePath = folder.empty() ? info.texture : folder + "/" + info.texture;

    std::shared_ptr<DDImage> texture;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        auto found = textures_.find(texturePath);
        if (found != textures_.end()) texture = found->second;
    }
    if (!texture) {
        // Loaded without holding the lock; a texture another thread loaded meanwhile wins.
        ImagePtr pixels = LoadImageByName(texturePath, true);
        if (!pixels) return nullptr;
        std::shared_ptr<DDImage> made = CreateDisplayImage();
        made->SetFilePath(texturePath);
        // scanAlpha matters only here, at loading; a texture already in the table is used as it
        // is.
        if (!made->SetBits(pixels->GetBits(), pixels->GetWidth(), pixels->GetHeight(), scanAlpha)) return nullptr;
        texture = std::move(made);
    }
    // Checked before the use is counted, so a refused rectangle leaves no count that nobody would
    // release.
    if (!RectInside(info, *texture)) return nullptr;

    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Storing and counting share one lock, so a release on another thread cannot drop the
        // texture in between. If it was dropped since the lookup, the local pointer kept it alive
        // and it is entered again.
        auto [at, inserted] = textures_.try_emplace(texturePath, texture);
        if (!inserted) texture = at->second;
        TextureUse& use = uses_[texture.get()];
        use.path = texturePath;
        ++use.count;
    }

    std::unique_ptr<DDImage> linked = CreateDisplayImage();
    linked->LinkToAtlas(texture.get(), Rect(info.x, info.y, info.width, info.height));
    return linked;
}

// Gives back one use; a texture the table does not know is ignored. With two linked images the
// first call only lowers the count to 1, the second removes the texture.
void ImageLinkTable::ReleaseLinkedTexture(MemoryImage* texture) {
    std::shared_ptr<DDImage> last;  // destroyed after the lock is let go
    {
        std::lock_guard<std::mutex> lock(mutex_);
        auto found = uses_.find(texture);
        if (found == uses_.end()) return;
        if (--found->second.count != 0) return;
        auto entry = textures_.find(found->second.path);
        if (entry != textures_.end()) {
            last = std::move(entry->second);
            textures_.erase(entry);
        }
        uses_.erase(found);
    }
}

// Takes the joined path, folder included, and gives 0 for a texture not in the table.
int ImageLinkTable::GetTextureUseCount(const std::string& texturePath) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto entry = textures_.find(texturePath);
    if (entry == textures_.end()) return 0;
    auto use = uses_.find(entry->second.get());
    return use == uses_.end() ? 0 : use->second.count;
}

}  // namespace Lumo
