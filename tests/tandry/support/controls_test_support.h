#pragma once
// A small world for control tests: the two property managers on temporary files, a main skin
// written from the test's XML (the library's state is reset when the world goes), and helpers
// to read and change properties and to feed events.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "foundation/property.h"
#include "framework/display/Font.h"
#include "framework/display/MemoryImage.h"
#include "framework/media/ResourceManager.h"
#include "tandry/controls/events.h"
#include "tandry/controls/input.h"
#include "tandry/properties/property_manager_registry.h"
#include "tandry/properties/tandry_property_holder.h"
#include "tandry/skin/skin.h"
#include "tests/support/temp_folder.h"
#include "tests/tandry/support/tandry_test_support.h"

namespace tandry_test {

// A resource manager whose images and fonts the test hands over by id: images stay the
// test's, fonts become the manager's.
class TestResources : public Lumo::ResourceManager {
public:
    TestResources() : ResourceManager(nullptr) {}
    void add_image(const std::string& id, Lumo::MemoryImage* image) {
        auto record = std::make_unique<ImageRes>();
        record->id = id;
        record->image = image;
        images_[id] = std::move(record);
    }
    void add_font(const std::string& id, Lumo::Font* font) {
        auto record = std::make_unique<FontRes>();
        record->id = id;
        record->font = font;
        fonts_[id] = std::move(record);
    }
};

// An image of one colour, exact pixels.
inline std::unique_ptr<Lumo::MemoryImage> solid_image(int width, int height, std::uint32_t argb) {
    auto image = std::make_unique<Lumo::MemoryImage>();
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width) * height, argb);
    image->SetBits(pixels.data(), width, height);
    return image;
}

inline std::uint32_t pixel(Lumo::MemoryImage& image, int x, int y) {
    return image.GetBits()[static_cast<std::size_t>(y) * image.GetWidth() + x];
}

// Opaque and within one step per channel: blending an opaque pixel may round a channel down.
inline bool near_colour(std::uint32_t drawn, std::uint32_t expected) {
    if (drawn >> 24 == 0)
        return false;
    for (int shift : {0, 8, 16}) {
        const int a = static_cast<int>((drawn >> shift) & 0xFF);
        const int b = static_cast<int>((expected >> shift) & 0xFF);
        if (a - b > 1 || b - a > 1)
            return false;
    }
    return true;
}

class ControlWorld {
public:
    explicit ControlWorld(const std::string& skin_xml, const std::string& texts_xml = "",
                          Lumo::ResourceManager* resources = nullptr) {
        registry_.add(tovek::tandry::common_property_manager_id, temp_.file("common.xml"));
        registry_.add(tovek::tandry::lang_property_manager_id, temp_.file("lang.xml"));
        registry_.suppress_saving();
        tovek::tandry::set_property_manager_registry(&registry_);
        tovek::tandry::set_skin_file(temp_.write("skin_en.xml", skin_xml));
        tovek::tandry::set_language("en");
        if (!texts_xml.empty())
            tovek::tandry::set_text_file(temp_.write("texts_en.xml", texts_xml));
        tovek::tandry::set_resource_list(temp_.write("resources.xml", "<ResourceManifest/>"));
        tovek::tandry::create_skin(resources);
    }
    ControlWorld(const ControlWorld&) = delete;
    ControlWorld& operator=(const ControlWorld&) = delete;

    // The value of a property of the language manager, "<none>" when missing.
    static std::string value(const std::string& group, const std::string& key,
                             const char* manager_id = tovek::tandry::lang_property_manager_id) {
        auto* manager = tovek::tandry::property_manager_by_id(manager_id);
        auto* found = manager ? manager->find_properties(group) : nullptr;
        auto* property = found ? found->find_property(key) : nullptr;
        return property ? property->value() : std::string("<none>");
    }
    // Stores a value (making the group and the key when missing); the updaters run.
    static void set(const std::string& group, const std::string& key, const std::string& text,
                    const char* manager_id = tovek::tandry::lang_property_manager_id) {
        tovek::tandry::TandryPropertyHolder holder(group, manager_id);
        holder.get_string(key, text);
        tovek::tandry::property_manager_by_id(manager_id)->find_properties(group)->find_property(key)->set_value(text);
    }

    test_support::TempFolder& temp() { return temp_; }

private:
    tandry_test::FreshLibraryState fresh_state_;
    test_support::TempFolder temp_{"harvora-controls"};
    tovek::tandry::PropertyManagerRegistry registry_;
};

// Events at a cursor position, as the dispatcher would make them.
class EventFeed {
public:
    template <class E>
    E make(int x, int y) {
        input_.set_cursor_position({x, y});
        return E(&input_);
    }
    tovek::tandry::PositionEvent move(int x, int y) {
        input_.set_cursor_position({x, y});
        return tovek::tandry::PositionEvent(&input_, {0, 0});
    }
    tovek::tandry::Input& input() { return input_; }

private:
    tovek::tandry::Input input_;
};

}  // namespace tandry_test
