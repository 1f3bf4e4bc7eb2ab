#pragma once
// Shared by the mesh-animation tests: byte builders for hand-written records, streams over
// bytes, a media host that reads real image files (disk or archives) and counts its loads, and
// a sandbox with a main and a common skin in a temporary working folder.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <sstream>
#include <string>

#include "foundation/factory.h"
#include "foundation/object_stream.h"
#include "framework/display/DDImage.h"
#include "framework/media/ImageLib.h"
#include "framework/media/MediaHost.h"
#include "platform/files.h"
#include "tandry/a3d/controller.h"
#include "tandry/a3d/texture_cache.h"
#include "tandry/base/startup_settings.h"
#include "tandry/properties/property_manager_registry.h"
#include "tandry/skin/resource_manager.h"
#include "tandry/skin/skin.h"
#include "tests/framework/media/media_test_util.h"
#include "tests/support/temp_folder.h"
#include "tests/tandry/support/tandry_test_support.h"

namespace a3d_test {

// A controller that counts its updates and keeps what it saw; registered, so lists holding it
// are written, read and copied.
class CountingController : public tovek::g::Controller {
public:
    static constexpr const char* stream_name = "class tovek::test::CountingController";
    void update(float time) override {
        ++updates;
        last_time = time;
        last_target = target();
    }
    int updates = 0;
    float last_time = 0.0f;
    tovek::io::Object* last_target = nullptr;
};
inline const tovek::Factory<CountingController> counting_controller_factory;

// Little-endian bytes for hand-written records.
class Bytes {
public:
    Bytes& u8(std::uint8_t value) { return raw(std::string(1, static_cast<char>(value))); }
    Bytes& u16(std::uint16_t value) { return u8(value & 0xFF).u8(value >> 8); }
    Bytes& u32(std::uint32_t value) { return u16(value & 0xFFFF).u16(value >> 16); }
    Bytes& i32(std::int32_t value) { return u32(static_cast<std::uint32_t>(value)); }
    Bytes& f32(float value) {
        std::uint32_t bits = 0;
        std::memcpy(&bits, &value, 4);
        return u32(bits);
    }
    Bytes& f32s(std::initializer_list<float> values) {
        for (float value : values) f32(value);
        return *this;
    }
    Bytes& str(const std::string& text) { return i32(static_cast<std::int32_t>(text.size())).raw(text); }
    Bytes& raw(const std::string& bytes) {
        text_ += bytes;
        return *this;
    }
    // The 21-byte stream header with the flags (2: objects carry their length).
    Bytes& header(std::int32_t flags = 2) { return raw("tovek::io::Stream").i32(flags); }
    // The record of a new object of a class not named before in the stream: the tag, the
    // class name, the body's length and the body.
    Bytes& object(std::int32_t tag, const std::string& class_name, const std::string& body) {
        return i32(tag).i32(0).str(class_name).str(body);
    }
    // An empty Ptr or shared pointer: a null object and a null count block.
    Bytes& null_ptr() { return i32(0).i32(0); }
    // The identity matrix, row by row.
    Bytes& identity() {
        for (int i = 0; i < 16; ++i) f32(i % 5 == 0 ? 1.0f : 0.0f);
        return *this;
    }
    const std::string& str() const { return text_; }
    operator std::string() const { return text_; }

private:
    std::string text_;
};

// The bytes a writer puts after the stream header.
template <class Write>
std::string written(Write&& write) {
    std::stringbuf buffer;
    {
        tovek::io::OStream out(&buffer);
        out.write_header();
        write(out);
        EXPECT_TRUE(out.good()) << "state " << out.state();
    }
    return buffer.str().substr(tovek::io::stream_header_size);
}

// An input stream over the bytes with a header put before them; failures set its state
// without raising unless a mask is given.
class Reader {
public:
    explicit Reader(const std::string& body, int mask = 0)
        : buffer_(Bytes().header().str() + body), in_(std::make_unique<tovek::io::IStream>(&buffer_)) {
        in_->exceptions(mask);
        in_->read_header();
    }
    tovek::io::IStream& in() { return *in_; }
    tovek::io::IStream* operator->() { return in_.get(); }
    // Bytes not read yet.
    std::int64_t left() { return in_->bytes_left(); }

private:
    std::stringbuf buffer_;
    std::unique_ptr<tovek::io::IStream> in_;
};

// A media host whose images are the image files themselves, read through the archives or from
// disk (a path without extension tries every format), counting each load by path.
class DiskImageHost : public media_test::QuietImageHostOf<Lumo::MediaHost> {
public:
    DiskImageHost() {
        Lumo::SetMediaHost(this);
        Lumo::SetImageHost(this);
    }
    ~DiskImageHost() override {
        Lumo::SetMediaHost(nullptr);
        Lumo::SetImageHost(nullptr);
    }
    DiskImageHost(const DiskImageHost&) = delete;
    DiskImageHost& operator=(const DiskImageHost&) = delete;

