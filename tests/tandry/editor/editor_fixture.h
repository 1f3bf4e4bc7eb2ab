#pragma once
// The editor's tests run an in-house application headless on a fixture screen: a StaticImage,
// a StringPushButton, an ImagePushButton and a text spot with its holder, each bound to its
// group of the language property file, drawn with a tiny bitmap font. The layout editor is
// installed with that font for its panel; input goes through the real window procedures.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "foundation/helpers.h"
#include "foundation/property.h"
#include "framework/display/Graphics.h"
#include "framework/display/MemoryImage.h"
#include "framework/media/AppMediaServices.h"
#include "framework/media/ImageLib.h"
#include "framework/widgets/WidgetManager.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/headless/headless_control.h"
#include "platform/presentation.h"
#include "platform/virtual_keys.h"
#include "tandry/app/app.h"
#include "tandry/base/writable_copy.h"
#include "tandry/buttons/image_button.h"
#include "tandry/buttons/string_push_button.h"
#include "tandry/controls/static_controls.h"
#include "tandry/controls/text_spot_prop.h"
#include "tandry/editor/layout_editor.h"
#include "tandry/editor/property_panel.h"
#include "tandry/properties/property_manager_registry.h"
#include "tandry/properties/tandry_property_holder.h"
#include "tandry/screens/root_control.h"
#include "tandry/spots/text_spot.h"
#include "tandry/screens/basic_screen.h"
#include "tandry/screens/screen_system.h"
#include "tandry/skin/skin.h"
#include "tests/support/picture_files.h"
#include "tests/tandry/editor/tiny_font.h"
#include "tests/tandry/support/app_test_support.h"
#include "tests/tandry/support/controls_test_support.h"

namespace editor_test {

constexpr int fixture_width = 480;
constexpr int fixture_height = 320;

// The groups of the fixture's holders, all in the language manager.
inline const char* const image_group = "root/fixture/image";
inline const char* const button_group = "root/fixture/button";
inline const char* const icon_group = "root/fixture/icon";
inline const char* const label_group = "root/fixture/label";
// A control the tests make and destroy themselves.
inline const char* const extra_group = "root/fixture/extra";

inline std::unique_ptr<Lumo::MemoryImage> solid(int width, int height, std::uint32_t argb) {
    std::vector<std::uint32_t> bits(static_cast<std::size_t>(width) * height, argb);
    auto image = std::make_unique<Lumo::MemoryImage>();
    image->SetBits(bits.data(), width, height);
    return image;
}

inline bool write_png(const std::string& path, int width, int height, std::uint32_t argb) {
    const std::unique_ptr<Lumo::MemoryImage> image = solid(width, height, argb);
    return Lumo::WritePngImage(path, width, height, image->GetBits());
}

// A file's bytes as text, empty when it cannot be read.
inline std::string read_all(const std::string& path) {
    const std::optional<std::vector<std::uint8_t>> bytes = platform::read_file(path);
    return bytes ? std::string(bytes->begin(), bytes->end()) : std::string();
}

// The data folder's files: skins, texts, the resource list with the pictures and the font, and
// both property files. Every holder group is in the language file with all the keys its
// holder reads; the image's group has a namesake in the common file.
inline void write_fixture_data(const std::string& folder) {
    ASSERT_TRUE(platform::make_directories(folder + "/xml"));
    ASSERT_TRUE(write_tiny_font(folder));
    ASSERT_TRUE(write_png(folder + "/picture.png", 20, 12, 0xFF3A8F4Au));
    ASSERT_TRUE(write_png(folder + "/icon_normal.png", 8, 8, 0xFFC04040u));
    ASSERT_TRUE(write_png(folder + "/icon_active.png", 8, 8, 0xFFE07070u));
    const std::map<std::string, std::string> files = {
        {"skin.xml", R"(<root>
  <fixture position="0; 0" dimensions="480; 320">
    <image position="40; 60" dimensions="100; 60"/>
    <button position="200; 120" dimensions="60; 16"/>
    <style><normal color="255; 255; 255"/><active color="255; 220; 0"/><disabled color="90; 90; 90"/></style>
    <icon position="320; 60" dimensions="40; 40"/>
    <extra position="250; 200" dimensions="30; 30"/>
    <title position="100; 250" dimensions="60; 16"/>
  </fixture>
</root>)"},
        {"common.xml", "<root/>"},
        {"texts.xml",
         R"(<root><fixture><button label="PLAY"/><label_text>HELLO</label_text><title_text>GO</title_text></fixture></root>)"},
        {"resources.xml", R"(<ResourceManifest>
  <Resources id="Common"/>
  <Resources id="root/fixture">
    <Image id="root/fixture/image" path="picture"/>
    <Image id="root/fixture/icon/normal" path="icon_normal"/>
    <Image id="root/fixture/icon/active" path="icon_active"/>
    <Font id="root/fixture/style/font" path="tiny_widths.txt" image="tiny.png"/>
    <Font id="FONT_TINY" path="tiny_widths.txt" image="tiny.png"/>
  </Resources>
</ResourceManifest>)"},
        {"xml/properties.xml", R"(<root><fixture><image note="common"/></fixture></root>)"},
        {"xml/properties_en.xml", R"(<root>
  <fixture>
    <image position="40; 60" dimensions="100; 60"/>
    <button position="200; 120" dimensions="60; 16"/>
    <icon position="320; 60" dimensions="40; 40"/>
    <label position="40; 200" dimensions="120; 16" font="FONT_TINY" color="255; 255; 255"/>
    <extra position="250; 200" dimensions="30; 30"/>
    <title position="100; 250" dimensions="60; 16"/>
  </fixture>
</root>)"},
    };
    for (const auto& [name, text] : files) ASSERT_TRUE(platform::write_file_atomic(folder + "/" + name, text)) << name;
}

// The fixture's screen: its controls are the holders' objects.
class FixtureScreen : public tovek::tandry::BasicScreen {
public:
    explicit FixtureScreen(tovek::tandry::ScreenSystem* system)
        : BasicScreen(system, "root/fixture"),
          image(control(), image_group),
          button(control(), button_group, "root/fixture/style"),
          icon(control(), icon_group),
          label(control(), label_group, "root/fixture/label_text", tovek::tandry::lang_property_manager_id) {}
    // A background, so that every frame is drawn whole, then the text spot.
    void on_draw(Lumo::Graphics& graphics) override {
        graphics.SetColor(Lumo::Color(24, 32, 40));
        graphics.FillRect(0, 0, fixture_width, fixture_height);
        label.spot()->draw(graphics);
    }

