// A stretch of a farm day on the sample's location_1 with the farm's controls (FarmControls)
// on a plain screen, driven by clicks through the screen system on the manual clock: a flower
// clicked on its plant is gathered (its experience and the statistics bar's burst follow), the
// first flower's tutorial balloon comes over the screen and closes when the flower is gathered
// through it, a snail is hit until it is gone, a thirsty plant clicked is watered and rewarded
// on the farm's next update by how soon it was, the well pours into the barrels, and the level
// the day earns gives a point that the level-up panel's button spends on a screen of its own. Frames at
// fixed updates match golden pictures; the tutorial and well records come back byte for byte.
// An injected click is applied by the update after the one that takes it from the window, so
// every click runs two updates.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "game/controls/farm_controls.h"
#include "game/controls/field_control.h"
#include "game/controls/hint_layer.h"
#include "game/controls/hint_layer_impl.h"
#include "game/controls/item_stat_control.h"
#include "game/controls/level_up_control.h"
#include "game/controls/well_control.h"
#include "game/screens/tutorial_screen.h"
#include "game/shell/app.h"
#include "game/world/game.h"
#include "game/world/inventory.h"
#include "game/world/item_kinds.h"
#include "game/world/session.h"
#include "game/world/tutorial_balloons.h"
#include "game/zeda/bug.h"
#include "game/zeda/path_walk.h"
#include "game/zeda/product_on_vegetation.h"
#include "game/zeda/ridge.h"
#include "game/zeda/vegetation.h"
#include "game/zeda/well.h"
#include "game/zeda/zeda.h"
#include "tandry/buttons/string_button.h"
#include "tandry/controls/control.h"
#include "tandry/particles/particles_static.h"
#include "tandry/screens/basic_screen.h"
#include "tandry/spots/text_spot.h"
#include "tests/game/controls/field_controls_world.h"
#include "tests/game/zeda/field_test_support.h"
#include "tests/support/golden_frames.h"
#include "tests/tandry/support/sound_test_support.h"

namespace {

using tovek::math::Point2I;

const char* const farm_context = "zeda_location_1";

class field_day : public ::testing::Test {
protected:
    void SetUp() override { attach(); }
    void TearDown() override { controls_.reset(); }
    // The farm's controls made anew on the screen.
    void attach() {
        controls_.reset();
        controls_ = std::make_unique<tovek::harvora::FarmControls>(world_.root(), farm());
    }

    tovek::harvora::Game& game() { return world_.game(); }
    tovek::harvora::Zeda& farm() { return world_.farm(); }
    game_screens_test::GameDriver& driver() { return world_.driver(); }
    tovek::harvora::HintLayer::Impl& hints() { return controls_->field().hint_layer().impl(); }
    // One frame of the farm screen: the farm's update shown on its controls, then the screens'.
    void frame() {
        farm().update(0.01f);
        controls_->follow_farm();
        driver().run(1);
    }
    void frames(int count) {
        for (int i = 0; i < count; ++i)
            frame();
    }
    void click(const Point2I& at) {
        driver().click(at.x, at.y);
        frame();
        frame();
    }
    int products_held() { return farm().inventory().section("product")->total_count(); }
    int water_held() {
        const tovek::harvora::Water probe;
        return game().inventory_for(probe).count(probe);
    }
    // The node point of a flower that has fully grown on the plant.
    static bool grown_flower(const tovek::harvora::Vegetation& plant, Point2I& node_point) {
        const auto& slots = plant.products().slots();
        for (std::size_t i = 0; i < slots.size(); ++i) {
            if (!slots[i] || plant.products().appear_progress(slots[i].get()) < 1.0f)
                continue;
            const tovek::math::Vector2I offset = plant.products().nodes()[i]->offset;
            node_point = Point2I(plant.draw_base().x + offset.x, plant.draw_base().y + offset.y);
            return true;
        }
        return false;
    }
    // The first plant that carries a flower within the frames, and the flower's node point.
    std::shared_ptr<tovek::harvora::Vegetation> grow_flower(Point2I& node_point) {
        for (int step = 0; step < 3000; ++step) {
            frame();
            for (const auto& plant : farm().planted())
                if (grown_flower(*plant, node_point))
                    return plant;
        }
        return nullptr;
    }
    // The texts the hint layer floats over the field, oldest first.
    std::vector<std::wstring> floating_texts() {
        std::vector<std::wstring> texts;
        for (const auto& text : hints().floating_texts())
            texts.push_back(text.spot->text());
        return texts;
    }
    // The frame against tests/fixtures/game/controls/<name>.png (tests/support/golden_frames.h).
    void expect_golden(const std::string& name) {
        displaytest::Picture picture;
        picture.width = driver().app().width;
        picture.height = driver().app().height;
        picture.argb = driver().frame();
        const std::string folder = std::string(HARVORA_TEST_FIXTURES) + "/game/controls/";
        EXPECT_EQ(test_support::golden_frame_difference(folder, name, picture, temp_), "") << name;
    }

