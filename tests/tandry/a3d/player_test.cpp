// The player installed into the layer below: skins load ".a3d" files through it and a screen's
// background is advanced and drawn through it, frame by frame equal to the golden pictures; the
// 3-D renderer receives the triangles; and the fuzz target's seed files are the builder's.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "framework/display/Graphics.h"
#include "framework/display/MemoryImage.h"
#include "framework/widgets/WidgetManager.h"
#include "tandry/a3d/a3d_file.h"
#include "tandry/a3d/animation.h"
#include "tandry/a3d/animation_render.h"
#include "tandry/a3d/mesh_animation_player.h"
#include "tandry/a3d/texture_cache.h"
#include "tandry/controls/control_impl.h"
#include "tandry/controls/static_controls.h"
#include "tandry/screens/basic_screen.h"
#include "tandry/screens/root_control.h"
#include "tandry/screens/screen_system.h"
#include "tandry/skin/skin.h"
#include "tests/framework/display/renderer_test_support.h"
#include "tests/support/picture_files.h"
#include "tests/support/recorded_message_boxes.h"
#include "tests/tandry/a3d/a3d_builder.h"
#include "tests/tandry/a3d/a3d_test_support.h"

namespace {

using a3d_test::Sandbox;
namespace a3d = tovek::tandry::a3d;
namespace tandry = tovek::tandry;

const char* player_common_xml = R"(<root>
  <menu><backgroundA3D-image path="a3d/test/scene.a3d"/></menu>
  <pause><backgroundA3D-image path="data/a3d/test/scene"/></pause>
  <mesh path="a3d/test/scene.a3d"/>
  <gone path="a3d/gone/gone.a3d"/>
</root>)";
const char* player_main_xml = R"(<root>
  <menu position="0; 0" dimensions="800; 600"/>
  <pause position="0; 0" dimensions="800; 600"/>
</root>)";
const char* player_manifest_xml = R"(<ResourceManifest>
  <Resources id="Common"/>
  <Resources id="root/menu"/>
  <Resources id="root/pause"/>
</ResourceManifest>)";

// Installs the player for the test's life and takes it out again.
class InstalledPlayer {
public:
    InstalledPlayer() { a3d::install_mesh_animation_player(); }
    ~InstalledPlayer() { a3d::uninstall_mesh_animation_player(); }
    InstalledPlayer(const InstalledPlayer&) = delete;
    InstalledPlayer& operator=(const InstalledPlayer&) = delete;
};

class PlainScreen : public tandry::BasicScreen {
public:
    using BasicScreen::BasicScreen;
};

// The scene's files, the skins naming them and a screen system to put screens on.
class PlayerScreens : public ::testing::Test {
protected:
    PlayerScreens() {
        a3d::a3d_texture_cache().clear();
        EXPECT_TRUE(a3d_build::write_test_scene(sandbox_.temp.file("data/a3d/test/scene.a3d")));
        manager_.width = 800;
        manager_.height = 600;
    }

    Sandbox sandbox_{player_common_xml, player_main_xml, player_manifest_xml};
    Lumo::WidgetManager manager_{nullptr};
    tandry::ScreenSystem system_{&manager_, sandbox_.resources.get()};
};

TEST_F(PlayerScreens, InstallingSetsBothSeamsAndUninstallingLetsEverythingGo) {
    std::weak_ptr<a3d::Animation> cached;
    {
        const InstalledPlayer player;
        ASSERT_NE(tandry::mesh_animation_loader(), nullptr);
        ASSERT_NE(tandry::background_animation_driver(), nullptr);
        cached = tandry::skin()->shared_a3d_animation("data/a3d/test/scene.a3d");
        ASSERT_FALSE(cached.expired());
        EXPECT_EQ(tandry::skin()->shared_a3d_animation("data/a3d/test/scene.a3d"), cached.lock()) << "cached per path";
        EXPECT_GT(a3d::a3d_texture_cache().size(), 0u);
    }
    EXPECT_EQ(tandry::mesh_animation_loader(), nullptr);
    EXPECT_EQ(tandry::background_animation_driver(), nullptr);
    EXPECT_TRUE(cached.expired()) << "the skins let their animations go";
    EXPECT_EQ(a3d::a3d_texture_cache().size(), 0u);
}

