/*
 * Tests a push button whose size and looks come from its label drawn in a skin's font. The fixture
 * registers fixed-cell fonts, then builds a control world from a skin document and a text
 * document; the tests make buttons by path into both. Events go straight to a button, and the
 * tests read its label, its size and single pixels of its current look. Since the fonts give 6 by
 * 10 units per character, sizes can be worked out by hand.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "framework/display/Graphics.h"
#include "framework/display/MemoryImage.h"
#include "tandry/buttons/string_push_button.h"
#include "tests/framework/widgets/fixed_font.h"
#include "tests/tandry/support/controls_test_support.h"
#include "tests/tandry/support/sound_test_support.h"

namespace {

using namespace tovek::tandry;
using tandry_test::ControlWorld;
using tandry_test::EventFeed;
using tovek::math::Dimensions2I;
using tovek::math::Point2I;

// No font is registered for root/fontless, and root/self carries its own colour and font, so it
// needs no style path.
const char* push_skin_xml = R"(<root>
  <style on_select_scale="0.5"><normal color="255; 0; 0"/><active color="0; 255; 0"/><disabled color="0; 0; 255"/></style>
  <ok position="5; 6"/>
  <self><normal color="9; 9; 9"/></self>
  <fontless position="1; 1"/>
</root>)";
const char* push_texts_xml = R"(<root><ok label="OK"/><other label="Cancel"/><self>Hi</self></root>)";

constexpr std::uint32_t push_red = 0xFFFF0000u;
constexpr std::uint32_t push_green = 0xFF00FF00u;
constexpr std::uint32_t push_blue = 0xFF0000FFu;

class StringPushButtonTest : public tandry_test::SoundFixture {
protected:
    void SetUp() override {
        SoundFixture::SetUp();
        resources_.add_font("root/style/font", new widgettest::FixedFont(6, 10, 8));
        resources_.add_font("root/self/font", new widgettest::FixedFont(6, 10, 8));
        world_ = std::make_unique<ControlWorld>(push_skin_xml, push_texts_xml, &resources_);
    }
    void TearDown() override {
        // The world was given a pointer to resources_, so it goes first, while the resources and
        // the base fixture are still up.
        world_.reset();
        SoundFixture::TearDown();
    }
    // The colour of the current look at a point, without alpha rounding: 0 when transparent.
    static std::uint32_t shown(StringPushButton& button, int x, int y) {
        Lumo::MemoryImage* image = button.current_image();
        if (!image)
            return 0;
        const std::uint32_t value = tandry_test::pixel(*image, x, y);
        // Forcing full alpha lets half-covered pixels compare by colour: 0x80FF0000 becomes
        // 0xFFFF0000.
        return value >> 24 == 0 ? 0 : (value | 0xFF000000u);
    }

    tandry_test::TestResources resources_;
    std::unique_ptr<ControlWorld> world_;
    EventFeed feed_;
};

TEST_F(StringPushButtonTest, StyleGivesTheLooksAndTheTextSize) {
    StringPushButton button(nullptr, "root/ok", "root/style");
    EXPECT_EQ(button.label(), L"OK");
    EXPECT_EQ(button.position(), Point2I(5, 6));
    EXPECT_EQ(button.dimensions(), Dimensions2I(12, 10));
    EXPECT_TRUE(button.is_layout_editable());
    // The fixed font fills a 5 x 8 cell per character from the top.
    EXPECT_EQ(shown(button, 0, 0), push_red);
    // Column 5 is the gap between two 5-wide cells, and row 8 lies below the 8 drawn rows.
    EXPECT_EQ(shown(button, 5, 0), 0u);
    EXPECT_EQ(shown(button, 0, 8), 0u);

    int clicks = 0;
    std::uint32_t look_at_click = 0;
    button.set_on_click([&] {
        ++clicks;
        look_at_click = shown(button, 0, 0);
    });
    button.on_event(feed_.move(6, 7));
    EXPECT_EQ(shown(button, 0, 0), push_green);
    button.on_event(feed_.make<SelectPressEvent>(6, 7));
    // The active look at half size about the centre (6, 5): cells now start at x 3, y 3.
    EXPECT_EQ(shown(button, 0, 0), 0u);
    EXPECT_TRUE(tandry_test::near_colour(shown(button, 3, 3), push_green));
    // The second cell ends at x 11, which halves about 6 to 8.5, so x 9 is outside the small look.
    EXPECT_EQ(shown(button, 9, 8), 0u);
    button.on_event(feed_.make<SelectReleaseEvent>(6, 7));
    EXPECT_EQ(clicks, 1);
    // The handler already sees the full-size active look: the release restores it before the click
    // is reported.
    EXPECT_EQ(look_at_click, push_green);

    // A new label while hovered shows the normal look until the next notification.
    button.set_label(L"Yes!");
    EXPECT_EQ(button.dimensions(), Dimensions2I(24, 10));
    EXPECT_EQ(shown(button, 0, 0), push_red);

    Lumo::MemoryImage canvas;
    canvas.CreateEmpty(30, 12);
    Lumo::Graphics graphics(&canvas);
    button.disable();
    button.on_draw(graphics);
    // Drawing does not add the button's position (5, 6): the first cell starts at the canvas
    // origin.
    EXPECT_TRUE(tandry_test::near_colour(tandry_test::pixel(canvas, 1, 1), push_blue));
}

TEST_F(StringPushButtonTest, LabelPathSkinPathAndEmptyLabels) {
    StringPushButton other(nullptr, "root/ok", "root/style", "root/other");
    EXPECT_EQ(other.label(), L"Cancel");
    // Six characters of 6 make 36, so the size follows the label from root/other.
    EXPECT_EQ(other.dimensions(), Dimensions2I(36, 10));

    StringPushButton self(nullptr, "root/self");
    EXPECT_EQ(self.label(), L"Hi");
    EXPECT_EQ(self.dimensions(), Dimensions2I(12, 10));

    self.set_label(L"");
    // An empty label loses its width but keeps the line height of 10.
    EXPECT_EQ(self.dimensions(), Dimensions2I(0, 10));
    EXPECT_EQ(self.current_image() == nullptr || self.current_image()->GetWidth() == 0, true);

    StringPushButton bare(nullptr);
    bare.set_label(L"abc");
    // Without a skin path there is no font, so even a set label measures nothing and has no look.
    EXPECT_EQ(bare.dimensions(), Dimensions2I(0, 0));
    EXPECT_EQ(bare.current_image(), nullptr);
}

TEST_F(StringPushButtonTest, MissingFontFailsTheConstruction) {
    try {
        StringPushButton button(nullptr, "root/fontless");
        FAIL() << "a button without a font was made";
    } catch (const std::exception& error) {
        // The font is looked up under the skin path with "/font" added.
        EXPECT_NE(std::string(error.what()).find("Font resource not found: root/fontless/font"), std::string::npos)
            << error.what();
    }
}

}  // namespace
