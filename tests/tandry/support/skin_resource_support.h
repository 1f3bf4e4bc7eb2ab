#pragma once
// Shared by the tests of skin resources, spots and tooltips: a media host whose image files
// are small images that the test registers (no disk, no decoder), counting every load by path,
// a sandbox with the property managers and a resource manager, and exact-pixel helpers for
// 32-bit images.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "framework/display/DDImage.h"
#include "framework/display/Graphics.h"
#include "framework/display/MemoryImage.h"
#include "framework/display/SharedImageRef.h"
#include "framework/media/MediaHost.h"
#include "tests/framework/media/media_test_util.h"
#include "framework/media/ResourceManager.h"
#include "platform/files.h"
#include "tandry/controls/control.h"
#include "tandry/properties/property_manager_registry.h"
#include "tests/support/temp_folder.h"
#include "tests/tandry/support/tandry_test_support.h"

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

// The pixels of a clear width x height image after the control was drawn into it at (x, y).
inline std::vector<std::uint32_t> rendered_pixels(tovek::tandry::Control& control, int width, int height, int x = 0,
                                                  int y = 0) {
    Lumo::MemoryImage target;
    fill_image(target, width, height, [](int, int) { return 0u; });
    Lumo::Graphics graphics(&target);
    control.render_at(graphics, x, y);
    return std::vector<std::uint32_t>(target.GetBits(), target.GetBits() + width * height);
}

// Installs itself as the media and image host while it lives.
class ImageFileHost : public media_test::QuietImageHostOf<Lumo::MediaHost> {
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

    std::unique_ptr<Lumo::DDImage> CreateImageFromFile(const std::string& path, bool) override {
        ++loads[path];
        const auto file = files_.find(path);
        if (file == files_.end())
            return nullptr;
        auto image = std::make_unique<Lumo::DDImage>();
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
            entry.image = CreateImageFromFile(path, true).release();
        if (created)
            *created = made;
        ref = &entry;
        return ref;
    }

    void ShowErrorBox(const std::string&) override {}
    Lumo::SoundManager* GetSoundManager() override { return nullptr; }

    std::map<std::string, int> loads;  // CreateImageFromFile calls by path

private:
    std::map<std::string, std::pair<int, int>> files_;
    std::map<std::string, Lumo::SharedImage> shared_;
};

// While it lives: a temporary folder as the current folder and writable root, the two
// property managers published, an image file host and a resource manager over it. The
// library's state is reset when it goes.
class ResourceSandbox {
public:
    explicit ResourceSandbox(const char* name) : temp(name), old_directory_(platform::current_directory()) {
        platform::set_current_directory(temp.file(""));
        registry.add(tovek::tandry::common_property_manager_id, temp.file("common_properties.xml"));
        registry.add(tovek::tandry::lang_property_manager_id, temp.file("lang_properties.xml"));
        tovek::tandry::set_property_manager_registry(&registry);
    }
    ~ResourceSandbox() {
        registry.suppress_saving();
        platform::set_current_directory(old_directory_);
    }
    ResourceSandbox(const ResourceSandbox&) = delete;
    ResourceSandbox& operator=(const ResourceSandbox&) = delete;

    test_support::TempFolder temp;
    ImageFileHost host;
    Lumo::ResourceManager resources{nullptr};
    // After the pictures' host and manager: the skins in it go before them.
    tandry_test::FreshLibraryState fresh_state_;
    tovek::tandry::PropertyManagerRegistry registry;

private:
    std::string old_directory_;
    tandry_test::ScopedWritableRoot root_{temp.file("user")};
};

}  // namespace skin_test_support
