#pragma once
// The choice of what to talk about with a town character who offers several sub-quests: one
// button per sub-quest (its header), in the order of the town's quest document, and a
// return button below them, the column centred on the skin's "/center" point. A button stores
// the choice (null for return) and closes the screen; the opener reads it when it is the top
// screen again. Escape does nothing.
//
//     choice_ = std::make_unique<SelectQuestDialogScreen>(app, offered);
//     app.zeda_screen_system().push_modal_screen(choice_.get());
//     ... later: if (SubQuest* sub_quest = choice_->chosen()) open_dialog(*sub_quest);
#include <memory>
#include <vector>

#include "game/screens/fader.h"
#include "game/towns/quest_manager.h"
#include "tandry/screens/basic_screen.h"

namespace tovek::tandry {
class StringButton;
}

namespace tovek::harvora {

class App;

class SelectQuestDialogScreen : public tandry::BasicScreen {
public:
    SelectQuestDialogScreen(App& app, const QuestManager::SubQuestSet& sub_quests);
    ~SelectQuestDialogScreen() override;

    tandry::quests::SubQuest* chosen() const { return chosen_; }
    void choose(tandry::quests::SubQuest* sub_quest);
    // The sub-quest buttons in column order, then the return button.
    const std::vector<std::shared_ptr<tandry::StringButton>>& buttons() const { return buttons_; }

    tandry::ScreenEffect* push_effect() override { return &fader_; }

private:
    tandry::quests::SubQuest* chosen_ = nullptr;
    std::vector<std::shared_ptr<tandry::StringButton>> buttons_;
    FaderPushScreenEffect fader_;
};

}  // namespace tovek::harvora
