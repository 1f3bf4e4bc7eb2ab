/*
 * Shows the stored options in sliders and check boxes and writes them back through apply. Slider
 * moves change the volume at once but reach the stored options only at the next apply, which a
 * toggle of three of the boxes or on_ok brings about. The constructor fills the controls before it
 * connects their callbacks, so opening the screen neither applies options nor starts a test sound.
 * Positions come from property holders that write into the controls through bare pointers.
 */
#include "game/screens/options_screen.h"

#include <string>

#include "foundation/value_updater.h"
#include "game/base/options.h"
#include "game/screens/credits_screen.h"
#include "game/screens/screen_helpers.h"
#include "game/shell/app.h"
#include "game/world/session.h"
#include "tandry/audio/song_functions.h"
#include "tandry/audio/sound_functions.h"
#include "tandry/buttons/image_button.h"
#include "tandry/buttons/string_button.h"
#include "tandry/controls/control_impl.h"
#include "tandry/controls/property_control_holder.h"
#include "tandry/controls/text_spot_prop.h"
#include "tandry/properties/property_manager_registry.h"
#include "tandry/properties/tandry_property_holder.h"
#include "tandry/screens/root_control.h"
#include "tandry/skin/skin.h"
#include "tandry/spots/text_spot.h"
#include "tandry/widgets/slidebar.h"