    tovek::tandry::StaticImage image;
    tovek::tandry::StringPushButton button;
    tovek::tandry::ImagePushButton icon;
    tovek::tandry::TextSpotProp label;
};

// The application: after Initialize it makes the skins from the data folder (the working
// folder) and pushes the fixture screen.
class EditorFixtureApp : public tovek::tandry::App {
public:
    ~EditorFixtureApp() override {
        screen.reset();
        screens.reset();
    }
    tovek::tandry::ScreenSystem* screen_system() override {
        if (!screens) screens = std::make_unique<tovek::tandry::ScreenSystem>(widgetManager.get(), resource_manager());
        return screens.get();
    }
    bool should_quit() override { return false; }

    void open_fixture_screen() {
        tovek::tandry::set_skin_file("skin.xml");
        tovek::tandry::set_common_skin_file("common.xml");
        tovek::tandry::set_text_file("texts.xml");
        tovek::tandry::set_resource_list("resources.xml");
        tovek::tandry::set_screen_dimensions(width, height);
        tovek::tandry::create_skin(resource_manager());
        tovek::tandry::create_common_skin(resource_manager());
        screen = std::make_unique<FixtureScreen>(screen_system());
        screens->push_screen(screen.get());
    }

    std::unique_ptr<tovek::tandry::ScreenSystem> screens;
    std::unique_ptr<FixtureScreen> screen;
};

// The frame the window shows now (the whole tree drawn anew and presented), without alpha.
inline displaytest::Picture presented_frame(Lumo::LumoAppBase& app) {
    app.widgetManager->MarkTreeDirty();
    app.widgetManager->DrawWidgetTree();
    app.RedrawScreen(nullptr);
    displaytest::Picture picture;
    const auto shown = platform::last_presented_frame(app.mainWindow);
    if (!shown) return picture;
    picture.width = shown->width;
    picture.height = shown->height;
    picture.argb = shown->argb;
    for (std::uint32_t& pixel : picture.argb) pixel |= 0xFF000000u;
    return picture;
}

// A started fixture application with the layout editor installed, and the user's input.
class EditorAppTest : public tandry_test::AppFixture {
public:
    // Public, so that tables of cases can act through the fixture.
    void SetUp() override {
        // Timers keep the counter frequency they saw first in the process; the manual clock
        // runs at that one, whatever ran before.
        clock_.set_counter_frequency(tovek::TickTimer::frequency());
        AppFixture::SetUp();
        Lumo::SetAppMedia(&media_);
        tovek::tandry::LayoutEditorSettings settings;
        const std::string widths = temp_.file("tiny_widths.txt");
        settings.panel_font = [widths] { return make_tiny_font(widths); };
        tovek::tandry::install_layout_editor(settings);
    }
    void TearDown() override {
        app_.reset();
        Lumo::SetAppMedia(nullptr);
        tovek::tandry::remove_layout_editor();
        AppFixture::TearDown();
    }

