// The library's process-wide state: every value a case can change is back to what a program
// finds at its start after reset_process_state_for_tests.
#include "tandry/app/process_state.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "tandry/app/app_layout_editor.h"
#include "tandry/base/path_manager.h"
#include "tandry/base/startup_settings.h"
#include "tandry/base/writable_copy.h"
#include "tandry/config/config_store.h"
#include "tandry/config/config_values.h"
#include "tandry/controls/control.h"
#include "tandry/particles/particles_random.h"
#include "tandry/properties/property_key_extensions.h"
#include "tandry/properties/property_manager_registry.h"
#include "tandry/properties/property_value_types.h"
#include "tandry/properties/visual_holders_manager.h"
#include "tandry/screens/root_control.h"
#include "tandry/skin/mesh_animation_loader.h"
#include "tandry/skin/skin.h"
#include "tests/framework/widgets/fixed_font.h"
#include "tests/support/temp_folder.h"
#include "tests/tandry/support/tandry_test_support.h"

namespace {

using namespace tovek::tandry;

// Set as loader in one row and as background driver in another. The checks look at the pointers
// alone, so no method has to deliver an animation.
class NoMeshes : public MeshAnimationLoader, public BackgroundAnimationDriver {
public:
    std::shared_ptr<a3d::Animation> load(const std::string&, int) override { return nullptr; }
    std::shared_ptr<a3d::AnimationRender> make_render(std::shared_ptr<a3d::Animation>) override { return nullptr; }
    bool has_animation(const a3d::AnimationRender&) const override { return false; }
    void set_animation(a3d::AnimationRender&, std::shared_ptr<a3d::Animation>) override {}
    void advance(a3d::AnimationRender&, float) override {}
    void render(a3d::AnimationRender&, Lumo::Graphics&) override {}
};

// The registry, holders, hooks and meshes are passed to the library by address. As members they
// stay alive through the whole test body, also between the changes and the reset.
class ProcessState : public tandry_test::StateResettingTest {
protected:
    // Values left over from an earlier test in the process would make the "at the start" checks
    // fail, so the reset comes before the body.
    void SetUp() override { tandry_test::reset_tandry_state(); }

