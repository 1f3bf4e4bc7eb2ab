// The skins and the settings they are made from, a part of the library's state. The program
// entry sets them up at start-up, before any screen exists; everything runs on the main thread.
#include <memory>

#include "tandry/properties/property_value_types.h"
#include "tandry/base/startup_settings.h"
#include "tandry/base/library_state.h"
#include "tandry/skin/skin.h"

namespace tovek::tandry {

namespace {

// The string members start out empty except resource_list, which has a usable default until
// set_resource_list replaces it.
struct SkinSettings {
    std::string skin_file;
    std::string common_skin_file;
    std::string text_file;
    std::string resource_list = "properties/resources.xml";
};

struct Skins {
    SkinSettings settings;
    std::unique_ptr<Skin> main;
    std::unique_ptr<Skin> common;
};

// Looks the part up in the library state in use on each call, so nothing here keeps a reference
// across a change of that state.
Skins& skins() { return LibraryState::in_use().part<Skins>(); }
SkinSettings& settings() { return skins().settings; }
std::unique_ptr<Skin>& main_skin_slot() { return skins().main; }
std::unique_ptr<Skin>& common_skin_slot() { return skins().common; }

}  // namespace

// The slot keeps ownership. The result is null before create_skin and after release_skin, and a
// pointer kept by a caller dangles once either of them runs again.
Skin* skin() { return main_skin_slot().get(); }
Skin* common_skin() { return common_skin_slot().get(); }

void create_skin(Lumo::ResourceManager* resources) {
    // The old skin is destroyed before its successor is built, so two main skins never coexist. If
    // the constructor throws, the slot stays empty.
    main_skin_slot().reset();
    main_skin_slot() = std::make_unique<Skin>(resources, settings().skin_file, language(), settings().text_file);
    // The lambda captures nothing and asks for the main skin at each lookup, so it stays valid
    // after the skin is replaced or released; with no skin it answers null.
    properties::set_font_lookup([](const std::string& name) -> Lumo::Font* {
        Skin* main = skin();
        return main ? main->find_font(name) : nullptr;
    });
}

// If loading throws, the new skin stays in its slot without the group.
void create_skin_and_load(Lumo::ResourceManager* resources, const std::string& group) {
    create_skin(resources);
    skin()->load_resources(group);
}

void create_common_skin(Lumo::ResourceManager* resources) {
    common_skin_slot().reset();
    common_skin_slot() = std::make_unique<Skin>(resources, settings().common_skin_file, language(), "", true);
}

void create_common_skin_and_load(Lumo::ResourceManager* resources, const std::string& group) {
    create_common_skin(resources);
    common_skin()->load_resources(group);
}

void release_skin() { main_skin_slot().reset(); }
void release_common_skin() { common_skin_slot().reset(); }

void set_skin_file(const std::string& file) { settings().skin_file = file; }
const std::string& skin_file() { return settings().skin_file; }
void set_common_skin_file(const std::string& file) { settings().common_skin_file = file; }
const std::string& common_skin_file() { return settings().common_skin_file; }
void set_text_file(const std::string& file) { settings().text_file = file; }
const std::string& text_file() { return settings().text_file; }
void set_resource_list(const std::string& file) { settings().resource_list = file; }
const std::string& resource_list() { return settings().resource_list; }

}  // namespace tovek::tandry
