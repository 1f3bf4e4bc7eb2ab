// The credits: the lines read from the skin keys, the batches of five with their rows and
// directions, the next batch only after the whole batch has left, the loop, Escape (and only
// Escape) leaving, and the comics page.
#include "game/screens/credits_screen.h"

#include <gtest/gtest.h>

#include <cwchar>
#include <utility>
#include <string>
#include <vector>

#include "framework/display/Image.h"
#include "game/base/resource_cache.h"
#include "platform/virtual_keys.h"
#include "tandry/controls/control.h"
#include "tandry/controls/static_text.h"
#include "tandry/skin/skin.h"
#include "tandry/spots/animation_spot.h"
#include "tests/game/screens/readme_keys.h"
#include "tests/game/screens/shipped_game_screens.h"
#include "tests/game/screens/walker_sheet.h"
#include "tests/support/demo_run.h"

namespace {

using namespace tovek::harvora;

// Runs the credits in steps of 10 ms and checks where each line stands, when the next one is
// released and what makes the screen go; the comics page is checked for closing and for its looks.
// A test shows the credits through the session, which holds the screen, and finds it again with
// shown(). Lines are then released one by one into chunks(), the current batch, while next_line()
// tells the index of the line to come. Texts, bugs and the end mark come from the skin and the
// language properties, so a test changes those before it builds the screen.
class CreditsScreenTest : public screens_test::ShippedGameScreens {
protected:
    // Null when the session holds no credits, which is how the tests see that the screen was
    // destroyed. Ask again after an update that may have popped it, since an earlier pointer would
    // dangle.
    CreditsScreen* shown() { return dynamic_cast<CreditsScreen*>(session().held_screen("credits")); }
    // Updates until the screen has released the line, at most the given count.
    void run_until_chunks(CreditsScreen& screen, std::size_t count, int limit = 1000) {
        // The limit ends the loop if lines stop coming, so callers check the size afterwards. The
        // count is that of the current batch, which never grows past five: a larger count would
        // just use up the limit.
        for (int i = 0; i < limit && screen.chunks().size() < count; ++i) update();
    }
};

// With t1 removed and the end mark at t4, the keys t0, t2 and t3 are left, which makes the three
// lines expected below.
TEST_F(CreditsScreenTest, LinesComeFromTheNumberedKeysUpToTheEnd) {
    tovek::tandry::Skin& skin = *tovek::tandry::skin();
    skin.remove_attribute("root/credits", "t1");
    skin.set_text("root/credits/@t4", L"%end%");
    CreditsScreen screen(session());
    EXPECT_EQ(screen.lines(), (std::vector<std::wstring>{L"Harvora - Meadowbrook Valley",
                                                         L"Pictures, sounds and texts made for this game",
                                                         L"Fonts: DejaVu Sans, DejaVu Serif (licenses/fonts-dejavu.txt)"}))
        << "a missing key is skipped, not an end";
}

TEST_F(CreditsScreenTest, BatchesOfFiveInAlternatingRows) {
    show_credits_screen(session());
    update();
    CreditsScreen* screen = shown();
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screens().top_screen(), screen);
    ASSERT_EQ(screen->lines().size(), 9u);
    // The line timer starts as if some time had passed already.
    int waited = 1;
    for (; screen->chunks().empty() && waited < 200; ++waited) update();
    EXPECT_LT(waited, 100) << "the first line comes within the first second";
    ASSERT_EQ(screen->chunks().size(), 1u);
    const auto& first = *screen->chunks()[0];
    // The reference stays good because the first line remains in the batch until a new batch
    // begins, long after these checks.
    EXPECT_FALSE(first.moves_right);
    EXPECT_EQ(first.position.y, 50.0f);
    EXPECT_NEAR(first.position.x, 899.0f, 0.01f) << "from 900, one update at 100 pixels a second";
    // Behind the sample's walking bug, one frame of its sheet.
    EXPECT_EQ(first.bug_size(), tovek::math::Dimensions2I(56, 40));

