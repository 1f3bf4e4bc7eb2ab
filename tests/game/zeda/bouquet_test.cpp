// Bouquets: the orders' layout from the skin's points and their price, the flower area's pick,
// drag, snap and drop with the sounds they play and the products they take and give back, the
// free spot, the pale order pictures, and the records of orders and flowers.
#include "game/zeda/bouquet.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/game_random.h"
#include "foundation/shared_objects.h"
#include "framework/display/Graphics.h"
#include "framework/display/MemoryImage.h"
#include "game/base/common_param.h"
#include "game/zeda/bouquet_item.h"
#include "game/zeda/bouquet_items.h"
#include "tests/game/app/game_world_fixtures.h"
#include "tests/support/picture_files.h"
#include "tests/tandry/support/skin_resource_support.h"
#include "tests/tandry/support/controls_test_support.h"
#include "tests/tandry/support/sound_test_support.h"

namespace bouquet_test {

// The pictures of the product kinds, as the product type data would give them.
inline std::map<std::string, Lumo::Image*> kind_pictures;

// A product as the flowers see it: a kind name, a price, a picture of its kind and a place on
// the bouquets screen. Record: base, name, price, bouquet position.
class FlowerProduct : public tovek::harvora::InventoryItem, public tovek::harvora::BouquetProduct {
public:
    // The text that stands for the class in a shared product's record. The record tests build
    // their expected bytes from the same constant, so it can change without breaking them.
    static constexpr const char* stream_name = "class bouquet_test::FlowerProduct";

    // An empty product for read() to fill. It has no name, a price of 0 and the default radius of
    // 25.
    FlowerProduct() = default;
    // Without a picture of its own the product falls back on the one listed for its kind, so tests
    // that draw nothing can leave it out.
    FlowerProduct(std::string name, int price, Lumo::Image* picture = nullptr, int radius = 25)
        : name_(std::move(name)), price_(price), picture_(picture), radius_(radius) {}

    // The base part goes first, then the three fields in the order read() takes them. The picture
    // and the radius are not saved.
    void write(tovek::io::OStream& out) const override {
        InventoryItem::write(out);
        out << name_ << price_ << place_;
    }
    // Must take the fields in the order of write(). Picture and radius keep the values the object
    // already had.
    void read(tovek::io::IStream& in) override {
        InventoryItem::read(in);
        in >> name_ >> price_ >> place_;
    }
    int buy_price() const override { return price_; }
    int sell_price() const override { return price_; }
    const char* name() const override { return name_.c_str(); }
    // The category under which held() counts the products in the farm's inventory.
    const char* category() const override { return "product"; }
    std::shared_ptr<tovek::tandry::AnimationSpot> make_picture() const override { return {}; }
    // The copy gets the name, price, picture and radius but not the place, so it starts at (0, 0)
    // like a product that was never laid out.
    std::shared_ptr<InventoryItem> clone() const override {
        return std::make_shared<FlowerProduct>(name_, price_, picture_, radius_);
    }
    bool in_zeda_inventory() const override { return true; }

    // A picture given to the constructor wins over the one of the kind. The lookup uses find(), so
    // an unknown name gives null and adds no entry to the shared map.
    Lumo::Image* product_image() override {
        if (picture_) return picture_;
        const auto kind = kind_pictures.find(name_);
        return kind != kind_pictures.end() ? kind->second : nullptr;
    }
    // A flower takes this as its pick radius, so it decides how far from the flower's place a
    // click still reaches it.
    int node_radius() override { return radius_; }
    tovek::math::Point2I bouquet_position() const override { return place_; }
    // The flower area stores the spot it found for a flower here, so the product remembers where
    // it lies.
    void set_bouquet_position(const tovek::math::Point2I& position) override { place_ = position; }

    void set_price(int price) { price_ = price; }

private:
    std::string name_;
    std::int32_t price_ = 0;
    // Not owned. In the fixture the images belong to pictures_, which has to outlive the drawing
    // of the product.
    Lumo::Image* picture_ = nullptr;
    int radius_ = 25;
    // (0, 0) counts as not yet placed: the area looks for a free spot for such a product, while
    // one with another place keeps it.
    tovek::math::Point2I place_{0, 0};
};

// Registers the class for the whole program, so that a shared pointer in a record can be turned
// back into a FlowerProduct by its name.
inline const tovek::Factory<FlowerProduct> flower_product_factory;


using tovek::harvora::Bouquet;
using tovek::harvora::BouquetItem;
using tovek::harvora::BouquetItems;
using tovek::harvora::ProductBouquetItem;
using tovek::math::Point2I;
using FlowerBytes = game_world_test::Bytes;

// Two orders' worth of points: two flowers at (10, 20) and (60, 20), three at (0, 0), (40, 0)
// and (80, 10); no points for one flower.
constexpr const char* bouquet_skin = R"(<root><bouquets_screen>
  <area position="420; 380" radius="90"/>
  <bouquet_points>
    <c2><p1 position="10; 20"/><p2 position="60; 20"/></c2>
    <c3><p1 position="0; 0"/><p2 position="40; 0"/><p3 position="80; 10"/></c3>
    <c4><p1 position="0; 0"/><p2 position="1; 1"/></c4>
  </bouquet_points>
</bouquets_screen></root>)";

// The names under which the sound fixture lists the two sounds. state() shortens them to "get" and
// "put".
constexpr const char* get_sound = "data\\sounds\\flower_get";
constexpr const char* put_sound = "data\\sounds\\flower_put";

// A game with a fake farm over the small skin above. Helpers make pictures, products and orders
// whose lifetime the fixture looks after, so tests can hold plain pointers and references to them.
class BouquetTest : public tandry_test::SoundFixture {
protected:
    // The points are kept in static state shared by all orders, so they are dropped before the new
    // skin is set up. The image host is made before the world, whose skin loads its pictures
    // through it.
    void SetUp() override {
        SoundFixture::SetUp();
        Bouquet::reset_points();
        files_ = std::make_unique<skin_test_support::ImageFileHost>();
        world_ = std::make_unique<tandry_test::ControlWorld>(bouquet_skin);
        common_ = std::make_unique<tovek::harvora::CommonParam>();
        // The game is handed the address of the journal and of the common parameters, so both have
        // to live as long as it does.
        game_ = std::make_unique<tovek::harvora::Game>(game_world_test::fake_parts(&journal_, common_.get()));
        game_->set_location_name("location_1");
        game_->enter_zeda();
        // Plain pointers into pictures_; TearDown() therefore clears this map before it frees the
        // images.
        kind_pictures = {{"rose", picture(10, 10, 0xFFFF0000u)}, {"tulip", picture(10, 10, 0xFF00FF00u)}};
    }
    // Takes things down from the user to the used: the game goes before the parameters it was
    // given, and the map of pictures before the images. The points are dropped at the end so that
    // the next test does not lay out its orders on this skin. Tests with several cases call it by
    // hand together with SetUp().
    void TearDown() override {
        game_.reset();
        common_.reset();
        world_.reset();
        kind_pictures.clear();
        pictures_.clear();
        files_.reset();
        Bouquet::reset_points();
        SoundFixture::TearDown();
    }