namespace tovek::harvora {

namespace {

constexpr const char* options_root = "root/options";

std::string options_path(const char* suffix) { return std::string(options_root) + suffix; }

}  // namespace

OptionsScreen::OptionsScreen(GameSession& session)
    : BasicScreen(&session.app()->zeda_screen_system(), options_root), music_volume_(music_volume_option()),
      sound_volume_(sound_volume_option()), full_screen_(full_screen_option()), acceleration_(acceleration_option()),
      custom_cursor_(custom_cursor_option()), game_warnings_(game_warnings_enabled()), session_(session),
      music_slider_(std::make_unique<tandry::Slidebar>(control()->widget(), options_path("/music_volume"))),
      sound_slider_(std::make_unique<tandry::Slidebar>(control()->widget(), options_path("/sound_volume"))),
      full_screen_box_(std::make_unique<tandry::ImageCheckButton>(control(), options_path("/fullscreen"))),
      acceleration_box_(std::make_unique<tandry::ImageCheckButton>(control(), options_path("/acceleration"))),
      custom_cursor_box_(std::make_unique<tandry::ImageCheckButton>(control(), options_path("/custom_cursor"))),
      game_warnings_box_(std::make_unique<tandry::ImageCheckButton>(control(), options_path("/game_warnings"))),
      ok_button_(std::make_unique<tandry::StringButton>(control(), options_path("/ok"), "root/button_styles/normal",
                                                        nullptr)),
      credits_button_(std::make_unique<tandry::StringButton>(control(), options_path("/credits"),
                                                             "root/button_styles/normal", nullptr)),
      fader_(this, *session.app(), 0.25f),
      screen_properties_(std::make_unique<tandry::TandryPropertyHolder>(options_root, false)) {
    // The texts in drawing order: property group, text path, skin text.
    const struct {
        const char* group;
        const char* text_path;
        const char* text;
    } texts[] = {
        {"/title", "common", "/@title"},
        {"/music_volume_text", "", "/@music"},
        {"/sound_volume_text", "", "/@sound"},
        {"/fullscreen_text", "", "/@fullscreen"},
        {"/acc_3d_text", "common", "/@acc_3d"},
        {"/custom_cursor_text", "", "/@custom_cursor"},
        {"/game_warnings_text", "", "/@game_warnings"},
    };
    // Pairs each check box with the property group that lays it out. The group differs from the
    // path the box itself was made with: /check_3d places the /acceleration box.
    const struct {
        tandry::ImageCheckButton* box;
        const char* group;
    } layouts[] = {{full_screen_box_.get(), "/check_fullscreen"},
                   {acceleration_box_.get(), "/check_3d"},
                   {custom_cursor_box_.get(), "/check_custom_cursor"},
                   {game_warnings_box_.get(), "/check_game_warnings"}};
    // The loops here run to the size of the member arrays, not of the tables: texts needs 7 rows
    // and layouts 4, in step with the header. A new row needs a larger array too, and a missing
    // row would be read past the end.
    for (std::size_t i = 0; i < texts_.size(); ++i)
        texts_[i] = std::make_unique<tandry::TextSpotProp>(control(), options_path(texts[i].group), texts[i].text_path,
                                                           tandry::lang_property_manager_id);
    for (std::size_t i = 0; i < box_layouts_.size(); ++i)
        box_layouts_[i] = std::make_unique<tandry::PropertyControlHolder>(
            layouts[i].box, options_path(layouts[i].group), tandry::lang_property_manager_id);

    tandry::Skin& skin = *tandry::skin();
    ok_button_->set_label(skin.text("root/button/ok/@label"));
    credits_button_->set_label(skin.text("root/button/credits/@label"));
    for (std::size_t i = 0; i < texts_.size(); ++i) texts_[i]->spot()->set_text(skin.text(options_path(texts[i].text)));

    // The stored option follows a mode change made elsewhere.
    set_full_screen_option(!session.app()->windowed);
    // Read again because the initializer list took the value before this correction. If the option
    // said full screen but the app is windowed, the box must open unchecked.
    full_screen_ = full_screen_option();

    // The sliders get the stored percentages, while music_volume_ and sound_volume_ keep the exact
    // numbers for apply.
    music_slider_->set_value_percent(music_volume_);
    sound_slider_->set_value_percent(sound_volume_);
    full_screen_box_->set_checked(full_screen_);
    acceleration_box_->set_checked(acceleration_);
    custom_cursor_box_->set_checked(custom_cursor_);
    game_warnings_box_->set_checked(game_warnings_);

    music_slider_->set_on_change([this](int percent) { on_music_volume(percent); });
    sound_slider_->set_on_change([this](int percent) { on_sound_volume(percent); });
    // The game warnings box is left out: its new state waits in the box until another toggle or
    // on_ok calls apply.
    for (tandry::ImageCheckButton* box : {full_screen_box_.get(), acceleration_box_.get(), custom_cursor_box_.get()})
        box->set_on_check_changed([this](bool) { on_check_changed(); });
    ok_button_->set_on_click([this] { on_ok(); });
    credits_button_->set_on_click([this] { on_credits(); });

    bind_screen_dimensions(*screen_properties_, *this);
    bind_slider_rectangles();
}

OptionsScreen::~OptionsScreen() {
    // The layout holders and the property updaters refer to the boxes and sliders by bare pointer,
    // so both are released before the controls are destroyed.
    for (auto& layout : box_layouts_) layout.reset();
    screen_properties_.reset();
}

void OptionsScreen::bind_slider_rectangles() {
    using Setter = void (*)(tandry::Slidebar*, int);
    // One row per slider side, with the slider's present value as the default. Resize wants the
    // full rectangle, so each setter passes the other three sides as they are when it is called;
    // properties arriving one by one therefore do not undo each other.
    const struct {
        tandry::Slidebar* slider;
        const char* key;
        int value;
        Setter set;
    } sides[] = {
        {music_slider_.get(), "music_slider_x", music_slider_->x,
         [](tandry::Slidebar* s, int v) { s->Resize(v, s->y, s->width, s->height); }},
        {music_slider_.get(), "music_slider_y", music_slider_->y,
         [](tandry::Slidebar* s, int v) { s->Resize(s->x, v, s->width, s->height); }},
        {music_slider_.get(), "music_slider_width", music_slider_->width,
         [](tandry::Slidebar* s, int v) { s->Resize(s->x, s->y, v, s->height); }},
        {music_slider_.get(), "music_slider_height", music_slider_->height,
         [](tandry::Slidebar* s, int v) { s->Resize(s->x, s->y, s->width, v); }},
        {sound_slider_.get(), "sound_slider_x", sound_slider_->x,
         [](tandry::Slidebar* s, int v) { s->Resize(v, s->y, s->width, s->height); }},
        {sound_slider_.get(), "sound_slider_y", sound_slider_->y,
         [](tandry::Slidebar* s, int v) { s->Resize(s->x, v, s->width, s->height); }},
        {sound_slider_.get(), "sound_slider_width", sound_slider_->width,
         [](tandry::Slidebar* s, int v) { s->Resize(s->x, s->y, v, s->height); }},
        {sound_slider_.get(), "sound_slider_height", sound_slider_->height,
         [](tandry::Slidebar* s, int v) { s->Resize(s->x, s->y, s->width, v); }},
    };
    for (const auto& side : sides) {
        // The slider pointer and the setter are copied for the lambda, since the table ends with
        // this function and the updater may be called later.
        tandry::Slidebar* slider = side.slider;
        const Setter set = side.set;
        screen_properties_->get_int(
            side.key, side.value,
            properties::make_property_value_updater<int>([slider, set](int value) { set(slider, value); }));
    }
}

void OptionsScreen::on_draw(Lumo::Graphics& graphics) {
    for (const auto& text : texts_) text->spot()->draw(graphics);
}

void OptionsScreen::on_music_volume(int percent) {
    music_volume_ = percent;
    tandry::set_music_volume(percent);
    tandry::MusicPlayer& music = session_.app()->music_player();
    // Music that is already running lets the player hear the new volume. Paused music does not, so
    // it counts as silence and the test song is used.
    if (music.is_playing() && !music.is_paused()) return;
    // The song is loaded on the first silent move and its id is reused afterwards. A failed load
    // leaves -1, so the next move tries again.
    if (test_song_ == -1) test_song_ = tandry::load_song(tandry::skin()->get_path("root/sounds/slider") + ".ogg");
    // A drag sends many changes; a test song that is still playing is left alone instead of being
    // restarted at each one.
    if (test_song_ != -1 && !tandry::is_song_playing(test_song_)) tandry::play_song(test_song_, 0, true);
}

void OptionsScreen::on_sound_volume(int percent) {
    sound_volume_ = percent;
    tandry::set_sound_volume(percent);
    // During a drag the sample is heard through to its end before it starts again. The volume is
    // set above this return, so it follows every step even when no new sample starts.
    if (test_sound_ != -1 && tandry::is_sound_playing(test_sound_)) return;
    // The id belongs to this one playback and is replaced each time, unlike test_song_, which is
    // kept for the life of the screen.
    test_sound_ = tandry::play_sound(tandry::skin()->get_path("root/sounds/slider"), false);
}

void OptionsScreen::on_check_changed() { apply(); }

void OptionsScreen::apply() {
    // The volumes the player last moved the sliders to: a slider's own percentage of a value
    // set from a stored one may come out 1 lower (0.29 x 100 truncates to 28), which would
    // lower an untouched volume at every visit.
    set_music_volume_option(music_volume_);
    set_sound_volume_option(sound_volume_);
    // The boxes are asked directly: full_screen_ and the other three flags keep their values from
    // the opening and do not follow toggles.
    set_full_screen_option(full_screen_box_->is_checked());
    set_acceleration_option(acceleration_box_->is_checked());
    set_custom_cursor_option(custom_cursor_box_->is_checked());
    set_game_warnings_option(game_warnings_box_->is_checked());
    // Comes after all six stores, so the app is brought in line with the complete new set and not
    // with a mix of old and new values.
    apply_options(*session_.app());
}

void OptionsScreen::on_ok() {
    // Escape and Enter call this method without going through the button, so its disabled state
    // has to be checked here as well.
    if (!ok_button_->is_enabled()) return;
    apply();
    // session_ is still read after this pop, so the screen's owner must keep it alive until on_ok
    // returns.
    if (tandry::ScreenSystem* system = screen_system()) system->pop_screen();
    // A mode change may have made a new window: its cursor is the current one again.
    session_.app()->ApplyCursor();
}

void OptionsScreen::on_credits() { show_credits_screen(session_); }

}  // namespace tovek::harvora