TEST_F(PlayerScreens, SkinsLoadThroughThePlayerWithTheirReportModes) {
    const InstalledPlayer player;
    const test_support::RecordedMessageBoxes boxes;
    const auto render = tandry::common_skin()->load_a3d_from_path("root/mesh");
    ASSERT_TRUE(render);
    EXPECT_TRUE(render->has_animation());
    EXPECT_EQ(render->animation()->nodes().size(), 4u);

    // A missing texture: the uncached load from a "path" entry shows a box, the cached
    // lookup stays silent.
    sandbox_.temp.write("data/a3d/gone/gone.a3d", sandbox_.temp.read("data/a3d/test/scene.a3d"));
    EXPECT_TRUE(tandry::skin()->shared_a3d_animation("data/a3d/gone/gone.a3d"));
    EXPECT_TRUE(platform::shown_message_boxes().empty());
    a3d::a3d_texture_cache().clear();
    EXPECT_TRUE(tandry::common_skin()->load_a3d_from_path("root/gone")->has_animation());
    EXPECT_FALSE(platform::shown_message_boxes().empty());
}

TEST_F(PlayerScreens, AScreenBackgroundIsLoadedAdvancedAndDrawn) {
    const InstalledPlayer player;
    for (const char* path : {"root/menu", "root/pause"}) {
        SCOPED_TRACE(path);
        PlainScreen screen(&system_, path);
        tandry::ScreenControl& root = *screen.control();
        ASSERT_TRUE(root.has_a3d_background());
        a3d::AnimationRender& render = *root.a3d_background();
        root.on_calculate(0.5f);
        root.on_calculate(0.25f);
        EXPECT_FLOAT_EQ(render.time(), 0.75f);
        render.set_position(40, 40);
        Lumo::MemoryImage frame;
        frame.CreateEmpty(800, 600);
        Lumo::Graphics graphics(&frame);
        root.on_draw(graphics);
        EXPECT_EQ(render.position(), tovek::math::Point2F(0, 0)) << "drawn at the control's corner";
        EXPECT_EQ(render.animation()->chunk_time(), 0.75f);
    }
}

TEST_F(PlayerScreens, TheBackgroundDrawsTheGoldenFrames) {
    const InstalledPlayer player;
    PlainScreen screen(&system_, "root/menu");
    tandry::ScreenControl& root = *screen.control();
    ASSERT_TRUE(root.has_a3d_background());
    const struct {
        float step;  // seconds before the frame
        const char* name;
    } frames[] = {{0.0f, "scene_0.00"}, {1.25f, "scene_1.25"}, {1.25f, "scene_2.50"}};
    for (const auto& f : frames) {
        SCOPED_TRACE(f.name);
        if (f.step > 0) root.on_calculate(f.step);
        // An opaque black screen, so what blends shows in the colours.
        Lumo::MemoryImage frame;
        const std::vector<std::uint32_t> black(800 * 600, 0xFF000000u);
        frame.SetBits(black.data(), 800, 600);
        Lumo::Graphics graphics(&frame);
        root.on_draw(graphics);
        displaytest::Picture picture;
        picture.width = 800;
        picture.height = 600;
        picture.argb.assign(frame.GetBits(), frame.GetBits() + 800 * 600);
        EXPECT_EQ(displaytest::golden_difference(std::string(HARVORA_TEST_FIXTURES) + "/tandry/a3d/" + f.name + ".png",
                                                 picture),
                  "");
    }
}