    // A hundred updates of 10 ms make exactly one second, which is not yet enough; the next update
    // brings the second line. That line starts at -100 and has moved one pixel by the time it is
    // seen, hence -99.
    update(100);
    ASSERT_EQ(screen->chunks().size(), 1u) << "the next line after more than a second";
    update();
    ASSERT_EQ(screen->chunks().size(), 2u);
    EXPECT_TRUE(screen->chunks()[1]->moves_right);
    EXPECT_EQ(screen->chunks()[1]->position.y, 140.0f);
    EXPECT_NEAR(screen->chunks()[1]->position.x, -99.0f, 0.01f);

    run_until_chunks(*screen, 5);
    ASSERT_EQ(screen->chunks().size(), 5u);
    const float rows[] = {50, 140, 230, 320, 410};
    // Rows lie 90 pixels apart from 50 on, and odd places in the batch move right: the line at
    // index 3 is in row 320 and moves right.
    for (std::size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(screen->chunks()[i]->position.y, rows[i]);
        EXPECT_EQ(screen->chunks()[i]->moves_right, i % 2 == 1);
    }
    EXPECT_EQ(screen->next_line(), 5);
    // The sixth line waits until all five have left the window.
    const std::vector<std::shared_ptr<CreditsScreen::Chunk>> batch = screen->chunks();
    // The copied batch shares ownership of its five lines, so they can still be examined after the
    // screen has dropped them. The checks run just once, in the update that raises next_line()
    // from 5 to 6; the update limit ends the loop if that never happens.
    for (int updates = 0; screen->next_line() == 5 && updates < 5000; ++updates) {
        update();
        if (screen->next_line() == 5) continue;
        for (const auto& chunk : batch) {
            EXPECT_TRUE(chunk->finished);
            const int x = chunk->text.position().x;
            const int width = chunk->text.dimensions().width;
            EXPECT_TRUE(x > 800 + width || x < -width) << "its text is a whole width past the far edge";
        }
    }
    ASSERT_EQ(screen->next_line(), 6);
    ASSERT_EQ(screen->chunks().size(), 1u) << "a new batch";
    EXPECT_FALSE(screen->chunks()[0]->moves_right) << "first row again";
    EXPECT_GT(screen->chunks()[0]->position.x, 890.0f) << "from the right edge again";
}

// Drives single lines without a screen's timer, so the steps can be large and the numbers exact.
// The text is placed from the bug's position before the step, and so trails position.x by one
// update.
TEST_F(CreditsScreenTest, ALineWithoutABugFollowsAnEmptyPlace) {
    game_screens_test::GameDriver::set_language_property("root/loading", "bugs", "");
    const CreditsScreen screen(session());  // loads the credits' font
    CreditsScreen::Chunk chunk(false, L"Thanks", 50);
    EXPECT_EQ(chunk.bug_spot, nullptr) << "an empty list of bugs gives no bug";
    EXPECT_EQ(chunk.text.position().x, 900);
    // One second at 100 pixels a second takes position.x from 900 to 800, while the text still
    // gets the old 900; the second update gives it 800.
    chunk.update(1.0f);
    EXPECT_EQ(chunk.text.position().x, 900) << "where the bug of no size stood before the step";
    EXPECT_NEAR(chunk.position.x, 800.0f, 0.01f);
    chunk.update(1.0f);
    EXPECT_EQ(chunk.text.position().x, 800);
    const int width = chunk.text.dimensions().width;
    ASSERT_GT(width, 20);
    while (!chunk.finished && chunk.position.x > -2000.0f) chunk.update(0.1f);
    // Left-moving: done once its x is below minus its width, not when it first leaves.
    EXPECT_LT(chunk.text.position().x, -width) << "finished a whole width past the left edge";
    EXPECT_GE(chunk.text.position().x, -width - 10);

    // The mirror case, entering from -100: for a text 60 wide, 860 is not yet past the limit and
    // 870 is.
    CreditsScreen::Chunk right(true, L"Thanks", 140);
    while (!right.finished && right.position.x < 3000.0f) right.update(0.1f);
    // Right-moving: done once its x exceeds 800 and its width.
    EXPECT_GT(right.text.position().x, 800 + width) << "finished a whole width past the right edge";
    EXPECT_LE(right.text.position().x, 800 + width + 10);
}

