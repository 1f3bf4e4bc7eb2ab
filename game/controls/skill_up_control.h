#pragma once
// The notice of a special skill gained on the farm: a paper sheet with a centred text naming
// the skill (a vegetation's products, a bug to fight, or a general characteristic) and a bar
// showing the skill's progress before the gain and, in the second colour, what it gained.
// Making the notice applies the gain to the skills table, once. The notice is rendered into a
// picture on its first draw and fades in over one second of update steps.
//
//     SkillUpControl notice(game.skills(), "attack_specific_snail", 0.05f);
//     screen_root.add_child(&notice);
//     notice.update(0.01f);        // every frame
//
// Layout: "root/game_screen/special_skill_up" (place; "font"), its "/text" (the text's
// rectangle) and "/progress" (the bar's place, "next_progress_color", "progress_pos"); the
// first colour comes per skill family from "root/game_screen/special_skill_up/progress/<family>".
#include <memory>
#include <string>

#include "framework/display/Color.h"
#include "tandry/controls/control.h"
#include "tandry/controls/property_control_holder.h"
#include "tandry/controls/property_spot_holder.h"
#include "tandry/spots/spot.h"
#include "tandry/spots/text_spot.h"

namespace Lumo {
class Image;
class MemoryImage;
}  // namespace Lumo

namespace tovek::harvora {

class SkillTable;

class SkillUpControl : public tandry::Control {
public:
    class ProgressSpot : public tandry::BasicSpot {
    public:
        ProgressSpot(tandry::Control* owner, const std::string& progress_name);
        ~ProgressSpot() override;
        ProgressSpot(const ProgressSpot&) = delete;
        ProgressSpot& operator=(const ProgressSpot&) = delete;

        void set_value(float value) { value_ = value; }
        void set_next_value(float value) { next_value_ = value; }
        float value() const { return value_; }
        float next_value() const { return next_value_; }
        const Lumo::Color& progress_color() const { return progress_color_; }
        const Lumo::Color& next_progress_color() const { return next_progress_color_; }
        const math::Point2I& progress_pos() const { return progress_pos_; }

        void on_draw(Lumo::Graphics& graphics) override;

    private:
        float value_ = 0.0f;
        float next_value_ = 0.0f;
        std::shared_ptr<Lumo::Image> back_;
        std::shared_ptr<Lumo::Image> glass_;
        std::shared_ptr<Lumo::Image> bar_;
        Lumo::Color progress_color_{255, 255, 255};
        Lumo::Color next_progress_color_{255, 0, 0};
        math::Point2I progress_pos_{0, 0};
        tandry::PropertySpotHolder holder_;
        tandry::TandryPropertyHolder color_holder_;
    };

    // Applies the gain to the table (SkillTable::add) between reading the progress before and
    // after it.
    SkillUpControl(SkillTable& skills, const std::string& skill, float amount);
    ~SkillUpControl() override;

    // Fades in by the step (seconds) until fully shown.
    void update(float seconds);

    float alpha() const { return alpha_; }
    float progress_before() const { return progress_before_; }
    float progress_after() const { return progress_after_; }
    const std::wstring& text() const { return text_.text(); }
    // The family whose bar colour the notice shows: "new_product_specific", "attack_specific"
    // or the skill's own name.
    const std::string& progress_name() const { return progress_name_; }
    ProgressSpot& progress_spot() const { return *progress_spot_; }
    // Null until the first draw.
    Lumo::MemoryImage* picture() const { return picture_.get(); }

    void on_draw(Lumo::Graphics& graphics) override;

private:
    void render_picture();

    float progress_before_ = 0.0f;
    float progress_after_ = 0.0f;
    std::string progress_name_;
    tandry::TextSpot text_;
    std::shared_ptr<Lumo::Image> paper_;
    std::shared_ptr<ProgressSpot> progress_spot_;
    std::shared_ptr<Lumo::MemoryImage> picture_;
    float alpha_ = 0.0f;
    tandry::PropertyControlHolder placement_;
    tandry::PropertySpotHolder text_holder_;
};

}  // namespace tovek::harvora
