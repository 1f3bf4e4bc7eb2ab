#pragma once
// Shared by the tests of skin resources, spots and tooltips: a media host whose image files
// are small images that the test registers (no disk, no decoder), counting every load by path,
// and exact-pixel helpers for 32-bit images.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "framework/display/DDImage.h"
#include "framework/display/MemoryImage.h"
#include "framework/display/SharedImageRef.h"
#include "framework/media/MediaHost.h"

namespace skin_test_support {

// A width x height image whose pixel (x, y) is pixel(x, y).
template <class Pixel>
void fill_image(Lumo::MemoryImage& image, int width, int height, Pixel pixel) {
    std::vector<std::uint32_t> bits(static_cast<std::size_t>(width) * height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            bits[static_cast<std::size_t>(y) * width + x] = pixel(x, y);
    image.SetBits(bits.data(), width, height, false);
}

// Opaque, with the coordinates in red and green: easy to tell which source pixel landed where.
inline std::uint32_t coordinate_pixel(int x, int y) {
    return 0xFF000000u | static_cast<std::uint32_t>(x) << 16 | static_cast<std::uint32_t>(y) << 8;
}

inline std::uint32_t pixel_at(Lumo::MemoryImage& image, int x, int y) {
    return image.GetBits()[static_cast<std::size_t>(y) * image.GetWidth() + x];
}

// Installs itself as the media and image host while it lives.
class ImageFileHost : public Lumo::MediaHost {
public:
    ImageFileHost() {
        Lumo::SetMediaHost(this);
        Lumo::SetImageHost(this);
    }
    ~ImageFileHost() override {
        Lumo::SetMediaHost(nullptr);
        Lumo::SetImageHost(nullptr);
        for (auto& [path, entry] : shared_)
            delete entry.image;
    }
    ImageFileHost(const ImageFileHost&) = delete;
    ImageFileHost& operator=(const ImageFileHost&) = delete;

    // A file of the given size with coordinate pixels.
    void add_file(const std::string& path, int width, int height) { files_[path] = {width, height}; }

    Lumo::DDImage* CreateImageFromFile(const std::string& path, bool) override {
        ++loads[path];
        const auto file = files_.find(path);
        if (file == files_.end())
            return nullptr;
        auto* image = new Lumo::DDImage();
        fill_image(*image, file->second.first, file->second.second, coordinate_pixel);
        image->SetFilePath(path);
        return image;
    }
    // The resource manager's images: one shared entry per path, made on first request.
    Lumo::SharedImageRef AcquireSharedImage(const std::string& path, const std::string&, bool* created) override {
        Lumo::SharedImageRef ref;
        const auto file = files_.find(path);
        if (file == files_.end())
            return ref;
        Lumo::SharedImage& entry = shared_[path];
        const bool made = entry.image == nullptr;
        if (made)
            entry.image = CreateImageFromFile(path, true);
        if (created)
            *created = made;
        ref = &entry;
        return ref;
    }

    void ShowErrorBox(const std::string&) override {}
    Lumo::SoundManager* GetSoundManager() override { return nullptr; }
    void AddMemoryImage(Lumo::MemoryImage*) override {}
    void RemoveMemoryImage(Lumo::MemoryImage*) override {}
    void Remove3DData(Lumo::MemoryImage*) override {}
    bool Is3DAccelerated() const override { return false; }
    const Lumo::NativeDisplay* GetNativeDisplay() const override { return nullptr; }
    Lumo::D3DInterface* Get3DInterface() const override { return nullptr; }
    void CleanSharedImages() override {}
    void MarkSharedImagesDirty() override {}
    void ReleaseImageLink(Lumo::MemoryImage*) override {}

    std::map<std::string, int> loads;  // CreateImageFromFile calls by path

private:
    std::map<std::string, std::pair<int, int>> files_;
    std::map<std::string, Lumo::SharedImage> shared_;
};

}  // namespace skin_test_support