// A screen that draws steadily marks only where its background moved; every frame drawn that
// way is the frame a whole redraw gives, and the parts that did not move are not drawn again.
class SteadyScreen : public tandry::BasicScreen {
public:
    using BasicScreen::BasicScreen;
    bool draws_steadily() const override { return true; }
};

TEST_F(PlayerScreens, ASteadyScreenRedrawsWhereItsBackgroundMovedAsAWholeRedrawDoes) {
    const InstalledPlayer player;
    Lumo::MemoryImage screen_image;
    screen_image.CreateEmpty(800, 600);
    manager_.screenImage = &screen_image;
    manager_.partialRedraws = true;
    // Opaque black under the screen, so that every frame paints every pixel.
    tandry::StaticFillRect ground{std::string()};
    ground.set_rect(Lumo::Rect(0, 0, 800, 600));
    ground.set_color(Lumo::Color(0, 0, 0));
    manager_.AddChild(ground.widget());
    SteadyScreen screen(&system_, "root/menu");
    system_.push_screen(&screen);
    system_.calculate();
    ASSERT_TRUE(screen.control()->has_a3d_background());
    // Past the keys of the turn, the fade, the morph and the scroll: the texture frames go on.
    screen.control()->on_calculate(4.5f);
    manager_.UpdateAllWidgets();
    manager_.DrawWidgetTree();
    EXPECT_TRUE(screen.control()->widget()->reportsOwnChanges);
    int partial = 0;
    // Off, a draw redraws the marked top-level widgets whole, over what the last draw left (here
    // the screen over its own last frame, not over the ground): only on are frames compared.
    const auto draw_updates = [&](int count, bool compare) {
        for (int update = 1; update <= count; ++update) {
            SCOPED_TRACE(update);
            manager_.UpdateAllWidgets();
            if (!manager_.DrawWidgetTree())
                continue;
            partial += manager_.lastDrawPartial ? 1 : 0;
            if (!compare)
                continue;
            Lumo::MemoryImage whole;
            whole.CreateEmpty(800, 600);
            Lumo::Graphics graphics(&whole);
            manager_.DrawTreeInto(&graphics);
            ASSERT_TRUE(std::equal(whole.GetBits(), whole.GetBits() + 800 * 600, screen_image.GetBits()));
        }
    };
    draw_updates(8, true);
    EXPECT_GT(partial, 0);
    // Switched off, the background's pictures are not compared and the control is marked whole;
    // switched on again, the regions start from a whole redraw, not from the picture kept before.
    manager_.partialRedraws = false;
    partial = 0;
    {
        SCOPED_TRACE("off");
        draw_updates(3, false);
    }
    EXPECT_FALSE(screen.control()->widget()->reportsOwnChanges);
    EXPECT_EQ(partial, 0);
    manager_.partialRedraws = true;
    {
        SCOPED_TRACE("on again");
        draw_updates(8, true);
    }
    EXPECT_TRUE(screen.control()->widget()->reportsOwnChanges);
    EXPECT_GT(partial, 0);
    manager_.RemoveChild(ground.widget());
    manager_.screenImage = nullptr;
}

