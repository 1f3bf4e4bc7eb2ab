// Cursor kinds and the cursor manager: the kind table, pictures and framework cursors per kind,
// the weapon's cursor, a kind set twice, the kind following the framework cursor, the release
// of the pictures, and the cursor drawn last into each presented frame without leaving a copy.
#include "game/base/cursor_manager.h"

#include <gtest/gtest.h>

#include <optional>

#include "framework/display/Image.h"
#include "framework/widgets/WidgetManager.h"
#include "game/base/cursor_kinds.h"
#include "game/base/resource_cache.h"
#include "platform/presentation.h"
#include "tandry/properties/property_manager_registry.h"
#include "tests/game/app/game_app_test_support.h"
#include "tests/support/kept_presented_frames.h"

namespace {

using namespace tovek::harvora;

// Numbers without a kind of their own (0, 10, 12 and -1) must give an empty name and framework
// cursor 11, the one for no cursor, instead of failing.
TEST(CursorKinds, EveryKindHasItsNameAndFrameworkCursor) {
    const struct {
        int kind;
        const char* name;
        int framework_cursor;
    } cases[] = {
        {0, "", 11},        {1, "normal", 0},      {2, "gather_product", 1}, {3, "select", 1},
        {4, "select_helper", 1}, {5, "pour", 10}, {6, "attack", 5},         {7, "buy", 1},
        {8, "sell", 1},     {9, "talk", 1},        {10, "", 11},             {12, "", 11},
        {-1, "", 11},
    };
    for (const auto& c : cases) {
        const auto kind = static_cast<CursorKind>(c.kind);
        EXPECT_EQ(cursor_kind_name(kind), c.name) << c.kind;
        EXPECT_EQ(cursor_kind_framework_cursor(kind), c.framework_cursor) << c.kind;
    }
}

class CursorTest : public game_app_test::GameAppFixture {
protected:
    void SetUp() override {
        GameAppFixture::SetUp();
        start_app();
        tovek::tandry::lang_property_manager()->open("xml/properties_en.xml");
    }
    void TearDown() override {
        // The app goes first, while everything the base fixture set up for it is still there.
        app_.reset();
        GameAppFixture::TearDown();
    }
    CursorManager& cursors() { return app_->cursor_manager(); }
    // One pixel is enough to tell the pictures apart, as each is filled with a single colour; 0
    // means that no picture is current.
    std::uint32_t current_colour() {
        const CursorManager::CursorData* data = cursors().current();
        return data && data->image ? static_cast<std::uint32_t>(data->image->GetPixel(0, 0).ToInt()) : 0u;
    }
    static std::uint32_t colour_of(const char* name) {
        for (const auto& picture : game_app_test::cursor_pictures())
            if (std::string(picture.name) == name) return picture.argb;
        return 0;
    }

