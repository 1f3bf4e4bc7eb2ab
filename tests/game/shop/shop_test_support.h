/*
 * Lets a test play the shop by hand: items talk to a host whose parts are plain records, and the
 * test reads those records or fires the callbacks kept in them. The host stores each group,
 * content and chooser it makes and shares it with the caller, so both see the same object. Popups
 * are still chosen by the game's own choose_popup, which is given the fake host. The world has to
 * be built first and outlive the host, because the host keeps a reference to its game.
 */
#pragma once
// The shop's tests: a host that stands in for the shop control (it records the groups, the
// popups and the contents the items ask for), and a shop world over the farm fixture with the
// shop's pictures, texts and marks.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "framework/display/Graphics.h"
#include "framework/display/MemoryImage.h"
#include "game/base/resource_cache.h"
#include "game/shop/shop_host.h"
#include "game/shop/shop_item.h"
#include "game/shop/shop_item_list.h"
#include "game/shop/shop_item_registry.h"
#include "game/world/game.h"
#include "game/zeda/obstacle.h"
#include "game/zeda/ridge.h"
#include "game/zeda/zeda.h"
#include "tandry/controls/control.h"
#include "tandry/screens/screen_system.h"
#include "tandry/skin/skin.h"
#include "tests/game/zeda/farm_test_support.h"

namespace shop_test {

using tovek::math::Dimensions2I;
using tovek::math::Point2I;

// A click-object button group as the host made it.
class FakeGroup : public tovek::harvora::ShopGroup {
public:
    explicit FakeGroup(tovek::harvora::ShopGroupSpec made) : spec(std::move(made)) {}

    // The group takes the picture's size, so a new picture also moves button_centre. A null
    // picture clears the background but keeps the last size, and the call is counted all the same.
    void set_background(std::shared_ptr<Lumo::Image> picture) override {
        background = std::move(picture);
        if (background)
            size = Dimensions2I(background->GetWidth(), background->GetHeight());
        ++backgrounds;
    }
    void set_price_text(const std::wstring& text) override { price_text = text; }
    void set_on_click(std::function<void()> callback) override { on_click = std::move(callback); }
    void refresh_button() override { ++button_refreshes; }
    Point2I button_centre() const override { return Point2I(at.x + size.width / 2, at.y + size.height / 2); }
    Dimensions2I dimensions() const override { return size; }
    Point2I position() const override { return at; }
    // The target follows the position; otherwise the next update would carry the group back to the
    // old target and report a move.
    void set_position(const Point2I& position) override {
        at = position;
        target = position;
    }
    // Asking again for the same target is not counted, so moves is the number of changes of
    // target, not of calls. The position itself waits for update.
    void move_to(const Point2I& position) override {
        if (position == target)
            return;
        target = position;
        ++moves;
    }
    // Finishes a move in one step whatever the time passed. After move_to from (0, 0) to (30, 0)
    // the next update returns true and the one after it false.
    bool update(float) override {
        const bool moving = at != target;
        at = target;
        return moving;
    }
    void set_visible(bool shown) override { visible = shown; }
    bool is_visible() const override { return visible; }
    void detach() override { detached = true; }

    // Does not look at visible, so a hidden group can be clicked too. The fatal assertion leaves
    // just this method: the test goes on, with the empty callback reported instead of called.
    void click() {
        ASSERT_TRUE(on_click) << "the group's button has no callback";
        on_click();
    }

    tovek::harvora::ShopGroupSpec spec;
    std::shared_ptr<Lumo::Image> background;
    std::wstring price_text;
    std::function<void()> on_click;
    Dimensions2I size{100, 60};
    Point2I at{0, 0};
    Point2I target{0, 0};
    bool visible = false;
    bool detached = false;
    int backgrounds = 0;
    int button_refreshes = 0;
    int moves = 0;
};

// The content of a popup: what it shows and its callbacks.
class FakeContent : public tovek::tandry::Control {
public:
    FakeContent() { set_dimensions({120, 80}); }