    // The application with the editor on (or off), the fixture screen up.
    EditorFixtureApp& start(bool editor_on = true) {
        app_.reset();
        // Each start reads the shipped files: copies an earlier application saved go.
        for (const char* file : {"xml/properties.xml", "xml/properties_en.xml"}) {
            const std::string copy = tovek::tandry::writable_copy_path(file);
            platform::remove_file(copy);
            platform::remove_file(copy + ".bak");
        }
        write_fixture_data(temp_.path());
        app_ = std::make_unique<EditorFixtureApp>();
        app_->set_language_properties_path("xml/properties_en.xml");
        start_app(*app_, "TandryEditorTest",
                  std::string("dt=\"0.01\" use_visual_property_holders=\"") + (editor_on ? "true" : "false") + "\"",
                  fixture_width, fixture_height);
        app_->open_fixture_screen();
        // The window has the desktop's keyboard, as a developer's would.
        inject(platform::RawFocus{true});
        run(3);
        EXPECT_TRUE(app_->widgetManager->appHasFocus);
        return *app_;
    }

    // Updates until the window's input is handled, then `extra` more.
    void run(int extra = 1) {
        for (int i = 0; i < 400 && !app_->deferredMessages.empty(); ++i) step();
        for (int i = 0; i < extra; ++i) step();
    }
    void step() {
        clock_.advance_ms(10);
        app_->RunOneUpdate();
    }

    void inject(const platform::RawEvent& event) { platform::headless::inject(app_->mainWindow, event); }
    void key(std::uint8_t code, bool down) {
        if (code == platform::vk::Control) mods_.ctrl = down;
        if (code == platform::vk::Shift) mods_.shift = down;
        inject(platform::RawKey{code, down, mods_, platform::KeyLocation::Standard});
    }
    void tap(std::uint8_t code) {
        key(code, true);
        key(code, false);
    }
    // A key pressed with the modifiers held around it.
    void chord(std::initializer_list<std::uint8_t> held, std::uint8_t code) {
        for (std::uint8_t m : held) key(m, true);
        tap(code);
        for (auto m = std::rbegin(held); m != std::rend(held); ++m) key(*m, false);
        run();
    }
    // UTF-8 text typed.
    void type(const std::string& text) {
        inject(platform::RawText{text, mods_});
        run();
    }
    void move_to(int x, int y) { inject(platform::RawMouseMove{platform::Point{x, y}, mods_}); }
    void button(int x, int y, bool down, platform::MouseButton which = platform::MouseButton::Left) {
        inject(platform::RawMouseButton{which, down, platform::Point{x, y}, mods_});
    }
    void click(int x, int y, platform::MouseButton which = platform::MouseButton::Left) {
        move_to(x, y);
        button(x, y, true, which);
        button(x, y, false, which);
        run();
    }
    // Press at `from`, drag through the points, release at the last.
    void drag(platform::Point from, std::initializer_list<platform::Point> through) {
        move_to(from.x, from.y);
        button(from.x, from.y, true);
        platform::Point last = from;
        for (const platform::Point& p : through) {
            move_to(p.x, p.y);
            last = p;
        }
        button(last.x, last.y, false);
        run();
    }
    void wheel(int notches, int x, int y) {
        inject(platform::RawMouseWheel{notches * 120, platform::Point{x, y}, mods_});
        run();
    }

    // A StaticImage on the fixture screen that the test destroys when it likes.
    std::unique_ptr<tovek::tandry::StaticImage> make_extra() {
        auto extra = std::make_unique<tovek::tandry::StaticImage>(app_->screen->control(), extra_group);
        extra->set_image_path(image_group);
        run();
        return extra;
    }
    void ctrl_z() { chord({platform::vk::Control}, 'Z'); }
    void ctrl_shift_z() { chord({platform::vk::Control, platform::vk::Shift}, 'Z'); }
    void toggle_overlay() { chord({platform::vk::Control}, 'H'); }
    displaytest::Picture frame() {
        displaytest::Picture picture = presented_frame(*app_);
        EXPECT_GT(picture.width, 0);
        return picture;
    }

    tovek::tandry::LayoutEditor& editor() { return *tovek::tandry::installed_layout_editor(); }
    tovek::tandry::TandryVisualHoldersManager::Impl& overlay() { return *editor().overlay(); }
    tovek::tandry::TandryVisualHoldersManager& holders() { return *tovek::tandry::TandryVisualHoldersManager::instance(); }
    // The registered holder of a group.
    tovek::tandry::RectanglePropertyHolderBase* holder_of(const std::string& group) {
        for (tovek::tandry::RectanglePropertyHolderBase* holder : holders().holders()) {
            if (holder->properties() && holder->properties()->name() == group) return holder;
        }
        return nullptr;
    }
    // A property's value in the language manager, "<none>" when missing.
    static std::string value(const std::string& group, const std::string& key) {
        return tandry_test::ControlWorld::value(group, key);
    }

    Lumo::MediaServices media_;
    platform::Modifiers mods_;
    std::unique_ptr<EditorFixtureApp> app_;
};

}  // namespace editor_test