// A bug moving left walks on the whole picture mirrored, which its line keeps; one moving right
// on the cache's picture itself. Each shows its first frame facing its way.
TEST_F(CreditsScreenTest, ABugMovingLeftWalksOnTheWholePictureMirrored) {
    walker_sheet::make_the_loading_walker(game_);
    show_credits_screen(session());
    update();
    CreditsScreen* screen = shown();
    ASSERT_NE(screen, nullptr);
    // Two lines are enough to have both directions: index 0 moves left and index 1 moves right.
    run_until_chunks(*screen, 2);
    // The right-moving bug well inside the window.
    update(150);
    ASSERT_GE(screen->chunks().size(), 2u);
    // Taken once, with no update before the checks, so that the pixels and the positions of both
    // bugs belong to the same moment.
    const displaytest::Picture window = frame();
    for (const CreditsScreen::Chunk* chunk : {screen->chunks()[0].get(), screen->chunks()[1].get()}) {
        SCOPED_TRACE(chunk->moves_right ? "moving right" : "moving left");
        ASSERT_NE(chunk->bug_spot, nullptr);
        // The edges below are those of the sheet's first frame, so the comparison means something
        // only while the bug stands on frame 0.
        EXPECT_EQ(chunk->bug_spot->current_frame(), 0);
        EXPECT_FALSE(chunk->bug_spot->is_mirrored()) << "the picture is drawn as it is";
        const Lumo::Image* walked_on = chunk->moves_right ? chunk->picture.get() : chunk->mirrored_image.get();
        EXPECT_EQ(chunk->bug_spot->image(), walked_on);
        EXPECT_EQ(walker_sheet::edges_at(window, chunk->bug_spot->position()),
                  chunk->moves_right ? walker_sheet::first_frame_facing_right : walker_sheet::first_frame_facing_left);
    }
    EXPECT_NE(screen->chunks()[0]->mirrored_image, nullptr) << "kept by the line moving left";
    EXPECT_EQ(screen->chunks()[1]->mirrored_image, nullptr);
}

TEST_F(CreditsScreenTest, AfterTheLastLineTheCreditsStartAgain) {
    tovek::tandry::skin()->set_text("root/credits/@t2", L"%end%");
    show_credits_screen(session());
    CreditsScreen* screen = shown();
    ASSERT_NE(screen, nullptr);
    run_until_chunks(*screen, 2);
    ASSERT_EQ(screen->next_line(), 2);
    int updates = 0;
    while (screen->next_line() != 1 && updates++ < 5000) update();
    EXPECT_EQ(screen->next_line(), 1) << "line 0 released again";
    ASSERT_EQ(screen->chunks().size(), 1u);
    EXPECT_FALSE(screen->chunks()[0]->moves_right);
}

TEST_F(CreditsScreenTest, EscapeLeavesAndTheScreenGoes) {
    show_credits_screen(session());
    update();
    CreditsScreen* screen = shown();
    ASSERT_NE(screen, nullptr);
    // Only asks to leave; the next update pops and destroys the screen, so the pointer must not be
    // used after it.
    screen->on_escape();
    update();
    EXPECT_EQ(session().held_screen("credits"), nullptr) << "destroyed once popped";
    EXPECT_EQ(ResourceManager::instance().group_size("credits"), 0u);
    EXPECT_TRUE(only_first_screen());
    show_credits_screen(session());
    update();
    ASSERT_NE(shown(), nullptr);
    EXPECT_EQ(shown()->next_line(), 0) << "a new screen from the first line";
    // Releasing without Escape, while the screen is still up, has to end the session's hold at
    // once, with no update between.
    release_credits_screen(session());
    EXPECT_EQ(session().held_screen("credits"), nullptr);
}

