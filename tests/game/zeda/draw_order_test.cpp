// The depth order of the field: the gathering order, the stable sort by key, and drawing.
#include "game/zeda/draw_order.h"

#include <gtest/gtest.h>

#include <list>
#include <memory>
#include <string>
#include <vector>

#include "framework/display/Graphics.h"
#include "tests/game/zeda/field_test_support.h"

namespace {

using tovek::harvora::DrawOrder;
using tovek::harvora::FieldSingles;
using tovek::harvora::Obstacle;
using tovek::harvora::Ridge;
using tovek::harvora::RidgePlant;
using tovek::harvora::VisualObject;
using tovek::math::Dimensions2I;
using tovek::math::Point2I;
using tovek::math::Vector2I;

// An object with a fixed key that notes its name when drawn.
class Named : public VisualObject {
public:
    // The name is taken by value and moved in. Leaving drawn at null suits a test that checks just
    // the order: draw() then notes nothing.
    Named(std::string name, int key, std::vector<std::string>* drawn = nullptr) : name(std::move(name)), key(key), drawn(drawn) {}
    int draw_priority() override {
        // Counting the calls lets a test show that sorting compares stored keys and does not ask
        // the object again.
        ++asked;
        return key;
    }
    void draw(Lumo::Graphics&) override {
        if (drawn) drawn->push_back(name);
    }
    std::string name;
    int key;
    // Borrowed, not owned. Several objects share one list, so its order is the order of drawing
    // across them.
    std::vector<std::string>* drawn;
    int asked = 0;
};

// A ridge accepts only a RidgePlant, so Named can't stand on one. This is the least a plant needs
// to be created and given a key.
class NamedPlant : public RidgePlant {
public:
    NamedPlant(std::string name, int key) : name(std::move(name)), key(key) {}
    int draw_priority() override { return key; }
    void draw(Lumo::Graphics&) override {}
    void mark_removed_from_ridge() override {}
    std::string name;
    int key;
};

// Tries the known types in turn. A null pointer fails each cast as well, so it ends up as "?" and
// shows in the failure text where a crash would hide it.
std::string name_of(VisualObject* object) {
    if (auto* named = dynamic_cast<Named*>(object)) return named->name;
    if (auto* plant = dynamic_cast<NamedPlant*>(object)) return plant->name;
    if (auto* obstacle = dynamic_cast<Obstacle*>(object)) return "obstacle " + obstacle->image_name();
    return "?";
}

std::vector<std::string> names(const DrawOrder& order) {
    std::vector<std::string> list;
    for (std::size_t i = 0; i < order.size(); ++i) list.push_back(name_of(order.at(i)));
    return list;
}

// Builds a bed obstacle and a ridge centred on it: the bed spans 60 by 40 from (100, top), so its
// centre is (130, top + 20). A null plant gives an empty ridge.
std::shared_ptr<Ridge> ridge_at(int top, const std::string& bed, std::shared_ptr<RidgePlant> plant) {
    auto obstacle = std::make_shared<Obstacle>(Point2I(100, top), Dimensions2I(60, 40), bed, Vector2I(0, 0));
    // An obstacle's key follows its top edge plus this offset. For top 200 the key becomes -9800,
    // which puts the bed beneath whatever stands on the field; without the offset it would be 200
    // and sort among the plants.
    obstacle->set_draw_priority_offset(Ridge::bed_draw_priority_offset);
    auto ridge = std::make_shared<Ridge>(Point2I(130, top + 20), Dimensions2I(60, 40), obstacle, "");
    ridge->set_vegetation(std::move(plant));
    return ridge;
}

// Owns the objects of one field. DrawOrder is filled with pointers to them, so a Field has to
// outlive the order made from it. The flying objects are held by value and the bugs by pointer,
// and the gathering takes both forms.
struct Field {
    Named well{"well", 450};
    std::list<std::shared_ptr<Obstacle>> obstacles;
    std::vector<std::shared_ptr<Ridge>> ridges;
    std::list<Named> flying;
    std::vector<Named*> bugs;
    Named helper{"helper", 10300};
    Named water{"water storage", 0};
    Named boxes{"product storage", 520};
};

TEST(DrawOrderTest, ObjectsAreGatheredInTheFieldsOrderAndSortedStablyByKey) {
    Field field;
    field.obstacles.push_back(std::make_shared<Obstacle>(Point2I(0, 300), Dimensions2I(10, 10), "tree", Vector2I(0, 0)));
    field.obstacles.push_back(std::make_shared<Obstacle>(Point2I(0, 100), Dimensions2I(10, 10), "rock", Vector2I(0, 0)));
    field.ridges.push_back(ridge_at(200, "bed 1", std::make_shared<NamedPlant>("plant 1", 220)));
    // A ridge without a plant adds its bed and nothing else, so no null entry may turn up in the
    // result.
    field.ridges.push_back(ridge_at(400, "bed 2", nullptr));
    field.flying.emplace_back("product high", 115);
    field.flying.emplace_back("product at the plant", 220);
    Named snail("snail at the plant", 220);
    Named beetle("beetle low", 590);
    field.bugs = {&snail, &beetle};

    DrawOrder order;
    // Gathers and sorts in one call, which is why no sort() follows. The braces fill FieldSingles
    // in the order well, helper, water storage, product storage.
    tovek::harvora::order_field_objects(order, {&field.well, &field.helper, &field.water, &field.boxes},
                                        field.obstacles, field.ridges, field.flying, field.bugs);
    EXPECT_EQ(names(order), (std::vector<std::string>{
                                "obstacle bed 1",  // -9800
                                "obstacle bed 2",  // -9600
                                "water storage",   // 0, gathered before the boxes
                                "obstacle rock",   // 100
                                "product high",    // 115
                                "plant 1",         // 220: the plant is gathered before the product and the bug
                                "product at the plant",
                                "snail at the plant",
                                "obstacle tree",    // 300
                                "well",             // 450
                                "product storage",  // 520
                                "beetle low",       // 590
                                "helper",           // 10300
                            }));
    EXPECT_EQ(order.key_at(0), -9800);
    // Index 12 is the last: 4 singles, 2 obstacles, 2 beds, 1 plant, 2 flying objects and 2 bugs
    // make 13 entries.
    EXPECT_EQ(order.key_at(12), 10300);
    EXPECT_EQ(field.well.asked, 1) << "each key is asked once";
}

TEST(DrawOrderTest, EqualKeysKeepTheirGatheringOrderWhateverTheirNumber) {
    // Sorting many equal keys among others keeps each run in its gathering order.
    std::vector<std::unique_ptr<Named>> objects;
    DrawOrder order;
    for (int i = 0; i < 200; ++i) {
        // The keys run 0, 2, 4, 1, 3 and repeat, so each of the five keys is shared by 40 objects;
        // 0, 5 and 10 all have key 0. The name is the gathering number. Growth of the vector moves
        // the unique_ptrs, not the objects, so the pointers given to the order stay valid.
        objects.push_back(std::make_unique<Named>(std::to_string(i), (i * 7) % 5));
        order.add(objects.back().get());
    }
    // A null object is skipped, so the size below stays 200.
    order.add(nullptr);
    order.sort();
    ASSERT_EQ(order.size(), 200u);
    for (std::size_t i = 1; i < order.size(); ++i) {
        const int key_before = order.key_at(i - 1);
        const int key = order.key_at(i);
        ASSERT_LE(key_before, key);
        if (key_before == key) {
            // Compared as numbers, because as text "10" would come before "9".
            ASSERT_LT(std::stoi(name_of(order.at(i - 1))), std::stoi(name_of(order.at(i))));
        }
    }
}

TEST(DrawOrderTest, MissingPartsAreLeftOutAndDrawingFollowsTheOrder) {
    std::vector<std::string> drawn;
    Named low("low", 50, &drawn);
    Named high("high", -50, &drawn);
    Named helper("helper", 10050, &drawn);
    // Listed against their keys, 50 before -50, so the expected drawing order can come from
    // sorting alone.
    std::vector<Named*> bugs{&low, &high};
    DrawOrder order;
    tovek::harvora::order_field_objects(order, FieldSingles{nullptr, &helper, nullptr, nullptr},
                                        std::vector<std::shared_ptr<Obstacle>>{},
                                        std::vector<std::shared_ptr<Ridge>>{}, std::vector<Named*>{}, bugs);
    // The target's contents don't matter, since Named::draw ignores the graphics. It is declared
    // before graphics, which works on its raw pointer, and so outlives it.
    auto target = field_test::picture(2, 2, [](int, int) { return 0u; });
    Lumo::Graphics graphics(target.get());
    order.draw(graphics);
    EXPECT_EQ(drawn, (std::vector<std::string>{"high", "low", "helper"}));

    // Gathering again starts afresh.
    tovek::harvora::order_field_objects(order, FieldSingles{}, std::vector<std::shared_ptr<Obstacle>>{},
                                        std::vector<std::shared_ptr<Ridge>>{}, std::vector<Named*>{},
                                        std::vector<Named*>{});
    // The three entries of the first gathering must be gone; an order that appended would still
    // hold them.
    EXPECT_EQ(order.size(), 0u);
}

}  // namespace
