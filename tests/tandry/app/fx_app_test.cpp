// A whole in-house application on the headless window system: a logo sequence run by the
// application's tick to its finished callback, then a screen with particles and an animation
// spot. The frames match golden pictures at fixed seeds and clock times
// (HARVORA_UPDATE_GOLDEN=1 rewrites them). Skipping by click, unskippable logos, movie logos
// over the whole window, from their first frame at their turn, and refused ones, and the
// pictures of the tree and of the display's frame.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "foundation/helpers.h"
#include "framework/display/Graphics.h"
#include "framework/display/MemoryImage.h"
#include "framework/media/AppMediaServices.h"
#include "platform/clock.h"
#include "platform/headless/headless_control.h"
#include "platform/presentation.h"
#include "platform/theora_video.h"
#include "platform/virtual_keys.h"
#include "tandry/spots/animation_spot.h"
#include "tandry/app/app.h"
#include "tandry/screens/basic_screen.h"
#include "tandry/screens/inactive_screen_drawer.h"
#include "tandry/screens/logo_fader_screen.h"
#include "tandry/particles/particles_random.h"
#include "tandry/particles/particles_static.h"
#include "tandry/skin/resource_manager.h"
#include "tandry/screens/root_control.h"
#include "tandry/screens/screen_system.h"
#include "tandry/skin/skin.h"
#include "tandry/controls/static_controls.h"
#include "tests/support/picture_files.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_movie.h"
#include "tests/tandry/support/app_test_support.h"

namespace {

using namespace tovek::tandry;

const char* fx_app_skin_xml = R"(<root>
  <scene position="0; 0" dimensions="160; 120">
    <bee position="100; 20" play_time="0.4" loop="true"/>
  </scene>
</root>)";

const char* fx_app_common_xml = R"(<root>
  <fx><spark path="img/spark.png" psi="fx/spark.psi" position="50; 70"/></fx>
</root>)";

const char* fx_app_manifest_xml = R"(<ResourceManifest>
  <Resources id="Common"/>
  <Resources id="root/scene"><Image id="root/scene/bee" path="data/img/bee.png" nopal="1"/></Resources>
</ResourceManifest>)";

// Settings: additive, 200 a second for 0.3 s, particles living 0.5 to 1 s, thrown up in a cone
// at 40 to 80 pixels a second, falling, shrinking from yellow to red.
std::string fx_app_spark_settings() {
    std::string bytes(128, '\0');
    auto put = [&bytes](std::size_t at, float value) { std::memcpy(&bytes[at], &value, 4); };
    const std::int32_t emission = 200;
    std::memcpy(&bytes[4], &emission, 4);
    put(8, 0.3f);
    put(12, 0.5f);
    put(16, 1.0f);
    put(24, 1.2f);
    put(32, 40.0f);
    put(36, 80.0f);
    put(40, 60.0f);
    put(44, 90.0f);
    put(76, 2.0f);
    put(80, 6.0f);
    const float start[] = {1.0f, 0.9f, 0.2f, 1.0f}, end[] = {0.9f, 0.1f, 0.0f, 0.2f};
    for (int i = 0; i < 4; ++i) {
        put(88 + 4 * static_cast<std::size_t>(i), start[i]);
        put(104 + 4 * static_cast<std::size_t>(i), end[i]);
    }
    put(120, 0.3f);
    return bytes;
}

displaytest::Picture fx_app_picture(int width, int height, std::uint32_t (*pixel)(int, int)) {
    displaytest::Picture picture{width, height, std::vector<std::uint32_t>(static_cast<std::size_t>(width * height))};
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            picture.argb[static_cast<std::size_t>(y * width + x)] = pixel(x, y);
    return picture;
}

// Matches the frame with the golden picture of that name, or writes it when asked to.
void fx_app_expect_golden(const displaytest::Picture& picture, const std::string& name) {
    EXPECT_EQ(displaytest::golden_difference(std::string(HARVORA_TEST_FIXTURES) + "/tandry/" + name + ".png", picture), "")
        << name;
}