    tovek::harvora::Game& game() { return *game_; }
    // The cast is unchecked. It holds because fake_parts() supplies the farm, and it needs the
    // enter_zeda() call of SetUp().
    game_world_test::FakeZeda& farm() { return static_cast<game_world_test::FakeZeda&>(*game_->current_zeda()); }
    // The factor of the game's own parameters. Tests that check exact prices pass a number of
    // their own instead.
    float price_k() const { return common_->bouquet_price_k(); }

    // The image stays valid until TearDown(): when the vector grows it moves the owning pointers,
    // not the images they own.
    Lumo::MemoryImage* picture(int width, int height, std::uint32_t argb) {
        pictures_.push_back(tandry_test::solid_image(width, height, argb));
        return pictures_.back().get();
    }
    // A product of the farm's inventory.
    std::shared_ptr<FlowerProduct> product(const std::string& name, int price = 10, int radius = 25) {
        // The picture is red whatever the name. The object returned is the one put in the
        // inventory, so a test can still give it a place before it wraps it in a flower.
        auto made = std::make_shared<FlowerProduct>(name, price, picture(10, 10, 0xFFFF0000u), radius);
        game().add_item(made);
        return made;
    }
    int held(const std::string& name) { return farm().inventory().count("product", name); }
    // An order of the farm asking for the named flowers, at (100, 100).
    Bouquet& order(const std::vector<std::string>& names) {
        // The wanted flowers are made directly and not through product(), so they do not enter the
        // inventory and held() does not count them.
        Bouquet bouquet;
        for (const std::string& name : names)
            bouquet.add_flower(std::make_shared<ProductBouquetItem>(std::make_shared<FlowerProduct>(name, 10, picture(10, 10, 0xFF00FF00u))));
        bouquet.set_position({100, 100});
        // The layout takes the points for the number of flowers, so it comes after all of them are
        // added. For two flowers at (100, 100) the slots are at (110, 120) and (160, 120).
        bouquet.layout(price_k());
        farm().orders.push_back(std::move(bouquet));
        // A reference to the farm's own order, so a flower placed through it is placed on the
        // farm. Tests that need a separate order copy it.
        return farm().orders.back();
    }
    // In the order the sounds were asked for, with repeats, which lets state() tell "get put get
    // put" from a single pair.
    std::vector<std::string> sounds() const { return sound_->loadedNames; }

    // The game reads its skills document through it (none in the working folder: empty).
    game_world_test::OwnResourceCache resources_;
    game_world_test::Journal journal_;
    // Image files by path for the skin, which loads the flowers' shadows and bouquet pictures.
    std::unique_ptr<skin_test_support::ImageFileHost> files_;
    std::unique_ptr<tandry_test::ControlWorld> world_;
    std::unique_ptr<tovek::harvora::CommonParam> common_;
    std::unique_ptr<tovek::harvora::Game> game_;
    // Owns the images that products, kind_pictures and orders refer to by plain pointer.
    std::vector<std::unique_ptr<Lumo::MemoryImage>> pictures_;
};

// --- Layout and price ---

