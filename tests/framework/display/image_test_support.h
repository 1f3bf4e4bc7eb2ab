/*
 * Builds small images with known or repeatable pixels and supplies a host and a 3-D renderer that
 * log what images ask of them. A test sets the public fields to choose the answers and later reads
 * the logs from the same objects. ScopedHost makes a host the global one, and the host passes on
 * the renderer the test gave it. Texture data links the two: once the host's Remove3DData has
 * cleared it, the renderer's read-back fails. Hosts and renderers are held by plain pointer, so
 * the test must keep them alive while images can reach them.
 */
#pragma once
// Helpers shared by the image tests: images from pixel lists, a recording image host,
// seeded random pixels.
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "framework/display/D3DInterface.h"
#include "framework/display/ImageHost.h"
#include "framework/display/MemoryImage.h"
#include "framework/display/NativeDisplay.h"
#include "foundation/game_random.h"

namespace imagetest {

using Pixels = std::vector<std::uint32_t>;

// The list must hold w * h values, row after row, because SetBits gets just its pointer and the
// size.
inline std::unique_ptr<Lumo::MemoryImage> MakeImage(int w, int h, const Pixels& pixels, Lumo::ImageHost* host = nullptr)
{
    auto image = std::make_unique<Lumo::MemoryImage>(host);
    image->SetBits(pixels.data(), w, h, true);
    return image;
}

inline std::unique_ptr<Lumo::MemoryImage> MakeFilled(int w, int h, std::uint32_t value)
{
    // Both sides are widened before multiplying, so the product is not formed in int.
    return MakeImage(w, h, Pixels(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), value));
}

inline Pixels Snapshot(Lumo::MemoryImage& image)
{
    const std::uint32_t* bits = image.GetBits();
    // The pixels are copied, so a snapshot keeps its values when the image is drawn on later.
    return Pixels(bits, bits + static_cast<std::size_t>(image.GetWidth()) * static_cast<std::size_t>(image.GetHeight()));
}

// The game's generator, 15 bits out.
struct Random {
    tovek::GameRandom generator;
    explicit Random(std::uint32_t seed) : generator(seed) {}
    std::uint32_t Next() { return static_cast<std::uint32_t>(generator.next()); }
    std::uint32_t Byte() { return Next() & 0xFF; }
    // One draw has 15 bits, too few for a 32-bit pixel, so it takes four, one per byte.
    std::uint32_t Pixel() { return (Byte() << 24) | (Byte() << 16) | (Byte() << 8) | Byte(); }
    // Pixel whose alpha is 0, 255 or something between, like sprite art.
    std::uint32_t SpritePixel()
    {
        const std::uint32_t kind = Next() % 3;
        // The last case gives 1 + (0 to 253), which is 1 to 254 and so never meets the two
        // extremes.
        const std::uint32_t alpha = kind == 0 ? 0 : (kind == 1 ? 255 : 1 + Next() % 254);
        return (alpha << 24) | (Pixel() & 0xFFFFFF);
    }
};

inline Pixels RandomPixels(std::size_t count, std::uint32_t seed, bool sprite = false)
{
    // The generator starts afresh from the seed, so equal arguments give equal pixels and a test
    // can make two matching destinations.
    Random r(seed);
    Pixels p(count);
    for (auto& v : p)
        v = sprite ? r.SpritePixel() : r.Pixel();
    return p;
}

// An image host that records what images ask of it.
class RecordingHost : public Lumo::ImageHost {
public:
    void AddMemoryImage(Lumo::MemoryImage* image) override { images.insert(image); }
    void RemoveMemoryImage(Lumo::MemoryImage* image) override
    {
        images.erase(image);
        // Removal is logged as a loss of 3-D data too, but unlike Remove3DData it leaves the
        // image's texture data alone.
        removed3D.push_back(image);
    }
    void Remove3DData(Lumo::MemoryImage* image) override
    {
        removed3D.push_back(image);
        image->SetTextureData(nullptr);
    }
    bool Is3DAccelerated() const override { return accelerated; }
    const Lumo::NativeDisplay* GetNativeDisplay() const override { return hasDisplay ? &display : nullptr; }
    Lumo::D3DInterface* Get3DInterface() const override { return renderer; }
    Lumo::SharedImageRef AcquireSharedImage(const std::string& path, const std::string& variant, bool* created) override
    {
        // An existing entry for the path and variant is kept, and `created` then reports false.
        // Map entries do not move, so the address given to the reference holds while other entries
        // come and go.
        auto [it, inserted] = shared.try_emplace(std::make_pair(path, variant));
        if (created != nullptr)
            *created = inserted;
        return Lumo::SharedImageRef(&it->second);
    }
    void CleanSharedImages() override
    {
        // Entries with no references stay until someone has marked the set dirty.
        if (!sharedDirty)
            return;
        for (auto it = shared.begin(); it != shared.end();) {
            // Erasing returns the next entry, so the iterator is advanced only when the entry is
            // kept.
            if (it->second.refCount == 0)
                it = shared.erase(it);
            else
                ++it;
        }
        sharedDirty = false;
    }
    void MarkSharedImagesDirty() override { sharedDirty = true; }
    void ReleaseImageLink(Lumo::MemoryImage* atlas) override { releasedLinks.push_back(atlas); }