// Each way is tried on newly shown credits, so one case cannot lean on another. The ways are
// lambdas without captures, as the table holds plain function pointers.
TEST_F(CreditsScreenTest, OnlyEscapeLeavesTheCredits) {
    readme_keys::expect_readme_row(readme_keys::escape_in_the_credits);
    // Escape leaves; a click wherever it lands, the other mouse button, Enter or Space do not.
    using game_screens_test::GameDriver;
    const struct {
        const char* what;
        void (*act)(GameDriver&, CreditsScreen&);
        bool leaves;
    } ways[] = {
        {"Escape", [](GameDriver& g, CreditsScreen&) { g.press(platform::vk::Escape); }, true},
        {"a click on the sky", [](GameDriver& g, CreditsScreen&) { g.click(20, 20); }, false},
        {"a click on the back text",
         [](GameDriver& g, CreditsScreen& s) {
             const tovek::math::Point2I at = s.back_text().position();
             g.click(at.x + s.back_text().dimensions().width / 2, at.y + 4);
         },
         false},
        {"a click on a travelling line",
         [](GameDriver& g, CreditsScreen& s) {
             const tovek::math::Point2I at = s.chunks().front()->text.position();
             g.click(at.x + 10, at.y + 4);
         },
         false},
        {"a right click",
         [](GameDriver& g, CreditsScreen&) {
             test_support::PressButton(g.app(), 400, 300, true, platform::MouseButton::Right);
             test_support::PressButton(g.app(), 400, 300, false, platform::MouseButton::Right);
         },
         false},
        {"Enter", [](GameDriver& g, CreditsScreen&) { g.press(platform::vk::Return); }, false},
        {"Space", [](GameDriver& g, CreditsScreen&) { g.press(platform::vk::Space); }, false},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.what);
        show_credits_screen(session());
        update(3);
        CreditsScreen* screen = shown();
        ASSERT_NE(screen, nullptr);
        // The first line's text well inside the window.
        run_until_chunks(*screen, 1);
        // At one pixel an update the first line goes from 899 to about 599, and its text follows
        // behind the bug. The check that the text is left of 700 makes sure that the click on a
        // travelling line lands inside the window.
        update(300);
        ASSERT_FALSE(screen->chunks().empty());
        ASSERT_LT(screen->chunks().front()->text.position().x, 700);
        way.act(game_, *screen);
        update(3);
        if (way.leaves) {
            EXPECT_EQ(shown(), nullptr) << "left and destroyed";
            EXPECT_TRUE(only_first_screen());
        } else {
            // Comparing with the earlier pointer asks for the same screen still held, not merely
            // for some credits screen.
            EXPECT_EQ(shown(), screen) << "the credits stay";
            EXPECT_EQ(screens().top_screen(), screen);
            // Shows that the way just tried did not stop Escape from working, and clears the stack
            // for the next case.
            game_.press(platform::vk::Escape);
            update(3);
            EXPECT_EQ(shown(), nullptr) << "Escape leaves them still";
        }
        // Nothing is held here when the checks above passed. If one failed, the loop goes on, and
        // this keeps the old screen from reaching the next case.
        release_credits_screen(session());
        update();
    }
}

// The search is case-sensitive, so the click is listed in both spellings. A back text that names
// Enter, Space or a click fails here, because the screen ignores them.
TEST_F(CreditsScreenTest, TheBackTextNamesAWayOutAndEveryWayItNamesLeaves) {
    // The ways out a back text may name, each done as the player does it.
    const struct {
        const wchar_t* word;
        void (*act)(game_screens_test::GameDriver&);
    } ways[] = {
        {L"Escape", [](game_screens_test::GameDriver& g) { g.press(platform::vk::Escape); }},
        {L"Enter", [](game_screens_test::GameDriver& g) { g.press(platform::vk::Return); }},
        {L"Space", [](game_screens_test::GameDriver& g) { g.press(platform::vk::Space); }},
        {L"Click", [](game_screens_test::GameDriver& g) { g.click(400, 300); }},
        {L"click", [](game_screens_test::GameDriver& g) { g.click(400, 300); }},
    };
    const std::wstring back = tovek::tandry::skin()->text("root/credits/@back");
    int named = 0;
    for (const auto& way : ways) {
        if (back.find(way.word) == std::wstring::npos)
            continue;
        ++named;
        // Narrows the word letter by letter, which is enough because the words in the table are
        // plain ASCII.
        SCOPED_TRACE(std::string(way.word, way.word + std::wcslen(way.word)));
        show_credits_screen(session());
        update(3);
        ASSERT_NE(shown(), nullptr);
        EXPECT_EQ(shown()->back_text().text(), back) << "the screen shows the skin's text";
        way.act(game_);
        update(3);
        EXPECT_EQ(shown(), nullptr) << "what the back text names leaves the credits";
        EXPECT_TRUE(only_first_screen());
        release_credits_screen(session());
        update();
    }
    // Without this count, a back text with none of the words would skip each case and the test
    // would pass having checked nothing.
    EXPECT_GT(named, 0) << "the back text names no way out";
}

