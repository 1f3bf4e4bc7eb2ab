// The library's state: every value a case can change starts fresh in a new state and lives in
// the state it was set in; the application owns the state of its run.
#include "tandry/base/library_state.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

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
#include "tests/tandry/support/app_test_support.h"
#include "tests/tandry/support/tandry_test_support.h"

namespace {

using namespace tovek::tandry;

// One object serves both the "mesh loader" and the "background driver" rows. Those rows only ask
// whether the library holds a pointer, so bodies that return null or do nothing are enough.
class NoMeshes : public MeshAnimationLoader, public BackgroundAnimationDriver {
public:
    std::shared_ptr<a3d::Animation> load(const std::string&, int) override { return nullptr; }
    std::shared_ptr<a3d::AnimationRender> make_render(std::shared_ptr<a3d::Animation>) override { return nullptr; }
    bool has_animation(const a3d::AnimationRender&) const override { return false; }
    void set_animation(a3d::AnimationRender&, std::shared_ptr<a3d::Animation>) override {}
    void advance(a3d::AnimationRender&, float) override {}
    void render(a3d::AnimationRender&, Lumo::Graphics&) override {}
};

// The rows hand the addresses of these members to the library, so they live in the fixture and not
// in a lambda: a state may hold the pointers for the whole test body.
class LibraryStateTest : public tandry_test::FreshStateTest {
protected:
    test_support::TempFolder temp_{"harvora-state"};
    PropertyManagerRegistry registry_;
    TandryVisualHoldersManager holders_;
    LayoutEditorHooks hooks_;
    NoMeshes meshes_;
};

TEST_F(LibraryStateTest, EveryValueStartsFreshInANewStateAndStaysInItsOwn) {
    // A row pairs a change with a check that must be true before the change and false after it.
    // The change must therefore pick a value unlike the start value, such as "assets" where the
    // data folder starts as "data/".
    struct Value {
        const char* name;
        std::function<void()> change;
        std::function<bool()> at_start;
    };
    // Both attributes differ from what the configuration row expects at the start: dt 0.5 against
    // 0.032, and the holders flag true against false. The row's lambda captures this string by
    // reference, so it must be declared outside the table.
    const std::string config_file =
        temp_.write("app.cfg.xml", R"(<root><app dt="0.5" use_visual_property_holders="true"/></root>)");
    // The lookup set below returns this font for whatever name it is given, so find_font("any") is
    // no longer null after the change. The font is declared before the table because the rows keep
    // its address.
    widgettest::FixedFont font;
    Lumo::Font* const some_font = &font;
    // Where a check joins several values with &&, all of them must be at their start for it to
    // hold, but one changed value is enough to make it false. The fresh state is thus tested in
    // full, the change only in part.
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
             // The file brings dt 0.5 and set_config_dt then gives 0.25. Neither equals the 0.032
             // of the start, and a loaded file also leaves the store with content and a file name.
             app_config().load(config_file);
             app_config().load_values();
             set_config_dt(0.25f);
         },
         [] {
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
    // The changes pile up in one state: when the "skins" row is checked, the language is already
    // "ru". A start check that fails here can therefore also mean that an earlier row's change
    // reached into this value.
    for (const Value& value : values) {
        EXPECT_TRUE(value.at_start()) << value.name << " at the start";
        value.change();
        EXPECT_FALSE(value.at_start()) << value.name << " changed";
    }
    {
        // The guard needs a name. An unnamed temporary would be destroyed at the end of its
        // statement, and the checks below would run on the changed state again.
        const tandry_test::FreshLibraryState next;
        for (const Value& value : values)
            EXPECT_TRUE(value.at_start()) << value.name << " in a new state";
    }
    // With the block closed, the first state is in use again and must still hold the changes.
    // Without this loop, a new state that simply wiped shared values would pass as well.
    for (const Value& value : values)
        EXPECT_FALSE(value.at_start()) << value.name << " kept in its own state";
}

// In a new state the folders are worked out again, from the postfix set then.
TEST_F(LibraryStateTest, TheFoldersAreWorkedOutAgain) {
    set_path_postfix("Harvora/First");
    // Asking for the folder here matters: it makes the library work out a path from the first
    // postfix. If that result were shared between states, the last check would still see
    // "Harvora/First".
    const std::string first = product_folder();
    EXPECT_NE(first.find("Harvora/First"), std::string::npos);
    const tandry_test::FreshLibraryState next;
    // The postfix has to be set after the new state is in use, otherwise it would land in the
    // state before.
    set_path_postfix("Harvora/Second");
    EXPECT_EQ(product_folder(), user_folder() + "Harvora/Second/");
}

TEST(LibraryStateInUse, StatesPutInUseStepBackInTurn) {
    LibraryState& before = LibraryState::in_use();
    // Both states are declared outside the blocks, so they outlive the guards that put them in
    // use. The checks compare addresses, since two fresh states could hold equal values.
    LibraryState outer;
    LibraryState inner;
    {
        const LibraryState::InUse use_outer(outer);
        EXPECT_EQ(&LibraryState::in_use(), &outer);
        {
            const LibraryState::InUse use_inner(inner);
            EXPECT_EQ(&LibraryState::in_use(), &inner);
        }
        EXPECT_EQ(&LibraryState::in_use(), &outer);
    }
    EXPECT_EQ(&LibraryState::in_use(), &before);
}

// The counter and the list sit in the common base, so FirstPart and SecondPart share them and one
// list shows the order across both types. The name is read at destruction, so a part must be named
// before it goes, or it is recorded as "".
struct CountedPart {
    CountedPart() { ++made; }
    ~CountedPart() { order.push_back(name); }
    static inline int made = 0;
    static inline std::vector<std::string> order;
    std::string name;
};
// A part is asked for by its type, so two parts in one state need two types, even if they add
// nothing.
struct FirstPart : CountedPart {};
struct SecondPart : CountedPart {};

// A part is made once, whichever threads ask for it first; the parts go the other way round
// from the order they were made in, and a state that takes over another's parts leaves it fresh.
TEST(LibraryStateParts, MadeOnceTakenOverAndDroppedLastMadeFirst) {
    // The statics outlive a test, so a second run in the same process would start with the old
    // count and order.
    CountedPart::made = 0;
    CountedPart::order.clear();
    auto moved = std::make_unique<LibraryState>();
    {
        LibraryState state;
        std::vector<std::thread> threads;
        // The slots exist before the threads start and each thread writes its own, so the vector
        // needs no lock and does not reallocate under them. The index is captured by value because
        // the loop goes on changing it.
        std::vector<FirstPart*> seen(4, nullptr);
        for (std::size_t i = 0; i < seen.size(); ++i)
            threads.emplace_back([&state, &seen, i] { seen[i] = &state.part<FirstPart>(); });
        // The slots may be read only after the joins, which also make the threads' writes visible
        // here.
        for (std::thread& thread : threads)
            thread.join();
        for (FirstPart* part : seen)
            EXPECT_EQ(part, seen.front());
        EXPECT_EQ(CountedPart::made, 1);
        seen.front()->name = "first";
        state.part<SecondPart>().name = "second";

        // The assignment destroys the empty state that moved held until now. No counted part was
        // made in it, so nothing enters the order list.
        moved = std::make_unique<LibraryState>(std::move(state));
        EXPECT_EQ(&moved->part<FirstPart>(), seen.front()) << "the parts stay where they are";
        // Asking the emptied state for its part makes a new one. That is the third construction,
        // after the shared FirstPart and the SecondPart; the lookup in moved above found its part
        // already there.
        EXPECT_EQ(state.part<FirstPart>().name, "") << "the state taken over is fresh";
        EXPECT_EQ(CountedPart::made, 3);
        state.part<FirstPart>().name = "fresh";
    }
    // The end of the block destroys state with its one new part, while the two parts taken over
    // live on in moved.
    EXPECT_EQ(CountedPart::order, (std::vector<std::string>{"fresh"}));
    moved.reset();
    EXPECT_EQ(CountedPart::order, (std::vector<std::string>{"fresh", "second", "first"}));
}

// The application takes over what the program set before it came, keeps that state in use
// while it lives, and takes it along when it goes.
TEST(ApplicationState, TheApplicationOwnsTheStateOfItsRun) {
    LibraryState& startup = LibraryState::in_use();
    // This is set before there is an application, so it goes into the startup state.
    set_language("ru");
    auto app = std::make_unique<tandry_test::ScreensApp>();
    EXPECT_NE(&app->library_state(), &startup);
    EXPECT_EQ(&LibraryState::in_use(), &app->library_state());
    EXPECT_EQ(language(), "ru") << "taken over";
    // Made while the application's state is in use, the extensions must go with it; the last check
    // finds none in the startup state.
    create_property_key_extensions();
    app.reset();
    EXPECT_EQ(&LibraryState::in_use(), &startup);
    // The startup state is empty here because its values were taken over and not copied: a copy
    // would have left "ru" behind.
    EXPECT_EQ(language(), "") << "gone with the application";
    EXPECT_EQ(property_key_extensions(), nullptr);
}

// An application made while a test's state is in use runs on that state, which stays.
class ApplicationOnAGivenState : public tandry_test::AppFixture {};

// Here the fixture has put a state in use first, so the application must report that same address
// and leave the language in place when it ends, unlike the case above, where it owns its state.
TEST_F(ApplicationOnAGivenState, TheStateStaysItsMakers) {
    LibraryState& given = LibraryState::in_use();
    set_language("ru");
    {
        tandry_test::ScreensApp app;
        EXPECT_EQ(&app.library_state(), &given);
        start_app(app, "State", "");
    }
    EXPECT_EQ(&LibraryState::in_use(), &given);
    EXPECT_EQ(language(), "ru");
}

}  // namespace