// While the background turns, fades and scrolls by less than a pixel an update, every frame is
// the animation rendered at the background's time, pixel for pixel, partial redraws and all.
TEST_F(PlayerScreens, EveryFrameShowsTheBackgroundAtItsTime) {
    const InstalledPlayer player;
    Lumo::MemoryImage screen_image;
    screen_image.CreateEmpty(800, 600);
    manager_.screenImage = &screen_image;
    manager_.partialRedraws = true;
    tandry::StaticFillRect ground{std::string()};
    ground.set_rect(Lumo::Rect(0, 0, 800, 600));
    ground.set_color(Lumo::Color(0, 0, 0));
    manager_.AddChild(ground.widget());
    SteadyScreen screen(&system_, "root/menu");
    system_.push_screen(&screen);
    system_.calculate();
    ASSERT_TRUE(screen.control()->has_a3d_background());
    const a3d::AnimationRender& render = *screen.control()->a3d_background();
    int partial = 0;
    for (int update = 0; update < 12; ++update) {
        SCOPED_TRACE(update);
        manager_.UpdateAllWidgets();
        manager_.DrawWidgetTree();
        partial += manager_.lastDrawPartial ? 1 : 0;
        Lumo::MemoryImage live;
        const std::vector<std::uint32_t> black(800 * 600, 0xFF000000u);
        live.SetBits(black.data(), 800, 600);
        Lumo::Graphics graphics(&live);
        render.animation()->render(graphics, render.matrix(), render.time(), 255, 255, 255, 255, -1, -1);
        ASSERT_TRUE(std::equal(live.GetBits(), live.GetBits() + 800 * 600, screen_image.GetBits()))
            << "at " << render.time() << " s";
    }
    EXPECT_GT(partial, 0) << "redrawn where the background changed";
    manager_.RemoveChild(ground.widget());
    manager_.screenImage = nullptr;
}

// In 3-D mode the triangles go to the renderer: one draw of the chunk's two triangles at their
// screen positions, with the texture of the material.
TEST(PlayerRenderer, TrianglesReachTheRendererIn3DMode) {
    displaytest::RendererRig rig(64, 48);
    ASSERT_EQ(rig.Start(), Lumo::kDisplayOk);
    ASSERT_TRUE(rig.renderer->BeginFrameDraw());
    rig.record->calls.clear();
    Lumo::DDImage* texture = rig.Filled(8, 8, 0xFFFFFFFFu);
    a3d::Animation animation;
    a3d::AnimationNode& node = a3d_build::add_node(animation, tovek::math::Vector3F(20.5f, -20.5f, 0), "t.png");
    node.static_mesh.vertices = a3d_build::quad_vertices(10, 5);
    node.static_mesh.indices = a3d_build::quad_indices;
    node.material.replace_texture("t.png", std::shared_ptr<Lumo::Image>(texture, [](Lumo::Image*) {}));
    Lumo::Graphics graphics(rig.rig.display->GetScreenImage());
    animation.render(graphics, 0.0f, 0.0f, 0.0f, 1.0f, Lumo::Color(255, 255, 255), -1);
    const auto draws = rig.record->Named("draw");
    ASSERT_EQ(draws.size(), 1u);
    ASSERT_EQ(draws[0].vertices.size(), 6u);
    const float expected[][2] = {{10, 15}, {30, 15}, {10, 25}, {10, 25}, {30, 15}, {30, 25}};
    for (int i = 0; i < 6; ++i) {
        EXPECT_FLOAT_EQ(draws[0].vertices[i].x, expected[i][0]) << i;
        EXPECT_FLOAT_EQ(draws[0].vertices[i].y, expected[i][1]) << i;
    }
}

// The seed corpus of the fuzz target holds the builder's files as they are written now
// (HARVORA_UPDATE_GOLDEN=1 writes them again).
TEST(PlayerSeeds, TheFuzzSeedsAreTheBuildersFiles) {
    test_support::TempFolder temp("harvora-a3d-seeds");
    const std::string corpus = std::string(HARVORA_SOURCE_ROOT) + "/fuzz/corpus/a3d_file/";
    const char* update = std::getenv("HARVORA_UPDATE_GOLDEN");
    for (const auto& seed : a3d_build::seed_files) {
        SCOPED_TRACE(seed.name);
        a3d::Animation animation;
        seed.build(animation);
        a3d::save_a3d_animation(animation, temp.file(seed.name));
        const std::string bytes = temp.read(seed.name);
        if (update && std::string(update) == "1") {
            std::filesystem::create_directories(corpus);
            std::ofstream(corpus + seed.name, std::ios::binary) << bytes;
        }
        EXPECT_TRUE(temp.read(corpus + seed.name) == bytes) << "the seed differs from what the builder writes";
    }
}

}  // namespace