// Each way of closing gets its own page, a local that the stack knows by pointer only. One update
// has to take it off the stack before the end of the loop body destroys it.
TEST_F(CreditsScreenTest, ComicsOkEscapeAndEnterClose) {
    const struct {
        const char* what;
        void (*act)(ComicsScreen&);
    } cases[] = {
        {"ok", [](ComicsScreen& s) { s.close(); }},
        {"escape", [](ComicsScreen& s) { s.on_escape(); }},
        {"enter", [](ComicsScreen& s) { s.on_enter(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ComicsScreen comics(session());
        EXPECT_EQ(comics.description().text(), tovek::tandry::skin()->text("root/first_comics/@description"));
        screens().push_modal_screen(&comics);
        update();
        ASSERT_EQ(screens().top_screen(), &comics);
        c.act(comics);
        update();
        EXPECT_FALSE(screens().contains(&comics));
    }
}

}  // namespace

namespace {

class CreditsScreenFrame : public screens_test::ShippedGameScreens {};

TEST_F(CreditsScreenFrame, LooksAsItsGoldenPictureAfterFourSeconds) {
    show_credits_screen(session());
    // 400 updates of 10 ms are the four seconds. The lines' places follow from that count, so
    // changing it calls for another golden picture.
    update(400);
    expect_golden("credits");
}

TEST_F(CreditsScreenFrame, TheLinesTravelOverABlackWindow) {
    show_credits_screen(session());
    update();
    CreditsScreen* screen = dynamic_cast<CreditsScreen*>(session().held_screen("credits"));
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->control()->background_image(), nullptr) << "the screen has no skin of its own";
    const displaytest::Picture picture = frame();
    // Pixels are stored row by row, 800 to a row, so (400, 300) is at 300 * 800 + 400 = 240400;
    // the mask leaves out the alpha byte. No line can be in the way after a single update, as one
    // released at once would still be at 899, right of the window.
    for (const auto& [x, y] : {std::pair{0, 0}, std::pair{799, 0}, std::pair{400, 300}, std::pair{0, 599}})
        EXPECT_EQ(picture.argb.at(static_cast<std::size_t>(y) * 800 + x) & 0xFFFFFFu, 0x000000u) << x << ", " << y;
}

TEST_F(CreditsScreenFrame, TheComicsPageIsTheSamplesPictureUnderItsTextAndButton) {
    // As the program runs: static texts take their place, font and colour from the language's
    // property groups.
    tovek::tandry::set_static_text_editable(true);
    // Built after the switch above and examined before it is pushed or updated: the font, the
    // background and the size have to be there from construction.
    ComicsScreen comics(session());
    EXPECT_NE(comics.description().spot().font(), nullptr) << "the text has its font";
    const Lumo::Image* page = comics.control()->background_image();
    ASSERT_NE(page, nullptr) << "the sample's comics page is the screen's background";
    EXPECT_EQ(page->GetWidth(), 800);
    EXPECT_EQ(page->GetHeight(), 600);
    EXPECT_EQ(comics.control()->dimensions(), tovek::math::Dimensions2I(800, 600)) << "the page sizes the screen";
    screens().push_screen(&comics);
    update(40);
    expect_golden("comics");
    // The page is a local, so it is taken off the stack before it goes out of scope.
    screens().pop_screen();
    update();
}

}  // namespace
