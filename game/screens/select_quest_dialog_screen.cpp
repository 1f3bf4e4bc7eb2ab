/*
 * Turns a set of sub-quests into a centred column of buttons and remembers which one was pressed.
 * The constructor works in two passes: it makes the buttons and sums their heights, then places
 * them, because the top of the column depends on the total. The button clicks all end in choose,
 * which sets chosen_ and pops the screen.
 */
#include "game/screens/select_quest_dialog_screen.h"

#include <string>

#include "foundation/property.h"
#include "game/shell/app.h"
#include "tandry/buttons/string_button.h"
#include "tandry/properties/tandry_property_holder.h"
#include "tandry/quests/quest.h"
#include "tandry/screens/root_control.h"
#include "tandry/skin/skin.h"

namespace tovek::harvora {

namespace {

const char* const choice_root = "root/select_quest_screen";

// Stores the value under the key of the button's own property group before the button is
// made, so that the button links its look to that style and aligns its label from the start.
void set_button_property(const std::string& group, const std::string& key, const std::string& value) {
    tandry::TandryPropertyHolder holder(group, false);
    holder.get_string(key, value);
    // The value was handed in above as the default of the read; writing it here as well replaces a
    // value the property may already hold. A missing property group or key is passed over.
    if (properties::Properties* properties = holder.properties())
        if (properties::Property* property = properties->find_property(key))
            property->set_value(value);
}

}  // namespace

SelectQuestDialogScreen::SelectQuestDialogScreen(App& app, const QuestManager::SubQuestSet& sub_quests)
    : BasicScreen(&app.zeda_screen_system(), choice_root), fader_(this, app, 0.25f) {
    tandry::Skin& skin = *tandry::skin();
    const std::string style = skin.string_value(choice_root, "buttons_styles");
    const std::string align = skin.string_value(choice_root, "align");
    int total_height = 0;
    int number = 0;
    for (tandry::quests::SubQuest* sub_quest : sub_quests) {
        // The number is raised before it is used, so the paths start at /answer1.
        const std::string path = std::string(choice_root) + "/answer" + std::to_string(++number);
        set_button_property(path, "button_style", style);
        set_button_property(path, "align", align);
        auto button = std::make_shared<tandry::StringButton>(control(), path, std::string());
        button->set_label(sub_quest->header());
        button->holder().set_dimensions(math::Dimensions2I(200, 30));
        // A centred label is laid out in the button's size: drawn again at the new one.
        button->refresh();
        // The sub-quest is held as a raw pointer, here and in chosen_, so it must live until the
        // opener has used the choice.
        button->set_on_click([this, sub_quest] { choose(sub_quest); });
        total_height += button->dimensions().height;
        buttons_.push_back(std::move(button));
    }
    auto back = std::make_shared<tandry::StringButton>(control(), std::string(choice_root) + "/return", std::string());
    back->set_label(skin.text("root/button/return/@label"));
    back->set_on_click([this] { choose(nullptr); });
    total_height += back->dimensions().height;
    buttons_.push_back(std::move(back));

    const math::Point2I centre = skin.position(std::string(choice_root) + "/center");
    // With three buttons of height 30 the total is 90: a centre at y 300 puts their tops at 255,
    // 285 and 315.
    int y = centre.y - total_height / 2;
    for (const std::shared_ptr<tandry::StringButton>& button : buttons_) {
        const math::Dimensions2I size = button->dimensions();
        button->holder().set_position(math::Point2I(centre.x - size.width / 2, y));
        y += size.height;
    }
}

SelectQuestDialogScreen::~SelectQuestDialogScreen() = default;

void SelectQuestDialogScreen::choose(tandry::quests::SubQuest* sub_quest) {
    // Stored before the pop, so the choice is in place when the opener gets control back.
    chosen_ = sub_quest;
    if (tandry::ScreenSystem* system = screen_system())
        system->pop_screen();
}

}  // namespace tovek::harvora