TEST_F(BouquetTest, TheLayoutPlacesTheFlowersOnTheSkinsPointsAndPricesTheOrder) {
    // One order by its flowers' prices and the price factor, with the layout expected from it.
    struct Case {
        const char* what;
        std::vector<int> prices;
        float price_k;
        std::vector<Point2I> positions;
        Point2I size;
        int price;
    };
    // The price is the sum times the factor, plus 0.5 and cut: (1 + 2) x 1.5 = 4.5 gives 5, and 60
    // x 1.3 gives 78. The size is the farthest point plus 10, the side of the pictures: 80 + 10 by
    // 10 + 10 for three flowers. The skin has two points for an order of four and none for an
    // order of one, and both stay at zero.
    const std::vector<Case> cases = {
        {"three flowers of 10, 20 and 30", {10, 20, 30}, 1.3f, {{0, 0}, {40, 0}, {80, 10}}, {90, 20}, 78},
        {"two flowers, another factor", {7, 8}, 2.0f, {{10, 20}, {60, 20}}, {70, 30}, 30},
        {"the half rounds up", {1, 2}, 1.5f, {{10, 20}, {60, 20}}, {70, 30}, 5},
        {"fewer points than flowers: only the flag", {5, 5, 5, 5}, 1.3f, {{0, 0}, {0, 0}, {0, 0}, {0, 0}}, {0, 0}, 0},
        {"no points for one flower", {9}, 1.3f, {{0, 0}}, {0, 0}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bouquet bouquet;
        for (int price : c.prices)
            bouquet.add_flower(std::make_shared<ProductBouquetItem>(
                std::make_shared<FlowerProduct>("rose", price, picture(10, 10, 0xFFFF0000u))));
        // The flag is set by layout() alone, also when the skin has no points for the order;
        // adding flowers does not set it.
        EXPECT_FALSE(bouquet.is_laid_out());
        bouquet.layout(c.price_k);
        EXPECT_TRUE(bouquet.is_laid_out());
        EXPECT_EQ(bouquet.price(), c.price);
        EXPECT_EQ(bouquet.size(), (tovek::math::Dimensions2I{c.size.x, c.size.y}));
        for (int k = 0; k < bouquet.item_count(); ++k) EXPECT_EQ(bouquet.wanted_flower(k).position(), c.positions[k]);
    }
}

// A slot is the order's position plus the flower's point: (100, 100) + (10, 20) = (110, 120).
// Indexes outside the two slots are ignored on writing and give null on reading.
TEST_F(BouquetTest, SlotsOfAnOrder) {
    Bouquet& bouquet = order({"rose", "tulip"});
    EXPECT_EQ(bouquet.item_count(), 2);
    EXPECT_EQ(bouquet.slot_position(0), (Point2I{110, 120}));
    EXPECT_EQ(bouquet.slot_position(1), (Point2I{160, 120}));
    EXPECT_FALSE(bouquet.is_complete());
    // One flower without a product fills both slots below. Completeness asks only whether the
    // slots are filled, not whether the kinds match the order.
    const auto flower = std::make_shared<ProductBouquetItem>();
    bouquet.set_placed(flower, 0);
    bouquet.set_placed(flower, 2);
    bouquet.set_placed(flower, -1);
    EXPECT_EQ(bouquet.placed(0), flower);
    EXPECT_EQ(bouquet.placed(2), nullptr) << "out of range: nothing";
    EXPECT_EQ(bouquet.placed(-1), nullptr);
    EXPECT_FALSE(bouquet.is_complete());
    bouquet.set_placed(flower, 1);
    EXPECT_TRUE(bouquet.is_complete());
    bouquet.clear_placed(0);
    // Clearing a slot that does not exist leaves the others as they are; only slot 0 is emptied
    // here.
    bouquet.clear_placed(5);
    EXPECT_EQ(bouquet.placed(0), nullptr);
    EXPECT_FALSE(bouquet.is_complete());
}

// The points are kept by the number of flowers, so a change of the skin shows only after
// reset_points(). This is why the fixtures reset them around each test.
TEST_F(BouquetTest, ThePointsAreReadOncePerRun) {
    Bouquet first;
    first.add_flower(std::make_shared<ProductBouquetItem>(std::make_shared<FlowerProduct>("rose", 1)));
    first.add_flower(std::make_shared<ProductBouquetItem>(std::make_shared<FlowerProduct>("rose", 1)));
    first.layout(price_k());
    // Changed after the first layout has already read the points for two flowers.
    tandry_test::ControlWorld::set("root/bouquets_screen/bouquet_points/c2/p1", "position", "33; 44");
    Bouquet second = first;
    second.layout(price_k());
    EXPECT_EQ(second.wanted_flower(0).position(), (Point2I{10, 20})) << "the points of two flowers were kept";
    Bouquet::reset_points();
    // Laying out an order a second time replaces its old points, here (10, 20) by (33, 44).
    second.layout(price_k());
    EXPECT_EQ(second.wanted_flower(0).position(), (Point2I{33, 44}));
}

// --- The flower area: gestures ---

enum class Gesture { pick, drag, candidate, snap, drop };

// One call on the flower area. The defaults let the helpers below fill in just what their gesture
// uses.
struct Step {
    Gesture gesture;
    Point2I point{0, 0};  // pick and drag
    int slot = 0;         // candidate and snap, of the first order
};

Step pick(int x, int y) { return {Gesture::pick, {x, y}}; }
Step drag(int x, int y) { return {Gesture::drag, {x, y}}; }
// The slot's position is looked up when the step is played, so a script can be written before the
// order exists.
Step candidate(int slot) { return {Gesture::candidate, {0, 0}, slot}; }
Step snap(int slot) { return {Gesture::snap, {0, 0}, slot}; }
Step drop() { return {Gesture::drop}; }

// Plays lists of steps on a flower area and turns the answers and the outcome into text, so that a
// whole script is checked by comparing two strings.
class BouquetGestureTest : public BouquetTest {
protected:
    // An order for a rose and a tulip (slots at (110, 120) and (160, 120)); a rose at (400, 300)
    // and a tulip at (450, 300) on the area.
    void SetUp() override {
        // Comes first because the order needs the farm and the skin's points.
        BouquetTest::SetUp();
        order({"rose", "tulip"});
        area_ = std::make_unique<BouquetItems>(game());
        rose_ = product("rose");
        tulip_ = product("tulip");
        // The places have to be set before the flowers are made: a flower takes its product's
        // place, and a product at (0, 0) would be sent to a random spot when it is added.
        rose_->set_bouquet_position({400, 300});
        tulip_->set_bouquet_position({450, 300});
        area_->add(std::make_shared<ProductBouquetItem>(rose_));
        area_->add(std::make_shared<ProductBouquetItem>(tulip_));
    }
    void TearDown() override {
        // The area was built on the game, so it goes before the game does.
        area_.reset();
        BouquetTest::TearDown();
    }

    // What each step answered: picks "picked"/"nothing", drops "done"/"-".
    std::string play(const std::vector<Step>& steps) {
        std::string answers;
        for (const Step& step : steps) {
            Bouquet& bouquet = farm().orders.front();
            switch (step.gesture) {
            case Gesture::pick: answers += area_->pick(step.point) ? "picked " : "nothing "; break;
            case Gesture::drag: area_->drag_to(step.point); break;
            case Gesture::candidate:
                // The candidate is the flower the order wants together with the centre of its
                // slot; the area measures the distance to that centre when it scales the carried
                // flower.
                area_->set_candidate(&bouquet.wanted_flower(step.slot), bouquet.slot_position(step.slot));
                break;
            case Gesture::snap: area_->snap_to_slot(&bouquet, step.slot); break;
            // drop() returns the order it has just completed and null otherwise, so "done" stands
            // for the drop that filled the last slot of the first order.
            case Gesture::drop: answers += area_->drop() == &bouquet ? "done " : "- "; break;
            }
        }
        return answers;
    }
    // The cast is unchecked, so it is meant for the flowers made here, which all hold a product.
    static std::string name_of(const std::shared_ptr<BouquetItem>& flower) {
        return static_cast<ProductBouquetItem&>(*flower).product_name();
    }
    // The area's flowers with their places, the slots, the products held and the sounds.
    std::string state() {
        std::ostringstream text;
        text << "area:";
        // The list runs in drawing order, so the last name is the flower on top. A flower dropped
        // into a slot has left this list and shows up under the slots.
        for (const auto& flower : area_->flowers())
            text << " " << name_of(flower) << "@" << flower->position().x << "," << flower->position().y;
        text << " | slots:";
        const Bouquet& bouquet = farm().orders.front();
        for (int slot = 0; slot < bouquet.item_count(); ++slot)
            text << " " << (bouquet.placed(slot) ? name_of(bouquet.placed(slot)) : "-");
        text << " | held: rose " << held("rose") << " tulip " << held("tulip") << " | sounds:";
        // Any other sound appears as "?", so an unexpected one makes the comparison fail instead
        // of going unnoticed.
        for (const std::string& sound : sounds()) text << (sound == get_sound ? " get" : sound == put_sound ? " put" : " ?");
        return text.str();
    }

    std::unique_ptr<BouquetItems> area_;
    // The same objects as in the farm's inventory. When a placed flower takes its product, held()
    // drops to 0 although this pointer keeps the object alive.
    std::shared_ptr<FlowerProduct> rose_;
    std::shared_ptr<FlowerProduct> tulip_;
};

TEST_F(BouquetGestureTest, ScriptsOfPickDragSnapAndDrop) {
    // Picks the rose a little off its centre, carries it to (115, 118), about 5 pixels from the
    // slot at (110, 120), and snaps it there before letting go.
    const std::vector<Step> place_rose = {pick(402, 303), drag(115, 118), candidate(0), snap(0), drop()};
    struct Case {
        const char* what;
        std::vector<Step> steps;
        std::string answers;
        std::string state;
    };
    // Takes the first script by value, so place_rose stays as it is for the other cases.
    const auto then = [](std::vector<Step> first, const std::vector<Step>& more) {
        first.insert(first.end(), more.begin(), more.end());
        return first;
    };
    // The scatter rectangle runs from (330, 290) to (580, 475). So (500, 420) and (350, 450) are
    // kept as places, while (700, 100), (150, 150) and (700, 50) send the flower back to where it
    // came from: the area or its slot. A snapped flower is released by distance: (150, 150) is 50
    // pixels from (110, 120), beyond the 30 allowed, and (135, 120) is 25.
    const std::vector<Case> cases = {
        {"a click on nothing picks nothing and plays nothing",
         {pick(200, 200), drag(300, 300), drop()},
         "nothing - ",
         "area: rose@400,300 tulip@450,300 | slots: - - | held: rose 1 tulip 1 | sounds:"},
        {"snapped into its slot and dropped: the product is taken",
         place_rose,
         "picked - ",
         "area: tulip@450,300 | slots: rose - | held: rose 0 tulip 1 | sounds: get put"},
        {"the last slot completes the order",
         then(place_rose, {pick(450, 300), drag(150, 125), candidate(1), snap(1), drop()}),
         "picked - picked done ",
         "area: | slots: rose tulip | held: rose 0 tulip 0 | sounds: get put get put"},
        {"dropped inside the scatter rectangle, it stays where it was let go",
         {pick(400, 300), drag(500, 420), drop()},
         "picked - ",
         "area: tulip@450,300 rose@500,420 | slots: - - | held: rose 1 tulip 1 | sounds: get put"},
        {"dropped outside the rectangle and not snapped, it returns",
         {pick(400, 300), drag(700, 100), drop()},
         "picked - ",
         "area: tulip@450,300 rose@400,300 | slots: - - | held: rose 1 tulip 1 | sounds: get put"},
        {"dragged more than 30 pixels from its slot, it is no longer snapped",
         {pick(400, 300), drag(115, 118), candidate(0), snap(0), drag(150, 150), drop()},
         "picked - ",
         "area: tulip@450,300 rose@400,300 | slots: - - | held: rose 1 tulip 1 | sounds: get put"},
        {"within 30 pixels of its slot, a snapped flower stays snapped",
         {pick(400, 300), drag(115, 118), candidate(0), snap(0), drag(135, 120), drop()},
         "picked - ",
         "area: tulip@450,300 | slots: rose - | held: rose 0 tulip 1 | sounds: get put"},
        {"taken out of its slot onto the area, the product comes back",
         then(place_rose, {pick(112, 121), drag(350, 450), drop()}),
         "picked - picked - ",
         "area: tulip@450,300 rose@350,450 | slots: - - | held: rose 1 tulip 1 | sounds: get put get put"},
        {"taken out of its slot and let go outside, it goes back in with its product still taken",
         then(place_rose, {pick(112, 121), drag(700, 50), drop()}),
         "picked - picked - ",
         "area: tulip@450,300 | slots: rose - | held: rose 0 tulip 1 | sounds: get put get put"},
        {"taken out of its slot and snapped back into it",
         then(place_rose, {pick(112, 121), drag(120, 120), snap(0), drop()}),
         "picked - picked - ",
         "area: tulip@450,300 | slots: rose - | held: rose 0 tulip 1 | sounds: get put get put"},
        {"a drop without a carried flower does nothing",
         {drop()},
         "- ",
         "area: rose@400,300 tulip@450,300 | slots: - - | held: rose 1 tulip 1 | sounds:"},
        {"a picked flower is drawn on top: last on the area",
         {pick(400, 300)},
         "picked ",
         "area: tulip@450,300 rose@400,300 | slots: - - | held: rose 1 tulip 1 | sounds: get"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh world for each case, the first included. The pairs leave the fixture set up, so
        // the framework's own TearDown() still has something to take down.
        TearDown();
        SetUp();
        EXPECT_EQ(play(c.steps), c.answers);
        EXPECT_EQ(state(), c.state);
        EXPECT_EQ(area_->carried() != nullptr, c.steps.back().gesture == Gesture::pick && c.answers.back() != 'g')
            << "only a last pick that worked leaves a flower carried";
    }
}

// Flowers are tried in the order they were added. One that is close enough to the click ends the
// search; otherwise the nearest within its own radius is taken.
TEST_F(BouquetGestureTest, AFlowerWithinHalfItsRadiusIsTakenAtOnce) {
    struct Case {
        const char* what;
        Point2I first;
        int first_radius;
        Point2I second;
        const char* taken;
    };
    // The click is at (500, 400). With radius 25, a distance of 10 lies within half of it (12.5),
    // so the daisy wins over a lily only 2 away; at 14 it is passed over for the lily. With both 3
    // away the earlier one stays, though 3 is within half of the lily's radius. At 30 the daisy is
    // out of reach and the lily at 20 is taken.
    const std::vector<Case> cases = {
        {"the first is within half its radius: taken though the second is nearer", {510, 400}, 25, {502, 400}, "daisy"},
        {"the first is beyond half its radius: the nearer second", {514, 400}, 25, {502, 400}, "lily"},
        {"equal distances keep the earlier", {503, 400}, 4, {497, 400}, "daisy"},
        {"beyond the first's radius: the second", {530, 400}, 25, {520, 400}, "lily"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // An area of its own, so the fixture's rose and tulip are not among the flowers tried.
        BouquetItems area(game());
        auto daisy = std::make_shared<FlowerProduct>("daisy", 1, nullptr, c.first_radius);
        auto lily = std::make_shared<FlowerProduct>("lily", 1, nullptr, 25);
        daisy->set_bouquet_position(c.first);
        lily->set_bouquet_position(c.second);
        area.add(std::make_shared<ProductBouquetItem>(daisy));
        area.add(std::make_shared<ProductBouquetItem>(lily));
        ASSERT_TRUE(area.pick({500, 400}));
        EXPECT_EQ(name_of(area.carried()), c.taken);
        // A flower picked off the area is enlarged to 1.25 at once, before any drag.
        EXPECT_FLOAT_EQ(area.carried()->scale(), 1.25f);
    }
}

TEST_F(BouquetGestureTest, ThePickRestrictionAllowsOneFlower) {
    // The second flower on the list is the tulip, as SetUp() added it after the rose. The
    // restriction names the flower itself, not its kind.
    auto& tulip = area_->flowers()[1];
    area_->restrict_pick(tulip.get());
    EXPECT_FALSE(area_->pick({400, 300})) << "the rose may not be picked";
    EXPECT_TRUE(area_->pick({450, 300}));
    // The tulip is put down first, so that the next pick starts with nothing carried.
    area_->drop();
    // Null lifts the restriction.
    area_->restrict_pick(nullptr);
    EXPECT_TRUE(area_->pick({400, 300}));
}

TEST_F(BouquetGestureTest, TheScaleShrinksFrom125To100AsTheFlowerNearsItsSlot) {
    ASSERT_TRUE(area_->pick({400, 300}));
    const Bouquet& bouquet = farm().orders.front();
    // Without a candidate there would be no slot to measure the distance from; here it is slot 0
    // at (110, 120).
    area_->set_candidate(&bouquet.wanted_flower(0), bouquet.slot_position(0));
    struct Case {
        Point2I point;
        float scale;
    };
    // Below 30 pixels the scale is 1 + 0.25 x distance / 30: at 29 about 1.242, at 15 it is 1.125,
    // at 0 it is 1. From 30 on it stays at 1.25.
    const std::vector<Case> cases = {
        {{200, 120}, 1.25f},              // far away
        {{140, 120}, 1.25f},              // 30 pixels: not yet
        {{139, 120}, 1.0f + 0.25f * 29 / 30},
        {{110, 135}, 1.125f},             // 15 pixels
        {{110, 120}, 1.0f},               // on the slot
    };
    for (const Case& c : cases) {
        area_->drag_to(c.point);
        EXPECT_FLOAT_EQ(area_->carried()->scale(), c.scale) << c.point.x << "," << c.point.y;
        EXPECT_EQ(area_->carried()->position(), c.point);
    }
    area_->drag_to({115, 118});
    // Snapping moves the flower from (115, 118) to the slot's centre and gives it its own size,
    // without waiting for another drag.
    area_->snap_to_slot(&farm().orders.front(), 0);
    EXPECT_FLOAT_EQ(area_->carried()->scale(), 1.0f);
    EXPECT_EQ(area_->carried()->position(), (Point2I{110, 120}));
    // (125, 125) is 15 whole pixels from the slot. A flower not snapped would follow to that point
    // and have a scale of 1.125.
    area_->drag_to({125, 125});
    EXPECT_FLOAT_EQ(area_->carried()->scale(), 1.0f) << "snapped: its own size";
    EXPECT_EQ(area_->carried()->position(), (Point2I{110, 120})) << "snapped: it stays";
}

TEST_F(BouquetGestureTest, APickedPlacedFlowerHasItsSlotAsCandidate) {
    play({pick(400, 300), drag(115, 118), candidate(0), snap(0), drop()});
    // Clears the candidate left by the script, so that the check below can pass only if the pick
    // sets it.
    area_->set_candidate(nullptr, {0, 0});
    // (113, 124) is 5 pixels from the slot's centre. The rose is no longer on the area's list, so
    // the pick has to find it through the farm's order.
    ASSERT_TRUE(area_->pick({113, 124}));
    const Bouquet& bouquet = farm().orders.front();
    EXPECT_EQ(area_->candidate(), &bouquet.wanted_flower(0));
    EXPECT_EQ(area_->candidate_position(), (Point2I{110, 120}));
    EXPECT_FLOAT_EQ(area_->carried()->scale(), 1.0f) << "a flower out of a slot keeps its scale";
    EXPECT_EQ(bouquet.placed(0), area_->carried()) << "it stays in the slot until dropped elsewhere";
}

TEST_F(BouquetGestureTest, RemovingAProductTakesItsFlowerOffTheArea) {
    area_->remove_product(*tulip_);
    ASSERT_EQ(area_->flowers().size(), 1u);
    EXPECT_EQ(name_of(area_->flowers()[0]), "rose");
    // Removing a product whose flower is already gone changes nothing.
    area_->remove_product(*tulip_);
    EXPECT_EQ(area_->flowers().size(), 1u);
}

TEST_F(BouquetGestureTest, DrawingShowsThePlacedFlowersThenTheAreaThenTheCarriedOne) {
    play({pick(400, 300), drag(115, 118), candidate(0), snap(0), drop()});
    auto frame = tandry_test::solid_image(600, 500, 0xFF000000u);
    Lumo::Graphics graphics(frame.get());
    // The tulip's picture is red as well, since product() paints every picture red; the places
    // tell the two flowers apart.
    area_->pick({450, 300});
    // Far from both slots, so the tulip is drawn at its full 1.25.
    area_->drag_to({300, 200});
    area_->draw(graphics);
    // Red pictures of 10 x 10: the placed rose at its slot; the tulip carried at 1.25, 13 x 13
    // from (300 - 6.25, 200 - 6.25) truncated.
    EXPECT_TRUE(tandry_test::near_colour(tandry_test::pixel(*frame, 110, 120), 0xFFFF0000u));
    // The picture is centred on its slot: 10 pixels wide, it starts at 110 - 5 = 105, so pixel 104
    // is still background.
    EXPECT_TRUE(tandry_test::near_colour(tandry_test::pixel(*frame, 105, 115), 0xFFFF0000u));
    EXPECT_EQ(tandry_test::pixel(*frame, 104, 114), 0xFF000000u);
    // 300 - 6.25 = 293.75 is cut to 293, and 13 pixels from there end at 305; the pixels at 292
    // and 306 are checked to be untouched.
    EXPECT_TRUE(tandry_test::near_colour(tandry_test::pixel(*frame, 293, 193), 0xFFFF0000u));
    EXPECT_TRUE(tandry_test::near_colour(tandry_test::pixel(*frame, 305, 205), 0xFFFF0000u));
    EXPECT_EQ(tandry_test::pixel(*frame, 292, 192), 0xFF000000u);
    EXPECT_EQ(tandry_test::pixel(*frame, 306, 206), 0xFF000000u);
    EXPECT_EQ(tandry_test::pixel(*frame, 450, 300), 0xFF000000u) << "the carried flower is not drawn where it lay";
}

// --- Free spot ---

TEST_F(BouquetTest, OnAnEmptyAreaTheFreeSpotIsTheSecondRandomPoint) {
    // The game's generator and a private one get the same seed, so the test can work out
    // beforehand the numbers the area will draw.
    tovek::game_random().seed(4242);
    tovek::GameRandom replay(4242);
    // The first number drawn gives y and the second gives x; swapping them would give other
    // points. Numbers up to 32767 become 0 to 1, so x runs from 330 to 580 and y from 290 to 475.
    const auto point = [&replay] {
        const float r1 = static_cast<float>(replay.next()) / 32767.0f;
        const float r2 = static_cast<float>(replay.next()) / 32767.0f;
        return Point2I{static_cast<int>(330 + r2 * 250 + 0.5f), static_cast<int>(290 + r1 * 185 + 0.5f)};
    };
    // The first point is drawn and dropped. With no flowers to measure from, the second candidate
    // already counts as the farthest possible, and later ones can only equal it.
    point();
    const Point2I second = point();

    BouquetItems area(game());
    auto rose = product("rose");
    area.add(std::make_shared<ProductBouquetItem>(rose));
    EXPECT_EQ(area.flowers()[0]->position(), second);
    EXPECT_EQ(rose->bouquet_position(), second) << "the product keeps the flower's place";
    EXPECT_GE(second.x, 330);
    EXPECT_LE(second.x, 580);

    // Kept to show that adding a flower with a place does not use up random numbers, which would
    // shift the later spots.
    const std::uint32_t state = tovek::game_random().state();
    auto tulip = product("tulip");
    tulip->set_bouquet_position({340, 300});
    area.add(std::make_shared<ProductBouquetItem>(tulip));
    EXPECT_EQ(area.flowers()[1]->position(), (Point2I{340, 300})) << "a placed flower keeps its place";
    EXPECT_EQ(tovek::game_random().state(), state) << "and draws nothing";

    // A copy of the pointer and not a reference: adding the flower again moves it to the end of
    // the list, and a reference would then see another flower.
    auto again = area.flowers()[0];
    area.add(again);
    EXPECT_EQ(area.flowers().size(), 2u) << "a flower added again is listed once";
    EXPECT_EQ(area.flowers()[1], again) << "on top";
}

TEST_F(BouquetTest, TheFreeSpotIsTheCandidateFarthestFromTheFlowers) {
    tovek::game_random().seed(99);
    BouquetItems area(game());
    // Two opposite corners of the scatter rectangle and a point near its middle. Flowers with a
    // place draw no numbers, so the replay below still starts where the area does.
    std::vector<Point2I> placed = {{330, 290}, {579, 474}, {450, 380}};
    for (const Point2I& where : placed) {
        auto flower = std::make_shared<FlowerProduct>("rose", 1);
        flower->set_bouquet_position(where);
        area.add(std::make_shared<ProductBouquetItem>(flower));
    }
    tovek::GameRandom replay(99);
    std::vector<Point2I> candidates;
    // Twenty-one points: the first is a mere starting value, and the other twenty are compared.
    for (int i = 0; i < 21; ++i) {
        const float r1 = static_cast<float>(replay.next()) / 32767.0f;
        const float r2 = static_cast<float>(replay.next()) / 32767.0f;
        candidates.push_back({static_cast<int>(330 + r2 * 250 + 0.5f), static_cast<int>(290 + r1 * 185 + 0.5f)});
    }
    // Starts below any distance, so candidate 1 replaces candidate 0 whatever its distance is.
    int best = -1;
    Point2I expected = candidates[0];
    for (std::size_t i = 1; i < candidates.size(); ++i) {
        // Larger than any distance on the screen, so the first flower measured sets the value.
        int nearest = 1 << 30;
        for (const Point2I& p : placed) nearest = std::min(nearest, tovek::harvora::pixel_distance(candidates[i], p));
        // A strict comparison: of two candidates equally far from their nearest flower, the
        // earlier is kept.
        if (nearest > best) {
            best = nearest;
            expected = candidates[i];
        }
    }
    auto rose = std::make_shared<FlowerProduct>("rose", 1);
    area.add(std::make_shared<ProductBouquetItem>(rose));
    EXPECT_EQ(rose->bouquet_position(), expected);
    // For this seed the chosen spot is more than 20 pixels from each flower already there.
    for (const Point2I& p : placed) EXPECT_GT(tovek::harvora::pixel_distance(expected, p), 20);
}

// The root is cut, not rounded: (1, 1) gives 1.41 and so 1, and (3, 2) gives 3.6 and so 3. The
// limits on distances in the gesture tests count in these whole pixels.
TEST(PixelDistance, WholePixelsTruncated) {
    EXPECT_EQ(tovek::harvora::pixel_distance({0, 0}, {3, 4}), 5);
    EXPECT_EQ(tovek::harvora::pixel_distance({0, 0}, {1, 1}), 1);
    EXPECT_EQ(tovek::harvora::pixel_distance({10, 10}, {7, 12}), 3);
    EXPECT_EQ(tovek::harvora::pixel_distance({0, 0}, {0, 0}), 0);
}

// --- Pictures ---

TEST_F(BouquetTest, TheOrderIsDrawnPaleOnItsSlots) {
    Bouquet bouquet;
    auto with_picture = [&](Lumo::MemoryImage* image) {
        bouquet.add_flower(std::make_shared<ProductBouquetItem>(std::make_shared<FlowerProduct>("rose", 10, image)));
    };
    with_picture(picture(10, 10, 0xFFFF0000u));
    auto* stripes = picture(8, 12, 0xFF00FF00u);
    // White on every second row of the green picture, so that the picture comparison would notice
    // rows shifted or blended together.
    for (int y = 0; y < 12; y += 2)
        for (int x = 0; x < 8; ++x) stripes->GetBits()[static_cast<std::size_t>(y) * 8 + x] = 0xFFFFFFFFu;
    // The pixels were written directly into the image's memory, so the image has to be told that
    // they changed.
    stripes->MarkBitsChanged();
    with_picture(stripes);
    bouquet.set_position({30, 20});
    bouquet.layout(price_k());

    auto frame = tandry_test::solid_image(120, 60, 0xFF000000u);
    Lumo::Graphics graphics(frame.get());
    // Fractions on purpose: the drawing cuts the offset to (5, 7) instead of rounding it to (6,
    // 7).
    graphics.transX = 5.7f;
    graphics.transY = 7.2f;
    graphics.SetColor(Lumo::Color(0, 0, 255));  // the context's colour plays no part
    bouquet.draw_order(graphics);

    // The red flower's slot is (30 + 10, 20 + 20) moved by (5, 7): its 10 x 10 square from (40, 42).
    const std::uint32_t pale_red = tandry_test::pixel(*frame, 45, 47);
    // Full red, 255, comes out as about 150 over black, so the picture is blended in at roughly
    // 150 / 255. The 3 leaves room for rounding.
    EXPECT_NEAR(static_cast<int>((pale_red >> 16) & 0xFF), 150, 3);
    // Neither green nor blue shows, so the blue set on the context has not tinted the picture.
    EXPECT_EQ(pale_red & 0xFFFFu, 0u);
    EXPECT_EQ(tandry_test::pixel(*frame, 39, 47), 0xFF000000u);
    // The corner of the square. It covers x from 40 to 49 and y from 42 to 51, which leaves (39,
    // 47) and (50, 52) as background.
    EXPECT_NE(tandry_test::pixel(*frame, 40, 42), 0xFF000000u);
    EXPECT_EQ(tandry_test::pixel(*frame, 50, 52), 0xFF000000u);

    displaytest::Picture drawn{frame->GetWidth(), frame->GetHeight(), {}};
    drawn.argb.assign(frame->GetBits(), frame->GetBits() + static_cast<std::size_t>(drawn.width) * drawn.height);
    // The difference is given as text and is empty when the frame matches the stored picture.
    EXPECT_EQ(displaytest::golden_difference(std::string(HARVORA_TEST_FIXTURES) + "/game/zeda/bouquet_order.png", drawn),
              "");
}

TEST_F(BouquetTest, AFlowerLooksUpItsPicturesOnceAndDrawsItsShadowFirst) {
    skin_test_support::ImageFileHost& files = *files_;
    // Only the shadow gets a file; the bouquet picture has none, so both outcomes of a lookup are
    // covered.
    files.add_file("data/products/rose_shadow", 6, 6);
    auto* red = picture(4, 4, 0xFFFF0000u);
    auto rose = std::make_shared<FlowerProduct>("rose", 10, red, 17);
    rose->set_bouquet_position({20, 20});
    ProductBouquetItem flower(rose);
    EXPECT_EQ(flower.position(), (Point2I{20, 20})) << "a flower takes its product's place";
    EXPECT_EQ(flower.image(), red);
    ASSERT_NE(flower.shadow_image(), nullptr);
    EXPECT_EQ(flower.shadow_image()->GetWidth(), 6);
    EXPECT_EQ(flower.bouquet_image(), nullptr) << "no such file";
    // Asked for a second time so that the load count below shows that the failed lookup is
    // remembered too.
    EXPECT_EQ(flower.bouquet_image(), nullptr);
    EXPECT_EQ(flower.pick_radius(), 17);
    EXPECT_EQ(files.loads["data/products/rose_shadow"], 1);
    EXPECT_EQ(files.loads["data/bouquet_products/rose"], 1) << "a missing picture is looked for once";

    // The shadow's pixels carry their coordinates: (x, y) is red x, green y.
    auto frame = tandry_test::solid_image(40, 40, 0xFF000000u);
    Lumo::Graphics graphics(frame.get());
    // Both pictures are centred on (20, 20): the shadow of 6 x 6 covers 17 to 22 and the picture
    // of 4 x 4 covers 18 to 21, so a rim of shadow stays visible.
    flower.draw(graphics);
    // This is the shadow's pixel (5, 0), hence red 5 and green 0; (22, 22) is its pixel (5, 5).
    EXPECT_TRUE(tandry_test::near_colour(tandry_test::pixel(*frame, 22, 17), 0xFF050000u)) << "the shadow from (17, 17)";
    EXPECT_TRUE(tandry_test::near_colour(tandry_test::pixel(*frame, 22, 22), 0xFF050500u));
    EXPECT_EQ(tandry_test::pixel(*frame, 23, 17), 0xFF000000u);
    EXPECT_TRUE(tandry_test::near_colour(tandry_test::pixel(*frame, 19, 19), 0xFFFF0000u)) << "the picture over it";
    EXPECT_TRUE(tandry_test::near_colour(tandry_test::pixel(*frame, 21, 21), 0xFFFF0000u));
}

// Kinds are compared by product name, so a different price does not matter. A flower without a
// product matches nothing, itself included.
TEST_F(BouquetTest, ProductFlowersOfOneKindMatch) {
    ProductBouquetItem rose(std::make_shared<FlowerProduct>("rose", 10));
    ProductBouquetItem other_rose(std::make_shared<FlowerProduct>("rose", 12));
    ProductBouquetItem tulip(std::make_shared<FlowerProduct>("tulip", 10));
    ProductBouquetItem empty;
    EXPECT_TRUE(rose.is_same_kind(other_rose));
    EXPECT_FALSE(rose.is_same_kind(tulip));
    EXPECT_FALSE(rose.is_same_kind(empty));
    EXPECT_FALSE(empty.is_same_kind(empty));
    EXPECT_EQ(other_rose.price(), 12);
    EXPECT_EQ(empty.price(), 0);
    // Without a product, taking and giving back do nothing, and the inventory stays empty.
    empty.take_if_any();
    empty.give_back(game());
    EXPECT_EQ(held("rose"), 0);
    // The test item is an inventory item with the right name and category, but it does not have
    // the flower interface, and the constructor refuses it.
    EXPECT_THROW(ProductBouquetItem(std::make_shared<game_world_test::TestItem>("rose", "product")), tovek::Exception)
        << "an item that is no flower product";
}

// --- Records ---

using game_world_test::written_record;

// Reads the bytes with the saved game's mask: "" when it worked, else the failure's text.
template <class Read>
std::string read_fails(const std::string& bytes, Read read) {
    // Turns each way a read can fail into a text that is not empty, so "" can only mean success.
    std::stringbuf buffer(bytes);
    tovek::io::IStream in(&buffer);
    in.exceptions(13);
    try {
        read(in);
    } catch (const std::exception& failure) {
        // An exception without a message must not look like success.
        return failure.what()[0] ? failure.what() : "failed";
    }
    // Catches a reader that leaves the stream failed but throws nothing.
    return in.failed() ? "failed without an exception" : "";
}

// A flower product's record: base, name, price, place.
FlowerBytes product_body(const std::string& name, int price, Point2I place = {0, 0}) {
    // The first two values are the base part, an integer and a byte; the rest follows
    // FlowerProduct::write().
    return FlowerBytes().i32(0).byte(0).text(name).i32(price).i32(place.x).i32(place.y);
}

// A flower (tag t) and its product (tag t + 1) as new objects with their count blocks. The first
// flower of a stream names the classes (ids 1, 2 and "long" 3); later ones give their ids.
FlowerBytes& flower_record(FlowerBytes& bytes, std::int32_t tag, Point2I position, const FlowerBytes& product,
                           bool first) {
    // The flower's own place comes before the product. The product has a place of its own in its
    // body, and the two may differ.
    FlowerBytes body = FlowerBytes().i32(0).i32(0).i32(position.x).i32(position.y);
    // The product's record and its count block lie inside the flower's body, so for the first
    // flower the class of count blocks is named here. The outer block can therefore refer to id 3
    // in both cases. A flower uses up four tags, so the next one starts at tag + 4.
    body.new_object(tag + 1, FlowerProduct::stream_name, first ? 0 : 2, product).count_block(tag + 2, first ? 0 : 3);
    return bytes.new_object(tag, ProductBouquetItem::stream_name, first ? 0 : 1, body).count_block(tag + 3, 3);
}

TEST_F(BouquetTest, AFlowerRecordIsWrittenAndReadByteForByte) {
    auto rose = std::make_shared<FlowerProduct>("rose", 10);
    rose->set_bouquet_position({400, 300});
    auto flower = std::make_shared<ProductBouquetItem>(rose);
    // Differs from the product's (400, 300), so the bytes show that both places are saved and that
    // moving the flower leaves its product's place alone.
    flower->set_position({7, 8});
    const std::string bytes =
        written_record([&](auto& out) { tovek::io::write_shared_ptr(out, std::shared_ptr<BouquetItem>(flower)); });
    FlowerBytes expected;
    flower_record(expected, 2, {7, 8}, product_body("rose", 10, {400, 300}), true);
    EXPECT_EQ(bytes, expected.str());

    std::shared_ptr<BouquetItem> read;
    ASSERT_EQ(read_fails(bytes, [&](auto& in) { tovek::io::read_shared_ptr(in, read); }), "");
    // The pointer was written as its base class, so the cast checks that the record brings back
    // the actual class.
    auto* product_flower = dynamic_cast<ProductBouquetItem*>(read.get());
    ASSERT_NE(product_flower, nullptr);
    EXPECT_EQ(product_flower->position(), (Point2I{7, 8}));
    EXPECT_EQ(product_flower->product_name(), "rose");
    EXPECT_EQ(product_flower->price(), 10);
    // Writing what was read has to give the same bytes, which covers any field the checks above
    // leave out.
    EXPECT_EQ(written_record([&](auto& out) { tovek::io::write_shared_ptr(out, read); }), bytes);
}

// An order of a rose (10) and a tulip (20) at (100, 100), saved with the price 999, its first
// slot empty and a tulip in the second; version 0 stops before the slots.
std::string order_bytes(std::int32_t version, std::int32_t price = 999, std::int32_t count = 2) {
    FlowerBytes bytes;
    // The count can be given wrong on purpose, since two flower records follow whatever it says.
    bytes.i32(version).i32(count);
    // Tags 2, 6 and 10 are four apart because a flower with its product and their count blocks
    // uses four of them.
    flower_record(bytes, 2, {10, 20}, product_body("rose", 10), true);
    flower_record(bytes, 6, {60, 20}, product_body("tulip", 20), false);
    // The order's position, its size as the layout gives it, its price and one more byte.
    bytes.i32(100).i32(100).i32(70).i32(30).i32(price).byte(1);
    if (version > 0) {
        // The number of slots, then an empty slot and a filled one. The placed tulip is an object
        // of its own, not a reference to the wanted one.
        bytes.i32(2).null_shared();
        flower_record(bytes, 10, {160, 120}, product_body("tulip", 20, {160, 120}), false);
    }
    return bytes.str();
}

// Loading runs the layout again with the factor passed in, so the saved price has no effect and
// slots come from the skin in use.
TEST_F(BouquetTest, OrderRecordsOfBothVersionsAreLaidOutAndRepricedOnLoad) {
    struct Case {
        const char* what;
        std::string bytes;
        bool second_slot_filled;
    };
    const std::vector<Case> cases = {
        {"version 1 with its slots", order_bytes(1), true},
        {"version 0: as many empty slots as flowers", order_bytes(0), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bouquet read;
        ASSERT_EQ(read_fails(c.bytes, [&](auto& in) { tovek::harvora::read_bouquet(in, read, 1.3f); }), "");
        EXPECT_EQ(read.item_count(), 2);
        EXPECT_EQ(read.price(), 39) << "(10 + 20) x 1.3 + 0.5, not the 999 saved";
        EXPECT_TRUE(read.is_laid_out());
        EXPECT_EQ(read.position(), (Point2I{100, 100}));
        EXPECT_EQ(read.slot_position(1), (Point2I{160, 120}));
        EXPECT_EQ(read.placed(0), nullptr);
        // A version 0 record has no slots, so both are made empty from the number of flowers.
        EXPECT_EQ(read.placed(1) != nullptr, c.second_slot_filled);
        EXPECT_EQ(read.placed(2), nullptr);
        EXPECT_FALSE(read.is_complete());
    }
    // The second round uses the price 39, which loading works out itself; a saved 999 would be
    // written back as 39 and the bytes would differ.
    Bouquet read;
    ASSERT_EQ(read_fails(order_bytes(1, 39), [&](auto& in) { tovek::harvora::read_bouquet(in, read, 1.3f); }), "");
    EXPECT_EQ(written_record([&](auto& out) { tovek::harvora::write_bouquet(out, read); }), order_bytes(1, 39))
        << "read and written back byte for byte";
}

TEST_F(BouquetTest, AnOrderWrittenByTheGameReadsBack) {
    Bouquet& bouquet = order({"rose", "tulip"});
    auto placed = std::make_shared<ProductBouquetItem>(std::make_shared<FlowerProduct>("tulip", 10));
    // The same flower goes into both slots, so its record is written once and the second slot
    // refers back to it.
    bouquet.set_placed(placed, 1);
    bouquet.set_placed(placed, 0);
    const std::string bytes = written_record([&](auto& out) { tovek::harvora::write_bouquet(out, bouquet); });
    Bouquet read;
    ASSERT_EQ(read_fails(bytes, [&](auto& in) { tovek::harvora::read_bouquet(in, read, price_k()); }), "");
    ASSERT_TRUE(read.is_complete());
    EXPECT_EQ(read.placed(0), read.placed(1)) << "one flower in two slots is read back as one";
    EXPECT_EQ(written_record([&](auto& out) { tovek::harvora::write_bouquet(out, read); }), bytes);
}

TEST_F(BouquetTest, DamagedOrderRecordsAreRefusedAndChangeNothing) {
    const std::string good = order_bytes(1, 39);
    FlowerBytes null_wanted;
    // Version 1 and one wanted flower that is null; the other fields are zeros and there are no
    // slots, so the null flower is the thing to be refused.
    null_wanted.i32(1).i32(1).null_shared().i32(0).i32(0).i32(0).i32(0).i32(0).byte(0).i32(0);
    FlowerBytes marker;
    // In the place of a count, -2 is a marker and the real count follows it. Both lists are marked
    // this way and empty, so the record reads as an order of no flowers, while a count of -3 is
    // refused.
    marker.i32(1).i32(-2).i32(0).i32(0).i32(0).i32(0).i32(0).i32(0).byte(0).i32(-2).i32(0);
    FlowerBytes foreign_product;
    foreign_product.i32(1).i32(1);
    // A well-formed flower whose product is a test item: the class is known and can be read, but
    // it is no flower product.
    FlowerBytes foreign_body = FlowerBytes().i32(0).i32(0).i32(0).i32(0);
    foreign_body.new_object(3, game_world_test::TestItem::stream_name, 0,
                            FlowerBytes().i32(0).byte(0).text("rose").text("product").text("").byte(1))
        .count_block(4, 0);
    foreign_product.new_object(2, ProductBouquetItem::stream_name, 0, foreign_body).count_block(5, 3);
    foreign_product.i32(0).i32(0).i32(0).i32(0).i32(0).byte(0).i32(0);

    struct Case {
        const char* what;
        std::string bytes;
        std::string failure;  // part of the message; "" for a record that reads
    };
    // The two version cases cut the first four bytes off a good record and put another version in
    // front, so nothing but the version is wrong.
    const std::vector<Case> cases = {
        {"a newer version", FlowerBytes().i32(2).raw(good.substr(4)).str(), "bouquet: unsupported version 2."},
        {"a negative version", FlowerBytes().i32(-1).raw(good.substr(4)).str(), "unsupported version -1"},
        {"more flowers than an order has", order_bytes(1, 39, 65), "bouquet flower count"},
        {"a negative count", order_bytes(1, 39, -3), "bouquet flower count"},
        {"a wanted flower that is not there", null_wanted.str(), "a bouquet asks for a flower that is not there"},
        {"a product of another class", foreign_product.str(), "the product of a bouquet item is of another class"},
        {"the marker before both counts", marker.str(), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A copy of a daisy order, so that a failed read can be seen to leave the old content in
        // place.
        Bouquet read = order({"daisy"});
        const std::string failure =
            read_fails(c.bytes, [&](auto& in) { tovek::harvora::read_bouquet(in, read, price_k()); });
        if (c.failure.empty()) {
            EXPECT_EQ(failure, "");
            // The read succeeded, so the daisy is gone: the record's empty list has replaced it.
            EXPECT_EQ(read.item_count(), 0);
            continue;
        }
        EXPECT_NE(failure.find(c.failure), std::string::npos) << failure;
        ASSERT_EQ(read.item_count(), 1) << "the order is as it was";
        EXPECT_EQ(static_cast<ProductBouquetItem&>(read.wanted_flower(0)).product_name(), "daisy");
    }
    // Each shorter piece of the record, from no bytes to all but the last, has to fail and leave
    // the daisy order alone. The order must therefore not be changed before the whole record is
    // read.
    for (std::size_t size = 0; size < good.size(); ++size) {
        Bouquet read = order({"daisy"});
        EXPECT_NE(read_fails(good.substr(0, size), [&](auto& in) { tovek::harvora::read_bouquet(in, read, price_k()); }),
                  "")
            << "cut after " << size << " bytes";
        EXPECT_EQ(read.item_count(), 1);
    }
}

TEST_F(BouquetTest, AFactoryCopyOfAFlowerSharesItsProduct) {
    auto rose = std::make_shared<FlowerProduct>("rose", 10);
    ProductBouquetItem flower(rose);
    flower.set_position({4, 5});
    tovek::AbstractFactory* factory = tovek::find_factory(ProductBouquetItem::stream_name);
    ASSERT_NE(factory, nullptr);
    // The factory supplies raw memory and builds the copy in it. The returned pointer is cast
    // without a check, which holds because the factory was found under this class's name.
    auto* copy = static_cast<ProductBouquetItem*>(factory->uninitialized_copy(factory->allocate(), &flower));
    EXPECT_EQ(copy->product(), flower.product()) << "shared, not duplicated";
    EXPECT_EQ(copy->position(), (Point2I{4, 5}));
    // The memory came from the factory, so the copy is handed back to it and not deleted directly.
    factory->destroy(copy);
}

}  // namespace bouquet_test
