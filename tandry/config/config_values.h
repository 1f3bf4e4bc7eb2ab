#pragma once
// The configuration values of the system. They register on app_config() and user_config() in
// one fixed order (the order of their files' keys), whatever order the program's static
// objects are made in. Each reads what the last load of its store gave.
#include <string>

#include "tandry/config/config_value.h"

namespace tovek::tandry {

// "app/@dt": seconds per in-house update step (default 0.032). A value that is no step the
// update loop can run (not a number, or a step whose whole milliseconds are negative or lie
// beyond the 64-bit integers), and the value before the file is read, give the default; the
// file's text is logged when read. A step of under half a millisecond runs as 1 ms.
float config_dt();
// Replaces the step held for "app/@dt" (the file is not changed); config_dt() still gives the
// default for an unusable one.
void set_config_dt(float dt);
// "app/@use_visual_property_holders": the layout editor is on (default false).
bool config_use_visual_property_holders();
// "app/@mouse_hover_time": hover delay in milliseconds, -1 for the system's (default -1).
int config_mouse_hover_time();
// "debug/@show_load_progress" (default true): the logo screen comes first.
bool config_show_load_progress();
// "debug/@cheats_enabled" (default false).
bool config_cheats_enabled();
// "debug/@debug_quests" (default false).
bool config_debug_quests();
// "debug/@product_placement" (default false).
bool config_product_placement();
// "debug/@report_server": the host (and ":port") crash reports may be sent to. Read only when
// the file has it: empty by default, and the file does not get the key, so no report goes
// anywhere unless a maker writes one in.
std::string config_report_server();

// The user's options.
UserConfigValue<int>& option_music_volume();     // "options/@music_volume", 50
UserConfigValue<int>& option_sound_volume();     // "options/@sound_volume", 100
UserConfigValue<bool>& option_full_screen();     // "options/@full_screen", true
UserConfigValue<bool>& option_acceleration();    // "options/@acceleration", true
UserConfigValue<bool>& option_custom_cursor();   // "options/@custom_cursor", true
UserConfigValue<bool>& option_game_warnings();   // "options/@game_warnings", true
UserConfigValue<int>& option_show_capacity();    // "options/@show_capacity", 1

}  // namespace tovek::tandry
