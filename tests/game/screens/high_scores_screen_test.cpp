// The high scores: one row per entry in the font colour, the new result's row in the highlight
// colour, the extra line for a result that did not make the table, no table without a font,
// and the three ways out.
#include "game/screens/high_scores_screen.h"

#include <gtest/gtest.h>

#include "foundation/property.h"
#include "framework/display/Font.h"
#include "game/base/high_scores.h"
#include "tandry/properties/tandry_property_holder.h"
#include "tests/game/screens/shipped_game_screens.h"

namespace {

using namespace tovek::harvora;

// The sample's layout: rows from y 170, 30 apart; the extra line at y 480.
constexpr int first_row_y = 170;
constexpr int row_step = 30;
constexpr int out_line_y = 480;
// Colours far from every colour of the background picture, set through the live properties;
// the glyphs' smoothed edges mix them with the background, so a pixel counts by its hue.
constexpr std::uint32_t font_colour = 0x01FE03u;
constexpr std::uint32_t selected_colour = 0xFE01FCu;

bool near_hue(std::uint32_t pixel, std::uint32_t colour) {
    for (int shift : {16, 8, 0}) {
        const int drawn = static_cast<int>((pixel >> shift) & 0xFF);
        const int wanted = static_cast<int>((colour >> shift) & 0xFF);
        if ((wanted > 128) != (drawn > 160) || (wanted <= 128 && drawn > 100)) return false;
    }
    return true;
}

class HighScoresScreenTest : public screens_test::ShippedGameScreens {
protected:
    std::shared_ptr<HighScoresScreen> open(int new_index, HighScoreEntry entry) {
        auto screen = std::make_shared<HighScoresScreen>(app(), "adventure", new_index, std::move(entry));
        set("font_color", "1; 254; 3");
        set("selected_color", "254; 1; 252");
        screens().push_modal_screen(screen.get());
        update(30);
        return screen;
    }
    static void set(const char* key, const char* value) {
        tovek::tandry::TandryPropertyHolder holder("root/highscores", false);
        holder.properties()->find_property(key)->set_value(value);
    }
    // How many pixels of the band (a row's height from y) show the colour.
    static int count(const displaytest::Picture& picture, int y, int height, std::uint32_t colour) {
        int found = 0;
        for (int row = y; row < y + height && row < picture.height; ++row)
            for (int x = 0; x < picture.width; ++x)
                found += near_hue(picture.argb[static_cast<std::size_t>(row) * picture.width + x], colour);
        return found;
    }
};

TEST_F(HighScoresScreenTest, RowsHighlightAndTheExtraLine) {
    const int rows = app().high_scores().high_score_table("adventure").size();
    ASSERT_EQ(rows, 10);
    const struct {
        const char* what;
        int new_index;
        HighScoreEntry entry;
        int highlighted;  // -1: none
        bool extra_line;
    } cases[] = {
        {"from the menu", -1, HighScoreEntry{}, -1, false},
        {"a result at row 3", 3, HighScoreEntry{"Ann", 21, 1800, false}, 3, false},
        {"a result that did not make it", -1, HighScoreEntry{"Ann", 60, 5, false}, -1, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto screen = open(c.new_index, c.entry);
        ASSERT_NE(screen->font(), nullptr);
        const int height = screen->font()->GetHeight();
        const displaytest::Picture picture = frame();
        for (int i = 0; i < rows; ++i) {
            SCOPED_TRACE(i);
            const int y = first_row_y + i * row_step;
            const bool highlighted = i == c.highlighted;
            EXPECT_EQ(count(picture, y, height, selected_colour) > 0, highlighted);
            EXPECT_EQ(count(picture, y, height, font_colour) > 0, !highlighted);
        }
        EXPECT_EQ(count(picture, out_line_y, height, selected_colour) > 0, c.extra_line);
        screen->close();
        update();
        EXPECT_FALSE(screens().contains(screen.get()));
    }
}

TEST_F(HighScoresScreenTest, WithoutAFontNoRowIsDrawn) {
    auto screen = open(-1, HighScoreEntry{"Ann", 60, 5, false});
    set("font", "no/such/font");
    EXPECT_EQ(screen->font(), nullptr);
    const displaytest::Picture picture = frame();
    EXPECT_EQ(count(picture, first_row_y, 9 * row_step + 20, font_colour), 0);
    EXPECT_EQ(count(picture, out_line_y, 20, selected_colour), 0);
}

TEST_F(HighScoresScreenTest, EscapeAndEnterClose) {
    for (const bool escape : {true, false}) {
        auto screen = open(-1, HighScoreEntry{});
        if (escape)
            screen->on_escape();
        else
            screen->on_enter();
        update();
        EXPECT_FALSE(screens().contains(screen.get()));
    }
}

}  // namespace

namespace {

class HighScoresScreenFrame : public screens_test::ShippedGameScreens {};

TEST_F(HighScoresScreenFrame, LooksAsItsGoldenPicture) {
    auto screen = std::make_shared<HighScoresScreen>(app(), "adventure", 2, HighScoreEntry{"Ann", 21, 1950, false});
    screens().push_modal_screen(screen.get());
    update(40);
    expect_golden("high_scores");
}

}  // namespace
