#pragma once
// The dialogue of one sub-quest, one step at a time over the dialog roll: the speaker's
// picture, the text, the next and previous arrows, and the OK button of the last phrase or the
// answer buttons of a question (only the answers whose conditions the listener grants). An
// answer runs its actions and opens its nested dialogue on a page of its own; an answer
// without one returns to the page that opened it (its question asked again) or, on the
// sub-quest's own page, finishes. Finishing runs the sub-quest's actions once and closes the
// screen. Layout: the skin "root/quest_dialog" and its property groups.
//
// A sub-quest without a dialogue, or with an empty one, has nothing to show: the screen
// finishes at its first update. A question whose answers are all unavailable leaves no
// button; Escape then closes the screen without running any action.
//
//     dialog_ = std::make_unique<QuestDialogScreen>(app, sub_quest, town.quest_manager());
//     app.zeda_screen_system().push_modal_screen(dialog_.get());
#include <memory>
#include <vector>

#include "foundation/math_types.h"
#include "game/screens/fader.h"
#include "tandry/buttons/image_button.h"
#include "tandry/controls/property_control_holder.h"
#include "tandry/controls/property_spot_holder.h"
#include "tandry/controls/text_spot_prop.h"
#include "tandry/properties/tandry_property_holder.h"
#include "tandry/quests/quest_events.h"
#include "tandry/screens/basic_screen.h"
#include "tandry/spots/spot.h"

namespace Lumo {
class Image;
}

namespace tovek::tandry {
class TextSpot;
}

namespace tovek::tandry::quests {
class QuestDialog;
class QuestDialogAnswer;
class SubQuest;
}  // namespace tovek::tandry::quests

namespace tovek::harvora {

class App;

class QuestDialogScreen : public tandry::BasicScreen {
public:
    // Shows one dialogue: the sub-quest's own (the root page) or the nested dialogue of an
    // answer (a child of the page whose answer opened it).
    class DialogPage : public tandry::quests::QuestDialogEvents {
    public:
        DialogPage(QuestDialogScreen& screen, const tandry::quests::QuestDialog& dialog, int start_index,
                   DialogPage* parent);
        ~DialogPage() override;
        DialogPage(const DialogPage&) = delete;
        DialogPage& operator=(const DialogPage&) = delete;

        // Visits the current step, then sets the arrows.
        void show_item();
        void hide();
        // The text, the talker and the step's buttons again (not the arrows).
        void show();
        void update_navigation();
        // The talker and the text, then the child page.
        void draw(Lumo::Graphics& graphics);

        void on_next();
        void on_prev();
        void on_answer(const tandry::quests::QuestDialogAnswer& answer);

        void on_phrase(const tandry::quests::QuestDialogPhrase& phrase) override;
        void on_question(const tandry::quests::QuestDialogQuestion& question) override;

        int index() const { return index_; }
        DialogPage* parent() const { return parent_; }
        DialogPage* child() const { return child_.get(); }
        const tandry::quests::QuestDialog& dialog() const { return dialog_; }
        // The OK button of a phrase, or the answer buttons of a question in stack order.
        const std::vector<std::shared_ptr<tandry::Control>>& step_buttons() const { return step_buttons_; }
        tandry::ImagePushButton& next_button() { return next_; }
        tandry::ImagePushButton& prev_button() { return prev_; }
        tandry::TextSpot& text() const;
        const tandry::ImageSpot& talker() const { return talker_; }
        // The current step is a question that offered no answer.
        bool has_no_answer() const { return question_without_answers_; }

    private:
        void show_talker(const std::string& talker);
        void clear_step();

        DialogPage* parent_;
        std::shared_ptr<DialogPage> child_;
        QuestDialogScreen& screen_;
        const tandry::quests::QuestDialog& dialog_;
        int index_;
        tandry::ImageSpot talker_;
        // Shared with the cache, so the page keeps the picture it shows.
        std::shared_ptr<Lumo::Image> talker_image_;
        tandry::TextSpotProp text_;
        std::vector<std::shared_ptr<tandry::Control>> step_buttons_;
        std::vector<std::shared_ptr<tandry::TandryPropertyHolder>> step_styles_;
        tandry::ImagePushButton next_;
        tandry::ImagePushButton prev_;
        math::Point2I buttons_down_line_{0, 0};
        tandry::PropertySpotHolder talker_holder_;
        tandry::PropertyControlHolder next_holder_;
        tandry::PropertyControlHolder prev_holder_;
        tandry::TandryPropertyHolder properties_;
        bool question_without_answers_ = false;
    };

    QuestDialogScreen(App& app, tandry::quests::SubQuest& sub_quest, tandry::quests::QuestsEvents& listener);
    ~QuestDialogScreen() override;

    // Runs the sub-quest's actions (once) and closes the screen.
    void finish();
    // Closes the screen without running anything.
    void leave();

    tandry::quests::QuestsEvents& listener() const { return listener_; }
    tandry::quests::SubQuest& sub_quest() const { return sub_quest_; }
    // Null for a sub-quest without a dialogue.
    DialogPage* root_page() const { return page_.get(); }
    // The page shown now: the deepest page of the chain that is not hidden.
    DialogPage* current_page() const { return current_; }
    bool finished() const { return finished_; }

    void on_calculate() override;
    void on_escape() override;
    void on_draw(Lumo::Graphics& graphics) override;
    tandry::ScreenEffect* push_effect() override { return &fader_; }

private:
    friend class DialogPage;

    tandry::quests::QuestsEvents& listener_;
    tandry::quests::SubQuest& sub_quest_;
    const tandry::quests::QuestDialog* dialog_;
    std::shared_ptr<DialogPage> page_;
    DialogPage* current_ = nullptr;
    std::shared_ptr<Lumo::Image> background_;
    FaderPushScreenEffect fader_;
    bool finished_ = false;
    bool closing_ = false;
};

}  // namespace tovek::harvora