    std::unique_ptr<Lumo::DDImage> CreateImageFromFile(const std::string& path, bool) override {
        ++loads[path];
        const Lumo::ImagePtr picture = Lumo::LoadImageByName(path, false);
        if (!picture || !picture->GetBits()) return nullptr;
        auto image = std::make_unique<Lumo::DDImage>();
        image->SetBits(picture->GetBits(), picture->GetWidth(), picture->GetHeight(), true);
        image->SetFilePath(path);
        return image;
    }
    void ShowErrorBox(const std::string&) override {}
    Lumo::SoundManager* GetSoundManager() override { return nullptr; }

    std::map<std::string, int> loads;
};

// While it lives: a temporary working folder (with data/ below it) holding a main and a common
// skin made from the documents given, their property managers, and the disk image host. With a
// resource manifest the main skin reads its groups into a resource manager over that host. When
// it goes, the texture cache is empty and the library state it used goes along.
class Sandbox {
public:
    explicit Sandbox(const std::string& common_xml = "<root/>", const std::string& main_xml = "<root/>",
                     const std::string& manifest_xml = "")
        : old_directory_(platform::current_directory()) {
        platform::set_current_directory(temp.file(""));
        root_ = std::make_unique<tandry_test::ScopedWritableRoot>(temp.file("user"));
        registry_.add(tovek::tandry::common_property_manager_id, temp.file("common_properties.xml"));
        registry_.add(tovek::tandry::lang_property_manager_id, temp.file("lang_properties.xml"));
        tovek::tandry::set_property_manager_registry(&registry_);
        tovek::tandry::set_language("en");
        tovek::tandry::set_screen_dimensions(800, 600);
        tovek::tandry::set_skin_file(temp.write("skin_en.xml", main_xml));
        tovek::tandry::set_common_skin_file(temp.write("common_skin.xml", common_xml));
        if (!manifest_xml.empty()) {
            temp.write("properties/resources.xml", manifest_xml);
            resources = std::make_unique<tovek::tandry::ResourceManager>(&host);
        }
        tovek::tandry::set_resource_list(manifest_xml.empty() ? "" : "properties/resources.xml");
        tovek::tandry::create_skin(resources.get());
        tovek::tandry::create_common_skin(nullptr);
        platform::forget_resolved_paths();
    }
    // The textures the case loaded go while their host stands; then the library state and
    // the skins in it.
    ~Sandbox() {
        tovek::tandry::a3d::a3d_texture_cache().clear();
        registry_.suppress_saving();
        platform::set_current_directory(old_directory_);
        platform::forget_resolved_paths();
    }
    Sandbox(const Sandbox&) = delete;
    Sandbox& operator=(const Sandbox&) = delete;

    test_support::TempFolder temp{"harvora-a3d"};
    DiskImageHost host;
    std::unique_ptr<tovek::tandry::ResourceManager> resources;
    // After the pictures' host and manager: the skins in it go before them.
    tandry_test::FreshLibraryState fresh_state_;

private:
    std::string old_directory_;
    std::unique_ptr<tandry_test::ScopedWritableRoot> root_;
    tovek::tandry::PropertyManagerRegistry registry_;
};

}  // namespace a3d_test