    std::set<Lumo::MemoryImage*> images;
    std::vector<Lumo::MemoryImage*> removed3D;
    std::vector<Lumo::MemoryImage*> releasedLinks;
    std::map<std::pair<std::string, std::string>, Lumo::SharedImage> shared;
    bool sharedDirty = false;
    bool accelerated = false;
    bool hasDisplay = false;
    Lumo::NativeDisplay display;
    // Set separately from `accelerated`; a test that needs both must set both.
    Lumo::D3DInterface* renderer = nullptr;
};

// A 3-D renderer that records its calls; read-back fills the image with `readBackPixels`
// when the image's change count matches `textureChangeCount`.
class RecordingRenderer : public Lumo::D3DInterface {
public:
    struct Transformed {
        Lumo::Image* source;
        Lumo::Rect clip;
        Lumo::Color color;
        int drawMode;
        Lumo::Rect srcRect;
        Lumo::Matrix3 matrix;
        bool bilinear;
        float x, y;
        bool center;
    };
    // Compared by address; while `screen` is null, no real image counts as the render target.
    bool IsRenderTarget(const Lumo::Image* image) const override { return image == screen; }
    bool BlitThroughMatrix(Lumo::Image* source, const Lumo::Rect& clip, const Lumo::Color& color, int drawMode,
                        const Lumo::Rect& srcRect, const Lumo::Matrix3& matrix, bool bilinear, float x, float y,
                        bool center) override
    {
        transformed.push_back({source, clip, color, drawMode, srcRect, matrix, bilinear, x, y, center});
        return true;
    }
    bool DrawTrianglesTex(const Lumo::TriVertex (*)[3], int count, const Lumo::Color&, int, Lumo::Image* texture, float,
                          float, bool, float, float, float, float) override
    {
        triangleCalls.push_back({texture, count});
        // A call without a texture is still logged, but reports that nothing was drawn.
        return texture != nullptr;
    }
    bool ReadBackTextureBits(Lumo::MemoryImage* image) override
    {
        // Counted before the checks, so refused read-backs show up as well.
        ++readBacks;
        if (image->GetTextureData() == nullptr || image->GetChangeCount() != textureChangeCount)
            return false;
        std::uint32_t* bits = image->GetBits();
        // The list must not be longer than the image's pixel count; a shorter one leaves the
        // remaining pixels as they were.
        for (std::size_t i = 0; i < readBackPixels.size(); ++i)
            bits[i] = readBackPixels[i];
        return true;
    }

    const Lumo::Image* screen = nullptr;
    std::vector<Transformed> transformed;
    std::vector<std::pair<Lumo::Image*, int>> triangleCalls;
    int readBacks = 0;
    int textureChangeCount = -1;
    Pixels readBackPixels;
};

// Installs a host for the life of a test.
class ScopedHost {
public:
    // The old host is saved before the new one is set, so nested scopes restore in reverse order.
    explicit ScopedHost(Lumo::ImageHost* host) : previous_(Lumo::GetImageHost()) { Lumo::SetImageHost(host); }
    ~ScopedHost() { Lumo::SetImageHost(previous_); }

private:
    Lumo::ImageHost* previous_;
};

// Alpha is the top byte, then red, green and blue: 0x7FFEFEFE has alpha 127 and each colour 254.
inline std::uint32_t A(std::uint32_t p) { return p >> 24; }
inline std::uint32_t R(std::uint32_t p) { return (p >> 16) & 0xFF; }
inline std::uint32_t G(std::uint32_t p) { return (p >> 8) & 0xFF; }
inline std::uint32_t B(std::uint32_t p) { return p & 0xFF; }

inline const Lumo::Color kWhite(255, 255, 255, 255);

}  // namespace imagetest