    field_controls_test::ControlsWorld world_;
    std::unique_ptr<tovek::harvora::FarmControls> controls_;
    test_support::TempFolder temp_{"harvora-field-day-versions"};
};

TEST_F(field_day, AFlowerClickedOnItsPlantIsGatheredWithItsExperienceAndTheBarsBurst) {
    Point2I at{};  // set where the flower grows
    const auto plant = grow_flower(at);
    ASSERT_NE(plant, nullptr) << "a flower grows within 30 s";
    tovek::harvora::ItemStatControl* bar = &controls_->stat_bar();
    const std::wstring shown = bar->product_text();
    const int held = products_held();
    const int experience = game().experience();
    const std::size_t flowers = plant->products().product_list().size();
    click(at);
    EXPECT_EQ(products_held(), held + 1);
    EXPECT_EQ(plant->products().product_list().size(), flowers - 1);
    EXPECT_GT(game().experience(), experience) << "the hint layer grants the harvest's experience";
    EXPECT_NE(bar->product_text(), shown);
    EXPECT_TRUE(bar->particles().has_emitters()) << "the product counter bursts";
    expect_golden("field_day_flower_gathered");
}

// The tutorial's record after the game's marks: what waits to be shown, with its positions.
std::string tutorial_record(const tovek::harvora::TutorialBalloons& tutorial) {
    return field_test::written([&](tovek::io::OStream& out) { write_tutorial_balloons(out, tutorial); });
}

TEST_F(field_day, TheFirstFlowersBalloonComesOverTheScreenAndClosesWhenTheFlowerIsGatheredThroughIt) {
    Point2I at{};  // set where the flower grows
    ASSERT_NE(grow_flower(at), nullptr);
    tovek::harvora::TutorialBalloons& tutorial = game().tutorial();
    // The new game queued the town's first hint; the snail that came meanwhile queued its hint
    // before the flower's.
    Point2I bug_at;
    Point2I flower_at;
    ASSERT_TRUE(tutorial.hint_position(farm_context, "bug", bug_at));
    ASSERT_TRUE(tutorial.hint_position(farm_context, "flower", flower_at)) << "queued at the flower";
    ASSERT_EQ(tutorial.queues().at(farm_context), (std::list<std::string>{"bug", "flower"}));
    EXPECT_TRUE(world_.session().user()->has_seen_hint("first_flower"));

    // The record holds the queue and the positions, and reads back to the same bytes.
    const std::string record = tutorial_record(tutorial);
    EXPECT_EQ(record, field_test::Bytes()
                          .i32(0)
                          .i32(2)
                          .str("town_location_1")
                          .i32(1)
                          .str("town_talker")
                          .str(farm_context)
                          .i32(2)
                          .str("bug")
                          .str("flower")
                          .i32(1)
                          .str(farm_context)
                          .i32(2)
                          .str("bug")
                          .i32(bug_at.x)
                          .i32(bug_at.y)
                          .str("flower")
                          .i32(flower_at.x)
                          .i32(flower_at.y)
                          .text());
    tovek::harvora::TutorialBalloons loaded;
    ASSERT_EQ(field_test::read_failure(record, [&](tovek::io::IStream& in) { read_tutorial_balloons(in, loaded); }),
              "");
    EXPECT_EQ(loaded.queues(), tutorial.queues());
    EXPECT_EQ(loaded.positions(), tutorial.positions());
    EXPECT_EQ(tutorial_record(loaded), record);

    // Ann saw the snail's balloon in an earlier game: it is dropped and the flower's shown in
    // the same step.
    world_.session().user()->add_seen_hint("bug");
    // The farm screen's step shows it; the balloon's push fade takes a quarter of a second.
    ASSERT_TRUE(tutorial.show_next_hint(world_.session(), farm_context));
    tovek::harvora::TutorialScreen* balloon = dynamic_cast<tovek::harvora::TutorialScreen*>(tutorial.current());
    ASSERT_NE(balloon, nullptr);
    EXPECT_EQ(balloon->hint(), "flower");
    EXPECT_EQ(tutorial.queues().count(farm_context), 0u);
    frames(30);
    EXPECT_EQ(driver().top_screen(), balloon);
    EXPECT_EQ(balloon->close_button(), nullptr) << "it waits for the flower to be gathered";
    expect_golden("field_day_flower_balloon");

    // The flower of the tutorial's plant, gathered through the balloon, closes it.
    auto* plant = dynamic_cast<tovek::harvora::Vegetation*>(game().tutorial_vegetation("flower").get());
    ASSERT_NE(plant, nullptr);
    ASSERT_TRUE(grown_flower(*plant, at));
    const int held = products_held();
    click(at);
    EXPECT_EQ(products_held(), held + 1) << "gathered once";
    frames(2);
    EXPECT_NE(driver().top_screen(), balloon) << "the balloon popped itself";
    EXPECT_EQ(game().tutorial_vegetation("flower"), nullptr);
    EXPECT_FALSE(tutorial.show_next_hint(world_.session(), farm_context));
    EXPECT_EQ(tutorial.current(), nullptr) << "the closed balloon is destroyed at the next step";
}

// Whether a point lies well inside the window and away from every ridge, where a click can only
// hit a bug.
bool clear_of_the_ridges(const tovek::harvora::Zeda& farm, const Point2I& point) {
    if (point.x < 40 || point.x > 760 || point.y < 40 || point.y > 560)
        return false;
    return std::none_of(farm.ridges().begin(), farm.ridges().end(), [&](const auto& ridge) {
        const Point2I centre = ridge->position();
        return std::abs(point.x - centre.x) < 100 && std::abs(point.y - centre.y) < 80;
    });
}

TEST_F(field_day, ASnailHitUntilItIsGoneShowsItsHeartsAndItsPoints) {
    std::shared_ptr<tovek::harvora::Bug> snail;
    for (int step = 0; step < 6000 && !snail; ++step) {
        frame();
        for (const auto& bug : farm().bugs())
            if (clear_of_the_ridges(farm(), tovek::harvora::rounded_point(bug->position())))
                snail = bug;
    }
    ASSERT_NE(snail, nullptr) << "a snail walks onto the field within a minute";
    EXPECT_EQ(snail->name(), "snail");
    const float full = snail->life();
    const int experience = game().experience();
    const int money = game().money();

    // Aimed at where the farm has the snail, whatever it looks like.
    click(tovek::harvora::rounded_point(snail->position()));
    EXPECT_LT(snail->life(), full);
    ASSERT_EQ(hints().bug_hearts().count(snail.get()), 1u) << "a heart row over the snail";
    expect_golden("field_day_snail_hit");

    for (int hit = 0; hit < 10 && !snail->is_dead(); ++hit)
        click(tovek::harvora::rounded_point(snail->position()));
    ASSERT_TRUE(snail->is_dead());
    EXPECT_EQ(game().experience(), experience + snail->exp()) << "the farm's experience, none from the hints";
    EXPECT_EQ(game().money(), money) << "no coin while plants grow";
    const std::vector<std::wstring> texts = floating_texts();
    ASSERT_FALSE(texts.empty());
    EXPECT_EQ(texts.back(), L"+" + std::to_wstring(snail->exp()));
    // The click's last frame may be the one whose input killed it.
    frame();
    EXPECT_EQ(hints().bug_hearts().count(snail.get()), 0u) << "its hearts go at the update after its death";
}

// Watering soon after a plant gets thirsty is rewarded more: within a second's window, by
// what is left of it (above 0.5 s four times the plant's experience, above 0.25 s three times,
// else twice) with the bonus's text over the plant; after the window the plain experience.
struct PourCase {
    int frames_waited;
    int multiple;
    const wchar_t* bonus;
};

class field_day_pour : public field_day, public ::testing::WithParamInterface<PourCase> {};

TEST_P(field_day_pour, AThirstyPlantClickedIsWateredForItsExperienceAndItsTexts) {
    std::shared_ptr<tovek::harvora::Vegetation> plant;
    for (int step = 0; step < 6000 && !plant; ++step) {
        frame();
        for (const auto& candidate : farm().planted())
            if (candidate->is_hungry())
                plant = candidate;
    }
    ASSERT_NE(plant, nullptr) << "a plant gets thirsty within a minute";
    frames(GetParam().frames_waited);
    ASSERT_GT(farm().time_left(), 1.0f) << "the day's first second grants nothing";
    ASSERT_GT(plant->water_left(), 3.0f) << "no economical pour";
    // Its flowers go, so that the click only waters.
    plant->products().reset();
    game().add_item(std::make_shared<tovek::harvora::Water>());
    const int water = water_held();
    const int experience = game().experience();
    // The click is applied on the second update, after that update's farm step.
    click(plant->ridge()->position());
    EXPECT_FALSE(plant->is_hungry());
    EXPECT_EQ(water_held(), water - 1);
    // The plant draws its next water period, and is rewarded, on the farm's next update.
    EXPECT_EQ(game().experience(), experience);
    const std::size_t before = hints().floating_texts().size();
    frame();
    const int amount = GetParam().multiple * plant->exp_for_pour();
    EXPECT_EQ(game().experience(), experience + amount);
    std::vector<std::wstring> expected;
    if (GetParam().bonus)
        expected.push_back(GetParam().bonus);
    expected.push_back(L"+" + std::to_wstring(amount));
    const std::vector<std::wstring> texts = floating_texts();
    ASSERT_GE(texts.size(), before);
    EXPECT_EQ(std::vector<std::wstring>(texts.begin() + static_cast<std::ptrdiff_t>(before), texts.end()), expected);
}

INSTANTIATE_TEST_SUITE_P(Waits, field_day_pour,
                         ::testing::Values(PourCase{0, 4, L"Rain maker!"}, PourCase{60, 3, L"Very quick water!"},
                                           PourCase{85, 2, L"Quick water!"}, PourCase{150, 1, nullptr}),
                         [](const ::testing::TestParamInfo<PourCase>& info) {
                             return "After" + std::to_string(info.param.frames_waited) + "Frames";
                         });

TEST_F(field_day, TheWellPoursIntoTheBarrelsAndItsRecordComesBackByteExact) {
    farm().add_well();
    ASSERT_TRUE(farm().has_well()) << "the sample's location_1 has a well to add";
    // Attached again, the controls put the well on the screen at its skin place.
    attach();
    tovek::harvora::Well& well = *farm().well();
    EXPECT_EQ(well.name(), "pail");
    const tovek::harvora::WellControl& view = controls_->well();
    EXPECT_EQ(view.well(), &well);
    // Every day starts with a full well.
    well.refill();
    frames(2);
    ASSERT_EQ(well.water_amount(), 5);
    // Three barrels' units used up: room for three.
    farm().remove_water(3);
    const int water = water_held();
    const int room = farm().water_storage_capacity() - water;
    ASSERT_EQ(room, 3);
    tandry_test::RecordedSounds sounds(driver().app());
    const Point2I corner = view.absolute_position();
    click({corner.x + view.dimensions().width / 2, corner.y + view.dimensions().height / 2});
    EXPECT_EQ(water_held(), water + std::min(5, room));
    EXPECT_EQ(well.water_amount(), 0);
    EXPECT_EQ(sounds.played("data\\sounds\\well_use"), 1);
    frames(150);
    EXPECT_FLOAT_EQ(well.fill(), 0.0f) << "the pause of 10 s first";
    EXPECT_GT(well.delay_left(), 0.0f);

    const std::string bytes = field_test::written([&](tovek::io::OStream& out) { well.write(out); });
    EXPECT_EQ(bytes, field_test::Bytes()
                         .i32(0)
                         .str("pail")
                         .i32(10)
                         .i32(12)
                         .i32(5)
                         .i32(40)
                         .f32(well.delay_left())
                         .f32(well.fill())
                         .text());
    tovek::harvora::Well loaded;
    ASSERT_EQ(field_test::read_failure(bytes, [&](tovek::io::IStream& in) { loaded.read(in); }), "");
    EXPECT_EQ(field_test::written([&](tovek::io::OStream& out) { loaded.write(out); }), bytes);

    // The farm's record holds the well's, and a farm read from it writes the same bytes.
    const std::string farm_bytes = field_test::written([&](tovek::io::OStream& out) { farm().write(out); });
    EXPECT_NE(farm_bytes.find(bytes), std::string::npos);
    auto again = std::make_shared<tovek::harvora::Zeda>(game());
    ASSERT_EQ(field_test::read_failure(farm_bytes, [&](tovek::io::IStream& in) { again->read(in); }), "");
    ASSERT_TRUE(again->has_well());
    EXPECT_EQ(field_test::written([&](tovek::io::OStream& out) { again->write(out); }), farm_bytes);
}

// A screen of its own holding the spending level-up panel in its middle.
class LevelUpTestScreen : public tovek::tandry::BasicScreen {
public:
    explicit LevelUpTestScreen(tovek::harvora::GameSession& session)
        : BasicScreen(&session.app()->zeda_screen_system(), std::string()), panel(&session, false) {
        control()->set_position({0, 0});
        control()->set_dimensions({session.app()->width, session.app()->height});
        control()->add_child(&panel);
        tovek::tandry::center_in_parent(&panel);
    }
    tovek::harvora::LevelUpControl panel;
};

TEST_F(field_day, TheDaysWorkEarnsALevelWhosePointThePanelSpendsOnItsScreen) {
    // Barrels full, then every grown flower gathered and every thirsty plant watered by a click.
    for (int missing = farm().water_storage_capacity() - water_held(); missing > 0; --missing)
        game().add_item(std::make_shared<tovek::harvora::Water>());
    for (int step = 0; step < 9000 && game().skill_points() < 1; ++step) {
        frame();
        for (const auto& plant : farm().planted()) {
            Point2I at{};
            if (grown_flower(*plant, at))
                click(at);
            else if (plant->is_hungry())
                click(plant->ridge()->position());
        }
    }
    ASSERT_EQ(game().skill_points(), 1) << "the first level within 90 s of work";
    EXPECT_EQ(game().level(), 1);

    tandry_test::RecordedSounds sounds(driver().app());
    auto screen = std::make_shared<LevelUpTestScreen>(world_.session());
    driver().screens().push_screen(screen.get());
    ASSERT_TRUE(driver().run_until([&] { return driver().top_screen() == screen.get(); }, 60));
    EXPECT_EQ(sounds.played("data\\sounds\\level_up"), 1);
    tovek::harvora::LevelUpControl& panel = screen->panel;
    ASSERT_NE(panel.selection(), nullptr) << "a skill is chosen at once";
    const std::string skill = panel.selection()->name();
    const tovek::harvora::SkillLevelProgress before = panel.level_progress().at(skill);
    ASSERT_LT(before.progress, before.next_progress);

    expect_golden("field_day_level_up_panel");

    // The level-up button clicked through the window spends the point; the panel spends no
    // second one.
    tovek::tandry::StringButton& button = panel.level_up_button();
    ASSERT_TRUE(button.is_visible());
    const Point2I corner = button.absolute_position();
    const Point2I middle(corner.x + button.dimensions().width / 2, corner.y + button.dimensions().height / 2);
    driver().move_mouse(middle.x, middle.y);
    frames(2);
    click(middle);
    frame();
    EXPECT_TRUE(panel.level_applied());
    EXPECT_EQ(game().skill_points(), 0) << "the click spent the point";
    panel.on_level_up_clicked();
    EXPECT_EQ(game().skill_points(), 0) << "one point spent, once";
    std::map<std::string, tovek::harvora::SkillLevelProgress> after;
    game().skills().level_progress(after);
    EXPECT_FLOAT_EQ(after.at(skill).progress, before.next_progress) << skill << " learned its next level";

    driver().screens().pop_screen();
    driver().run(5);
    EXPECT_FALSE(driver().screens().contains(screen.get()));
}

}  // namespace
