// The hint layer over a farm of the sample's location_1, with the farm's rewards it shows: event
// sequences as tables (gather and watering windows, combos, the economical watering, the day's
// first second), the coin for a bug killed on an empty farm, the first-run water top-up, the
// 3-second warning limit, quest item colours, and records of objects the farm removed, dropped
// before anything reads them (run under AddressSanitizer).
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "framework/display/Graphics.h"
#include "framework/display/MemoryImage.h"
#include "game/base/user_list.h"
#include "game/controls/heart_progress.h"
#include "game/controls/hint_layer.h"
#include "game/controls/hint_layer_impl.h"
#include "game/world/game.h"
#include "game/world/item_kinds.h"
#include "game/world/session.h"
#include "game/zeda/bug.h"
#include "game/zeda/farm_rewards.h"
#include "game/zeda/first_run_hints.h"
#include "game/zeda/product.h"
#include "game/zeda/vegetation.h"
#include "game/zeda/zeda.h"
#include "framework/display/Font.h"
#include "tandry/controls/control_impl.h"
#include "tandry/skin/skin.h"
#include "tandry/spots/text_spot.h"
#include "tests/game/controls/field_controls_world.h"
#include "tests/game/zeda/field_test_support.h"

namespace {

using tovek::harvora::GameEventsListener;
using tovek::harvora::HintLayer;
using tovek::harvora::Product;
using tovek::harvora::Vegetation;

class HintLayerTest : public ::testing::Test {
protected:
    void SetUp() override {
        farm().start_day();
        fresh_layer();
    }
    void TearDown() override {
        game().events().remove_listener(layer_->listener());
        layer_.reset();
    }

    tovek::harvora::Zeda& farm() { return world_.farm(); }
    tovek::harvora::Game& game() { return world_.game(); }
    HintLayer::Impl& hints() { return layer_->impl(); }
    tovek::harvora::FarmRewards& rewards() { return static_cast<tovek::harvora::FarmRewards&>(*game().farm_rewards()); }
    // A new layer in the old one's place; it hears the rewards the game's events tell.
    void fresh_layer() {
        if (layer_)
            game().events().remove_listener(layer_->listener());
        layer_ = std::make_unique<HintLayer>(world_.root(), &farm());
        game().events().add_listener(layer_->listener());
    }
    // The event reaches the farm's rewards, then the layer, as the game's listeners stand.
    template <class Call>
    void tell(const Call& call) {
        call(static_cast<GameEventsListener&>(rewards()));
        call(static_cast<GameEventsListener&>(hints()));
    }
    // Frames of 0.01 s.
    void frames(int count) {
        for (int i = 0; i < count; ++i) tell([](GameEventsListener& to) { to.on_update(0.01f); });
    }
    // A plant of the sample on a free ridge, its water period begun.
    std::shared_ptr<Vegetation> plant() {
        auto plant = std::make_shared<Vegetation>();
        plant->set_name("romashka");
        EXPECT_TRUE(farm().plant_vegetation(plant));
        plant->start_day();
        plant->update(0.01f);
        return plant;
    }
    // A snail hit and the plant attacked and thirsty: a record of each kind. Null without a snail.
    tovek::harvora::Bug* show_every_row(Vegetation& plant) {
        if (!farm().spawn_bug("snail", {400, 300}))
            return nullptr;
        tovek::harvora::Bug* snail = farm().bugs().back().get();
        hints().on_bug_hit(snail, 1.0f);
        hints().on_vegetation_attacked(&plant, 1.0f);
        tell([&](GameEventsListener& to) { to.on_vegetation_hungry(&plant); });
        return snail;
    }
    std::shared_ptr<Product> product(const tovek::math::Point2I& at) {
        auto made = std::make_shared<Product>();
        made->set_name("p_romashka_1");
        made->set_position(at);
        return made;
    }
    std::vector<std::wstring> texts() {
        std::vector<std::wstring> all;
        for (const auto& text : hints().floating_texts()) all.push_back(text.spot->text());
        return all;
    }
    // The day's first second is over.
    void into_the_day() {
        while (farm().time_left() >= farm().day_length() - 1.0f) farm().update(0.01f);
    }
    // Every plant taken off its ridge.
    void clear_field() {
        for (const auto& planted : farm().planted()) planted->ridge()->set_vegetation(nullptr);
        ASSERT_TRUE(farm().planted().empty());
    }
    void seen(const char* hint) { world_.session().user()->add_seen_hint(hint); }

