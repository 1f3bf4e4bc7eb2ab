#pragma once
// The player's options, kept in the user configuration of the in-house application (written
// with it when the application ends); the application applies them (apply_options,
// game/shell/app.h).
//
//     set_music_volume_option(30);
namespace tovek::harvora {

// "options/@music_volume" and "options/@sound_volume": percentages (defaults 50 and 100).
int music_volume_option();
void set_music_volume_option(int percent);
int sound_volume_option();
void set_sound_volume_option(int percent);
// "options/@full_screen", "options/@acceleration" (the 3-D renderer), "options/@custom_cursor"
// (the game's cursor pictures instead of the system pointer) and "options/@game_warnings" (the
// farm shop's warnings): all on by default.
bool full_screen_option();
void set_full_screen_option(bool on);
bool acceleration_option();
void set_acceleration_option(bool on);
bool custom_cursor_option();
void set_custom_cursor_option(bool on);
bool game_warnings_enabled();
void set_game_warnings_option(bool on);

// "debug/@cheats_enabled" of the application configuration (default off).
bool cheats_enabled();
// "debug/@show_load_progress" of the application configuration (default on): the logo and
// loading screens come first.
bool show_load_progress();

}  // namespace tovek::harvora