    // The host writes "buy", "sell" or "water"; a chooser's content keeps it empty.
    std::string kind;
    Lumo::Image* picture = nullptr;
    std::wstring title;
    std::wstring price_line;
    std::wstring description;
    std::function<void()> on_accept;  // buy or sell; empty: the button is hidden
    std::function<void()> on_cancel;
};

// The test plays the player by calling on_choice or on_close itself. The content is made once, so
// repeated calls of control give the same object.
class FakeChooser : public tovek::harvora::VegetationChooser {
public:
    FakeChooser() : content(std::make_shared<FakeContent>()) {}
    std::shared_ptr<tovek::tandry::Control> control() override { return content; }
    bool update(float) override { return false; }

    std::shared_ptr<FakeContent> content;
    std::function<void(std::shared_ptr<tovek::harvora::Vegetation>)> on_choice;
    std::function<void()> on_close;
};

// The shop control as the items see it. Its popup operation follows the popup rule and keeps
// what it would show.
class FakeHost : public tovek::harvora::ShopHost {
public:
    // The game is kept by reference and must outlive the host. The screen system gets null for
    // both its arguments; set_cursor uses it for its input.
    explicit FakeHost(tovek::harvora::Game& game) : game_(game), screens_(nullptr, nullptr) {
        control_.set_dimensions({800, 600});
    }

    tovek::tandry::Control& control() override { return control_; }
    tovek::tandry::ScreenSystem& screens() override { return screens_; }
    // Records one point and one popup per call, so equal indexes in the two vectors belong to the
    // same opening. Contents that choose_popup asks this host for are in contents before the popup
    // itself is stored.
    void open_item_popup(tovek::harvora::ShopItem& item, const Point2I& point) override {
        popup_points.push_back(point);
        popups.push_back(tovek::harvora::choose_popup(item, *this, game_));
    }
    void clear_tutorial_balloon() override { ++balloons_cleared; }
    std::shared_ptr<tovek::harvora::ShopGroup> add_group(const tovek::harvora::ShopGroupSpec& spec) override {
        groups.push_back(std::make_shared<FakeGroup>(spec));
        return groups.back();
    }
    // Nothing is run here: the callbacks are stored, and a test accepts or cancels by calling
    // on_accept or on_cancel on the content.
    std::shared_ptr<tovek::tandry::Control> make_buy_content(Lumo::Image* picture, const std::wstring& title,
                                                             const std::wstring& price_line,
                                                             const std::wstring& description,
                                                             std::function<void()> on_buy,
                                                             std::function<void()> on_cancel) override {
        auto content = std::make_shared<FakeContent>();
        content->kind = "buy";
        content->picture = picture;
        content->title = title;
        content->price_line = price_line;
        content->description = description;
        content->on_accept = std::move(on_buy);
        content->on_cancel = std::move(on_cancel);
        contents.push_back(content);
        return content;
    }
    std::shared_ptr<tovek::tandry::Control> make_sell_content(Lumo::Image* picture, const std::wstring& title,
                                                              const std::wstring& price_line,
                                                              std::function<void()> on_sell,
                                                              std::function<void()> on_cancel) override {
        auto content = std::make_shared<FakeContent>();
        content->kind = "sell";
        content->picture = picture;
        content->title = title;
        content->price_line = price_line;
        content->on_accept = std::move(on_sell);
        content->on_cancel = std::move(on_cancel);
        contents.push_back(content);
        return content;
    }
    // The chooser goes into choosers and its content is not added to contents, so contents.back()
    // is still the last buy, sell or water content.
    std::shared_ptr<tovek::harvora::VegetationChooser> make_vegetation_chooser(
        tovek::harvora::Zeda&, std::function<void(std::shared_ptr<tovek::harvora::Vegetation>)> on_choice,
        std::function<void()> on_close) override {
        auto chooser = std::make_shared<FakeChooser>();
        chooser->on_choice = std::move(on_choice);
        chooser->on_close = std::move(on_close);
        choosers.push_back(chooser);
        return chooser;
    }
    std::shared_ptr<tovek::tandry::Control> make_water_popup(tovek::harvora::Game&,
                                                             std::function<void()> on_bought) override {
        // Here on_accept holds the callback for a finished purchase. The fake buys nothing, so a
        // test changes the water itself before calling it. on_cancel stays empty.
        auto content = std::make_shared<FakeContent>();
        content->kind = "water";
        content->on_accept = std::move(on_bought);
        contents.push_back(content);
        return content;
    }

