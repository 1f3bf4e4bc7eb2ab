#pragma once
// Shared by the tests of particles, animation spots and the inactive-screen drawer: a temporary
// working folder holding a main and a common skin, property managers for both, and image files
// served by the test's media host (see skin_resource_support.h).
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/files.h"
#include "tandry/properties/property_manager_registry.h"
#include "tandry/skin/skin.h"
#include "tests/support/temp_folder.h"
#include "tests/tandry/support/skin_resource_support.h"
#include "tests/tandry/support/tandry_test_support.h"

namespace fx_test {

class SkinFixture : public ::testing::Test {
protected:
    // Makes both skins from the two documents, with the working folder as data root. With a
    // resource manager, the main skin reads "properties/resources.xml" of that folder into it.
    void make_skins(const std::string& main_xml, const std::string& common_xml,
                    Lumo::ResourceManager* resources = nullptr) {
        old_directory_ = platform::current_directory();
        platform::set_current_directory(temp_.file(""));
        root_ = std::make_unique<tandry_test::ScopedWritableRoot>(temp_.file("user"));
        registry_.add(tovek::tandry::common_property_manager_id, temp_.file("common_properties.xml"));
        registry_.add(tovek::tandry::lang_property_manager_id, temp_.file("lang_properties.xml"));
        tovek::tandry::set_property_manager_registry(&registry_);
        tovek::tandry::set_language("en");
        tovek::tandry::set_skin_file(temp_.write("skin_en.xml", main_xml));
        tovek::tandry::set_common_skin_file(temp_.write("common_skin.xml", common_xml));
        tovek::tandry::set_resource_list("properties/resources.xml");
        tovek::tandry::create_skin(resources);
        tovek::tandry::create_common_skin(nullptr);
        made_ = true;
    }
    void TearDown() override {
        if (!made_)
            return;
        registry_.suppress_saving();
        platform::set_current_directory(old_directory_);
    }

    test_support::TempFolder temp_{"harvora-fx"};
    skin_test_support::ImageFileHost host_;
    // After the pictures' host: the skins in it go before it.
    tandry_test::FreshLibraryState fresh_state_;

private:
    std::string old_directory_;
    std::unique_ptr<tandry_test::ScopedWritableRoot> root_;
    tovek::tandry::PropertyManagerRegistry registry_;
    bool made_ = false;
};

}  // namespace fx_test
