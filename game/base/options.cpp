/*
 * Passes each option straight through to the configuration of tandry and keeps no copy, so a read
 * asks the configuration anew every time.
 */
#include "game/base/options.h"

#include "tandry/config/config_values.h"

namespace tovek::harvora {

int music_volume_option() { return tandry::option_music_volume().get(); }
// The percentage is handed on as it comes; no range is applied at this level.
void set_music_volume_option(int percent) { tandry::option_music_volume().set(percent); }
int sound_volume_option() { return tandry::option_sound_volume().get(); }
void set_sound_volume_option(int percent) { tandry::option_sound_volume().set(percent); }
bool full_screen_option() { return tandry::option_full_screen().get(); }
void set_full_screen_option(bool on) { tandry::option_full_screen().set(on); }
bool acceleration_option() { return tandry::option_acceleration().get(); }
void set_acceleration_option(bool on) { tandry::option_acceleration().set(on); }
bool custom_cursor_option() { return tandry::option_custom_cursor().get(); }
void set_custom_cursor_option(bool on) { tandry::option_custom_cursor().set(on); }
bool game_warnings_enabled() { return tandry::option_game_warnings().get(); }
void set_game_warnings_option(bool on) { tandry::option_game_warnings().set(on); }

// These two come from plain functions rather than option objects and have no setter here.
bool cheats_enabled() { return tandry::config_cheats_enabled(); }
bool show_load_progress() { return tandry::config_show_load_progress(); }

}  // namespace tovek::harvora
