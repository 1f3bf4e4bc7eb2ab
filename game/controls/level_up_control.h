#pragma once
// The panel on which the player spends a skill point: a back picture, the girl and the helper,
// one icon and one selectable bar per levelled skill, and the description of the skill under
// the cursor (or of the selected one). Selecting a skill previews on its bar, in the second
// colour, how far its next level takes it; the level-up button spends one point and applies
// that level. In the view-only mode the panel only shows the progress, with an OK button.
//
//     LevelUpControl panel(&session, /*view_only=*/false);
//     screen_root.add_child(&panel);
//     ...
//     if (panel.level_applied()) pop_screen();
//
// The spending panel opens with a skill chosen at random (the game's generator) among those
// that can still be learned; skills named "...helper..." need a hired helper there.
// The helper's half stays empty on the spending panel until a helper is hired; with no
// described skill only the girl's highlighted figure is drawn.
// Layout: "root/level_up/..." (girl, helper, description, icons/<skill>, progresses/<skill>).
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "game/controls/image_spot_prop.h"
#include "game/controls/level_up_panel.h"
#include "game/controls/progress_spot.h"
#include "game/world/skill_table.h"
#include "tandry/buttons/string_button.h"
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

class Game;
class GameSession;

class LevelUpControl : public LevelUpPanel {
public:
    // One skill's icon and the holder that places it.
    struct IconData {
        tandry::ImageSpot spot;
        std::shared_ptr<Lumo::Image> image;
        std::shared_ptr<tandry::PropertySpotHolder> holder;
    };

    class SkillSelecter : public tandry::Control {
    public:
        SkillSelecter(LevelUpControl* owner, const std::string& name, bool view_only);
        ~SkillSelecter() override;

        const std::string& name() const { return name_; }
        ProgressSpot& progress_spot() { return progress_spot_; }
        bool is_selected() const { return selected_; }
        // The last cursor position seen lies inside.
        bool hovered() const;
        // Becomes the panel's selection (the one before is deselected); in the spending mode
        // the bar previews the next level.
        void select();
        void deselect();

        tandry::EventFilterResult wants_event(const tandry::events::Event& event) override;
        tandry::EventResult on_event(const tandry::events::Event& event) override;
        void on_draw(Lumo::Graphics& graphics) override;

    private:
        LevelUpControl* owner_;
        std::string name_;
        tandry::PropertyControlHolder placement_;
        ProgressSpot progress_spot_;
        math::Point2I cursor_{0, 0};
        bool selected_ = false;
        bool view_only_;
        std::shared_ptr<Lumo::Image> selected_picture_;
        std::shared_ptr<Lumo::Image> hover_picture_;
        std::shared_ptr<Lumo::MemoryImage> mirrored_selected_;
        std::shared_ptr<Lumo::MemoryImage> mirrored_hover_;
        Lumo::Image* selected_image_ = nullptr;
        Lumo::Image* hover_image_ = nullptr;
    };

    // A session with a game; an Exception otherwise.
    LevelUpControl(GameSession* session, bool view_only);
    ~LevelUpControl() override;

    bool level_applied() const override { return level_applied_; }
    bool closed() const override { return closed_; }
    bool is_view_only() const override { return view_only_; }
    SkillSelecter* selection() const { return selection_; }
    // Null for a skill without a bar.
    SkillSelecter* selecter(const std::string& name) const;
    const std::map<std::string, std::shared_ptr<SkillSelecter>>& selecters() const { return selecters_; }
    const std::vector<std::shared_ptr<IconData>>& icons() const { return icons_; }
    const std::map<std::string, SkillLevelProgress>& level_progress() const { return level_progress_; }
    tandry::StringButton& level_up_button() { return level_up_button_; }
    tandry::StringButton& ok_button() { return ok_button_; }
    // The skill whose description shows: the first hovered one in name order, else the selection.
    SkillSelecter* described() const;
    const tandry::TextSpot& description() const { return description_; }

    // Spends one point on the selected skill's next level (or, with nothing selectable, the
    // point alone), once; nothing without a point to spend.
    void on_level_up_clicked();
    void on_ok_clicked() { closed_ = true; }

    void on_draw(Lumo::Graphics& graphics) override;

private:
    friend class SkillSelecter;

    void add_icon(const std::string& name);
    void add_selecter(const std::string& name);
    bool helper_hired() const;

    Game* game_;
    std::shared_ptr<Lumo::Image> back_;
    ImageSpotProp girl_;
    ImageSpotProp helper_;
    ImageSpotProp girl_highlight_;
    ImageSpotProp helper_highlight_;
    std::shared_ptr<Lumo::Image> girl_highlight_image_;
    std::shared_ptr<Lumo::Image> helper_highlight_image_;
    std::vector<std::shared_ptr<IconData>> icons_;
    std::map<std::string, std::shared_ptr<SkillSelecter>> selecters_;
    SkillSelecter* selection_ = nullptr;
    std::map<std::string, SkillLevelProgress> level_progress_;
    tandry::StringButton level_up_button_;
    tandry::StringButton ok_button_;
    bool level_applied_ = false;
    bool closed_ = false;
    bool view_only_;
    tandry::TextSpot description_;
    tandry::PropertySpotHolder description_holder_;
};

}  // namespace tovek::harvora