    ResourceManager& cache() { return app_->resource_cache(); }
};

TEST_F(CursorTest, EachKindShowsItsPictureAndSetsItsFrameworkCursor) {
    cursors().set_enabled(true);
    EXPECT_EQ(cursors().kind(), cursor_normal) << "switching on applies the normal kind";
    EXPECT_EQ(cursors().cursors().size(), 9u) << "the pictures of kinds 1 to 9";
    // Kinds 1 to 9 are the ones with a picture. The framework cursor is compared as well, since
    // several kinds share one and it alone would not tell them apart.
    for (int number = 1; number <= 9; ++number) {
        const auto kind = static_cast<CursorKind>(number);
        cursors().set_kind(kind);
        EXPECT_EQ(cursors().kind(), kind);
        EXPECT_EQ(app_->GetCursor(), cursor_kind_framework_cursor(kind)) << kind;
        EXPECT_EQ(current_colour(), colour_of(cursor_kind_name(kind).c_str())) << kind;
    }
    cursors().set_position({100, 50});
    cursors().set_kind(cursor_pour);
    // The position plus the hot spot gives the corner: 100 - 2 = 98 and 50 - 3 = 47, with a
    // picture of 8 x 8.
    EXPECT_EQ(cursors().drawn_rect(), Lumo::Rect(98, 47, 8, 8)) << "the hot spot of \"pour\"";
    cursors().set_kind(static_cast<CursorKind>(12));
    EXPECT_EQ(app_->GetCursor(), framework_cursor_none);
    EXPECT_EQ(cursors().drawn_rect(), std::nullopt) << "no picture for an unknown kind";
}

TEST_F(CursorTest, TheAttackKindShowsTheWeaponsCursorWhenOneIsSet) {
    cursors().set_enabled(true);
    // The weapon changes only the picture of the attack kind; the framework cursor stays that of
    // an attack, as checked below.
    cursors().set_weapon_cursor("hoe");
    cursors().set_kind(cursor_attack);
    EXPECT_EQ(current_colour(), colour_of("hoe"));
    EXPECT_EQ(app_->GetCursor(), framework_cursor_size_all);
    // Another kind is set in between because setting the same kind again does nothing, and the
    // cleared weapon would go unnoticed.
    cursors().set_kind(cursor_normal);
    cursors().set_weapon_cursor("");
    cursors().set_kind(cursor_attack);
    EXPECT_EQ(current_colour(), colour_of("attack"));
    EXPECT_EQ(app_->GetCursor(), framework_cursor_size_all);
}

TEST_F(CursorTest, TheSameKindTwiceChangesNothingAndAnUnloadedKindShowsAtOnce) {
    // Switched off, no picture is loaded yet: the first call loads it.
    cursors().set_kind(cursor_sell);
    EXPECT_EQ(current_colour(), colour_of("sell"));
    EXPECT_EQ(app_->GetCursor(), framework_cursor_hand);
    // A marker that no kind here uses: if the second call applied the kind again, the cursor would
    // be back at the hand.
    app_->SetCursor(3);
    cursors().set_kind(cursor_sell);
    EXPECT_EQ(app_->GetCursor(), 3) << "the same kind again changes nothing";
    cursors().set_kind(cursor_pour);
    EXPECT_EQ(app_->GetCursor(), framework_cursor_wait);
}

TEST_F(CursorTest, ADrawFollowsTheFrameworkCursorAButtonSet) {
    cursors().set_enabled(true);
    cursors().set_kind(cursor_pour);
    Lumo::Graphics graphics(app_->widgetManager->screenImage);
    // The rows build on each other. A draw follows framework cursor 1 to "select" and 0 to
    // "normal"; any other here keeps the kind of the row before, so 2 stays at normal and 10 stays
    // at select, although 10 belongs to "pour".
    const struct {
        int framework_cursor;
        int kind;
    } cases[] = {{1, cursor_select}, {0, cursor_normal}, {2, cursor_normal}, {1, cursor_select}, {10, cursor_select}};
    for (const auto& c : cases) {
        app_->SetCursor(c.framework_cursor);
        cursors().draw(graphics);
        EXPECT_EQ(cursors().kind(), c.kind) << c.framework_cursor;
    }
    cursors().set_enabled(false);
    app_->SetCursor(1);
    cursors().set_kind(cursor_pour);
    cursors().draw(graphics);
    EXPECT_EQ(cursors().kind(), cursor_pour) << "switched off, nothing follows";
}

TEST_F(CursorTest, SwitchingOffDropsThePicturesAndReleasesTheirGroup) {
    cursors().set_enabled(true);
    EXPECT_EQ(cache().group_size("cursor"), 9u);
    cursors().set_enabled(false);
    EXPECT_FALSE(cursors().enabled());
    // The cache's group and the manager's own table are checked apart, since both keep track of
    // the pictures and both must be empty after switching off.
    EXPECT_EQ(cache().group_size("cursor"), 0u);
    EXPECT_TRUE(cursors().cursors().empty());
    EXPECT_EQ(cursors().current(), nullptr);
    EXPECT_EQ(cursors().drawn_rect(), std::nullopt);
}

TEST_F(CursorTest, TheCursorIsDrawnLastAndAMoveLeavesNoCopyBehind) {
    const test_support::KeptPresentedFrames kept;  // the frames presented are read back
    game_app_test::FillScreen screen(*app_, 0xFF204060u);
    app_->zeda_screen_system().push_screen(&screen);
    app_->zeda_screen_system().calculate();
    // Off the stack again however the test ends.
    struct PopAtEnd {
        App& app;
        // A failed ASSERT leaves the test early, and this still runs. Declared after the screen,
        // the guard is destroyed before it, so the stack lets go of a screen that still exists;
        // calculate carries out the requested pop.
        ~PopAtEnd() {
            app.zeda_screen_system().pop_screen();
            app.zeda_screen_system().calculate();
        }
    } pop{*app_};
    cursors().set_enabled(true);
    cursors().set_kind(cursor_pour);  // hot spot (-2, -3)

    // Draws the whole widget tree and presents it. A frame that was not kept comes back empty,
    // which the size checks below catch before a pixel is read.
    auto present = [&] {
        app_->widgetManager->MarkTreeDirty();
        app_->widgetManager->DrawWidgetTree();
        app_->RedrawScreen(nullptr);
        return platform::last_presented_frame(app_->mainWindow).value_or(platform::Frame{});
    };
    auto pixel = [](const platform::Frame& frame, int x, int y) {
        // Rows lie one after another: in a frame 800 wide, pixel (98, 97) is entry 97 * 800 + 98 =
        // 77698. The alpha byte is masked off, as only the colour is compared.
        return frame.argb[static_cast<std::size_t>(y) * frame.width + x] & 0xFFFFFFu;
    };
    const std::uint32_t pour = colour_of("pour") & 0xFFFFFFu;
    cursors().set_position({100, 100});
    const platform::Frame first = present();
    ASSERT_EQ(first.argb.size(), static_cast<std::size_t>(app_->width) * app_->height) << "no frame was kept";
    // The screen's colour as the fill made it.
    const std::uint32_t ground = pixel(first, 0, 0);
    // At (100, 100) the picture covers x 98 to 105 and y 97 to 104: its first and last pixels are
    // checked, then the one just past the right edge.
    EXPECT_EQ(pixel(first, 98, 97), pour) << "drawn over the screen";
    EXPECT_EQ(pixel(first, 105, 104), pour);
    EXPECT_EQ(pixel(first, 106, 104), ground);

    // Only the cursor moves: the screen is not drawn again, the frame is presented anew.
    cursors().set_position({300, 200});
    EXPECT_TRUE(app_->customCursorDirty) << "the move asks for a present";
    // Without a new draw of the widget tree, the old place can be right only if the cursor was
    // drawn into the presented frame and not into the image the widgets keep.
    app_->RedrawScreen(nullptr);
    const platform::Frame second = platform::last_presented_frame(app_->mainWindow).value_or(platform::Frame{});
    ASSERT_EQ(second.argb.size(), first.argb.size()) << "no frame was kept";
    EXPECT_EQ(pixel(second, 98, 97), ground) << "no copy left at the old place";
    EXPECT_EQ(pixel(second, 105, 104), ground);
    EXPECT_EQ(pixel(second, 298, 197), pour);
    // Goes over the whole frame, since a stray copy could lie anywhere. At (300, 200) the cursor
    // covers x 298 to 305 and y 197 to 204; the loop stops at the first wrong pixel, as one
    // failure tells enough.
    for (std::size_t i = 0; i < second.argb.size(); ++i) {
        const int x = static_cast<int>(i % second.width);
        const int y = static_cast<int>(i / second.width);
        const bool under_cursor = x >= 298 && x < 306 && y >= 197 && y < 205;
        if ((second.argb[i] & 0xFFFFFFu) != (under_cursor ? pour : ground)) {
            ADD_FAILURE() << "pixel " << x << ", " << y;
            break;
        }
    }

    cursors().set_enabled(false);
    // Again only a present: the cursor must vanish without the screen being drawn anew.
    app_->RedrawScreen(nullptr);
    const platform::Frame third = platform::last_presented_frame(app_->mainWindow).value_or(platform::Frame{});
    ASSERT_EQ(third.argb.size(), first.argb.size()) << "no frame was kept";
    EXPECT_EQ(pixel(third, 298, 197), ground) << "switched off";
}

}  // namespace
