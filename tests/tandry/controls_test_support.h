#pragma once
// A small world for control tests: the two property managers on temporary files, a main skin
// written from the test's XML, and helpers to read and change properties and to feed events.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "foundation/property.h"
#include "tandry/events.h"
#include "tandry/input.h"
#include "tandry/property_manager_registry.h"
#include "tandry/skin.h"
#include "tandry/tandry_property_holder.h"
#include "tests/support/temp_folder.h"

namespace tandry_test {

class ControlWorld {
public:
    explicit ControlWorld(const std::string& skin_xml, const std::string& texts_xml = "") {
        registry_.add(tovek::tandry::common_property_manager_id, temp_.file("common.xml"));
        registry_.add(tovek::tandry::lang_property_manager_id, temp_.file("lang.xml"));
        registry_.suppress_saving();
        tovek::tandry::set_property_manager_registry(&registry_);
        tovek::tandry::set_skin_file(temp_.write("skin_en.xml", skin_xml));
        tovek::tandry::set_language("en");
        if (!texts_xml.empty())
            tovek::tandry::set_text_file(temp_.write("texts_en.xml", texts_xml));
        tovek::tandry::create_skin(nullptr);
    }
    ~ControlWorld() {
        tovek::tandry::release_skin();
        tovek::tandry::set_skin_file("");
        tovek::tandry::set_text_file("");
        tovek::tandry::set_language("");
        tovek::tandry::set_property_manager_registry(nullptr);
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
