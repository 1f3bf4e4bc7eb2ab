/*
 * Checks how a skin finds and shares what it draws with: images, fonts, frame tables and mesh
 * animations. Most requests go through a cache keyed by path and try the language form of a file
 * before the plain one. Image files come from a host that counts the loads, while meshes and fonts
 * come from small test classes, so a test can tell a cached answer from a new load. The skin, the
 * installed font factory and the mesh loader are set up afresh for each test.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "framework/media/ResourceManager.h"
#include "tandry/base/path_manager.h"
#include "tandry/properties/property_value_types.h"
#include "tandry/skin/skin.h"
#include "tests/framework/widgets/fixed_font.h"
#include "tests/tandry/support/skin_resource_support.h"

// The mesh-animation library's types as this test's loader makes them.
namespace tovek::tandry::a3d {
// Keeps the two arguments of the load call, so a test can read from the result which path and mode
// the skin asked for.
class Animation {
public:
    std::string path;
    int texture_mode = 0;
};
class AnimationRender {
public:
    std::shared_ptr<Animation> animation;
};
}  // namespace tovek::tandry::a3d

namespace {

using namespace tovek::tandry;
using skin_test_support::ImageFileHost;
using tovek::math::Dimensions2I;

// Files whose name holds "a3d" load; every load is recorded.
class CountingMeshLoader : public MeshAnimationLoader {
public:
    // A path loads unless it holds "ru/" or "missing", so the language form always fails and the
    // skin has to go on to the plain one. The path is recorded before that decision, which makes
    // failed attempts visible too.
    std::shared_ptr<a3d::Animation> load(const std::string& path, int texture_mode) override {
        loads.push_back(path);
        if (path.find("ru/") != std::string::npos || path.find("missing") != std::string::npos)
            return nullptr;
        auto animation = std::make_shared<a3d::Animation>();
        animation->path = path;
        animation->texture_mode = texture_mode;
        return animation;
    }
    // The animation may be null: a render is made all the same, and it is up to the user of it to
    // look.
    std::shared_ptr<a3d::AnimationRender> make_render(std::shared_ptr<a3d::Animation> animation) override {
        auto render = std::make_shared<a3d::AnimationRender>();
        render->animation = std::move(animation);
        return render;
    }
    std::vector<std::string> loads;
};

// System fonts of the manifest become fixed test fonts.
class FixedFontFactory : public Lumo::ResourceFontFactory {
public:
    // Name, size and style are ignored, so the tests do not depend on the fonts of the machine.
    // The image font makers below give null, as no font in the manifest uses them.
    Lumo::Font* CreateSysFont(const std::string&, int, bool, bool, bool) override { return new widgettest::FixedFont(); }
    Lumo::Font* CreateImageFontWithImage(Lumo::DDImage*, const std::string&) override { return nullptr; }
    Lumo::Font* CreateImageFont(const std::string&) override { return nullptr; }
    void ApplyTags(Lumo::Font*, const std::vector<std::string>&) override {}
};

// The paths here lack the leading data folder, which the skin adds: img/back.png is loaded as
// data/img/back.png. %state% is a placeholder that the caller fills in.
const char* resource_skin_xml = R"(<root>
  <menu>
    <back path="img/back.png" psi="fx/sparks.psi"/>
    <state path="img/btn_%state%.png"/>
    <mesh path="anim/tree.a3d"/>
    <empty/>
    <label id="FONT_MAIN"/>
  </menu>
</root>)";

// No test supplies the file of GONE, so loading the group Broken must fail. Later stands apart
// from Common to show an entry that is loaded by its first lookup and not with a group.
const char* resource_manifest_xml = R"(<ResourceManifest>
  <Resources id="Common"><Image id="root/tip" path="data/img/tip.png" nopal="1"/><Font id="FONT_MAIN" path="!sys:Arial" size="12"/></Resources>
  <Resources id="Broken"><Image id="GONE" path="data/img/none.png"/></Resources>
  <Resources id="Later"><Image id="IMG_LATER" path="data/img/later.png" nopal="1"/></Resources>
</ResourceManifest>)";

class SkinResources : public ::testing::Test {
protected:
    void SetUp() override {
        sandbox_.temp.write("skin.xml", resource_skin_xml);
        sandbox_.temp.write("resources.xml", resource_manifest_xml);
        // The factory is held by address and belongs to the fixture, so TearDown has to take it
        // out before the fixture goes.
        Lumo::SetResourceFontFactory(&fonts_);
        set_mesh_animation_loader(&meshes_);
        set_language("ru");
        ASSERT_TRUE(resources_.ReadManifestFile("resources.xml")) << resources_.GetLastErrorText();
        skin_ = std::make_unique<Skin>(&resources_, "skin.xml", "ru", "", false);
    }
    void TearDown() override {
        // The skin goes first, while the resource manager and the factory it was working with are
        // still there.
        skin_.reset();
        Lumo::SetResourceFontFactory(nullptr);
    }
    std::string property(const std::string& group, const std::string& key) {
        auto* found = lang_property_manager()->find_properties(group);
        auto* item = found ? found->find_property(key) : nullptr;
        return item ? item->value() : "<none>";
    }

    tandry_test::FreshLibraryState fresh_state_;
    skin_test_support::ResourceSandbox sandbox_{"harvora-skin-res"};
    // These references are bound to parts of sandbox_ and must stay below it, since members are
    // built in the order of their declaration.
    test_support::TempFolder& temp_ = sandbox_.temp;
    ImageFileHost& host_ = sandbox_.host;
    Lumo::ResourceManager& resources_ = sandbox_.resources;
    FixedFontFactory fonts_;
    CountingMeshLoader meshes_;
    std::unique_ptr<Skin> skin_;
};

TEST_F(SkinResources, ImageFilesLoadOncePerPathLanguageFormFirst) {
    // Each file has its own size, so the width alone tells which of them was loaded.
    host_.add_file("data/img/a.png", 3, 2);
    host_.add_file("data/ru/img/b.png", 4, 4);
    host_.add_file("data/img/b.png", 1, 1);

    const auto a = skin_->shared_image("data/img/a.png");
    ASSERT_TRUE(a);
    EXPECT_EQ(a->GetWidth(), 3);
    EXPECT_EQ(skin_->shared_image("data/img/a.png"), a) << "the second call is served from the cache";
    // The attempt for the language form is counted although it failed. Both counts stay at 1 after
    // the second call, so the cache spares the failed attempt as well.
    EXPECT_EQ(host_.loads["data/ru/img/a.png"], 1);
    EXPECT_EQ(host_.loads["data/img/a.png"], 1);

    const auto b = skin_->shared_image("data/img/b.png");
    ASSERT_TRUE(b);
    EXPECT_EQ(b->GetWidth(), 4) << "the language-specific file wins";
    EXPECT_EQ(host_.loads["data/img/b.png"], 0);

    EXPECT_FALSE(skin_->shared_image("data/img/none.png"));
    EXPECT_FALSE(skin_->shared_image("data/img/none.png"));
    EXPECT_EQ(host_.loads["data/img/none.png"], 1) << "a missing file is remembered as missing";
    EXPECT_EQ(host_.loads["data/ru/img/none.png"], 1);

    // Without the cache every call loads, and nothing is kept for later calls.
    host_.add_file("data/img/c.png", 2, 2);
    // The flag passes the cache by in both directions: the two calls give different images, and
    // the plain call further down still has to load, which makes three loads.
    const auto c1 = skin_->shared_image("data/img/c.png", true);
    const auto c2 = skin_->shared_image("data/img/c.png", true);
    ASSERT_TRUE(c1 && c2);
    EXPECT_NE(c1, c2);
    EXPECT_EQ(host_.loads["data/img/c.png"], 2);
    skin_->shared_image("data/img/c.png");
    EXPECT_EQ(host_.loads["data/img/c.png"], 3);

    // Clearing the cache leaves the callers' images alive and loads again on the next call.
    skin_->clear_image_cache();
    // The caller shares ownership, so its image survives the clearing; only the next request has
    // to read the file again.
    EXPECT_EQ(a->GetWidth(), 3);
    skin_->shared_image("data/img/a.png");
    EXPECT_EQ(host_.loads["data/img/a.png"], 2);
}

TEST_F(SkinResources, ImagesNamedBySkinPathKeepTheRawPathAsProperty) {
    host_.add_file("data/img/back.png", 5, 5);
    host_.add_file("data/img/btn_over.png", 6, 6);
    const auto back = skin_->image_from_path("root/menu/back");
    ASSERT_TRUE(back);
    EXPECT_EQ(back->GetFilePath(), "data/img/back.png");
    // The property holds the text as written in the skin, without the data folder that the loaded
    // path has.
    EXPECT_EQ(property("root/menu/back", "path"), "img/back.png");

    const auto over = skin_->image_from_path_substituted("root/menu/state", {{"%state%", "over"}});
    ASSERT_TRUE(over);
    EXPECT_EQ(over->GetWidth(), 6);
    // Only the file name gets the substitution. The property keeps the placeholder and so stays
    // the same for every state.
    EXPECT_EQ(property("root/menu/state", "path"), "img/btn_%state%.png");
}

TEST_F(SkinResources, ResourcesById) {
    EXPECT_EQ(skin_->find_image("root/tip"), nullptr) << "the group is not loaded yet";
    host_.add_file("data/img/tip.png", 7, 3);
    skin_->load_resources("Common");
    // image() and font() throw when the id is unknown, while the find_ forms return null; both
    // give the same object when it is there.
    Lumo::Image* tip = skin_->image("root/tip");
    ASSERT_NE(tip, nullptr);
    EXPECT_EQ(tip->GetWidth(), 7);
    EXPECT_EQ(skin_->find_image("root/tip"), tip);
    ASSERT_NE(skin_->find_font("FONT_MAIN"), nullptr);
    EXPECT_EQ(skin_->font_from_id("root/menu/label"), skin_->font("FONT_MAIN"));
    EXPECT_EQ(skin_->font_from_id("root/menu/empty"), nullptr) << "no id, no font";

    EXPECT_EQ(skin_->find_image("NOPE"), nullptr);
    EXPECT_EQ(skin_->find_font("NOPE"), nullptr);
    // Returns the text of the exception. When nothing is thrown it returns a text that none of the
    // searches below can match, so a lacking error fails the check.
    const auto message_of = [](auto&& call) {
        try {
            call();
        } catch (const std::exception& error) {
            return std::string(error.what());
        }
        return std::string("<no error>");
    };
    EXPECT_NE(message_of([&] { skin_->image("NOPE"); }).find("Image resource not found: NOPE"), std::string::npos);
    EXPECT_NE(message_of([&] { skin_->font("NOPE"); }).find("Font resource not found: NOPE"), std::string::npos);
    EXPECT_NE(message_of([&] { skin_->load_resources("Broken"); }).find("data/img/none.png"), std::string::npos);

    // Once the group is unloaded the id is no longer found, just as before loading.
    skin_->unload_resources("Common");
    EXPECT_EQ(skin_->find_image("root/tip"), nullptr);

    // A skin made without a resource manager finds nothing and refuses to load groups.
    Skin bare(nullptr, "", "", "", true);
    EXPECT_EQ(bare.find_image("root/tip"), nullptr);
    EXPECT_EQ(bare.find_font("FONT_MAIN"), nullptr);
    EXPECT_NE(message_of([&] { bare.load_resources("Common"); }).find("No resource manager"), std::string::npos);
}

TEST_F(SkinResources, LoadOnDemandSkipsGroupsAndLoadsOnFirstLookup) {
    set_load_on_demand(true);
    // The group is not even looked up in this mode, so an unknown name raises no error.
    EXPECT_NO_THROW(skin_->load_resources("No such group"));
    host_.add_file("data/img/later.png", 2, 9);
    // The lookup itself loads the entry; the height of 9 shows it is the real file. The font below
    // belongs to Common, which was never loaded as a group either.
    Lumo::Image* later = skin_->image("IMG_LATER");
    ASSERT_NE(later, nullptr);
    EXPECT_EQ(later->GetHeight(), 9);
    EXPECT_NE(skin_->find_font("FONT_MAIN"), nullptr);
}

// Property values name fonts by id and have no skin at hand, so they ask the main skin. The answer
// must follow that skin from creation to release.
TEST_F(SkinResources, FontPropertiesFindFontsInTheMainSkin) {
    host_.add_file("data/img/tip.png", 7, 3);
    set_skin_file("skin.xml");
    create_skin_and_load(&resources_, "Common");
    ASSERT_NE(skin(), nullptr);
    Lumo::Font* main_font = skin()->font("FONT_MAIN");
    EXPECT_EQ(tovek::properties::find_font("FONT_MAIN"), main_font);
    EXPECT_EQ(tovek::properties::find_font("NOPE"), nullptr);
    // After this main_font must not be used any more; the lookup by id is the way to notice that
    // the skin is gone.
    release_skin();
    EXPECT_EQ(tovek::properties::find_font("FONT_MAIN"), nullptr) << "no skin, no font";
    set_skin_file("");
    EXPECT_THROW(create_common_skin_and_load(&resources_, "Broken"), std::exception);
    release_common_skin();
}

TEST_F(SkinResources, FrameTablesPreferThePrebuiltFileAndAreCachedPerImagePath) {
    AnimationOptimizedData prebuilt;
    // One frame of 5 x 5 and a frame size of 9 x 9 fit no division of the 8 x 4 image, so these
    // numbers can come from the saved file alone.
    prebuilt.add_frame(AnimationFrame{{1, 2}, tovek::math::Rect2({0, 0}, {5, 5})});
    prebuilt.set_frame_size({9, 9});
    temp_.make_folder("data/img");
    // The table's name is the image path with its last extension replaced by "_anim.dat"; the ".c"
    // before it stays.
    ASSERT_TRUE(prebuilt.save("data/img/bee.c_anim.dat"));
    host_.add_file("data/img/bee.c.png", 8, 4);
    host_.add_file("data/img/grid.png", 8, 4);

    const auto bee = skin_->animation_data_for_file("data/img/bee.c.png");
    ASSERT_TRUE(bee);
    EXPECT_EQ(bee->frame_count(), 1);
    EXPECT_EQ(bee->frame_size(), Dimensions2I(9, 9));
    EXPECT_EQ(host_.loads["data/img/bee.c.png"], 0) << "the image is not needed for a pre-built table";

    const auto grid_image = skin_->shared_image("data/img/grid.png");
    // Two columns and one row divide the 8 x 4 image into two frames of 4 x 4. The division has to
    // be set before the first request, because the table is cached from then on.
    grid_image->SetCols(2);
    const auto grid = skin_->get_animation_data(grid_image.get());
    ASSERT_TRUE(grid);
    EXPECT_EQ(grid->frame_count(), 2);
    EXPECT_EQ(grid->frame_size(), Dimensions2I(4, 4));
    EXPECT_EQ(skin_->get_animation_data(grid_image.get()), grid);
    EXPECT_EQ(skin_->animation_data_for_file("data/img/grid.png"), grid) << "cached under the image path";

    Lumo::DDImage pathless;
    skin_test_support::fill_image(pathless, 4, 4, skin_test_support::coordinate_pixel);
    // An image without a path has no key to be cached under, so each call makes a new table. Both
    // results live until the comparison is done, so their addresses cannot coincide by chance.
    EXPECT_NE(skin_->get_animation_data(&pathless), skin_->get_animation_data(&pathless));
    EXPECT_FALSE(skin_->animation_data_for_file("data/img/none.png"));

    // The image size and the grid are given, so no image file is needed: 30/3 = 10 and 20/2 = 10,
    // with 3*2 = 6 frames.
    const auto by_grid = skin_->animation_data_for_grid("data/img/sheet.png", {30, 20}, {3, 2});
    EXPECT_EQ(by_grid->frame_count(), 6);
    EXPECT_EQ(by_grid->frame_size(), Dimensions2I(10, 10));
    // The path alone is the key. A different size and grid for a known path still give the first
    // table, so callers must use one grid per path.
    EXPECT_EQ(skin_->animation_data_for_grid("data/img/sheet.png", {1, 1}, {1, 1}), by_grid);
    EXPECT_NE(skin_->animation_data_for_grid("", {30, 20}, {3, 2}), skin_->animation_data_for_grid("", {30, 20}, {3, 2}));
    EXPECT_EQ(make_animation_data("data/img/bee.c.png", {1, 1}, {1, 1})->frame_count(), 1);
}

TEST_F(SkinResources, MeshAnimationsThroughTheInstalledLoader) {
    const auto tree = skin_->shared_a3d_animation("data/anim/tree.a3d");
    ASSERT_TRUE(tree);
    EXPECT_EQ(tree->path, "data/anim/tree.a3d") << "the language form failed, the plain one loaded";
    // The shared form asks for texture mode 2, while the load by skin path further down asks for
    // 1.
    EXPECT_EQ(tree->texture_mode, 2);
    EXPECT_EQ(skin_->shared_a3d_animation("data/anim/tree.a3d"), tree);
    EXPECT_FALSE(skin_->shared_a3d_animation("data/missing.a3d"));
    EXPECT_FALSE(skin_->shared_a3d_animation("data/missing.a3d"));
    // Four requests for two paths give four loads, two for each path. The repeated requests add
    // none, so a failure is remembered in the same way as a success.
    const std::vector<std::string> expected_loads = {"data/ru/anim/tree.a3d", "data/anim/tree.a3d",
                                                     "data/ru/missing.a3d", "data/missing.a3d"};
    EXPECT_EQ(meshes_.loads, expected_loads);

    // Renders are made anew each time and take no cache.
    const auto render = skin_->load_a3d_from_path("root/menu/mesh");
    ASSERT_TRUE(render && render->animation);
    EXPECT_EQ(render->animation->path, "data/anim/tree.a3d");
    EXPECT_EQ(render->animation->texture_mode, 1);
    // The first render is still alive during the comparison, so a different address really means a
    // second load.
    EXPECT_NE(skin_->load_a3d_from_path("root/menu/mesh")->animation, render->animation);
    // This entry names no path, and still a render comes back, only without an animation; callers
    // have to check the inner pointer as well.
    const auto none = skin_->load_a3d_from_path("root/menu/empty");
    ASSERT_TRUE(none);
    EXPECT_FALSE(none->animation);
    EXPECT_EQ(property("root/menu/empty", "path"), "");

    // With no loader installed both ways return null. The second request uses a path not asked for
    // before, so the cache cannot answer it.
    set_mesh_animation_loader(nullptr);
    EXPECT_FALSE(skin_->load_a3d_from_path("root/menu/mesh"));
    EXPECT_FALSE(skin_->shared_a3d_animation("data/anim/other.a3d"));
}

// Needs no skin and no resource manager; a descriptor that cannot be found gives an empty pointer
// and no exception.
TEST(SkinResourceFiles, ImageFontWithoutADescriptorIsEmpty) {
    EXPECT_FALSE(load_image_font(""));
    EXPECT_FALSE(load_image_font("data/fonts/none.txt"));
}

}  // namespace
