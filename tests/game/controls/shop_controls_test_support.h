#pragma once
// The shop controls' tests: the farm fixture with the fonts, texts and places the popups read
// (every font a recording font: 10 pixels a character, 5 for a space, height 11, ascent 8),
// and events fed as the dispatcher makes them.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "game/world/game.h"
#include "tandry/controls/events.h"
#include "tandry/skin/skin.h"
#include "tests/game/zeda/farm_test_support.h"
#include "tests/support/recording_font.h"
#include "tests/tandry/support/controls_test_support.h"

namespace shop_controls_test {

inline constexpr const char* popup_fonts[] = {
    "root/font/default",   "root/font/default_text", "root/font/buy_vegetation",   "root/shop_large/font",
    "root/shop_medium/font", "root/button/normal/font", "root/button/normal/active_font"};

// The popups' fonts, labels and places on the farm fixture's skin: the picture box 60 x 40 at
// (10, 10), the title and price anchors at (100, 10) and (100, 30), the description box
// 120 x 40 at (100, 50).
inline void add_popup_skin(farm_test::FarmGame& farm) {
    // The farm fixture's skin reads its resources from the test resources it made.
    auto* resources = static_cast<tandry_test::TestResources*>(tovek::tandry::skin()->resource_manager());
    for (const char* id : popup_fonts) resources->add_font(id, new test_support::RecordingFont());
    auto* texts = tovek::tandry::skin();
    texts->set_text("root/delimiter/@text", L",");
    texts->set_text("root/button/buy/@label", L"Buy");
    texts->set_text("root/button/sell/@label", L"Sell");
    texts->set_text("root/button/cancel/@label", L"Cancel");
    const auto set_rect = [&farm](const std::string& group, const std::string& position, const std::string& size) {
        farm.skin().set(group, "position", position);
        farm.skin().set(group, "dimensions", size);
    };
    set_rect("root/buy_shop_item_screen/image_rect", "10; 10", "60; 40");
    set_rect("root/buy_shop_item_screen/item_name_text", "100; 10", "0; 0");
    set_rect("root/buy_shop_item_screen/item_price_text", "100; 30", "0; 0");
    set_rect("root/buy_shop_item_screen/item_desc_text", "100; 50", "120; 40");
    // The shop's statistics bar and day clock: transparent pictures, so that they leave the
    // shop's own pixels alone.
    for (const char* id : {"root/stat_back", "root/whether_time_ctrl/back", "root/whether_time_ctrl/fore",
                           "root/whether_time_ctrl/small_back", "root/whether_time_ctrl/small_fore",
                           "root/whether_time_ctrl/pointer"})
        farm.skin().add_image(id, farm_test::plain(4, 4, 0x00000000u));
}

class PopupWorld {
public:
    explicit PopupWorld(const std::string& location = farm_test::location_1_xml) : farm_(location) {
        add_popup_skin(farm_);
        game().set_money(1000);
    }

    void set(const std::string& group, const std::string& key, const std::string& value) {
        farm_.skin().set(group, key, value);
    }
    static void text(const std::string& path, const std::wstring& value) { tovek::tandry::skin()->set_text(path, value); }

    tovek::harvora::Game& game() { return farm_.game(); }
    tovek::harvora::Zeda& farm() { return farm_.farm(); }
    farm_test::FarmGame& fixture() { return farm_; }

    tovek::tandry::KeyPressEvent key(int code) { return tovek::tandry::KeyPressEvent(&feed_.input(), code, false); }
    tandry_test::EventFeed& feed() { return feed_; }

private:
    farm_test::FarmGame farm_;
    tandry_test::EventFeed feed_;
};

}  // namespace shop_controls_test