    // The group made with the button path ending so, or null.
    FakeGroup* group(const std::string& button_suffix) const {
        // Groups are searched in the order they were made and the first match wins, even if a
        // later group has the same path.
        for (const auto& made : groups) {
            const std::string& path = made->spec.button_path;
            // The length test has to come first: for a path shorter than the suffix the unsigned
            // subtraction would wrap and compare would throw. The 14 characters of
            // "buy_box/button" are compared with the last 14 of the path.
            if (path.size() >= button_suffix.size() &&
                path.compare(path.size() - button_suffix.size(), button_suffix.size(), button_suffix) == 0)
                return made.get();
        }
        return nullptr;
    }
    void set_cursor(const Point2I& point) { screens_.input()->set_cursor_position(point); }

    std::vector<std::shared_ptr<FakeGroup>> groups;
    std::vector<std::shared_ptr<FakeContent>> contents;
    std::vector<std::shared_ptr<FakeChooser>> choosers;
    std::vector<tovek::harvora::ShopPopup> popups;
    std::vector<Point2I> popup_points;
    int balloons_cleared = 0;

private:
    tovek::harvora::Game& game_;
    tovek::tandry::Control control_;
    tovek::tandry::ScreenSystem screens_;
};

// The well's picture: opaque but for a clear top-left quarter and one pixel of alpha 254 at
// (40, 40).
inline std::unique_ptr<Lumo::MemoryImage> well_picture() {
    return field_test::picture(50, 50, [](int x, int y) -> std::uint32_t {
        if (x < 25 && y < 25)
            return 0x00000000u;
        if (x == 40 && y == 40)
            return 0xFE806040u;
        return 0xFF806040u;
    });
}

// The farm fixture with the shop's marks, pictures and texts; the ridge beds have pictures of
// 60 x 40, the well stands at (300, 50) and its pail at (360, 80), the delimiter is ",".
class ShopWorld {
public:
    explicit ShopWorld(const std::string& location = farm_test::location_1_xml,
                       const std::string& language = farm_test::farm_language_xml)
        : farm_(location, 12345, language, [this](tovek::harvora::GameParts& parts) {
              parts.make_shop_catalogue = [](tovek::harvora::Game& game) -> std::unique_ptr<tovek::harvora::ShopCatalogue> {
                  return std::make_unique<tovek::harvora::ShopItemRegistry>(game);
              };
              // Counts the request and returns a null screen, so a test can check that the
              // bouquets screen was asked for without building one.
              parts.open_bouquets_screen = [this](tovek::harvora::Game&) {
                  ++bouquet_screens;
                  return std::shared_ptr<tovek::tandry::screens::Screen>();
              };
          }) {
        auto& skin = farm_.skin();
        skin.add_image("root/obstacles/ridge_00", farm_test::plain(60, 40, 0xFF8B5A2Bu));
        skin.add_image("root/obstacles/well", well_picture());
        skin.add_image("root/pail/pail", farm_test::plain(20, 16, 0xFF606060u));
        skin.add_image("root/pail/water", farm_test::plain(20, 16, 0xFF2040E0u));
        skin.add_image("root/pail/mask", farm_test::plain(20, 16, 0xFFFFFFFFu));
        skin.set("root/game_screen/well_ctrl/pail", "position", "360; 80");
        for (const auto* ridges : {&farm().ridges(), &farm().uninstalled_ridges()}) {
            for (const auto& ridge : *ridges)
                ridge->obstacle()->set_image_name("ridge_00");
        }
        auto* texts = tovek::tandry::skin();
        texts->set_text("root/delimiter/@text", L",");
        texts->set_text("root/shop_screen_zeda/price/@text", L"%price% g");
        texts->set_text("root/shop_screen_zeda/buy_item_price/@text", L"Price: %price%");
        texts->set_text("root/shop_screen_zeda/sell_item_price/@text", L"You get %price%");
        for (const char* name : {"barrel", "box", "ridge", "well", "romashka", "bluebell"}) {
            const std::wstring wide(name, name + std::char_traits<char>::length(name));
            texts->set_text(std::string("root/item_names/@") + name, L"Name of " + wide);
            texts->set_text(std::string("root/shop_screen_zeda/desc/@") + name, L"About " + wide);
        }
        for (const char* mark : {"shop_barrel", "shop_box", "shop_well", "shop_ridges", "shop_vegetation"})
            game().set_mark(mark);
        // Enough for both further barrels of the fixture, 60 + 150 = 210, so tests of other things
        // are not stopped by the price.
        game().set_money(1000);
    }

