#pragma once
// The README's table of keys (its "**Keys.**" section): key, where, what it does. Each row the
// README may have is listed here with the screen test that presses the key there and sees what
// the row says; that test asks for its row with expect_readme_row, so a README that says
// something else about the key fails the very test that watches the key. Passages of its prose
// about what the game does are held the same way, each by the test that sees it done.
//
//     readme_keys::expect_readme_row(readme_keys::escape_in_a_town);
//     readme_keys::expect_readme_says(readme_keys::bouquet_paid_at_once);
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

namespace readme_keys {

struct KeyRow {
    const char* key;
    const char* where;
    const char* what;
    // The screen test ("Suite.Case") that presses the key there.
    const char* checked_by;
};

inline constexpr KeyRow space_on_the_farm{"Space", "on the farm",
                                          "pauses the day (so does switching to another window)",
                                          "GameScreenTest.SpaceAndTheFocusLossPauseOnTheNextUpdateAndAClickResumes"};
inline constexpr KeyRow space_or_click_while_paused{"Space or a click", "while the day is paused", "goes on",
                                                    "PlayMenusTest.ThePauseScreenResumesOnAClickOrSpaceOnly"};
inline constexpr KeyRow escape_on_the_farm{"Escape", "on the farm", "opens the game menu",
                                           "GameScreenTest.EscapeOpensTheMenuWhoseExitTakesTheFarmScreenOff"};
inline constexpr KeyRow escape_on_the_map{"Escape", "on the map", "opens the game menu",
                                          "GlobalMapTest.EscapeOpensTheGameMenuOrSaysItIsNotBuilt"};
inline constexpr KeyRow escape_in_a_town{"Escape", "in a town", "opens the game menu",
                                         "TownScreenTest.EscapeAsksTheTownForTheGameMenu"};
inline constexpr KeyRow escape_in_the_game_menu{"Escape", "in the game menu", "goes back to the game",
                                                "PlayMenusTest.TheMenuKeysAndButtons"};
inline constexpr KeyRow escape_in_the_farm_shop{"Escape", "in the farm shop", "goes back to the town",
                                                "ShopScreenZedaTest.EscapeAndTheToTownButtonLeaveTowardTheTown"};
// The second half of its words is seen by QuestDialogTest.AQuestionWithoutAnyAnswerIsLeftByEscapeWithoutActions.
inline constexpr KeyRow escape_in_a_dialogue{"Escape", "in a dialogue",
                                            "does nothing: an answer or its \"OK\" ends the talk; at a question whose "
                                            "answers are all unavailable it leaves the dialogue",
                                            "MeadowbrookTownTest.EscapeInTheFarmersTalkDoesNothing"};
inline constexpr KeyRow escape_or_enter_at_the_day_end{"Escape or Enter", "at the day's end", "leaves the farm",
                                                       "DayEndTest.TheButtonEscapeAndEnterLeaveTheFarm"};
inline constexpr KeyRow escape_or_enter_at_who_is_playing{
    "Escape or Enter", "at \"Who is playing?\"", "nothing: OK or a double click on a name chooses who plays",
    "ProfileRoadTest.EscapeAndEnterOnWhoIsPlayingDoNothing"};
inline constexpr KeyRow escape_in_the_credits{"Escape", "in the credits", "goes back (a click does nothing)",
                                              "CreditsScreenTest.OnlyEscapeLeavesTheCredits"};
inline constexpr KeyRow alt_enter_anywhere{"Alt+Enter", "anywhere",
                                           "switches between a window and full screen, as the options do",
                                           "OptionsScreenTest.AltEnterSwitchesTheWindowAndTheFullScreenBoxFollows"};

inline constexpr const KeyRow* all_rows[] = {&space_on_the_farm,
                                             &space_or_click_while_paused,
                                             &escape_on_the_farm,
                                             &escape_on_the_map,
                                             &escape_in_a_town,
                                             &escape_in_the_game_menu,
                                             &escape_in_the_farm_shop,
                                             &escape_in_a_dialogue,
                                             &escape_or_enter_at_the_day_end,
                                             &escape_or_enter_at_who_is_playing,
                                             &escape_in_the_credits,
                                             &alt_enter_anywhere};

// A row of the README's table as written: its three cells.
struct ReadmeRow {
    std::string key;
    std::string where;
    std::string what;
    friend bool operator==(const ReadmeRow&, const ReadmeRow&) = default;
    friend std::ostream& operator<<(std::ostream& out, const ReadmeRow& row) {
        return out << "| " << row.key << " | " << row.where << " | " << row.what << " |";
    }
};

inline std::string trimmed(const std::string& text) {
    const auto first = text.find_first_not_of(' ');
    if (first == std::string::npos) return "";
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// The rows of the table that follows the README's "**Keys.**" paragraph, header and rule left
// out; empty when there is no such table.
inline std::vector<ReadmeRow> readme_key_rows() {
    std::ifstream in(std::string(HARVORA_SOURCE_ROOT) + "/README.md");
    std::vector<ReadmeRow> rows;
    std::string line;
    bool in_keys = false;
    bool in_table = false;
    int table_line = 0;
    while (std::getline(in, line)) {
        if (!in_keys) {
            in_keys = line.rfind("**Keys.**", 0) == 0;
            continue;
        }
        if (line.rfind("|", 0) != 0) {
            if (in_table) break;
            continue;
        }
        in_table = true;
        // The header and the rule under it.
        if (table_line++ < 2) continue;
        std::vector<std::string> cells;
        std::istringstream cut(line.substr(1));
        std::string cell;
        while (std::getline(cut, cell, '|')) cells.push_back(trimmed(cell));
        if (cells.size() == 3) rows.push_back({cells[0], cells[1], cells[2]});
        else rows.push_back({line, "", ""});
    }
    return rows;
}

inline ReadmeRow as_written(const KeyRow& row) { return {row.key, row.where, row.what}; }

// The README's table has the row, word for word.
inline void expect_readme_row(const KeyRow& row) {
    const std::vector<ReadmeRow> rows = readme_key_rows();
    EXPECT_NE(std::find(rows.begin(), rows.end(), as_written(row)), rows.end())
        << "the README's table of keys lacks: " << row.key << " | " << row.where << " | " << row.what;
}

// A passage of the README's prose, word for word (a line break reads as a space), and the
// screen test ("Suite.Case") that sees the game do what it says.
struct ReadmePassage {
    const char* text;
    const char* checked_by;
};

inline constexpr ReadmePassage bouquet_paid_at_once{
    "a complete bouquet is paid at once (the very first one when you close the note about it)",
    "BouquetsScreenTest.AFullOrderIsPaidAtOnceOnceTheHintWasSeen"};

inline constexpr const ReadmePassage* all_passages[] = {&bouquet_paid_at_once};

// The README with its line breaks as spaces.
inline std::string readme_prose() {
    std::ifstream in(std::string(HARVORA_SOURCE_ROOT) + "/README.md");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::replace(text.begin(), text.end(), '\n', ' ');
    return text;
}

inline void expect_readme_says(const ReadmePassage& passage) {
    EXPECT_NE(readme_prose().find(passage.text), std::string::npos) << "the README does not say: " << passage.text;
}

}  // namespace readme_keys
