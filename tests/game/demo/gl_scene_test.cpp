// The OpenGL device under a real X display (HARVORA_SMOKE_DISPLAY; test.sh starts Xvfb, whose
// GL is Mesa's software renderer, allowed here with HARVORA_ALLOW_SOFTWARE_GL=1). Without
// that display the tests are skipped. The demonstration scene drawn through the device is
// compared with the 2-D path's golden picture.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "framework/app/LumoAppBase.h"
#include "framework/display/D3DInterface.h"
#include "framework/display/DDInterface.h"
#include "framework/display/Graphics.h"
#include "framework/widgets/WidgetManager.h"
#include "game/demo/DisplayDemoScene.h"
#include "platform/presentation.h"
#include "platform/video.h"
#include "platform/window.h"
#include "tests/support/picture_files.h"

using namespace Lumo;
using tovek::harvora::DisplayDemoScene;

namespace {

// How close a frame drawn through the device comes to the 2-D path's: GL rounds blends
// exactly where the software blitters shift by 8 (translucent fills and images differ by a
// few steps), filters the turned image with its own texel weights, and lights the ends of
// lines by its diamond rule rather than by stepping. Limits, per colour channel:
constexpr double kShareBeyond2 = 0.15;   // blend rounding
constexpr double kShareBeyond48 = 0.01;  // bilinear weights of the turned image
constexpr int kPixelsBeyond64 = 6;       // line ends

class ScopedVariable {
public:
    ScopedVariable(const char* name, const char* value) : name_(name)
    {
        if (const char* old = std::getenv(name))
            saved_ = old;
        if (value != nullptr)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~ScopedVariable()
    {
        if (saved_)
            setenv(name_, saved_->c_str(), 1);
        else
            unsetenv(name_);
    }
    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;

private:
    const char* name_;
    std::optional<std::string> saved_;
};

class GlDevice : public ::testing::Test {
protected:
    void SetUp() override
    {
        const char* display = std::getenv("HARVORA_SMOKE_DISPLAY");
        if (display == nullptr || *display == '\0')
            GTEST_SKIP() << "HARVORA_SMOKE_DISPLAY is not set";
        display_.emplace("DISPLAY", display);
        platform::stop_video();
        // GL drivers keep allocations until the process ends; mapped, leak checks tell them apart.
        platform::pin_libraries_at_video_stop(true);
        ASSERT_TRUE(platform::start_video(platform::Backend::Sdl));
        app_ = std::make_unique<LumoAppBase>();
        app_->width = 200;
        app_->height = 150;
        app_->want3D = true;
        platform::WindowDesc desc;
        desc.client = platform::Size{200, 150};
        desc.visible = true;
        window_ = platform::create_window(desc);
        ASSERT_NE(window_, 0u);
        auto owned = std::make_unique<DDInterface>(app_.get(), std::make_unique<D3DInterface>());
        screen_ = owned.get();
        app_->display = std::move(owned);
    }
    void TearDown() override
    {
        app_.reset();
        if (window_ != 0)
            platform::destroy_window(window_);
        platform::stop_video();
    }

    int Start(bool threeD)
    {
        app_->want3D = threeD;
        return screen_->Init(window_, true);
    }

    displaytest::Picture Frame()
    {
        displaytest::Picture picture;
        if (auto frame = platform::last_presented_frame(window_)) {
            picture.width = frame->width;
            picture.height = frame->height;
            picture.argb = frame->argb;
        }
        return picture;
    }

    displaytest::Picture DrawScene()
    {
        DisplayDemoScene scene(200, 150);
        WidgetManager& manager = *app_->widgetManager;
        manager.AddChild(&scene);
        manager.screenImage = screen_->GetScreenImage();
        for (int i = 0; i < 137; ++i)
            manager.UpdateAllWidgets();
        EXPECT_TRUE(manager.DrawWidgetTree());
        EXPECT_TRUE(screen_->Redraw(nullptr));
        manager.RemoveChild(&scene);
        return Frame();
    }

    ScopedVariable allowSoftware_{"HARVORA_ALLOW_SOFTWARE_GL", "1"};
    std::optional<ScopedVariable> display_;
    std::unique_ptr<LumoAppBase> app_;
    platform::WindowId window_ = 0;
    DDInterface* screen_ = nullptr;
};

int ChannelDifference(std::uint32_t a, std::uint32_t b)
{
    int most = 0;
    for (int shift = 0; shift < 24; shift += 8)
        most = std::max(most, std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)));
    return most;
}

