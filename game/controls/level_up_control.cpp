/*
 * Builds one icon and one selectable bar for each record in the skill table's progress list, then
 * selects a random skill that still has a next level. Cursor and press events change only the
 * selecters' stored positions and the panel's shared selection_ pointer; drawing and the level-up
 * button read that state afterwards. At most one selecter is selected, since selecting one
 * deselects the one before. The progress records are fetched once, during construction, so the
 * level applied by the button is the one that the bar previewed.
 */
#include "game/controls/level_up_control.h"

#include "foundation/exception.h"
#include "foundation/game_random.h"
#include "foundation/value_updater.h"
#include "framework/display/Graphics.h"
#include "framework/display/Image.h"
#include "framework/display/MemoryImage.h"
#include "game/base/resource_cache.h"
#include "game/world/game.h"
#include "game/world/mirrored_image.h"
#include "game/world/session.h"
#include "tandry/audio/sound_functions.h"
#include "tandry/controls/events.h"
#include "tandry/properties/property_value_types.h"
#include "tandry/skin/skin.h"

namespace tovek::harvora {

namespace {

const char* const level_up_button_style = "root/button_styles/normal_small";

std::shared_ptr<Lumo::Image> level_up_picture(const std::string& name) {
    return ResourceManager::instance().get_image("common", name);
}

// Matches "helper" anywhere in the name. The same test decides the mirrored overlays, the disabled
// icons and which figure is highlighted.
bool is_helper_skill(const std::string& name) { return name.find("helper") != std::string::npos; }

// Runs in the panel's first member initializer, so a null session or one without a game throws
// before any other member is built.
Game* game_of(GameSession* session) {
    Game* game = session ? session->game() : nullptr;
    if (!game)
        throw Exception("The level-up panel needs a running game.");
    return game;
}

}  // namespace

LevelUpControl::SkillSelecter::SkillSelecter(LevelUpControl* owner, const std::string& name, bool view_only)
    : owner_(owner),
      name_(name),
      placement_(this, "root/level_up/progresses/" + name, false),
      progress_spot_(this, name),
      view_only_(view_only),
      selected_picture_(level_up_picture("data/game/level_up/selected")),
      hover_picture_(level_up_picture("data/game/level_up/overed")),
      selected_image_(selected_picture_.get()),
      hover_image_(hover_picture_.get()) {
    // The pictures face the helper's side; the character's skills stand on the other.
    if (!is_helper_skill(name)) {
        // The raw image pointers are redirected to the mirrored copies, which the selecter must
        // own for as long as it draws them.
        mirrored_selected_ = make_mirrored_image(selected_image_);
        mirrored_hover_ = make_mirrored_image(hover_image_);
        selected_image_ = mirrored_selected_.get();
        hover_image_ = mirrored_hover_.get();
    }
    set_hand_cursor(true);
}

// Clears the panel's pointer so that it can't dangle. This reads through owner_, so a selecter
// must be destroyed while its panel still exists.
LevelUpControl::SkillSelecter::~SkillSelecter() {
    if (owner_->selection_ == this)
        owner_->selection_ = nullptr;
}

bool LevelUpControl::SkillSelecter::hovered() const { return contains(cursor_); }

void LevelUpControl::SkillSelecter::select() {
    // The old selecter's deselect() sets the panel's selection_ to null, so it has to run before
    // selection_ is assigned below. Selecting the current skill again skips this step.
    if (owner_->selection_ && owner_->selection_ != this)
        owner_->selection_->deselect();
    selected_ = true;
    owner_->selection_ = this;
    const auto found = owner_->level_progress_.find(name_);
    if (found != owner_->level_progress_.end() && !view_only_)
        progress_spot_.set_next_value(found->second.next_progress);
    invalidate();
}

void LevelUpControl::SkillSelecter::deselect() {
    progress_spot_.reset_next_value();
    selected_ = false;
    if (owner_->selection_ == this)
        owner_->selection_ = nullptr;
    invalidate();
}

tandry::EventFilterResult LevelUpControl::SkillSelecter::wants_event(const tandry::events::Event& event) {
    return dynamic_cast<const tandry::CursorEvent*>(&event) != nullptr;
}

tandry::EventResult LevelUpControl::SkillSelecter::on_event(const tandry::events::Event& event) {
    // An event that was already taken changes nothing here, not even the stored cursor position.
    if (event.processed_by())
        return false;
    if (const auto* moved = dynamic_cast<const tandry::PositionEvent*>(&event)) {
        cursor_ = moved->cursor_position();
        // The move stays untaken so that the other selecters can store it too; otherwise their
        // hover state would go stale.
        return false;
    }
    const auto* press = dynamic_cast<const tandry::SelectPressEvent*>(&event);
    // Being disabled blocks only the press. The position was stored above regardless, so a
    // disabled skill can still count as hovered.
    if (!press || !is_enabled() || !contains(press->cursor_position()))
        return false;
    select();
    return true;
}

void LevelUpControl::SkillSelecter::on_draw(Lumo::Graphics& graphics) {
    progress_spot_.draw(graphics);
    // The selected picture wins over the hover picture, and a bar that is neither gets no overlay.
    Lumo::Image* overlay = selected_ ? selected_image_ : (hovered() ? hover_image_ : nullptr);
    if (overlay)
        graphics.DrawImage(overlay, 0, 0);
}

LevelUpControl::LevelUpControl(GameSession* session, bool view_only)
    : game_(game_of(session)),
      back_(level_up_picture("data/game/level_up/level_up_back")),
      girl_(this, "root/level_up/girl", "common"),
      helper_(this, "root/level_up/helper", "common"),
      girl_highlight_(this, "root/level_up/girl", "common"),
      helper_highlight_(this, "root/level_up/helper", "common"),
      level_up_button_(this, "root/level_up/level_up_button", level_up_button_style, nullptr),
      ok_button_(this, "root/level_up/ok", level_up_button_style, nullptr),
      view_only_(view_only),
      description_holder_(&description_, this, "root/level_up/description", false, false) {
    // The highlight spots are built on the same layout paths as the plain figures, so here they
    // only need another picture to replace them in place.
    girl_highlight_image_ = level_up_picture("data/game/level_up/girl_highlight");
    helper_highlight_image_ = level_up_picture("data/game/level_up/helper_highlight");
    girl_highlight_.spot()->set_image(girl_highlight_image_.get());
    helper_highlight_.spot()->set_image(helper_highlight_image_.get());

    tandry::Skin* skin = tandry::skin();
    level_up_button_.set_on_click([this] { on_level_up_clicked(); });
    level_up_button_.set_label(skin->text("root/button/level_up/@label"));
    ok_button_.set_on_click([this] { on_ok_clicked(); });
    ok_button_.set_label(skin->text("root/button/ok/@label"));
    if (back_)
        set_dimensions(math::Dimensions2I(back_->GetWidth(), back_->GetHeight()));

    // Must be filled before the loop and before the first select(), which looks up the preview
    // value in this map.
    game_->skills().level_progress(level_progress_);
    std::vector<SkillSelecter*> candidates;
    for (const auto& [name, record] : level_progress_) {
        add_icon(name);
        add_selecter(name);
        // A missing helper locks the helper skills only on the spending panel.
        const bool unavailable = !view_only_ && !helper_hired() && is_helper_skill(name);
        SkillSelecter& selecter = *selecters_.at(name);
        selecter.progress_spot().set_value(record.progress);
        // Both values start equal, so the bar previews nothing until select() sets the next one.
        selecter.progress_spot().set_next_value(record.progress);
        // Equal values mean there is no further level to gain: progress 0.5 with next 0.5 is
        // disabled, while 0.5 with next 0.6 becomes a candidate.
        if (unavailable || record.next_progress == record.progress)
            selecter.disable();
        else
            candidates.push_back(&selecter);
    }
    if (!candidates.empty()) {
        // The remainder keeps the index in range: a draw of 7 with 3 candidates gives 7 % 3 = 1,
        // the second in name order. The check for an empty list also prevents a division by zero.
        const auto pick = static_cast<std::size_t>(game_random().next()) % candidates.size();
        candidates[pick]->select();
    }
    level_up_button_.set_visible(!view_only_);
    ok_button_.set_visible(view_only_);
    if (!view_only_)
        tandry::play_sound("data/sounds/level_up", false);

    // The property holds a font name, which is looked up in the skin; the colour below falls back
    // to black.
    description_holder_.get_string("font", "", properties::make_property_value_updater<const std::string&>(
                                                   [this](const std::string& font) {
                                                       description_.set_font(tandry::skin()->find_font(font));
                                                   }));
    description_holder_.get_color("color", Lumo::Color(0, 0, 0),
                                  properties::make_property_value_updater<const Lumo::Color&>(
                                      [this](const Lumo::Color& color) { description_.set_color(color); }));
}

LevelUpControl::~LevelUpControl() {
    // The selecters leave the tree before the rest of the panel goes.
    selection_ = nullptr;
    // Each selecter's destructor reads selection_ through its owner, so the map is emptied here,
    // while the panel's members are still alive.
    selecters_.clear();
}

LevelUpControl::SkillSelecter* LevelUpControl::selecter(const std::string& name) const {
    const auto found = selecters_.find(name);
    return found == selecters_.end() ? nullptr : found->second.get();
}

bool LevelUpControl::helper_hired() const { return game_->helper() != nullptr; }

// The holder keeps a pointer to the icon's spot, so each icon lives in its own heap object and
// stays put when the vector grows. Without a hired helper, helper skills load the "_disabled"
// picture, in the view-only mode too.
void LevelUpControl::add_icon(const std::string& name) {
    auto icon = std::make_shared<IconData>();
    const std::string suffix = (!helper_hired() && is_helper_skill(name)) ? "_disabled" : "";
    icon->image = level_up_picture("data/game/level_up/" + name + suffix);
    icon->spot.set_image(icon->image.get());
    icon->holder = std::make_shared<tandry::PropertySpotHolder>(&icon->spot, this, "root/level_up/icons/" + name,
                                                                false, false);
    if (icon->image)
        icon->holder->set_dimensions(math::Dimensions2I(icon->image->GetWidth(), icon->image->GetHeight()));
    icons_.push_back(std::move(icon));
}

// The child list gets a plain pointer; selecters_ holds the ownership.
void LevelUpControl::add_selecter(const std::string& name) {
    auto selecter = std::make_shared<SkillSelecter>(this, name, view_only_);
    add_child(selecter.get());
    selecters_[name] = std::move(selecter);
}

// Hovering comes before the selection and includes disabled skills, so their descriptions can be
// read as well. The result is null when nothing is hovered or selected.
LevelUpControl::SkillSelecter* LevelUpControl::described() const {
    for (const auto& [name, selecter] : selecters_)
        if (selecter->hovered())
            return selecter.get();
    return selection_;
}

void LevelUpControl::on_level_up_clicked() {
    // One panel spends at most one point: with 2 points, the first click leaves 1 and a second
    // click returns here.
    if (level_applied_ || game_->skill_points() < 1)
        return;
    if (selection_) {
        const auto found = level_progress_.find(selection_->name());
        // Leaves before the point is spent, so a skill without a record costs nothing.
        if (found == level_progress_.end())
            return;
        game_->spend_skill_points(1);
        game_->skills().apply_level(found->second);
    } else {
        // Nothing could be learned: the point is used up all the same.
        game_->spend_skill_points(1);
    }
    level_applied_ = true;
}

void LevelUpControl::on_draw(Lumo::Graphics& graphics) {
    if (back_)
        graphics.DrawImage(back_.get(), 0, 0);
    for (const auto& icon : icons_)
        icon->spot.draw(graphics);
    SkillSelecter* skill = described();
    if (skill) {
        description_.set_text(tandry::skin()->text("root/level_desc/@" + skill->name()));
        description_.draw(graphics);
    }
    // Without a described skill this is false, so the helper is left out even when hired.
    const bool show_helper = skill && (helper_hired() || view_only_);
    // The figure that owns the described skill is drawn highlighted and the other plain: a helper
    // skill gives the plain girl and the highlighted helper.
    if (skill && is_helper_skill(skill->name())) {
        girl_.spot()->draw(graphics);
        if (show_helper)
            helper_highlight_.spot()->draw(graphics);
    } else {
        girl_highlight_.spot()->draw(graphics);
        if (show_helper)
            helper_.spot()->draw(graphics);
    }
}

}  // namespace tovek::harvora
