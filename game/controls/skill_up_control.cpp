/*
 * Applies a skill gain and presents it as a notice that fades in. The constructor reads the
 * progress around the gain, derives the text and the bar's colour family from the skill's name,
 * and hands both progress values to the progress spot. The first draw renders paper, text and bar
 * into one off-screen picture; later draws copy that picture with the current alpha, which update
 * raises. A text, colour or progress value changed after the first draw therefore no longer shows.
 */
#include "game/controls/skill_up_control.h"

#include <algorithm>
#include <map>

#include "foundation/value_updater.h"
#include "framework/display/Graphics.h"
#include "framework/display/Image.h"
#include "framework/display/MemoryImage.h"
#include "game/base/resource_cache.h"
#include "game/controls/progress_spot.h"
#include "game/world/skill_table.h"
#include "tandry/base/image_draw.h"
#include "tandry/properties/property_value_types.h"
#include "tandry/skin/skin.h"

namespace tovek::harvora {

namespace {

const char* const skill_up_group = "root/game_screen/special_skill_up";

std::shared_ptr<Lumo::Image> skill_up_picture(const char* name) {
    return ResourceManager::instance().get_image("common", name);
}

// Searching backwards from position 0 can match at index 0 alone, so the rest of the text is not
// scanned.
bool begins_with(const std::string& text, const std::string& prefix) { return text.rfind(prefix, 0) == 0; }

// The notice's text and the family of its bar colour.
std::wstring skill_up_text(const std::string& skill, std::string& progress_name) {
    tandry::Skin* skin = tandry::skin();
    const std::string vegetation_prefix = "new_product_specific_";
    const std::string bug_prefix = "attack_specific_";
    if (begins_with(skill, vegetation_prefix)) {
        progress_name = "new_product_specific";
        // What follows the prefix is the key of the name: "new_product_specific_carrot" leaves
        // "carrot", looked up as "root/item_names/@carrot".
        const std::string vegetation = skill.substr(vegetation_prefix.size());
        return skin->text_substituted("root/skill_up/@new_product_specific_text",
                                      {{L"%vegetation_name%", skin->text("root/item_names/@" + vegetation)}});
    }
    if (begins_with(skill, bug_prefix)) {
        progress_name = "attack_specific";
        const std::string bug = skill.substr(bug_prefix.size());
        return skin->text_substituted("root/skill_up/@attack_specific_text",
                                      {{L"%bug%", skin->text("root/bug_names/@" + bug)}});
    }
    // A skill with neither prefix is its own colour family and is named by its whole key.
    progress_name = skill;
    return skin->text_substituted("root/skill_up/@text",
                                  {{L"%skill_characteristic_name%", skin->text("root/skill_characteristic_names/@" + skill)}});
}

}  // namespace

// The holders are declared after the colours and the position their updaters write, so they are
// destroyed before them. Keep that order when adding fields.
SkillUpControl::ProgressSpot::ProgressSpot(tandry::Control* owner, const std::string& progress_name)
    : back_(skill_up_picture("data/game/level_up/special_skills/progress_back")),
      glass_(skill_up_picture("data/game/level_up/glass")),
      bar_(skill_up_picture("data/game/level_up/progress")),
      holder_(this, owner, std::string(skill_up_group) + "/progress", false, false),
      color_holder_(std::string(skill_up_group) + "/progress/" + progress_name, false) {
    progress_color_ =
        color_holder_.get_color("progress_color", progress_color_, properties::make_value_updater(&progress_color_));
    next_progress_color_ = holder_.get_color("next_progress_color", next_progress_color_,
                                             properties::make_value_updater(&next_progress_color_));
    if (back_)
        holder_.set_dimensions(math::Dimensions2I(back_->GetWidth(), back_->GetHeight()));
    progress_pos_ = holder_.get_point("progress_pos", progress_pos_, properties::make_value_updater(&progress_pos_));
}

SkillUpControl::ProgressSpot::~ProgressSpot() = default;

void SkillUpControl::ProgressSpot::on_draw(Lumo::Graphics& graphics) {
    const math::Point2I at = position();
    if (back_)
        graphics.DrawImage(back_.get(), at.x, at.y);
    // Bar and glass share one offset inside the spot: a spot at (100, 40) with progress_pos (6, 4)
    // puts both at (106, 44). The glass comes last so that it lies over the bar.
    const math::Point2I inner(at.x + progress_pos_.x, at.y + progress_pos_.y);
    draw_progress_parts(graphics, bar_.get(), inner, value_, next_value_, progress_color_, next_progress_color_);
    if (glass_)
        graphics.DrawImage(glass_.get(), inner.x, inner.y);
}

SkillUpControl::SkillUpControl(SkillTable& skills, const std::string& skill, float amount)
    : paper_(skill_up_picture("data/game/level_up/special_skills/paper_sheet")),
      placement_(this, skill_up_group, false),
      text_holder_(&text_, this, std::string(skill_up_group) + "/text", false, false) {
    progress_before_ = skills.progress(skill);
    skills.add(skill, amount);
    // Read back from the table rather than computed as before plus amount, so the bar shows what
    // the table really holds.
    progress_after_ = skills.progress(skill);

    text_.set_font(tandry::skin()->font(placement_.get_string("font", "root/font/default")));
    text_.set_color(Lumo::Color(60, 60, 60, 255));
    // This call also fills progress_name_, so it must come before the progress spot is made;
    // otherwise the spot would look up its colour under an empty family name.
    text_.set_text(skill_up_text(skill, progress_name_));
    text_.set_alignment(1);
    if (paper_)
        placement_.set_dimensions(math::Dimensions2I(paper_->GetWidth(), paper_->GetHeight()));

    progress_spot_ = std::make_shared<ProgressSpot>(this, progress_name_);
    progress_spot_->set_value(progress_before_);
    progress_spot_->set_next_value(progress_after_);
}

SkillUpControl::~SkillUpControl() = default;

void SkillUpControl::update(float seconds) {
    // Once fully shown, further steps return here and cause no more redraws.
    if (alpha_ >= 1.0f)
        return;
    // The cap keeps a long step from overshooting: 0.9 plus a step of 0.25 gives 1.0, not 1.15.
    alpha_ = std::min(alpha_ + seconds, 1.0f);
    invalidate();
}

void SkillUpControl::render_picture() {
    // The picture takes the control's size at this moment; a later resize does not render it
    // again.
    const math::Dimensions2I size = dimensions();
    picture_ = std::make_shared<Lumo::MemoryImage>();
    picture_->CreateEmpty(size.width, size.height);
    Lumo::Graphics graphics(picture_.get());
    if (paper_)
        graphics.DrawImage(paper_.get(), 0, 0);
    text_.draw(graphics);
    progress_spot_->draw(graphics);
}

void SkillUpControl::on_draw(Lumo::Graphics& graphics) {
    if (!picture_)
        render_picture();
    // At alpha 0 nothing reaches the screen, although the picture has been rendered by then. At
    // full alpha the plain copy replaces the faded one.
    if (alpha_ >= 1.0f)
        graphics.DrawImage(picture_.get(), 0, 0);
    else if (alpha_ > 0.0f)
        tandry::draw_image_faded(picture_.get(), &graphics, 0, 0, alpha_, Lumo::kDrawModeNormal);
}

}  // namespace tovek::harvora
