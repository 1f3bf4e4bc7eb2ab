/*
 * Renders picture and filled-rectangle controls into an 8 x 8 frame and compares the pixels with
 * an expected array. The fixture writes a skin and a resource manifest, registers image files with
 * a host, then creates the skin and loads the manifest's group. The tests cover where a picture
 * comes from, how it is cut to the control's size, and how a fill may reach outside its control.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "framework/display/MemoryImage.h"
#include "framework/widgets/WidgetFlags.h"
#include "tandry/controls/control_impl.h"
#include "tandry/skin/skin.h"
#include "tandry/controls/static_controls.h"
#include "tests/tandry/support/skin_resource_support.h"

namespace {

using namespace tovek::tandry;
using skin_test_support::coordinate_pixel;
using skin_test_support::fill_image;
using tovek::math::Dimensions2I;

// The logo and icon sizes are smaller than their image files (6 x 6 and 5 x 5), so cutting shows
// in the pixels. The icon has no path value on purpose.
const char* statics_skin_xml = R"(<root>
  <menu position="0; 0" dimensions="100; 100">
    <logo position="2; 3" dimensions="3; 2" path="img/logo.png"/>
    <icon position="1; 1" dimensions="4; 4"/>
    <other position="1; 1" dimensions="2; 2" path="img/other.png"/>
  </menu>
</root>)";

// The id equals the icon's skin path, which is how the control finds this image.
const char* statics_manifest_xml = R"(<ResourceManifest>
  <Resources id="Common"><Image id="root/menu/icon" path="data/img/icon.png" nopal="1"/></Resources>
</ResourceManifest>)";

class StaticControls : public ::testing::Test {
protected:
    void SetUp() override {
        set_skin_file(sandbox_.temp.write("skin_en.xml", statics_skin_xml));
        set_resource_list(sandbox_.temp.write("resources.xml", statics_manifest_xml));
        set_language("en");
        // The host has the images before the skin is created and the group is loaded.
        sandbox_.host.add_file("data/img/logo.png", 6, 6);
        sandbox_.host.add_file("data/img/other.png", 2, 2);
        sandbox_.host.add_file("data/img/icon.png", 5, 5);
        create_skin(&sandbox_.resources);
        skin()->load_resources("Common");
    }
    // Places the control at (x, y) in the frame and returns its 64 pixels row by row.
    static std::vector<std::uint32_t> drawn(Control& control, int x = 0, int y = 0) {
        return skin_test_support::rendered_pixels(control, 8, 8, x, y);
    }
    // An 8 x 8 frame holding the coordinate image cut to width x height at (x, y).
    static std::vector<std::uint32_t> cut_image(int x, int y, int width, int height) {
        // Zero stands for a pixel that nothing was drawn on.
        std::vector<std::uint32_t> pixels(64, 0u);
        // The source is read from its own top left corner. With (1, 1) and 3 x 2 the first pixel
        // lands at index 9 and the last at 2 * 8 + 3 = 19. The caller must keep x + width and y +
        // height within 8, as nothing is checked here.
        for (int row = 0; row < height; ++row)
            for (int column = 0; column < width; ++column)
                pixels[(y + row) * 8 + x + column] = coordinate_pixel(column, row);
        return pixels;
    }

    skin_test_support::ResourceSandbox sandbox_{"harvora-statics"};
};

TEST_F(StaticControls, ImageOfThePathValueCutToTheSkinSize) {
    StaticImage logo("root/menu/logo");
    EXPECT_TRUE(logo.is_layout_editable());
    ASSERT_NE(logo.image(), nullptr);
    EXPECT_EQ(logo.image_dimensions(), Dimensions2I(6, 6));
    // The size comes from the skin, not from the 6 x 6 image.
    EXPECT_EQ(logo.dimensions(), Dimensions2I(3, 2));
    EXPECT_EQ(drawn(logo, 1, 1), cut_image(1, 1, 3, 2));

    // A new size (as the layout editor sets it) resizes the spot with the control.
    logo.set_dimensions(Dimensions2I(4, 5));
    EXPECT_EQ(drawn(logo), cut_image(0, 0, 4, 5));

    // Without a "path" value, the image resource whose id is the skin path.
    StaticImage icon("root/menu/icon");
    ASSERT_NE(icon.image(), nullptr);
    // The same pointer the skin gives out, so the picture is shared and not loaded again for the
    // control.
    EXPECT_EQ(icon.image(), skin()->image("root/menu/icon"));
    EXPECT_EQ(drawn(icon), cut_image(0, 0, 4, 4));
}

TEST_F(StaticControls, ImageSetByHandAndByPath) {
    Control parent;
    // The parent is declared first, so it outlives its child.
    StaticImage blank(&parent);
    EXPECT_EQ(blank.image(), nullptr);
    const std::vector<std::uint32_t> clear(64, 0u);
    EXPECT_EQ(drawn(blank), clear);

    Lumo::MemoryImage picture;
    fill_image(picture, 3, 3, coordinate_pixel);
    blank.set_image(&picture);
    // A picture set by hand gives the control its size, unlike one set by path further down.
    EXPECT_EQ(blank.dimensions(), Dimensions2I(3, 3));
    EXPECT_EQ(drawn(blank), cut_image(0, 0, 3, 3));
    // Also drops the pointer to the local picture, which is destroyed before the control.
    blank.set_image(nullptr);
    EXPECT_EQ(blank.dimensions(), Dimensions2I(3, 3)) << "an empty image keeps the size";
    EXPECT_EQ(drawn(blank), clear);

    blank.set_image_path("root/menu/other");
    EXPECT_EQ(blank.image_path(), "root/menu/other");
    ASSERT_NE(blank.image(), nullptr);
    EXPECT_EQ(blank.image()->GetWidth(), 2);
    EXPECT_EQ(blank.dimensions(), Dimensions2I(3, 3)) << "the control keeps its own size";
    // The image is smaller than the 3 x 3 control, so the third row and column stay clear.
    EXPECT_EQ(drawn(blank), cut_image(0, 0, 2, 2));
    blank.set_scale(2.0f);
    EXPECT_EQ(blank.scale(), 2.0f);
}

TEST_F(StaticControls, FillRectFillsBeyondTheControlAndTakesItsSize) {
    // The cast gives the null argument the type of a parent pointer, which settles the
    // constructor.
    StaticFillRect dim(static_cast<Control*>(nullptr));
    dim.set_color(Lumo::Color(255, 0, 0, 255));
    // The rectangle is relative to the control and may start at negative coordinates; only its
    // width and height become the control's size.
    dim.set_rect(Lumo::Rect(-1, -1, 3, 3));
    EXPECT_EQ(dim.dimensions(), Dimensions2I(3, 3));
    EXPECT_EQ(dim.fill_rect(), Lumo::Rect(-1, -1, 3, 3));
    const std::vector<std::uint32_t> pixels = drawn(dim, 2, 2);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            // Drawn at (2, 2), the fill starts at 2 - 1 = 1 and ends before 1 + 3 = 4 on both
            // axes.
            const bool inside = x >= 1 && x < 4 && y >= 1 && y < 4;
            // Opaque red with alpha in the top byte.
            ASSERT_EQ(pixels[y * 8 + x], inside ? 0xFFFF0000u : 0u) << x << "," << y;
        }

    dim.set_mouse_transparent(true);
    // Each setting must move the mouse flag from one mask to the other; left in both, it would be
    // added and removed at once.
    EXPECT_EQ(dim.widget()->flagsMod.removeFlags, Lumo::FlagMouse);
    EXPECT_EQ(dim.widget()->flagsMod.addFlags, 0);
    dim.set_mouse_transparent(false);
    EXPECT_EQ(dim.widget()->flagsMod.addFlags, Lumo::FlagMouse);
    EXPECT_EQ(dim.widget()->flagsMod.removeFlags, 0);
}

}  // namespace