void ExpectClose(const displaytest::Picture& picture, const displaytest::Picture& reference)
{
    ASSERT_EQ(picture.argb.size(), reference.argb.size());
    int beyond2 = 0, beyond48 = 0, beyond64 = 0;
    for (std::size_t i = 0; i < picture.argb.size(); ++i) {
        const int d = ChannelDifference(picture.argb[i], reference.argb[i]);
        beyond2 += d > 2;
        beyond48 += d > 48;
        beyond64 += d > 64;
    }
    const double count = static_cast<double>(picture.argb.size());
    EXPECT_LE(beyond2, static_cast<int>(kShareBeyond2 * count));
    EXPECT_LE(beyond48, static_cast<int>(kShareBeyond48 * count));
    EXPECT_LE(beyond64, kPixelsBeyond64);
}

TEST_F(GlDevice, SceneMatchesTheSoftwareGolden)
{
    ASSERT_EQ(Start(true), kDisplayOk) << screen_->errorString;
    ASSERT_TRUE(screen_->Is3D());
    const displaytest::Picture picture = DrawScene();
    displaytest::Picture golden;
    ASSERT_TRUE(displaytest::ReadPng(std::string(HARVORA_TEST_FIXTURES) + "/game/scene_888.png", golden));
    if (const char* dump = std::getenv("HARVORA_DUMP_GL_SCENE"))
        displaytest::WritePng(dump, picture);
    ASSERT_EQ(picture.width, golden.width);
    ASSERT_EQ(picture.height, golden.height);
    ExpectClose(picture, golden);
}

TEST_F(GlDevice, OpaqueUnscaledUntintedBlitsAreExact)
{
    ASSERT_EQ(Start(true), kDisplayOk) << screen_->errorString;
    DDImage image(screen_);
    std::vector<std::uint32_t> pixels;
    for (int i = 0; i < 37 * 23; ++i)
        pixels.push_back(0xFF000000u | static_cast<std::uint32_t>(i * 2654435761u >> 8));
    ASSERT_TRUE(image.SetBits(pixels.data(), 37, 23, true));
    image.Set3DFlags(8);
    Graphics g(screen_->GetScreenImage());
    g.DrawImage(&image, 5, 7);
    g.DrawImage(&image, 150, 120);
    ASSERT_TRUE(screen_->Redraw(nullptr));
    const displaytest::Picture frame = Frame();
    ASSERT_EQ(frame.width, 200);
    for (int y = 0; y < 23; ++y)
        for (int x = 0; x < 37; ++x)
            ASSERT_EQ(frame.argb[static_cast<std::size_t>((y + 7) * 200 + x + 5)], pixels[static_cast<std::size_t>(y * 37 + x)])
                << x << "," << y;
    EXPECT_EQ(frame.argb[static_cast<std::size_t>(6 * 200 + 5)], 0xFF000000u);
    EXPECT_EQ(frame.argb[static_cast<std::size_t>(7 * 200 + 42)], 0xFF000000u);
    EXPECT_EQ(frame.argb[static_cast<std::size_t>(142 * 200 + 186)], pixels[static_cast<std::size_t>(22 * 37 + 36)]);
    EXPECT_EQ(frame.argb[static_cast<std::size_t>(143 * 200 + 187)], 0xFF000000u);
}

TEST_F(GlDevice, SwitchingOffAndOnKeepsTheFrame)
{
    ASSERT_EQ(Start(true), kDisplayOk) << screen_->errorString;
    const displaytest::Picture first = DrawScene();
    ASSERT_EQ(Start(false), kDisplayOk) << screen_->errorString;
    EXPECT_FALSE(screen_->Is3D());
    const displaytest::Picture flat = DrawScene();
    ASSERT_EQ(Start(true), kDisplayOk) << screen_->errorString;
    EXPECT_TRUE(screen_->Is3D());
    const displaytest::Picture again = DrawScene();
    EXPECT_EQ(first.argb, again.argb);
    ExpectClose(first, flat);
    // The window shows the 3-D frame too.
    const std::optional<platform::Frame> shown = platform::read_window_pixels(window_);
    ASSERT_TRUE(shown.has_value());
    EXPECT_EQ(shown->width, 200);
    EXPECT_EQ(shown->at(100, 75), again.argb[75 * 200 + 100]);
}

TEST_F(GlDevice, WindowDestroyedUnderTheDeviceLosesItAndARestartDrawsAgain)
{
    ASSERT_EQ(Start(true), kDisplayOk) << screen_->errorString;
    const displaytest::Picture first = DrawScene();
    platform::destroy_window(window_);
    platform::WindowDesc desc;
    desc.client = platform::Size{200, 150};
    desc.visible = true;
    window_ = platform::create_window(desc);
    ASSERT_NE(window_, 0u);
    // The next frame finds the device lost; the display's restart makes a new one.
    Graphics(screen_->GetScreenImage()).FillRect(0, 0, 10, 10);
    EXPECT_FALSE(screen_->Redraw(nullptr));
    ASSERT_EQ(Start(true), kDisplayOk) << screen_->errorString;
    const displaytest::Picture again = DrawScene();
    EXPECT_EQ(first.argb, again.argb);
}