class FxScene : public BasicScreen {
public:
    explicit FxScene(ScreenSystem* system)
        : BasicScreen(system, "root/scene"), particles(control()) {
        particles.set_dimensions(tovek::math::Dimensions2I(160, 120));
        particle_random_seed(4242);
        spark = particles.add_emitter("root/fx/spark", 50.0f, 70.0f);
        load_animation_spot(bee, "root/scene/bee");
        bee.play();
    }
    void on_calculate() override {
        BasicScreen::on_calculate();
        particles.update(0.01f);
        if (bee.calculate(0.01f))
            control()->invalidate();
    }
    // Below the particles, which are a control of the screen.
    void on_draw(Lumo::Graphics& graphics) override {
        graphics.SetColor(Lumo::Color(20, 40, 70));
        graphics.FillRect(0, 0, 160, 120);
        bee.draw(graphics);
    }

    StaticParticles particles;
    AnimationSpot bee;
    ParticleEmitter* spark = nullptr;
};

// A movie's first frame as the player's decoder gives it, and where the logo screen's 160 x 120
// window takes each of its pixels from.
struct FirstMovieFrame {
    std::vector<std::uint32_t> pixels;
    int width = 0;
    int height = 0;

    // The frame's pixel that the window's pixel (x, y) shows: the nearest at that share of it.
    std::uint32_t shown_at(int x, int y) const {
        return pixels[static_cast<std::size_t>(y * height / 120) * static_cast<std::size_t>(width) + x * width / 160];
    }
};

bool read_first_movie_frame(const std::string& path, FirstMovieFrame& frame) {
    auto video = platform::TheoraVideo::open(path, nullptr);
    if (video == nullptr || !video->next_frame(frame.pixels)) return false;
    frame.width = video->width();
    frame.height = video->height();
    return true;
}

// Whether every channel drawn is the movie's, or one level below it: the widget's picture is
// drawn through the blitter's colour, which takes 255 as 255 / 256.
bool drawn_as_the_movie(std::uint32_t expected, std::uint32_t drawn) {
    for (int shift : {16, 8, 0}) {
        const int difference = static_cast<int>((expected >> shift) & 0xFFu) - static_cast<int>((drawn >> shift) & 0xFFu);
        if (difference != 0 && difference != 1) return false;
    }
    return true;
}

