// The inactive-screen drawer of a covered screen, and pictures of screens, of the widget tree
// and of the display's frame.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "framework/display/Graphics.h"
#include "framework/display/MemoryImage.h"
#include "framework/widgets/WidgetManager.h"
#include "tandry/screens/basic_screen.h"
#include "tandry/base/draw_utils.h"
#include "tandry/screens/inactive_screen_drawer.h"
#include "tandry/skin/resource_manager.h"
#include "tandry/screens/root_control.h"
#include "tandry/screens/screen_system.h"
#include "tandry/skin/skin.h"
#include "tandry/controls/static_controls.h"
#include "tests/support/picture_files.h"
#include "tests/tandry/support/fx_skin_fixture.h"

namespace {

using namespace tovek::tandry;
using skin_test_support::pixel_at;
using tovek::math::Dimensions2I;
using tovek::math::Point2I;

// The patch covers x 8 to 23 and y 8 to 15 of the menu, so the tests read pixel (10, 10) for the
// patch and pixel (30, 40) for bare background.
const char* drawer_skin_xml = R"(<root>
  <menu position="0; 0" dimensions="64; 48"><patch position="8; 8" dimensions="16; 8"/></menu>
  <shop position="0; 0" dimensions="64; 48"/>
  <fast position="0; 0" dimensions="64; 48"/>
  <dialog position="0; 0" dimensions="20; 10"/>
</root>)";

// One case per screen: the menu fades in over half a second, the shop has an entry that is
// switched off, "fast" has a time of 0, and the dialog has no entry at all.
const char* drawer_common_xml = R"(<root>
  <menu><InactiveScreenDrawer><BlackAndWhite enabled="true" alpha_inc_time="0.5"/></InactiveScreenDrawer></menu>
  <shop><InactiveScreenDrawer><BlackAndWhite enabled="false"/></InactiveScreenDrawer></shop>
  <fast><InactiveScreenDrawer><BlackAndWhite enabled="true" alpha_inc_time="0"/></InactiveScreenDrawer></fast>
</root>)";

// Only the menu has an image; its path must match the file that SetUp() adds to the host.
const char* drawer_manifest_xml = R"(<ResourceManifest>
  <Resources id="root/menu"><Image id="root/menu/background" path="data/img/menu.png" nopal="1"/></Resources>
  <Resources id="root/shop"/>
  <Resources id="root/fast"/>
  <Resources id="root/dialog"/>
</ResourceManifest>)";

// A screen with a red patch over its background.
class PatchedScreen : public BasicScreen {
public:
    // The base class is built before the members, so control() can already serve as the patch's
    // parent.
    PatchedScreen(ScreenSystem* system, const std::string& skin_path)
        : BasicScreen(system, skin_path), patch(control(), skin_path + "/patch") {
        // The rectangle is relative to the patch, not to the screen: 16 by 8 from (0, 0) still
        // paints screen pixel (10, 10), because the skin puts the patch at (8, 8).
        patch.set_rect(Lumo::Rect(0, 0, patch.dimensions().width, patch.dimensions().height));
        patch.set_color(Lumo::Color(200, 20, 20));
    }
    StaticFillRect patch;
};

class InactiveDrawer : public fx_test::SkinFixture {
protected:
    // The manifest and the image are in place before make_skins() is handed the resource manager.
    // Image, screen and widget manager all measure 64 by 48, so a picture of a screen fills a
    // whole test frame.
    void SetUp() override {
        temp_.write("properties/resources.xml", drawer_manifest_xml);
        host_.add_file("data/img/menu.png", 64, 48);
        set_screen_dimensions(64, 48);
        make_skins(drawer_skin_xml, drawer_common_xml, &resources_);
        manager_.width = 64;
        manager_.height = 48;
    }
    // One screen step and one widget update (0.01 s for the controls).
    void step() {
        // The queued push or pop is handled first, so the widget update after it already finds the
        // menu covered or on top; one step() is enough to take or drop the picture.
        system_.calculate();
        manager_.UpdateAllWidgets();
    }
    // Null when the control has no drawer or one of another type, so the tests check the result
    // before relying on it. The control keeps ownership.
    static InactiveScreenDrawer_BlackAndWhite* drawer_of(BasicScreen& screen) {
        return dynamic_cast<InactiveScreenDrawer_BlackAndWhite*>(screen.control()->inactive_drawer().get());
    }

    // The system holds pointers to the two members above it, so it must stay declared last: it is
    // then built after them and destroyed before them.
    ResourceManager resources_{&host_};
    Lumo::WidgetManager manager_{nullptr};
    ScreenSystem system_{&manager_, &resources_};
};

TEST_F(InactiveDrawer, MadeOnlyWhereTheSkinEnablesIt) {
    PatchedScreen menu(&system_, "root/menu");
    BasicScreen shop(&system_, "root/shop");
    BasicScreen dialog(&system_, "root/dialog");
    EXPECT_TRUE(make_inactive_screen_drawer(&menu));
    EXPECT_FALSE(make_inactive_screen_drawer(&shop)) << "\"enabled\" false";
    EXPECT_FALSE(make_inactive_screen_drawer(&dialog)) << "no entry";
    const auto drawer = make_inactive_screen_drawer(&menu);
    EXPECT_EQ(drawer->parent(), menu.control());
    EXPECT_EQ(drawer->position(), Point2I(0, 0));
    EXPECT_EQ(drawer->dimensions(), Dimensions2I(64, 48));
}

