// The start-up settings are a part of the library's state; everything runs on the main thread.
#include "tandry/base/startup_settings.h"

#include "tandry/base/library_state.h"

namespace tovek::tandry {

namespace {

struct StartupSettings {
    std::string language;
    std::string data_folder = "data/";
    bool load_on_demand = false;
    math::Dimensions2I screen_dimensions{0, 0};
};

StartupSettings& startup_settings() { return LibraryState::in_use().part<StartupSettings>(); }

}  // namespace

void set_language(const std::string& language) { startup_settings().language = language; }
const std::string& language() { return startup_settings().language; }

void set_data_folder(const std::string& folder) {
    startup_settings().data_folder = folder;
    // An empty folder stays empty (the current folder) rather than becoming the file system's root.
    if (!folder.empty() && folder.back() != '/' && folder.back() != '\\')
        startup_settings().data_folder += '/';
}

const std::string& data_folder() { return startup_settings().data_folder; }
void set_load_on_demand(bool on) { startup_settings().load_on_demand = on; }
bool load_on_demand() { return startup_settings().load_on_demand; }
void set_screen_dimensions(int width, int height) {
    startup_settings().screen_dimensions = math::Dimensions2I(width, height);
}
math::Dimensions2I screen_dimensions() { return startup_settings().screen_dimensions; }

}  // namespace tovek::tandry
