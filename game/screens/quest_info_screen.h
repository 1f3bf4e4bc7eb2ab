#pragma once
// The progress of a town's quests: one line per quest the town's quest manager announced, in
// the order they were enabled, "header -> detail", blue once the quest is done, black before.
// A quest without a detail yet, or one the registry no longer holds, is left out. The lines
// are made once, when the screen is made. Escape and Enter close it.
//
//     info_ = std::make_unique<QuestInfoScreen>(app, town.quest_manager());
//     app.zeda_screen_system().push_modal_screen(info_.get());
#include <list>
#include <memory>

#include "game/screens/fader.h"
#include "tandry/screens/basic_screen.h"

namespace tovek::tandry {
class StringSpot;
}

namespace tovek::harvora {

class App;
class QuestManager;

class QuestInfoScreen : public tandry::BasicScreen {
public:
    QuestInfoScreen(App& app, QuestManager& quest_manager);
    ~QuestInfoScreen() override;

    void build_lines();
    const std::list<std::shared_ptr<tandry::StringSpot>>& lines() const { return lines_; }

    void on_escape() override { close(); }
    void on_enter() override { close(); }
    void on_draw(Lumo::Graphics& graphics) override;
    tandry::ScreenEffect* push_effect() override { return &fader_; }

private:
    void close();

    QuestManager& quest_manager_;
    FaderPushScreenEffect fader_;
    std::list<std::shared_ptr<tandry::StringSpot>> lines_;
};

}  // namespace tovek::harvora