class FxApplication : public tandry_test::AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        Lumo::SetAppMedia(&media_);
        app_ = std::make_unique<tandry_test::ScreensApp>();
        start_app(*app_, "TandryFxApp", R"(dt="0.01")", 160, 120);
        ASSERT_FALSE(HasFatalFailure());
        temp_.write("data/fx/spark.psi", fx_app_spark_settings());
        temp_.make_folder("data/img");
        ASSERT_TRUE(displaytest::WritePng(temp_.file("data/img/spark.png"),
                                          fx_app_picture(4, 4, [](int, int) { return 0xFFFFFFFFu; })));
        ASSERT_TRUE(displaytest::WritePng(temp_.file("data/img/bee.png"), fx_app_picture(40, 10, [](int x, int y) {
            return 0xFF000000u | static_cast<std::uint32_t>(60 * (x / 10) + 40) << 16 |
                   static_cast<std::uint32_t>(20 * y) << 8 | 0x30u;
        })));
        ASSERT_TRUE(displaytest::WritePng(temp_.file("data/img/logo.png"), fx_app_picture(32, 24, [](int x, int y) {
            return 0xFF000000u | static_cast<std::uint32_t>(8 * x) << 16 | static_cast<std::uint32_t>(10 * y) << 8 |
                   0x80u;
        })));
        make_skins(*app_, fx_app_skin_xml, fx_app_common_xml, fx_app_manifest_xml);
        // The bee image is four frames side by side.
        AnimationOptimizedData table;
        for (int i = 0; i < 4; ++i)
            table.add_frame({tovek::math::Point2I(0, 0),
                             tovek::math::Rect2(tovek::math::Point2I(10 * i, 0), tovek::math::Dimensions2I(10, 10))});
        table.set_frame_size(tovek::math::Dimensions2I(10, 10));
        ASSERT_TRUE(table.save(temp_.file("data/img/bee_anim.dat")));
        logo_image_ = skin()->shared_image("data/img/logo.png");
        ASSERT_TRUE(logo_image_);
    }
    void TearDown() override {
        // Images made by the application go before it.
        scene_.reset();
        logos_.reset();
        logo_image_.reset();
        release_skins();
        app_.reset();
        Lumo::SetAppMedia(nullptr);
        AppFixture::TearDown();
    }
    void run(int updates) {
        for (int i = 0; i < updates; ++i)
            app_->RunOneUpdate();
    }
    displaytest::Picture frame() {
        const auto shown = platform::last_presented_frame(app_->mainWindow);
        if (!shown)
            return {};
        return displaytest::Picture{shown->width, shown->height, shown->argb};
    }
    // A logo screen of one logo that fades 0.05 s, stays 0.05 s and steps 0.01 s a frame.
    void make_logos() {
        logos_ = std::make_unique<LogoFaderScreen>(app_->screen_system());
        logos_->add_image_logo(logo_image_);
        logos_->set_fade_time(0.05f);
        logos_->set_show_time(0.05f);
        logos_->set_step(static_cast<float>(app_->update_step_ms()) / 1000.0f);
        logos_->set_on_finished([this] {
            ++finished_;
            if (finished_ == 1) {
                app_->screen_system()->pop_screen();
                scene_ = std::make_unique<FxScene>(app_->screen_system());
                app_->screen_system()->push_screen(scene_.get());
            }
        });
    }

    Lumo::MediaServices media_;
    std::unique_ptr<tandry_test::ScreensApp> app_;
    std::shared_ptr<Lumo::Image> logo_image_;
    std::unique_ptr<LogoFaderScreen> logos_;
    std::unique_ptr<FxScene> scene_;
    int finished_ = 0;
};

TEST_F(FxApplication, LogoSequenceToItsCallbackThenParticlesAndAnAnimationSpot) {
    make_logos();
    app_->screen_system()->push_screen(logos_.get());
    std::vector<int> phases;
    bool shown_now = false;
    for (int i = 0; i < 30 && finished_ == 0; ++i) {
        run(1);
        // Each update draws the frame of the step before it: the first drawn at full opacity.
        if (shown_now)
            fx_app_expect_golden(frame(), "fx_logo_shown");
        shown_now = !phases.empty() && phases.back() == LogoFaderScreen::fading_in &&
                    logos_->phase() == LogoFaderScreen::showing;
        if (phases.empty() || phases.back() != logos_->phase())
            phases.push_back(logos_->phase());
    }
    EXPECT_EQ(phases, (std::vector<int>{LogoFaderScreen::fading_in, LogoFaderScreen::showing,
                                        LogoFaderScreen::fading_out, LogoFaderScreen::idle}));
    ASSERT_EQ(finished_, 1);
    run(1);
    ASSERT_TRUE(scene_);
    EXPECT_TRUE(scene_->is_top());
    run(20);
    EXPECT_TRUE(scene_->particles.is_alive(scene_->spark));
    fx_app_expect_golden(frame(), "fx_scene");

    // The whole tree drawn into a picture; the display's frame drawn into an image.
    const std::shared_ptr<Lumo::MemoryImage> tree = create_screen_image();
    ASSERT_EQ(tree->GetWidth(), 160);
    ASSERT_EQ(tree->GetHeight(), 120);
    fx_app_expect_golden(displaytest::Picture{160, 120, std::vector<std::uint32_t>(tree->GetBits(), tree->GetBits() + 160 * 120)},
                         "fx_scene_tree");
    Lumo::MemoryImage captured;
    captured.CreateEmpty(160, 120);
    capture_screen(captured);
    const displaytest::Picture shown = frame();
    Lumo::MemoryImage shown_image, expected;
    shown_image.SetBits(shown.argb.data(), shown.width, shown.height);
    expected.CreateEmpty(160, 120);
    Lumo::Graphics direct(&expected);
    direct.DrawImage(&shown_image, 0, 0);
    EXPECT_EQ(std::memcmp(captured.GetBits(), expected.GetBits(), 160 * 120 * 4), 0) << "the frame on the display";

    Lumo::MemoryImage wrong;
    wrong.CreateEmpty(100, 120);
    EXPECT_THROW(capture_screen(wrong), std::runtime_error);

    run(120);
    EXPECT_FALSE(scene_->particles.is_alive(scene_->spark)) << "the burst ended and its particles died";
}