TEST_F(GlDevice, DrawsKeepTheirPixelsWhenTheImageChangesOrGoesBeforeThePresent)
{
    ASSERT_EQ(Start(true), kDisplayOk) << screen_->errorString;
    Graphics g(screen_->GetScreenImage());
    {
        DDImage red(screen_);
        const std::vector<std::uint32_t> pixels(16 * 16, 0xFFFF0000u);
        ASSERT_TRUE(red.SetBits(pixels.data(), 16, 16, true));
        g.DrawImage(&red, 10, 10);
    }
    DDImage changing(screen_);
    std::vector<std::uint32_t> pixels(16 * 16, 0xFF00FF00u);
    ASSERT_TRUE(changing.SetBits(pixels.data(), 16, 16, true));
    g.DrawImage(&changing, 40, 10);
    std::fill(pixels.begin(), pixels.end(), 0xFF0000FFu);
    ASSERT_TRUE(changing.SetBits(pixels.data(), 16, 16, true));
    g.DrawImage(&changing, 70, 10);
    ASSERT_TRUE(screen_->Redraw(nullptr));
    const displaytest::Picture frame = Frame();
    ASSERT_EQ(frame.width, 200);
    EXPECT_EQ(frame.argb[15 * 200 + 15], 0xFFFF0000u);
    EXPECT_EQ(frame.argb[15 * 200 + 45], 0xFF00FF00u);
    EXPECT_EQ(frame.argb[15 * 200 + 75], 0xFF0000FFu);
}

// A fill over the whole frame in one opaque colour replaces everything drawn before it, also
// what the device has not drawn yet; a translucent or an additive one still blends with what
// lies under it; draws after it land on it.
TEST_F(GlDevice, AFillOverTheWholeFrameCoversOrBlendsAsItsModeSays)
{
    struct Case {
        const char* name;
        Color fill;
        int drawMode;
        std::uint32_t overRed;    // where a red square was drawn before the fill
        std::uint32_t overBlack;  // where the frame was black
    };
    const Case cases[] = {
        {"opaque", Color(20, 30, 50), kDrawModeNormal, 0xFF141E32u, 0xFF141E32u},
        {"translucent", Color(0, 0, 255, 128), kDrawModeNormal, 0xFF7F0080u, 0xFF000080u},
        {"additive", Color(0, 0, 255), kDrawModeAdditive, 0xFFFF00FFu, 0xFF0000FFu},
    };
    ASSERT_EQ(Start(true), kDisplayOk) << screen_->errorString;
    DDImage green(screen_);
    const std::vector<std::uint32_t> greenPixels(8 * 8, 0xFF00FF00u);
    ASSERT_TRUE(green.SetBits(greenPixels.data(), 8, 8, true));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Graphics g(screen_->GetScreenImage());
        g.SetColor(Color(0, 0, 0));
        g.FillRect(0, 0, 200, 150);
        // Still waiting in the device's batch when the fill comes.
        g.SetColor(Color(255, 0, 0));
        g.FillRect(10, 10, 16, 16);
        g.SetColor(c.fill);
        g.SetDrawMode(c.drawMode);
        g.FillRect(0, 0, 200, 150);
        g.SetDrawMode(kDrawModeNormal);
        g.DrawImage(&green, 100, 100);
        ASSERT_TRUE(screen_->Redraw(nullptr));
        const displaytest::Picture frame = Frame();
        ASSERT_EQ(frame.width, 200);
        EXPECT_LE(ChannelDifference(frame.argb[15 * 200 + 15], c.overRed), 1) << std::hex << frame.argb[15 * 200 + 15];
        EXPECT_LE(ChannelDifference(frame.argb[50 * 200 + 50], c.overBlack), 1) << std::hex << frame.argb[50 * 200 + 50];
        EXPECT_LE(ChannelDifference(frame.argb[149 * 200 + 199], c.overBlack), 1);
        EXPECT_EQ(frame.argb[104 * 200 + 104], 0xFF00FF00u);
    }
}

// The window shows the frame pixel for pixel when it is the frame's size.
TEST_F(GlDevice, AnUnscaledWindowShowsTheFrameExactly)
{
    ASSERT_EQ(Start(true), kDisplayOk) << screen_->errorString;
    const displaytest::Picture frame = DrawScene();
    const std::optional<platform::Frame> shown = platform::read_window_pixels(window_);
    ASSERT_TRUE(shown.has_value());
    ASSERT_EQ(shown->width, frame.width);
    ASSERT_EQ(shown->height, frame.height);
    EXPECT_EQ(shown->argb, frame.argb);
}

}  // namespace
