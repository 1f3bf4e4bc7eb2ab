#pragma once
// Which golden frames show each screen of the game on the shipped content: the screens of the
// front end, the map and the towns, the farm shop and its popups, the farm day and its panels,
// and the game's end. Each golden is a picture under tests/fixtures and the test source that
// takes it. The check finds a screen without any golden, a listed golden whose picture is
// missing or that no test takes, and a picture of the script's goldens that the table lacks.
//
//     const auto faults = content_test::golden_coverage_faults(content_test::golden_screens(),
//                                                               fixtures, sources);
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>


namespace content_test {

struct GoldenPicture {
    // Below tests/fixtures, without ".png".
    std::string picture;
    // The test source that takes it, below the source root.
    std::string taken_in;
    // The string literals of its name in that source, when a table there puts the name
    // together; none: the picture's own name.
    std::vector<std::string> named_by = {};
};

struct ScreenGoldens {
    std::string screen;
    std::vector<GoldenPicture> goldens;
};

// The folder of the shared script's goldens, below tests/fixtures.
inline const char* const script_frames = "content/screens";

inline std::vector<ScreenGoldens> golden_screens() {
    const std::string walk = "tests/game/screens/front_end_walk_test.cpp";
    const std::string script = "tests/content/adventure_script.h";
    const std::string shop = "tests/game/controls/shop_control_run_test.cpp";
    const std::string field = "tests/game/controls/field_day_test.cpp";
    const std::string farm_screen = "tests/game/screens/game_screen_test.cpp";
    const std::string menus = "tests/game/screens/pause_and_game_menu_test.cpp";
    return {
        {"logo", {{"game/screens/walk_logo", walk}}},
        {"loading", {{"game/screens/walk_loading", walk}}},
        {"main menu", {{"game/screens/walk_main_menu", walk}, {"game/screens/walk_main_menu_restart", walk}}},
        {"message", {{"game/screens/walk_delete_question", walk}, {"content/screens/message_game_quests_done", script}}},
        {"select user",
         {{"game/screens/walk_select_user", walk}, {"game/screens/select_user", "tests/game/screens/select_user_screen_test.cpp"}}},
        {"new user", {{"game/screens/walk_new_user", walk}}},
        {"new or continue", {{"game/screens/new_or_continue_game", "tests/game/screens/new_or_continue_game_screen_test.cpp"}}},
        {"options", {{"game/screens/walk_options", walk}, {"game/screens/options", "tests/game/screens/options_screen_test.cpp"}}},
        {"credits", {{"game/screens/walk_credits", walk}, {"game/screens/credits", "tests/game/screens/credits_screen_test.cpp"}}},
        {"comics", {{"game/screens/comics", "tests/game/screens/credits_screen_test.cpp"}}},
        {"high scores", {{"content/screens/high_scores_new_row", script}, {"game/screens/walk_high_scores", walk}}},
        {"global map", {{"content/screens/global_map_new_town", script}, {"game/screens/global_map", "tests/game/screens/global_map_screen_test.cpp"}}},
        {"town", {{"content/screens/town_beekeeper_large", script}, {"game/screens/end_to_end_town", "tests/game/screens/end_to_end_test.cpp"}}},
        {"choice", {{"content/screens/select_quest_mayor", script}}},
        {"quest dialogue", {{"content/screens/quest_dialog_nested_page", script}, {"content/screens/quest_dialog_farmer_question", script}}},
        {"shop",
         {{"game/controls/shop_popup_box", shop, {"shop_popup_", "box"}},
          {"game/controls/shop_popup_well", shop, {"shop_popup_", "well"}},
          {"game/controls/shop_water_popup", shop},
          {"game/controls/shop_vegetation_balloon", shop},
          {"game/controls/shop_sell_vegetation", shop},
          {"content/screens/shop_windmill_hill", script}}},
        {"bouquets", {{"content/screens/bouquets_tutorial", script}}},
        {"farm day",
         {{"content/screens/farm_day_1_flower_balloon", script},
          {"content/screens/farm_helper_butterflies", script},
          {"content/screens/farm_challenge_day", script},
          {"game/controls/field_day_flower_balloon", field}}},
        {"bug loading", {{"game/screens/walk_bug_loading", walk}}},
        {"day end", {{"game/screens/continue_day", "tests/game/screens/continue_day_screen_test.cpp"}}},
        {"level up", {{"game/screens/level_up", farm_screen}}},
        {"skill up notice", {{"game/screens/skill_up_notice", farm_screen}}},
        {"pause", {{"game/screens/pause", menus}}},
        {"game menu", {{"game/screens/game_menu", menus}}},
        {"game end", {{"content/screens/message_game_fin", script}}},
    };
}

inline std::string file_text(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The file begins as a PNG does: its signature, then the header chunk.
inline bool is_png(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    char start[16] = {};
    in.read(start, sizeof start);
    return in.gcount() == sizeof start && std::string(start, 8) == "\x89PNG\r\n\x1a\n" && std::string(start + 12, 4) == "IHDR";
}

// Every fault of the table against the pictures under `fixtures` and the sources under
// `sources`, one line each; none when every screen has its goldens.
inline std::vector<std::string> golden_coverage_faults(const std::vector<ScreenGoldens>& table,
                                                       const std::filesystem::path& fixtures,
                                                       const std::filesystem::path& sources) {
    std::vector<std::string> faults;
    std::vector<std::string> listed;
    for (const ScreenGoldens& screen : table) {
        int shown = 0;
        for (const GoldenPicture& golden : screen.goldens) {
            listed.push_back(golden.picture);
            const std::string file = golden.picture + ".png";
            if (!is_png(fixtures / file)) {
                faults.push_back(screen.screen + ": " + file + " is missing");
                continue;
            }
            std::vector<std::string> literals = golden.named_by;
            if (literals.empty())
                literals.push_back(std::filesystem::path(golden.picture).filename().string());
            const std::string source = file_text(sources / golden.taken_in);
            const bool named = std::all_of(literals.begin(), literals.end(), [&](const std::string& literal) {
                return source.find("\"" + literal + "\"") != std::string::npos;
            });
            if (!named) {
                faults.push_back(screen.screen + ": " + file + " is taken by no test in " + golden.taken_in);
                continue;
            }
            ++shown;
        }
        if (shown == 0)
            faults.push_back(screen.screen + ": no golden frame");
    }
    // The script's pictures all show a screen of the table.
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(fixtures / script_frames, error)) {
        if (entry.path().extension() != ".png")
            continue;
        const std::string picture = std::string(script_frames) + "/" + entry.path().stem().string();
        if (std::find(listed.begin(), listed.end(), picture) == listed.end())
            faults.push_back(picture + ".png shows no screen of the table");
    }
    std::sort(faults.begin(), faults.end());
    return faults;
}

}  // namespace content_test