TEST_F(FxApplication, AClickSkipsTheLogosUnlessTheyAreUnskippable) {
    make_logos();
    logos_->set_show_time(10.0f);
    app_->screen_system()->push_screen(logos_.get());
    run(3);
    const platform::WindowId window = app_->mainWindow;
    platform::headless::inject(window, platform::RawMouseButton{platform::MouseButton::Left, true, {20, 20}, {}});
    platform::headless::inject(window, platform::RawMouseButton{platform::MouseButton::Left, false, {20, 20}, {}});
    run(2);
    EXPECT_GE(finished_, 1) << "a click ends the sequence at once";
    EXPECT_EQ(logos_->logo_count(), 0u);
    run(2);
    EXPECT_TRUE(scene_ && scene_->is_top());

    // Unskippable: a key press changes nothing.
    auto hold = std::make_unique<LogoFaderScreen>(app_->screen_system());
    int held_finishes = 0;
    hold->add_image_logo(logo_image_);
    hold->set_fade_time(0.02f);
    hold->set_show_time(0.02f);
    hold->set_step(0.01f);
    hold->make_unskippable();
    hold->set_on_finished([&held_finishes] { ++held_finishes; });
    app_->screen_system()->push_screen(hold.get());
    run(2);
    platform::headless::inject(window, platform::RawKey{platform::vk::Escape, true, {}, platform::KeyLocation::Standard});
    platform::headless::inject(window, platform::RawKey{platform::vk::Escape, false, {}, platform::KeyLocation::Standard});
    run(2);
    EXPECT_EQ(held_finishes, 0);
    EXPECT_EQ(hold->logo_count(), 1u);
    run(10);
    EXPECT_GE(held_finishes, 1) << "the logo ran its full course";
    const int after = held_finishes;
    run(3);
    EXPECT_GT(held_finishes, after) << "and the callback runs on each later update while the screen stays";
    app_->screen_system()->pop_screen();
    run(1);
}

// A logo screen with a push effect: the effect ends after its run and the logos show, as on
// any screen.
class EffectLogoScreen : public LogoFaderScreen {
public:
    class ThreeUpdates : public PushScreenEffect {
    public:
        using PushScreenEffect::PushScreenEffect;
        bool is_running() const override { return ++calls < 3; }
        mutable int calls = 0;
    };
    using LogoFaderScreen::LogoFaderScreen;
    ScreenEffect* push_effect() override { return &effect; }
    ThreeUpdates effect{this};
};

TEST_F(FxApplication, APushEffectOnALogoScreenEnds) {
    EffectLogoScreen logos(app_->screen_system());
    logos.add_image_logo(logo_image_);
    logos.set_show_time(10.0f);
    logos.set_step(0.01f);
    app_->screen_system()->push_screen(&logos);
    run(1);
    ASSERT_TRUE(logos.effect.is_active());
    EXPECT_FALSE(logos.control()->is_visible());
    run(5);
    EXPECT_EQ(logos.effect.calls, 3);
    EXPECT_FALSE(logos.effect.is_active()) << "the effect ended";
    EXPECT_TRUE(logos.control()->is_visible());
    EXPECT_EQ(logos.phase(), LogoFaderScreen::fading_in);
    app_->screen_system()->pop_screen();
    run(1);
}

