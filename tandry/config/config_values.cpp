// The stores and the system's values in one place, so that values register in the order of
// this file whatever order the rest of the program is initialised in.
#include "tandry/config/config_values.h"

#include <cmath>

#include "tandry/base/library_state.h"
namespace tovek::tandry {

namespace {

// A step the update loop can run: a number whose whole milliseconds (seconds × 1000 + 0.5,
// truncated; 0 becomes 1) are not negative and fit a 64-bit integer. A negative step would
// never end the loop's catch-up, and one beyond the integers has no value.
bool usable_step(float seconds) {
    constexpr double beyond_integers = 9223372036854775808.0;
    const double milliseconds = static_cast<double>(seconds) * 1000.0 + 0.5;
    return std::isfinite(seconds) && milliseconds > -1.0 && milliseconds < beyond_integers;
}

// "app/@dt" never hands out a step the loop cannot run: such a value is logged when the file
// is read, and every reader gets the default instead.
class UpdateStepValue : public ConfigValueReadOnly<float> {
public:
    using ConfigValueReadOnly::ConfigValueReadOnly;

    bool load() override {
        const bool stored = ConfigValueReadOnly::load();
        held_ = true;
        if (!usable_step(value()))
            warning_log.default_stream() << key() << " " << value() << " is not a step the update loop can run; "
                                         << default_value() << " is used" << std::endl;
        return stored;
    }
    void forget() override {
        ConfigValueReadOnly::forget();
        held_ = false;
    }
    void set(float step) {
        override_value(step);
        held_ = true;
    }
    float step() const { return held_ && usable_step(value()) ? value() : default_value(); }

private:
    bool held_ = false;  // a value read or set; before, and after forget(), the default stands
};

struct Configuration {
    ConfigStore app;
    // The player's options are told from damage by their check; the application configuration
    // is the developer's, edited by hand.
    ConfigStore user{platform::Check::Write};

    UpdateStepValue dt{app, "app/@dt", 0.032f};
    ConfigValueReadOnly<bool> use_visual_property_holders{app, "app/@use_visual_property_holders", false};
    ConfigValueReadOnly<int> mouse_hover_time{app, "app/@mouse_hover_time", -1};
    ConfigValueReadOnly<bool> show_load_progress{app, "debug/@show_load_progress", true};
    ConfigValueReadOnly<bool> cheats_enabled{app, "debug/@cheats_enabled", false};
    ConfigValueReadOnly<bool> debug_quests{app, "debug/@debug_quests", false};
    ConfigValueReadOnly<bool> product_placement{app, "debug/@product_placement", false};

    UserConfigValue<int> music_volume{user, "options/@music_volume", 50};
    UserConfigValue<int> sound_volume{user, "options/@sound_volume", 100};
    UserConfigValue<bool> full_screen{user, "options/@full_screen", true};
    UserConfigValue<bool> acceleration{user, "options/@acceleration", true};
    UserConfigValue<bool> custom_cursor{user, "options/@custom_cursor", true};
    UserConfigValue<bool> game_warnings{user, "options/@game_warnings", true};
    UserConfigValue<int> show_capacity{user, "options/@show_capacity", 1};
};

Configuration& configuration() { return LibraryState::in_use().part<Configuration>(); }

}  // namespace

ConfigStore& app_config() { return configuration().app; }
ConfigStore& user_config() { return configuration().user; }

float config_dt() { return configuration().dt.step(); }
void set_config_dt(float dt) { configuration().dt.set(dt); }
bool config_use_visual_property_holders() { return configuration().use_visual_property_holders.value(); }
int config_mouse_hover_time() { return configuration().mouse_hover_time.value(); }
bool config_show_load_progress() { return configuration().show_load_progress.value(); }
bool config_cheats_enabled() { return configuration().cheats_enabled.value(); }
bool config_debug_quests() { return configuration().debug_quests.value(); }
bool config_product_placement() { return configuration().product_placement.value(); }
std::string config_report_server() { return app_config().text("debug/@report_server").value_or(std::string()); }

UserConfigValue<int>& option_music_volume() { return configuration().music_volume; }
UserConfigValue<int>& option_sound_volume() { return configuration().sound_volume; }
UserConfigValue<bool>& option_full_screen() { return configuration().full_screen; }
UserConfigValue<bool>& option_acceleration() { return configuration().acceleration; }
UserConfigValue<bool>& option_custom_cursor() { return configuration().custom_cursor; }
UserConfigValue<bool>& option_game_warnings() { return configuration().game_warnings; }
UserConfigValue<int>& option_show_capacity() { return configuration().show_capacity; }

}  // namespace tovek::tandry