    test_support::TempFolder temp_{"harvora-state"};
    PropertyManagerRegistry registry_;
    TandryVisualHoldersManager holders_;
    LayoutEditorHooks hooks_;
    NoMeshes meshes_;
};

TEST_F(ProcessState, EveryValueIsBackAfterAReset) {
    // The check is used three times: true at first, false after the change, true after the reset.
    // A change that set the start value again would fail the middle one.
    struct Value {
        const char* name;
        std::function<void()> change;
        std::function<bool()> at_start;
    };
    // The values in the file must not match the start, where dt is 0.032 and the holders flag is
    // off. The string stays in scope as long as the row that refers to it.
    const std::string config_file =
        temp_.write("app.cfg.xml", R"(<root><app dt="0.5" use_visual_property_holders="true"/></root>)");
    widgettest::FixedFont font;
    Lumo::Font* const some_font = &font;
    // A check over several values fails once one of them has moved, but passes after the reset
    // only if all are back. For the skin files that means three empty names and the resource list
    // at its default path, which is not empty.
    const Value values[] = {
        {"language", [] { set_language("ru"); }, [] { return language().empty(); }},
        {"data folder", [] { set_data_folder("assets"); }, [] { return data_folder() == "data/"; }},
        {"load on demand", [] { set_load_on_demand(true); }, [] { return !load_on_demand(); }},
        {"screen dimensions", [] { set_screen_dimensions(640, 480); },
         [] { return screen_dimensions() == tovek::math::Dimensions2I(0, 0); }},
        {"skins",
         [] {
             create_skin(nullptr);
             create_common_skin(nullptr);
         },
         [] { return skin() == nullptr && common_skin() == nullptr; }},
        {"skin files",
         [] {
             set_skin_file("a.xml");
             set_common_skin_file("b.xml");
             set_text_file("c.xml");
             set_resource_list("d.xml");
         },
         [] {
             return skin_file().empty() && common_skin_file().empty() && text_file().empty() &&
                    resource_list() == "properties/resources.xml";
         }},
        {"writable root", [this] { set_writable_root(temp_.file("user")); }, [] { return writable_root().empty(); }},
        {"path postfix", [] { set_path_postfix("Harvora/State"); }, [] { return path_postfix().empty(); }},
        {"application configuration",
         [&config_file] {
             // Loading fills the store with content and a file name, and set_config_dt replaces
             // the file's 0.5 by 0.25. The check covers the store as well as the values, so a
             // reset that cleared one and left the other would fail.
             app_config().load(config_file);
             app_config().load_values();
             set_config_dt(0.25f);
         },
         [] {
             // The comparison is exact, so the reset has to restore the very float 0.032f.
             return app_config().empty() && app_config().file_name().empty() && config_dt() == 0.032f &&
                    !config_use_visual_property_holders() && config_mouse_hover_time() == 0;
         }},
        {"user configuration", [] { option_music_volume().set(7); }, [] { return user_config().empty(); }},
        {"property managers", [this] { set_property_manager_registry(&registry_); },
         [] { return property_manager_registry() == nullptr; }},
        {"font lookup",
         [some_font] { tovek::properties::set_font_lookup([some_font](const std::string&) { return some_font; }); },
         [] { return tovek::properties::find_font("any") == nullptr; }},
        {"visual holders", [this] { TandryVisualHoldersManager::set_instance(&holders_); },
         [] { return TandryVisualHoldersManager::instance() == nullptr; }},
        {"key extensions", [] { create_property_key_extensions(); },
         [] { return property_key_extensions() == nullptr; }},
        {"mesh loader", [this] { set_mesh_animation_loader(&meshes_); },
         [] { return mesh_animation_loader() == nullptr; }},
        {"background driver", [this] { set_background_animation_driver(&meshes_); },
         [] { return background_animation_driver() == nullptr; }},
        {"inactive drawer maker",
         [] { set_inactive_screen_drawer_maker([](BasicScreen*) { return std::make_shared<Control>(); }); },
         [] { return create_inactive_screen_drawer(nullptr) == nullptr; }},
        {"layout editor hooks", [this] { set_layout_editor_hooks(&hooks_); },
         [this] { return &layout_editor_hooks() != &hooks_; }},
        {"particle seed", [] { particle_random_seed(5); }, [] { return particle_random_state() == 0; }},
        {"static text editing", [] { set_static_text_editable(true); }, [] { return !static_text_editable(); }},
    };
    // Nothing is undone between the rows, so at the end of this loop all the changes stand at
    // once.
    for (const Value& value : values) {
        EXPECT_TRUE(value.at_start()) << value.name << " at the start";
        value.change();
        EXPECT_FALSE(value.at_start()) << value.name << " changed";
    }
    // One call has to undo them together. A value newly added to the process-wide state needs a
    // row in the table, or a reset that forgets it goes unnoticed.
    reset_process_state_for_tests();
    for (const Value& value : values)
        EXPECT_TRUE(value.at_start()) << value.name << " after the reset";
}

// Once reset, the folders are worked out again, from the postfix set then.
TEST_F(ProcessState, TheFoldersAreWorkedOutAgain) {
    set_path_postfix("Harvora/First");
    // This call makes the library work out the folder once. Without it, the check at the end could
    // not tell a renewed path from one worked out for the first time.
    const std::string first = product_folder();
    EXPECT_NE(first.find("Harvora/First"), std::string::npos);
    reset_process_state_for_tests();
    set_path_postfix("Harvora/Second");
    // The whole path is compared, so nothing of the first postfix may remain, and the closing
    // slash must be added although the postfix has none.
    EXPECT_EQ(product_folder(), user_folder() + "Harvora/Second/");
}

}  // namespace