// Without a movie player the Flash logo is its black cover, faded out as the logo fades in.
TEST_F(FxApplication, FlashLogoWithoutAPlayerShowsItsCover) {
    FlashLogoFaderObject logo(temp_.file("data/logo.swf"));
    std::vector<std::uint32_t> white(160 * 120, 0xFFFFFFFFu);
    Lumo::MemoryImage drawn, expected, cover;
    drawn.SetBits(white.data(), 160, 120);
    expected.SetBits(white.data(), 160, 120);
    std::vector<std::uint32_t> black(160 * 120, 0xFF000000u);
    cover.SetBits(black.data(), 160, 120);
    Lumo::Graphics graphics(&drawn);
    logo.draw(graphics, 0.25f);
    expected.BlitImage(&cover, 0, 0, Lumo::Rect(0, 0, 160, 120), Lumo::Color(255, 255, 255, 191), 0);
    EXPECT_EQ(std::memcmp(drawn.GetBits(), expected.GetBits(), 160 * 120 * 4), 0);
    EXPECT_NE(drawn.GetBits()[0], 0xFFFFFFFFu);
}

// A movie logo is played over the whole window, whatever the movie's own size: the player
// draws the movie into its widget's area, pixel by nearest pixel. The widget's picture is drawn
// through the blitter's colour, which takes 255 as 255 / 256: a channel may lose one level.
TEST_F(FxApplication, AMovieLogoCoversTheWholeWindowWhateverItsSize) {
    const struct {
        const char* what;
        test_movie::MovieShape shape;
    } movies[] = {
        {"smaller than the window", {32, 24, 12, 1, 1, 47}},
        {"of another shape", {64, 16, 12, 1, 1, 47}},
        {"larger than the window", {320, 240, 12, 1, 1, 47}},
    };
    for (const auto& movie : movies) {
        SCOPED_TRACE(movie.what);
        const std::string path = temp_.file("movies/logo.ogv");
        temp_.make_folder("movies");
        ASSERT_TRUE(test_movie::make_movie(path, movie.shape));
        FirstMovieFrame first;
        ASSERT_TRUE(read_first_movie_frame(path, first));

        LogoFaderScreen logos(app_->screen_system());
        logos.add_logo(std::make_shared<FlashLogoFaderObject>(path));
        logos.set_fade_time(0.0f);
        logos.set_show_time(10.0f);
        logos.on_calculate();
        ASSERT_EQ(logos.phase(), LogoFaderScreen::showing);
        Lumo::MemoryImage canvas;
        canvas.CreateEmpty(160, 120);
        Lumo::Graphics graphics(&canvas);
        logos.on_draw(graphics);
        // The corners, the middle and points between: each the movie's pixel at that share of it.
        const int points[][2] = {{0, 0}, {159, 0}, {0, 119}, {159, 119}, {80, 60}, {37, 91}, {121, 17}};
        for (const auto& point : points) {
            const int x = point[0];
            const int y = point[1];
            const std::uint32_t expected = first.shown_at(x, y);
            const std::uint32_t drawn = canvas.GetBits()[y * 160 + x];
            EXPECT_TRUE(drawn_as_the_movie(expected, drawn))
                << "at " << x << "; " << y << std::hex << ": " << drawn << " for " << expected;
        }
    }
}