    // The items document's well loses its pail, so that buying it places the well alone,
    // without a well control.
    void well_without_pail_control() {
        std::string items = game_world_test::items_xml;
        const std::string pail = " pail=\"pail\"";
        // The attribute has to be in the text: if find returned npos, replace would throw
        // std::out_of_range.
        items.replace(items.find(pail), pail.size(), "");
        farm_.data().write("xml/locations/items.xml", items);
        farm_.data().renew_resources();
    }

    tovek::harvora::Game& game() { return farm_.game(); }
    tovek::harvora::Zeda& farm() { return farm_.farm(); }
    farm_test::FarmGame& fixture() { return farm_; }

    // Item must be the class that belongs to the kind. A null from the catalogue or an item of
    // another class is a non-fatal failure, and the caller then gets null.
    template <class Item>
    std::shared_ptr<Item> create(const std::string& kind) {
        auto item = std::dynamic_pointer_cast<Item>(game().shop_items().create(kind));
        EXPECT_TRUE(item) << kind;
        return item;
    }

    // Declared before the farm so that it is already zero when the farm's constructor receives the
    // callback that counts in it.
    int bouquet_screens = 0;

private:
    farm_test::FarmGame farm_;
};

// The location document with another shop node in place of the fixture's.
inline std::string with_shop(const std::string& shop) {
    std::string document = farm_test::location_1_xml;
    const std::string fixture_shop = "<shop><buy items=\"ridges;water_storage;product_storage;well\"/></shop>";
    // Needs the fixture's node letter for letter; without a match replace throws
    // std::out_of_range.
    document.replace(document.find(fixture_shop), fixture_shop.size(), shop);
    return document;
}

// The location document with a text replaced.
inline std::string replaced(std::string document, const std::string& from, const std::string& to) {
    // Changes the first occurrence alone. A missing text fails the test but returns the document
    // unchanged, so the test runs on.
    const std::size_t at = document.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos)
        document.replace(at, from.size(), to);
    return document;
}

// Opaque and within the tolerance per channel: a picture blended by its alpha loses a little
// of its colour to the blend's rounding.
inline bool close_colour(std::uint32_t drawn, std::uint32_t expected, int tolerance = 2) {
    if (drawn >> 24 != expected >> 24)
        return false;
    for (int shift : {0, 8, 16}) {
        // Signed values, so that a difference can go below zero: 0x10 against 0x12 gives -2 and
        // passes the default tolerance, while 0x10 against 0x13 gives -3 and fails.
        const int a = static_cast<int>((drawn >> shift) & 0xFF);
        const int b = static_cast<int>((expected >> shift) & 0xFF);
        if (a - b > tolerance || b - a > tolerance)
            return false;
    }
    return true;
}

}  // namespace shop_test