// Covered by a modal dialog, the menu shows a grey picture of itself (background included),
// faded in by 255 / 0.5 per second; uncovered, the picture goes.
TEST_F(InactiveDrawer, GreyPictureFadesInWhileCoveredAndGoesWhenOnTop) {
    PatchedScreen menu(&system_, "root/menu");
    BasicScreen dialog(&system_, "root/dialog");
    system_.push_screen(&menu);
    step();
    InactiveScreenDrawer_BlackAndWhite* drawer = drawer_of(menu);
    ASSERT_NE(drawer, nullptr);
    EXPECT_EQ(drawer->grey_image(), nullptr) << "nothing while the menu is on top";
    // Reference picture taken while nothing covers the menu, turned grey with the same conversion
    // the drawer's picture is compared against.
    const std::unique_ptr<Lumo::MemoryImage> plain = create_screen_image(menu);
    convert_to_grey(*plain);
    const std::uint32_t background_grey = pixel_at(*plain, 30, 40);
    // Rules out opaque black, so the later comparison with the drawer's picture cannot hold merely
    // because both are black there.
    EXPECT_NE(background_grey, 0xFF000000u);

    system_.push_modal_screen(&dialog);
    step();
    ASSERT_NE(drawer->grey_image(), nullptr);
    // 255 / 0.5 is 510 per second, and one update of 0.01 s adds 5.1.
    EXPECT_FLOAT_EQ(drawer->alpha(), 5.1f) << "the capture's update adds the first step";
    Lumo::MemoryImage* grey = const_cast<Lumo::MemoryImage*>(drawer->grey_image());
    EXPECT_EQ(pixel_at(*grey, 30, 40), background_grey) << "the background is in the picture";
    // The patch colour (200, 20, 20) averages to 240 / 3 = 80, which is 0x50 in each channel.
    EXPECT_EQ(pixel_at(*grey, 10, 10), 0xFF505050u);
    EXPECT_TRUE(drawer->is_visible()) << "shown again after the picture was taken";
    // 60 more steps would add 306 to the 5.1, well past 255, so this also proves the upper limit.
    for (int i = 0; i < 60; ++i)
        step();
    EXPECT_EQ(drawer->alpha(), 255.0f) << "held at 255";

    Lumo::MemoryImage frame;
    frame.CreateEmpty(64, 48);
    frame.ClearPixels();
    Lumo::Graphics graphics(&frame);
    // At full alpha the drawer must give the same bytes as drawing its grey picture directly onto
    // an equally cleared frame.
    drawer->draw(graphics);
    Lumo::MemoryImage expected;
    expected.CreateEmpty(64, 48);
    expected.ClearPixels();
    Lumo::Graphics direct(&expected);
    draw_image_alpha(direct, grey, Point2I(0, 0), 255);
    EXPECT_EQ(std::memcmp(frame.GetBits(), expected.GetBits(), 64 * 48 * 4), 0);
    // The byte comparison would also pass if neither side had drawn anything; a non-zero pixel
    // excludes that.
    EXPECT_NE(pixel_at(frame, 30, 40), 0u);

    system_.pop_screen();
    step();
    EXPECT_EQ(drawer->grey_image(), nullptr);
    EXPECT_EQ(drawer->alpha(), 255.0f) << "the alpha stays until the next picture";
    // Covering the menu a second time must restart the fade: the alpha still reads 255 here and
    // has to drop to 5.1.
    system_.push_modal_screen(&dialog);
    step();
    EXPECT_FLOAT_EQ(drawer->alpha(), 5.1f) << "a fresh picture fades in from transparent";
    // Takes the dialog off while both screens still exist; they are locals and die before the
    // fixture's system.
    system_.pop_screen();
    step();
}

TEST_F(InactiveDrawer, AnIncreaseTimeOfZeroShowsThePictureAtOnce) {
    BasicScreen fast(&system_, "root/fast");
    BasicScreen dialog(&system_, "root/dialog");
    system_.push_screen(&fast);
    step();
    system_.push_modal_screen(&dialog);
    step();
    ASSERT_NE(drawer_of(fast), nullptr);
    // With a time of 0 the first update after covering already gives 255, where the menu would
    // have 5.1.
    EXPECT_EQ(drawer_of(fast)->alpha(), 255.0f);
    system_.pop_screen();
    step();
}

TEST_F(InactiveDrawer, PicturesOfAScreenAndOfTheTree) {
    PatchedScreen menu(&system_, "root/menu");
    system_.push_screen(&menu);
    step();
    // The picture is taken of a hidden screen: background and patch must still appear in it, and
    // the control must be hidden again afterwards.
    menu.control()->hide();
    const std::unique_ptr<Lumo::MemoryImage> picture = create_screen_image(menu);
    EXPECT_FALSE(menu.control()->is_visible()) << "the visibility is restored";
    ASSERT_EQ(picture->GetWidth(), 64);
    EXPECT_NE(pixel_at(*picture, 30, 40), 0xFF000000u) << "the background";
    // The patch colour unconverted: 200 is 0xC8 and 20 is 0x14, with full alpha in the top byte.
    EXPECT_EQ(pixel_at(*picture, 10, 10), 0xFFC81414u);
    menu.control()->set_visible(true);

    // Without an application the tree picture has no size; the golden picture is the screen's.
    displaytest::Picture shot{64, 48, std::vector<std::uint32_t>(picture->GetBits(), picture->GetBits() + 64 * 48)};
    EXPECT_EQ(displaytest::golden_difference(std::string(HARVORA_TEST_FIXTURES) + "/tandry/inactive_menu_picture.png", shot),
              "");
}

}  // namespace