// A movie logo queued behind a picture begins at its first frame the first time it is shown,
// however long the picture before it stayed: it is opened when its turn comes and plays from
// its first drawing.
TEST_F(FxApplication, AMovieLogoBeginsAtItsFirstFrameWhenItIsFirstShown) {
    temp_.make_folder("movies");
    const std::string path = temp_.file("movies/logo.ogv");
    ASSERT_TRUE(test_movie::make_movie(path, {32, 24, 12, 1, 48, 0}));
    FirstMovieFrame first;
    ASSERT_TRUE(read_first_movie_frame(path, first));

    LogoFaderScreen logos(app_->screen_system());
    logos.add_image_logo(logo_image_);
    logos.add_logo(std::make_shared<FlashLogoFaderObject>(path));
    logos.set_fade_time(0.0f);
    logos.set_show_time(1.0f);
    logos.set_step(0.01f);
    Lumo::MemoryImage canvas;
    canvas.CreateEmpty(160, 120);
    Lumo::Graphics graphics(&canvas);
    // The picture's second, in updates of 10 ms, each drawn.
    int steps = 0;
    for (; steps < 500 && dynamic_cast<const FlashLogoFaderObject*>(logos.front_logo()) == nullptr; ++steps) {
        clock_.advance_ms(10);
        logos.on_calculate();
        logos.on_draw(graphics);
    }
    ASSERT_GE(steps, 100) << "the picture stayed its second";
    ASSERT_NE(dynamic_cast<const FlashLogoFaderObject*>(logos.front_logo()), nullptr);
    ASSERT_EQ(logos.opacity(), 1.0f);
    // Every pixel is the movie's first frame at that share of it.
    int unlike = 0;
    for (int y = 0; y < 120; ++y)
        for (int x = 0; x < 160; ++x)
            if (!drawn_as_the_movie(first.shown_at(x, y), canvas.GetBits()[y * 160 + x])) ++unlike;
    EXPECT_EQ(unlike, 0) << "pixels unlike the movie's first frame";
}

// A movie the player refuses is told with its reason, on standard error as well as in the
// log, and keeps its turn in the queue: two hostile movies of a few kilobytes, a picture
// of 4096 x 4096 pixels at 1000 frames a second (one coded frame and 3000 empty ones), and a
// picture of 2048 x 2048 in a coded frame of 262144 x 2288, which the decoder would take
// gigabytes and seconds a frame for.
TEST_F(FxApplication, AMovieLogoThePlayerRefusesIsToldWithItsReason) {
    const struct {
        const char* name;
        test_movie::MovieShape shape;
        const char* reason;
    } movies[] = {
        {"too large and too fast", {4096, 4096, 1000, 1, 1, 3000},
         "logo.ogv: its picture of 4096 x 4096 pixels is larger than the player shows"},
        {"a coded frame far larger than its picture", {2048, 2048, 120, 1, 2, 0, 262144, 2288, 0, 0, true},
         "logo.ogv: its coded frame of 262144 x 2288 pixels is larger than its picture of 2048 x 2048 needs"},
    };
    for (const auto& movie : movies) {
        SCOPED_TRACE(movie.name);
        temp_.make_folder("movies");
        const std::string path = temp_.file("movies/logo.ogv");
        ASSERT_TRUE(test_movie::make_movie(path, movie.shape));
        FlashLogoFaderObject logo(path);
        ::testing::internal::CaptureStderr();
        EXPECT_TRUE(logo.prepare()) << "the logo keeps its turn";
        const std::string told = ::testing::internal::GetCapturedStderr();
        const std::size_t at = told.find("The logo movie cannot be played: ");
        ASSERT_NE(at, std::string::npos) << told;
        EXPECT_NE(told.find(movie.reason, at), std::string::npos) << told;
    }
}