    field_controls_test::ControlsWorld world_;
    std::unique_ptr<HintLayer> layer_;
};

struct GatherCase {
    int frames_before;  // 0.01 s each
    int experience;     // for a product of exp 2
    std::vector<std::wstring> texts;
};

// The layer shows heart rows, water bars and rising texts and nothing besides: no control of its
// own lies over them, and a pick, a hit, a bug's death, a flower without room or a thirsty
// plant adds only what its rule says.
TEST_F(HintLayerTest, EachMomentShowsOnlyItsRowsAndTexts) {
    auto grown = plant();
    ASSERT_TRUE(farm().spawn_bug("snail", {400, 300}));
    tovek::harvora::Bug* snail = farm().bugs().back().get();
    auto picked = product({300, 200});
    EXPECT_TRUE(layer_->widget()->GetChildren().empty()) << "nothing drawn over the layer's own drawing";
    hints().on_product_harvest(grown.get(), picked.get());
    EXPECT_TRUE(hints().floating_texts().empty()) << "a pick alone shows nothing; its reward has its text";
    hints().on_bug_hit(snail, 1.0f);
    hints().on_vegetation_hungry(grown.get());
    EXPECT_EQ(hints().bug_hearts().size(), 1u);
    EXPECT_EQ(hints().water_bars().size(), 1u);
    EXPECT_TRUE(hints().floating_texts().empty());
    EXPECT_TRUE(layer_->widget()->GetChildren().empty());
}

TEST_F(HintLayerTest, GatherWindowGivesLevelsByTheTimeLeft) {
    const GatherCase cases[] = {
        {10, 8, {L"Lightning!", L"+8"}},
        {60, 6, {L"Very fast!", L"+6"}},
        {80, 4, {L"Fast!", L"+4"}},
        {110, 2, {L"+2"}},
    };
    for (const GatherCase& entry : cases) {
        tell([](GameEventsListener& to) { to.on_day_end(); });
        // A new day comes with a new farm screen: the counts start at 1.
        rewards().start_day();
        fresh_layer();
        auto flower = product({300, 200});
        ASSERT_EQ(flower->exp(), 2);
        tell([&](GameEventsListener& to) { to.on_product_appear(nullptr, flower.get()); });
        frames(entry.frames_before);
        const std::int32_t before = game().experience();
        tell([&](GameEventsListener& to) { to.on_product_harvest(nullptr, flower.get()); });
        EXPECT_EQ(game().experience() - before, entry.experience) << entry.frames_before;
        EXPECT_EQ(texts(), entry.texts) << entry.frames_before;
        EXPECT_TRUE(rewards().gather_windows().empty());
    }
}

TEST_F(HintLayerTest, CombosCountFastWorkUntilAWindowRunsOutOrTheDayEnds) {
    auto first = product({100, 100});
    auto second = product({200, 100});
    auto late = product({300, 100});
    const auto appear = [&](Product* made) {
        tell([&](GameEventsListener& to) { to.on_product_appear(nullptr, made); });
    };
    const auto harvest = [&](Product* made) {
        tell([&](GameEventsListener& to) { to.on_product_harvest(nullptr, made); });
    };
    appear(first.get());
    appear(second.get());
    harvest(first.get());
    harvest(second.get());
    EXPECT_EQ(texts().at(2), L"Lightning! x2");
    EXPECT_EQ(rewards().gather_combo(), 3);
    // A product not gathered within its second starts the count again.
    appear(late.get());
    frames(101);
    EXPECT_EQ(rewards().gather_combo(), 1);
    EXPECT_TRUE(rewards().gather_windows().empty());

    tell([](GameEventsListener& to) { to.on_day_end(); });
    EXPECT_TRUE(hints().floating_texts().empty());
    EXPECT_EQ(rewards().gather_combo(), 2);
    EXPECT_EQ(rewards().pour_combo(), 2);
    appear(first.get());
    harvest(first.get());
    EXPECT_EQ(texts().at(0), L"Lightning! x2") << "a fast gather after the day's end";

    // The farm's new day starts both counts at 1.
    rewards().start_day();
    EXPECT_EQ(rewards().gather_combo(), 1);
    EXPECT_EQ(rewards().pour_combo(), 1);
    EXPECT_TRUE(rewards().gather_windows().empty());
}

TEST_F(HintLayerTest, WateringRulesAsTable) {
    auto flower = plant();
    into_the_day();
    const int exp = flower->exp_for_pour();
    ASSERT_EQ(exp, 2);

    // Inside the window.
    tell([&](GameEventsListener& to) { to.on_vegetation_hungry(flower.get()); });
    frames(60);
    std::int32_t before = game().experience();
    tell([&](GameEventsListener& to) { to.on_vegetation_poured(flower.get()); });
    EXPECT_EQ(game().experience() - before, 3 * exp);
    EXPECT_EQ(texts(), (std::vector<std::wstring>{L"Very quick water!", L"+6"}));

    // Without a window: the plain points.
    tell([](GameEventsListener& to) { to.on_day_end(); });
    before = game().experience();
    tell([&](GameEventsListener& to) { to.on_vegetation_poured(flower.get()); });
    EXPECT_EQ(game().experience() - before, exp);
    EXPECT_EQ(texts(), (std::vector<std::wstring>{L"+2"}));

    // Economical: 3 seconds of water or less left, inside the window too.
    while (flower->water_left() > 2.5f) flower->update(0.25f);
    ASSERT_FALSE(flower->is_dead());
    tell([](GameEventsListener& to) { to.on_day_end(); });
    tell([&](GameEventsListener& to) { to.on_vegetation_hungry(flower.get()); });
    before = game().experience();
    tell([&](GameEventsListener& to) { to.on_vegetation_poured(flower.get()); });
    EXPECT_EQ(game().experience() - before, 2 * exp);
    EXPECT_EQ(texts(), (std::vector<std::wstring>{L"Thrifty watering!", L"+4"}));
    EXPECT_EQ(rewards().pour_windows().size(), 1u) << "no fast bonus on top";
}

// A farm read from a save with a thirsty plant follows its water as the farm screen's new
// water bar does: poured before any update, a plant low on water gets the thrifty bonus.
TEST_F(HintLayerTest, APlantReadThirstyIsWateredAsOneThatTurnedThirsty) {
    auto flower = plant();
    into_the_day();
    while (!flower->is_hungry() || flower->water_left() > 2.5f) flower->update(0.25f);
    ASSERT_FALSE(flower->is_dead());
    flower.reset();
    // The day's end forgets the plant; the farm's record keeps it thirsty.
    tell([](GameEventsListener& to) { to.on_day_end(); });
    ASSERT_TRUE(rewards().thirsty().empty());
    const std::string record = field_test::written([&](tovek::io::OStream& out) { farm().write(out); });
    ASSERT_EQ(field_test::read_failure(record, [&](tovek::io::IStream& in) { farm().read(in); }), "");
    std::vector<Vegetation*> thirsty;
    for (const auto& planted : farm().planted())
        if (planted->is_hungry())
            thirsty.push_back(planted.get());
    ASSERT_EQ(thirsty.size(), 1u);
    Vegetation* read = thirsty.front();
    EXPECT_EQ(rewards().thirsty().size(), 1u);
    EXPECT_TRUE(rewards().thirsty().contains(read));
    EXPECT_TRUE(rewards().pour_windows().empty()) << "no fast bonus for a plant thirsty before the read";

    const std::int32_t before = game().experience();
    tell([&](GameEventsListener& to) { to.on_vegetation_poured(read); });
    EXPECT_EQ(game().experience() - before, 2 * read->exp_for_pour());
    EXPECT_EQ(texts(), (std::vector<std::wstring>{L"Thrifty watering!", L"+4"}));
}

TEST_F(HintLayerTest, WateringInTheDaysFirstSecondGrantsNothing) {
    auto flower = plant();
    ASSERT_GE(farm().time_left(), farm().day_length() - 1.0f);
    tell([&](GameEventsListener& to) { to.on_vegetation_hungry(flower.get()); });
    const std::int32_t before = game().experience();
    tell([&](GameEventsListener& to) { to.on_vegetation_poured(flower.get()); });
    EXPECT_EQ(game().experience(), before);
    EXPECT_TRUE(hints().floating_texts().empty());
}

TEST_F(HintLayerTest, BugKilledOnAnEmptyFarmGivesOneCoin) {
    clear_field();
    ASSERT_TRUE(farm().spawn_bug("snail", {400, 300}));
    tovek::harvora::Bug* snail = farm().bugs().back().get();
    std::int32_t money = game().money();
    hints().on_bug_hit(snail, 1.0f);
    tell([&](GameEventsListener& to) { to.on_bug_die(snail); });
    EXPECT_EQ(game().money(), money + 1);
    EXPECT_EQ(texts(), (std::vector<std::wstring>{L"+" + std::to_wstring(snail->exp())}));
    EXPECT_TRUE(hints().bug_hearts().at(snail).dead);

    plant();
    money = game().money();
    tell([&](GameEventsListener& to) { to.on_bug_die(snail); });
    EXPECT_EQ(game().money(), money) << "a planted ridge: no coin";
}

TEST_F(HintLayerTest, FirstRunOutOfWaterTopsUpTheFirstBarrelOnce) {
    auto flower = plant();
    const std::int32_t capacity = farm().water_storage().level_capacity(0);
    ASSERT_GT(capacity, 0);
    farm().remove_water(farm().water_held());
    const tovek::harvora::FirstRunHints& first_run = rewards().first_run_hints();
    // Past the warnings' pause: only the hint keeps the warning away.
    world_.driver().run(301);
    tell([&](GameEventsListener& to) { to.on_no_water(flower.get()); });
    EXPECT_TRUE(hints().floating_texts().empty());
    EXPECT_TRUE(first_run.took_last(tovek::harvora::FirstRunHints::Moment::no_water));
    EXPECT_EQ(first_run.pending_water(), capacity);
    EXPECT_FLOAT_EQ(first_run.water_rate(), 2.0f * static_cast<float>(capacity));
    frames(50);
    EXPECT_EQ(first_run.pending_water(), 0);
    EXPECT_EQ(farm().water_held(), std::min(capacity, farm().water_storage_capacity()));
    // Asked again, the hint is queued already: a warning instead.
    tell([&](GameEventsListener& to) { to.on_no_water(flower.get()); });
    EXPECT_FALSE(first_run.took_last(tovek::harvora::FirstRunHints::Moment::no_water));
    EXPECT_EQ(first_run.pending_water(), 0);
    EXPECT_EQ(texts(), (std::vector<std::wstring>{L"No water!"}));
}

TEST_F(HintLayerTest, FirstRunOutOfRoomQueuesItsHintInsteadOfTheWarning) {
    auto flower = plant();
    world_.driver().run(301);
    tell([&](GameEventsListener& to) { to.on_no_room(flower.get(), nullptr); });
    EXPECT_TRUE(hints().floating_texts().empty());
    const auto& queue = game().tutorial().queues().at("zeda_location_1");
    EXPECT_EQ(std::count(queue.begin(), queue.end(), "first_no_room"), 1);
    tell([&](GameEventsListener& to) { to.on_no_room(flower.get(), nullptr); });
    EXPECT_EQ(texts(), (std::vector<std::wstring>{L"No room!"}));
    EXPECT_EQ(std::count(queue.begin(), queue.end(), "first_no_room"), 1);
}

TEST_F(HintLayerTest, TopUpStopsAtWhatTheStorageHolds) {
    auto flower = plant();
    farm().remove_water(farm().water_held());
    game().add_item(std::make_shared<tovek::harvora::Water>());
    ASSERT_EQ(farm().water_held(), 1);
    tell([&](GameEventsListener& to) { to.on_no_water(flower.get()); });
    frames(60);
    EXPECT_EQ(farm().water_held(), farm().water_storage_capacity());
}

TEST_F(HintLayerTest, WarningsShowAtMostOnceInThreeSeconds) {
    seen("first_no_water");
    seen("first_no_room");
    auto flower = plant();
    hints().on_no_water(flower.get());
    EXPECT_TRUE(hints().floating_texts().empty()) << "within 3 s of the layer's start";
    world_.driver().run(301);
    hints().on_no_water(flower.get());
    hints().on_no_water(flower.get());
    hints().on_no_room(flower.get(), nullptr);
    EXPECT_EQ(texts(), (std::vector<std::wstring>{L"No water!", L"No room!"}));
    EXPECT_EQ(hints().floating_texts().front().colour.ToInt(), Lumo::Color(155, 55, 255).ToInt());
    world_.driver().run(150);
    hints().on_no_water(flower.get());
    EXPECT_EQ(texts().size(), 2u);
    world_.driver().run(151);
    hints().on_no_water(flower.get());
    EXPECT_EQ(texts().size(), 3u);
}

TEST_F(HintLayerTest, QuestItemTextTurnsGreenForTheLastOne) {
    struct QuestCase {
        const char* item;
        int count;
        const wchar_t* text;
        Lumo::Color colour;
    };
    const QuestCase cases[] = {
        {"lost_key", 1, L"1 of 1 found, 0 left", Lumo::Color(55, 255, 59)},
        {"golden_hoe", 3, L"1 of 3 found, 2 left", Lumo::Color(255, 55, 59)},
    };
    for (const QuestCase& entry : cases) {
        tell([](GameEventsListener& to) { to.on_day_end(); });
        game().enable_bug_item(entry.item, entry.count);
        tovek::harvora::QuestItem item(entry.item);
        item.set_position({200, 200});
        hints().on_quest_item_gather(&item, &game());
        ASSERT_EQ(texts(), std::vector<std::wstring>{entry.text}) << entry.item;
        EXPECT_EQ(hints().floating_texts().front().colour.ToInt(), entry.colour.ToInt());
    }
    tell([](GameEventsListener& to) { to.on_day_end(); });
    tovek::harvora::QuestItem unknown("scarecrow");
    hints().on_quest_item_gather(&unknown, &game());
    EXPECT_TRUE(hints().floating_texts().empty()) << "not dropped by bugs: nothing";
}

// A text stands where its rule puts it, also across the layer's edges, and rises one pixel for
// each 1/50 s, past the top edge too.
TEST_F(HintLayerTest, RisingTextsStandWhereTheyAreMadeAndRiseFiftyPixelsASecond) {
    const tovek::math::Dimensions2I area = layer_->dimensions();
    ASSERT_GT(area.width, 0);
    ASSERT_GT(area.height, 0);
    const tovek::math::Point2I points[] = {{1, 300}, {area.width - 1, 300}, {400, 1}, {400, area.height - 1}};
    for (const tovek::math::Point2I& p : points) {
        SCOPED_TRACE(testing::Message() << "points at " << p.x << "; " << p.y);
        tell([](GameEventsListener& to) { to.on_day_end(); });
        tovek::harvora::FarmReward reward;
        reward.experience = 3;
        reward.at = p;
        hints().on_farm_reward(reward);
        ASSERT_EQ(hints().floating_texts().size(), 1u);
        const tovek::harvora::HintLayer::Impl::FloatingText& text = hints().floating_texts().front();
        Lumo::Font* font = tovek::tandry::skin()->font("root/float_points/font");
        ASSERT_NE(font, nullptr);
        const tovek::math::Point2I made(p.x - font->MeasureString(L"+3") / 2, p.y - font->GetHeight() / 2);
        EXPECT_EQ(text.spot->position(), made);
        // 0.01 s frames: rise 0.5 each, so a pixel every second frame once it passes 1.
        frames(90);
        ASSERT_EQ(hints().floating_texts().size(), 1u);
        EXPECT_EQ(hints().floating_texts().front().spot->position(), tovek::math::Point2I(made.x, made.y - 44));
    }
}

// The "+3" of a gathered flower is its white digits only, no outline around them.
TEST_F(HintLayerTest, RisingTextsHaveNoOutline) {
    tovek::harvora::FarmReward reward;
    reward.experience = 3;
    reward.at = {400, 300};
    hints().on_farm_reward(reward);
    ASSERT_EQ(hints().floating_texts().size(), 1u);
    const auto& text = hints().floating_texts().front();
    Lumo::MemoryImage canvas;
    canvas.CreateEmpty(800, 600);
    const Lumo::Color grass(141, 194, 111);
    Lumo::Graphics graphics(&canvas);
    graphics.SetColor(grass);
    graphics.FillRect(0, 0, 800, 600);
    hints().draw(graphics);
    const auto luma = [](const Lumo::Color& c) { return (299 * c.red + 587 * c.green + 114 * c.blue) / 1000; };
    int dark = 0, light = 0;
    const tovek::math::Point2I at = text.spot->position();
    const tovek::math::Dimensions2I size = text.spot->dimensions();
    for (int y = at.y - 1; y <= at.y + size.height; ++y)
        for (int x = at.x - 1; x <= at.x + size.width; ++x) {
            const int l = luma(canvas.GetPixel(x, y));
            dark += l < luma(grass) - 20 ? 1 : 0;
            light += l > luma(grass) + 20 ? 1 : 0;
        }
    EXPECT_GT(light, 0) << "the digits";
    EXPECT_EQ(dark, 0) << "nothing darker than the grass around them";
}

// A row shown again while it fades keeps the alpha the fade gave it; its record starts from 1,
// so the next fade sets the row nearly opaque again.
TEST_F(HintLayerTest, ARowShownAgainWhileFadingKeepsItsFadedAlpha) {
    auto flower = plant();
    tovek::harvora::Bug* snail = show_every_row(*flower);
    ASSERT_NE(snail, nullptr);
    ASSERT_FALSE(flower->is_hungry());
    // The hearts fade after their second, the water bar as soon as a pour ends the thirst.
    frames(100);
    tell([&](GameEventsListener& to) { to.on_vegetation_poured(flower.get()); });
    frames(10);
    const auto& bug_row = *hints().bug_hearts().at(snail).row;
    const auto& plant_row = *hints().vegetation_hearts().at(flower.get()).row;
    const auto& water_row = *hints().water_bars().at(flower.get()).row;
    const float bug_faded = bug_row.alpha();
    const float plant_faded = plant_row.alpha();
    const float water_faded = water_row.alpha();
    ASSERT_LT(bug_faded, 1.0f);
    ASSERT_LT(plant_faded, 1.0f);
    ASSERT_LT(water_faded, 1.0f);

    hints().on_bug_hit(snail, 1.0f);
    hints().on_vegetation_attacked(flower.get(), 1.0f);
    hints().show_hunger(flower.get());
    EXPECT_EQ(bug_row.alpha(), bug_faded);
    EXPECT_EQ(plant_row.alpha(), plant_faded);
    EXPECT_EQ(water_row.alpha(), water_faded);
    EXPECT_EQ(hints().bug_hearts().at(snail).alpha, 1.0f);
    EXPECT_EQ(hints().water_bars().at(flower.get()).alpha, 1.0f);
    frames(50);
    EXPECT_EQ(bug_row.alpha(), bug_faded) << "held for its second at the faded alpha";
    EXPECT_EQ(water_row.alpha(), water_faded) << "a bar that is not fading keeps its alpha";
    frames(52);
    EXPECT_GT(bug_row.alpha(), bug_faded) << "the next fade starts from 1";
    EXPECT_GT(plant_row.alpha(), plant_faded);
}

// Rows are kept, and drawn, in the order their objects were first hit, attacked or made
// thirsty, never by the objects' addresses: two snails hit in one order and then, on a fresh
// layer, in the other.
TEST_F(HintLayerTest, RowsStandInTheOrderTheirObjectsWereFirstShown) {
    auto flower = plant();
    auto other = plant();
    ASSERT_TRUE(farm().spawn_bug("snail", {400, 300}));
    ASSERT_TRUE(farm().spawn_bug("snail", {420, 300}));
    tovek::harvora::Bug* first = farm().bugs().front().get();
    tovek::harvora::Bug* second = farm().bugs().back().get();
    const auto bugs_in_order = [this] {
        std::vector<const tovek::harvora::Bug*> order;
        for (const auto& [bug, record] : hints().bug_hearts()) order.push_back(bug);
        return order;
    };
    const auto plants_in_order = [this] {
        std::vector<const Vegetation*> order;
        for (const auto& [plant, bar] : hints().water_bars()) order.push_back(plant);
        return order;
    };
    for (const bool reversed : {false, true}) {
        SCOPED_TRACE(reversed);
        fresh_layer();
        tovek::harvora::Bug* hit_first = reversed ? second : first;
        tovek::harvora::Bug* hit_last = reversed ? first : second;
        Vegetation* thirsty_first = reversed ? other.get() : flower.get();
        Vegetation* thirsty_last = reversed ? flower.get() : other.get();
        hints().on_bug_hit(hit_first, 1.0f);
        hints().on_bug_hit(hit_last, 1.0f);
        hints().on_bug_hit(hit_first, 1.0f);
        tell([&](GameEventsListener& to) { to.on_vegetation_hungry(thirsty_first); });
        tell([&](GameEventsListener& to) { to.on_vegetation_hungry(thirsty_last); });
        EXPECT_EQ(bugs_in_order(), (std::vector<const tovek::harvora::Bug*>{hit_first, hit_last}));
        EXPECT_EQ(plants_in_order(), (std::vector<const Vegetation*>{thirsty_first, thirsty_last}));
    }
}

TEST_F(HintLayerTest, RecordsOfRemovedObjectsGoBeforeAnythingReadsThem) {
    auto flower = plant();
    tovek::harvora::Bug* snail = show_every_row(*flower);
    ASSERT_NE(snail, nullptr);
    ASSERT_EQ(hints().bug_hearts().size(), 1u);
    ASSERT_EQ(hints().water_bars().size(), 1u);

    // A new day takes the bugs; a quest action takes the plant off its ridge.
    farm().start_day();
    flower->ridge()->set_vegetation(nullptr);
    flower.reset();
    frames(1);
    EXPECT_TRUE(hints().bug_hearts().empty());
    EXPECT_TRUE(hints().vegetation_hearts().empty());
    EXPECT_TRUE(hints().water_bars().empty());
    EXPECT_TRUE(rewards().pour_windows().empty());
    EXPECT_TRUE(rewards().thirsty().empty());
    world_.driver().frame();

    // Detached, every record goes too.
    auto other = plant();
    tell([&](GameEventsListener& to) { to.on_vegetation_hungry(other.get()); });
    layer_->clear();
    EXPECT_TRUE(hints().water_bars().empty());
}

}  // namespace
