/*
 * Turns the quest manager's enabled quests into a column of text spots and draws them. The
 * constructor calls build_lines, which looks each name up in the registry and copies what it needs
 * into lines_; on_draw then only walks that list, so a quest that changes later does not alter the
 * text until build_lines runs again.
 */
#include "game/screens/quest_info_screen.h"

#include "game/shell/app.h"
#include "game/towns/quest_manager.h"
#include "tandry/quests/quest.h"
#include "tandry/quests/quest_registry.h"
#include "tandry/skin/skin.h"
#include "tandry/spots/text_spot.h"

namespace tovek::harvora {

QuestInfoScreen::QuestInfoScreen(App& app, QuestManager& quest_manager)
    : BasicScreen(&app.zeda_screen_system(), "root/quest_info_screen"),
      quest_manager_(quest_manager),
      fader_(this, app, 0.25f) {
    build_lines();
}

QuestInfoScreen::~QuestInfoScreen() = default;

// Clears the list first, so a repeated call rebuilds the column instead of adding to it.
void QuestInfoScreen::build_lines() {
    lines_.clear();
    const tandry::quests::QuestRegistry& registry = quest_manager_.quests();
    Lumo::Font* font = tandry::skin()->font("root/quests/font");
    math::Point2I position(0, 0);
    for (const std::string& name : quest_manager_.enabled_quests()) {
        const tandry::quests::Quest* quest = registry.find(name);
        // A saved name whose quest the town's document no longer has.
        if (quest == nullptr || quest->detail().empty())
            continue;
        auto line = std::make_shared<tandry::StringSpot>();
        line->set_font(font);
        line->set_color(quest->status() == tandry::quests::QuestStatus::done ? Lumo::Color(0, 0, 255, 255)
                                                                             : Lumo::Color(0, 0, 0, 255));
        line->set_text(quest->header() + L" -> " + quest->detail());
        // The size is measured once font and text are set, because the next line's position
        // depends on it: with heights of 20 the lines start at y 0, 20 and 40. Skipped quests
        // leave no gap.
        line->set_dimensions(line->text_dimensions());
        line->set_position(position);
        position.y += line->dimensions().height;
        lines_.push_back(std::move(line));
    }
}

void QuestInfoScreen::close() {
    if (tandry::ScreenSystem* system = screen_system())
        system->pop_screen();
}

void QuestInfoScreen::on_draw(Lumo::Graphics& graphics) {
    for (const std::shared_ptr<tandry::StringSpot>& line : lines_)
        line->draw(graphics);
}

}  // namespace tovek::harvora