// Logos made from loaders read their pictures at their turn, not when queued; one whose
// picture cannot be read is dropped, and the sequence runs as if it had never been queued.
TEST_F(FxApplication, LoadedLogosAreReadAtTheirTurnAndUnreadableOnesAreDropped) {
    std::vector<int> reads;
    auto loader = [&reads, this](int index, bool readable) {
        return [&reads, this, index, readable]() -> std::shared_ptr<Lumo::Image> {
            reads.push_back(index);
            return readable ? logo_image_ : nullptr;
        };
    };
    auto timed = [](LogoFaderScreen& logos) {
        logos.set_fade_time(0.02f);
        logos.set_show_time(0.02f);
        logos.set_step(0.01f);
    };
    LogoFaderScreen loaded(app_->screen_system());
    loaded.add_image_logo(loader(1, true));
    loaded.add_image_logo(loader(2, false));
    loaded.add_image_logo(loader(3, true));
    timed(loaded);
    LogoFaderScreen eager(app_->screen_system());
    eager.add_image_logo(logo_image_);
    eager.add_image_logo(logo_image_);
    timed(eager);
    int loaded_finishes = 0;
    int eager_finishes = 0;
    loaded.set_on_finished([&loaded_finishes] { ++loaded_finishes; });
    eager.set_on_finished([&eager_finishes] { ++eager_finishes; });
    EXPECT_TRUE(reads.empty()) << "nothing is read while queued";

    Lumo::MemoryImage canvas;
    canvas.CreateEmpty(160, 120);
    Lumo::Graphics graphics(&canvas);
    for (int step = 1; step <= 20; ++step) {
        loaded.on_calculate();
        eager.on_calculate();
        loaded.on_draw(graphics);
        if (step == 1) {
            EXPECT_EQ(reads, std::vector<int>{1}) << "the first logo's turn";
        }
        ASSERT_EQ(loaded.phase(), eager.phase()) << "step " << step;
        ASSERT_EQ(loaded.opacity(), eager.opacity()) << "step " << step;
        ASSERT_EQ(loaded.logo_count() > 0, eager.logo_count() > 0) << "step " << step;
        ASSERT_EQ(loaded_finishes, eager_finishes) << "step " << step;
    }
    EXPECT_GE(loaded_finishes, 1) << "both logos ran their course";
    EXPECT_EQ(reads, (std::vector<int>{1, 2, 3})) << "each picture read once";
}

// The screen stepped by hand: each update takes one step off the phase, drawn or not.
TEST_F(FxApplication, OpacityOfThePhases) {
    LogoFaderScreen logos(app_->screen_system());
    logos.add_image_logo(logo_image_);
    Lumo::MemoryImage canvas;
    canvas.CreateEmpty(160, 120);
    Lumo::Graphics graphics(&canvas);
    auto frame_step = [&] {
        logos.on_calculate();
        const float shown = logos.opacity();
        logos.on_draw(graphics);
        return shown;
    };
    EXPECT_NEAR(frame_step(), 0.016f, 1e-5);
    for (int i = 2; i < 62; ++i)
        frame_step();
    EXPECT_NEAR(frame_step(), 0.992f, 1e-4);
    EXPECT_EQ(logos.phase(), LogoFaderScreen::fading_in);
    EXPECT_EQ(frame_step(), 1.0f) << "the 63rd step passes zero: held at 1";
    EXPECT_EQ(logos.phase(), LogoFaderScreen::showing);
    logos.on_calculate();
    logos.on_calculate();  // no draw between: a step each all the same
    EXPECT_EQ(logos.opacity(), 1.0f);
    for (int i = 0; i < 61; ++i)
        frame_step();
    EXPECT_EQ(logos.phase(), LogoFaderScreen::fading_out);
    for (int i = 0; i < 47; ++i)
        frame_step();  // 2.0 - 47 x 0.032 = 0.496 left
    EXPECT_NEAR(logos.opacity(), 0.248f, 1e-4);

    // A fade of no time shows the logo whole.
    LogoFaderScreen instant(app_->screen_system());
    instant.add_image_logo(logo_image_);
    instant.set_fade_time(0.0f);
    instant.on_calculate();
    EXPECT_EQ(instant.phase(), LogoFaderScreen::showing) << "its fade ends with the first update";
    EXPECT_EQ(instant.opacity(), 1.0f);
}

}  // namespace
