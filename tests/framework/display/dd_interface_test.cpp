// The display: start in every layout, windowed and full screen, its published pixel format
// and add tables, aspect correction, refresh rate, failures, presenting frames, the
// software cursor and the tear-avoiding split. (The recovery from a lost primary, which the
// application drives, is tested with the application.)
#include <gtest/gtest.h>

#include <memory>

#include "display_test_support.h"
#include "framework/display/CursorDrawer.h"
#include "framework/display/D3DInterface.h"
#include "framework/display/Graphics.h"
#include "platform/clock.h"
#include "platform/presentation.h"

using namespace Lumo;
using displaytest::DisplayRig;
using displaytest::Layouts;

namespace {

// Turns a raw X8R8G8B8 pixel into the form in which presented frames report theirs, so an expected
// value can be compared directly with frame->at.
std::uint32_t Opaque(std::uint32_t argb) { return platform::unpack_pixel(platform::PixelFormat::xrgb8888(), argb); }

TEST(DisplayResult, Names)
{
    // The last two rows lie just outside the known codes on either side: 7 and -1 must both give
    // the unknown name instead of reading past the names.
    const std::pair<int, const char*> cases[] = {
        {0, "RESULT_OK"},        {1, "RESULT_FAIL"},           {2, "RESULT_DD_CREATE_FAIL"},
        {3, "RESULT_SURFACE_FAIL"}, {4, "RESULT_EXCLUSIVE_FAIL"}, {5, "RESULT_DISPCHANGE_FAIL"},
        {6, "RESULT_INVALID_COLORDEPTH"}, {7, "RESULT_UNKNOWN"}, {-1, "RESULT_UNKNOWN"},
    };
    for (const auto& [code, name] : cases)
        EXPECT_EQ(DDInterface::ResultName(code), name) << code;
}

TEST(DisplayStart, EveryLayoutWindowedAndFullScreen)
{
    // Shifts, widths and tables are each in red, green, blue order. A table needs one entry for
    // each possible sum of two channel values, so n bits give 2 * (2^n - 1) + 1 entries: 63 for 5
    // bits, 127 for 6 and 511 for 8.
    struct Expect {
        std::uint32_t bits, shifts[3], widths[3];
        std::size_t tables[3];
        bool ordered;
    };
    // Rows are matched to Layouts() by index alone, so both lists must keep the same order. The
    // last two rows are the blue-first layouts, where ordered is false.
    const Expect expected[] = {
        {16, {11, 5, 0}, {5, 6, 5}, {63, 127, 63}, true},
        {16, {10, 5, 0}, {5, 5, 5}, {63, 63, 63}, true},
        {32, {16, 8, 0}, {8, 8, 8}, {511, 511, 511}, true},
        {32, {0, 8, 16}, {8, 8, 8}, {511, 511, 511}, false},
        {16, {0, 5, 11}, {5, 6, 5}, {63, 127, 63}, false},
    };
    // A layout added to Layouts() without a row here would make the loop read past the end of
    // expected, so the test stops first.
    ASSERT_EQ(std::size(expected), Layouts().size());
    for (std::size_t i = 0; i < Layouts().size(); ++i) {
        for (const bool windowed : {true, false}) {
            SCOPED_TRACE(std::string(Layouts()[i].name) + (windowed ? " windowed" : " full screen"));
            DisplayRig rig(Layouts()[i].format, 40, 30);
            ASSERT_TRUE(rig.started);
            // The full-screen start asks for a display mode of this depth, so it has to be set
            // before Start and agree with the layout under test.
            rig.host.settings.fullScreenBits = static_cast<int>(expected[i].bits);
            ASSERT_EQ(rig.Start(windowed), kDisplayOk) << rig.display->errorString;
            DDInterface& d = *rig.display;
            const Expect& e = expected[i];
            EXPECT_EQ(d.bitsPerPixel, e.bits);
            EXPECT_EQ(d.rMask, Layouts()[i].format.red_mask);
            EXPECT_EQ(d.gMask, Layouts()[i].format.green_mask);
            EXPECT_EQ(d.bMask, Layouts()[i].format.blue_mask);
            EXPECT_EQ(d.rShift, e.shifts[0]);
            EXPECT_EQ(d.gShift, e.shifts[1]);
            EXPECT_EQ(d.bShift, e.shifts[2]);
            EXPECT_EQ(d.rBits, e.widths[0]);
            EXPECT_EQ(d.gBits, e.widths[1]);
            EXPECT_EQ(d.bBits, e.widths[2]);
            EXPECT_EQ(d.rAddTable.size(), e.tables[0]);
            EXPECT_EQ(d.gAddTable.size(), e.tables[1]);
            EXPECT_EQ(d.bAddTable.size(), e.tables[2]);
            // The flag is not read through d, so a value left by an earlier pass would show up
            // here: it has to turn false when the loop reaches the fourth layout.
            EXPECT_EQ(RGBOrderedDisplay, e.ordered);
            EXPECT_TRUE(d.initialized);
            ASSERT_NE(d.screenImage, nullptr);
            EXPECT_EQ(d.screenImage->surface, d.drawSurface);
            EXPECT_EQ(d.screenImage->GetWidth(), 40);
            EXPECT_EQ(d.screenImage->GetHeight(), 30);
            EXPECT_NE(d.oldCursorAreaImage, nullptr);
            EXPECT_EQ(d.oldCursorArea->GetWidth(), 64);
            EXPECT_EQ(d.primarySurface->GetFormat(), Layouts()[i].format);
            // Only a full-screen display has a secondary surface; a windowed one must leave the
            // pointer null.
            EXPECT_EQ(d.secondarySurface != nullptr, !windowed);
            EXPECT_EQ(d.GetNativeDisplay(), &d);
            EXPECT_EQ(d.refreshRate, 60u);
            // Whole milliseconds, rounded down: 1000 / 60 is 16.67 and gives 16.
            EXPECT_EQ(d.millisPerFrame, 16u);
        }
    }
}

// An add table is indexed by the sum of two channel values and gives that sum limited to the
// channel's maximum. With 5 bits of red, 20 stays 20 while 40 becomes 31, and the last index is 31
// + 31 = 62.
TEST(DisplayStart, AddTablesSaturate)
{
    DisplayRig rig(platform::PixelFormat::rgb565());
    ASSERT_EQ(rig.Start(), kDisplayOk);
    const auto& red = rig.display->rAddTable;
    EXPECT_EQ(red[40], 31);
    EXPECT_EQ(red[20], 20);
    EXPECT_EQ(red[62], 31);
    // Green has 6 bits in this layout, so its limit is 63 and its last index 126. Entries 62 and
    // 63 check both sides of the point where limiting begins.
    EXPECT_EQ(rig.display->gAddTable[126], 63);
    EXPECT_EQ(rig.display->gAddTable[63], 63);
    EXPECT_EQ(rig.display->gAddTable[62], 62);
}

// The height stays at 600 and the width follows the ratio: 600 * 16 / 9 gives 1066 after rounding
// down. Without stretching, the 800-pixel picture is centred at (1066 - 800) / 2 = 133; with
// stretching, the drawing width itself grows to 1066 and starts at 0. At 4:3, 800 by 600 already
// fits and nothing changes.
TEST(DisplayStart, AspectCorrection)
{
    struct Case {
        int n, d;
        bool stretch;
        int displayWidth, presentX, drawWidth;
        bool corrected;
    };
    const Case cases[] = {
        {16, 9, false, 1066, 133, 800, true},
        {16, 9, true, 1066, 0, 1066, true},
        {4, 3, false, 800, 0, 800, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.n * 100 + c.d);
        DisplayRig rig(platform::PixelFormat::xrgb8888(), 800, 600);
        // The desktop is made wide enough for the 1066-pixel window, and both it and the window's
        // place are fixed before Start, which resizes and moves the window.
        platform::headless::DesktopSettings desktop;
        desktop.size = {1920, 1080};
        desktop.work_area = {0, 0, 1920, 1040};
        platform::headless::set_desktop(desktop);
        platform::set_window_position(rig.window, {100, 50});
        rig.host.settings.aspectCorrection = true;
        rig.host.settings.aspectRatio = IntRatio{c.n, c.d};
        rig.host.settings.aspectStretch = c.stretch;
        ASSERT_EQ(rig.Start(), kDisplayOk);
        DDInterface& d = *rig.display;
        EXPECT_EQ(d.aspectCorrected, c.corrected);
        EXPECT_EQ(d.displayWidth, c.displayWidth);
        EXPECT_EQ(d.displayHeight, 600);
        EXPECT_EQ(d.presentationRect.x, c.presentX);
        EXPECT_EQ(d.width, c.drawWidth);
        EXPECT_EQ(platform::client_size(rig.window).width, c.displayWidth);
        EXPECT_EQ(d.primarySurface->GetWidth(), c.displayWidth);
        // Moved left by half the growth; the outer corner stays on the desktop.
        const int frameLeft = platform::window_frame(rig.window).left;
        // Here the limit takes effect: 100 - 133 is already left of the desktop, so the outer
        // corner is held at 0 and the client area begins one frame width in. The stretched case
        // moves in the same way although its presentX is 0.
        EXPECT_EQ(platform::window_position(rig.window).x,
                  c.corrected ? std::max(100 - 133 - frameLeft, 0) + frameLeft : 100);
    }
}

// Rates the display does not accept are replaced and reported to the host: 120 becomes 100 and 50
// becomes 60, each setting vsyncBroken. A monitor at exactly 100 is accepted. The frame time
// follows the replaced rate, not the monitor's, so 50 Hz gives 1000 / 60 = 16 ms.
TEST(DisplayStart, RefreshRate)
{
    struct Case {
        int monitor;
        std::uint32_t rate, millis;
        bool broken;
    };
    const Case cases[] = {{75, 75, 13, false}, {120, 100, 10, true}, {50, 60, 16, true}, {100, 100, 10, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.monitor);
        // A new rig for each case also brings a new host, whose vsyncBroken starts false; the flag
        // is only ever set, so a shared host would carry it into the next case.
        DisplayRig rig(platform::PixelFormat::rgb565());
        platform::headless::DesktopSettings desktop;
        desktop.refresh_rate = c.monitor;
        platform::headless::set_desktop(desktop);
        ASSERT_EQ(rig.Start(), kDisplayOk);
        EXPECT_EQ(rig.display->refreshRate, c.rate);
        EXPECT_EQ(rig.display->millisPerFrame, c.millis);
        EXPECT_EQ(rig.host.vsyncBroken, c.broken);
        EXPECT_EQ(rig.display->GetRefreshRate(), static_cast<int>(c.rate));
    }
}

// Each block has its own rig, so a failure at one step of the start cannot affect the next. The
// result code tells which kind of step failed, and errorString names the call and its error.
TEST(DisplayStart, FailuresGiveTheirCodeAndText)
{
    {
        DisplayRig rig(platform::PixelFormat::xrgb8888());
        rig.host.settings.fullScreenBits = 24;
        EXPECT_EQ(rig.Start(false), kDisplayModeChangeFail);
        EXPECT_EQ(rig.display->errorString, "SetDisplayMode FullScreen: DDERR_INVALIDMODE");
        // A display whose start failed must refuse to draw, just like one that was never started.
        EXPECT_FALSE(rig.display->Redraw(nullptr));
    }
    {
        DisplayRig rig(platform::PixelFormat::xrgb8888());
        // Init is called directly because Start would pass the rig's own window; the changed id
        // names no window, which makes the cooperative level call fail.
        EXPECT_EQ(rig.display->Init(rig.window + 100, false), kDisplayExclusiveFail);
        EXPECT_EQ(rig.display->errorString, "SetCooperativeLevel FullScreen: E_INVALIDARG");
    }
    {
        DisplayRig rig(platform::PixelFormat::rgb555());
        // An empty saved cursor area cannot be created as a surface, so the start fails at that
        // step.
        rig.display->SetCursorAreaSize(0, 0);
        EXPECT_EQ(rig.Start(), kDisplaySurfaceFail);
        EXPECT_EQ(rig.display->errorString, "CreateSurface OldCursorArea: E_INVALIDARG");
    }
    {
        DisplayRig rig(platform::PixelFormat::xrgb8888());
        const platform::WindowId window = rig.window;
        platform::destroy_window(window);
        // The id is copied first, since Init still needs a value to pass. Clearing the rig's field
        // keeps its destructor from destroying the window a second time.
        rig.window = 0;
        platform::stop_video();
        EXPECT_EQ(rig.display->Init(window, true), kDisplayCreateFail);
        EXPECT_EQ(rig.display->errorString, "DirectDrawCreate: DDERR_NODIRECTDRAWHW");
    }
}

TEST(DisplayStart, RedrawBeforeStartDoesNothing)
{
    DisplayRig rig(platform::PixelFormat::xrgb8888());
    EXPECT_FALSE(rig.display->Redraw(nullptr));
    EXPECT_EQ(platform::presented_frame_count(rig.window), 0u);
    EXPECT_EQ(rig.display->GetScreenImage(), nullptr);
}

// A renderer with a device that records what reaches it.
class FakeRenderer : public D3DInterface {
public:
    // Startup success follows startOk, and HasDevice then gives the same answer, so a test can
    // make the 3-D start fail and later let it succeed on the same renderer.
    bool Init(DDInterface*) override { return started = startOk; }
    void Cleanup() override { started = false; }
    bool HasDevice() const override { return started; }
    // Counts the frame and reports success, because the count is above zero after the increment.
    bool Present() override { return ++presents > 0; }
    bool IsRenderTarget(const Image*) const override { return false; }
    bool BlitThroughMatrix(Image*, const Rect&, const Color&, int, const Rect&, const Matrix3&, bool, float, float,
                        bool) override
    {
        ++transformed;
        return true;
    }
    bool DrawTrianglesTex(const TriVertex (*)[3], int, const Color&, int, Image*, float, float, bool, float, float, float,
                          float) override
    {
        return true;
    }
    bool ReadBackTextureBits(MemoryImage*) override { return false; }
    bool FillRect(const Rect& r, const Color&, int) override
    {
        // Keeps only the rectangle; the colour and draw mode that arrive with it are not recorded.
        fills.push_back(r);
        return true;
    }
    bool startOk = true;
    bool started = false;
    int presents = 0;
    int transformed = 0;
    std::vector<Rect> fills;
};

TEST(DisplayStart, ThreeDimensionalMode)
{
    {
        // Without a renderer the 3-D start fails and says why.
        DisplayRig rig(platform::PixelFormat::rgb565());
        rig.host.settings.want3D = true;
        EXPECT_EQ(rig.Start(), kDisplay3DFail);
        // rfind with position 0 can match only at the start, so this checks the prefix and leaves
        // the rest of the message open.
        EXPECT_EQ(rig.display->errorString.rfind("3D init error: ", 0), 0u);
    }
    DisplayRig rig(platform::PixelFormat::rgb565());
    auto renderer = std::make_unique<FakeRenderer>();
    // The raw pointer is taken before the move, because the display owns the renderer from then
    // on. It stays valid until the rig replaces or destroys that display.
    FakeRenderer* fake = renderer.get();
    rig.ReplaceDisplay(std::move(renderer));
    rig.host.settings.want3D = true;
    // The same display is started twice: a failed 3-D start must leave it in a state from which
    // the next Start succeeds.
    fake->startOk = false;
    EXPECT_EQ(rig.Start(), kDisplay3DFail);
    fake->startOk = true;
    ASSERT_EQ(rig.Start(), kDisplayOk);
    DDInterface& d = *rig.display;
    EXPECT_TRUE(d.is3D);
    // In 3-D mode no DirectDraw objects are made, so the primary surface and the saved cursor area
    // are missing too. The pixel format is 32-bit X8R8G8B8 even though this desktop is 5-6-5.
    EXPECT_EQ(d.directDraw, nullptr);
    EXPECT_EQ(d.primarySurface, nullptr);
    EXPECT_EQ(d.oldCursorAreaImage, nullptr);
    EXPECT_EQ(d.bitsPerPixel, 32u);
    EXPECT_EQ(d.rMask, 0x00FF0000u);
    EXPECT_EQ(d.bMask, 0x000000FFu);
    EXPECT_EQ(d.Get3DInterface(), fake);
    EXPECT_TRUE(d.Is3D());
    ASSERT_NE(d.screenImage, nullptr);
    // The screen image has no surface or memory to draw in here; noSoftwareDraw marks that its
    // draws have to go through the renderer.
    EXPECT_EQ(d.screenImage->surface, nullptr);
    EXPECT_TRUE(d.screenImage->noSoftwareDraw);
    EXPECT_TRUE(d.screenImage->Check3D());
    // Draws on the screen go to the renderer; other images still draw in memory.
    Graphics g(d.screenImage);
    g.SetColor(Color(10, 20, 30));
    g.FillRect(2, 3, 4, 5);
    ASSERT_EQ(fake->fills.size(), 1u);
    EXPECT_EQ(fake->fills[0], Rect(2, 3, 4, 5));
    // A rotated draw reaches the renderer as a transformed blit, which the fake counts separately
    // from fills.
    g.DrawImageRotatedF(rig.MakeFilled(4, 4, 0xFF00FF00), 1, 1, 0.5, 2, 2);
    EXPECT_EQ(fake->transformed, 1);
    DDImage* other = rig.MakeFilled(4, 4, 0xFF000000);
    Graphics(other).FillRect(0, 0, 2, 2);
    // The surface is still null after the fill, so the drawing happened in the image's own memory
    // bits.
    EXPECT_EQ(other->surface, nullptr);
    EXPECT_EQ(other->GetBits()[0], 0xFF000000u);
    // A frame is presented by the renderer; its error ends the 3-D mode.
    EXPECT_TRUE(d.Redraw(nullptr));
    EXPECT_EQ(fake->presents, 1);
}

// Fills the screen image with a pattern through the drawing context.
void DrawPattern(DDInterface& d)
{
    Graphics g(d.GetScreenImage());
    g.SetColor(Color(0x20, 0x40, 0x60));
    g.FillRect(0, 0, d.width, d.height);
    g.SetColor(Color(0xF0, 0x10, 0x80));
    // The patch covers x 3 to 7 and y 2 to 5. The frame test below relies on this when it probes
    // (7, 5) as the last patch pixel and (8, 5) as the first one beyond it.
    g.FillRect(3, 2, 5, 4);
}

TEST(DisplayRedraw, PresentsTheDrawSurfaceInEveryLayout)
{
    for (const auto& layout : Layouts()) {
        for (const bool windowed : {true, false}) {
            SCOPED_TRACE(std::string(layout.name) + (windowed ? " windowed" : " full screen"));
            DisplayRig rig(layout.format, 16, 12);
            rig.host.settings.fullScreenBits = layout.format.bits_per_pixel;
            ASSERT_EQ(rig.Start(windowed), kDisplayOk);
            DrawPattern(*rig.display);
            ASSERT_TRUE(rig.display->Redraw(nullptr)) << rig.display->errorString;
            const auto frame = platform::last_presented_frame(rig.window);
            ASSERT_TRUE(frame.has_value());
            ASSERT_EQ(frame->width, 16);
            ASSERT_EQ(frame->height, 12);
            const bool wide = layout.format.bits_per_pixel == 32;
            // Opaque fills: 16 bits round the colour up, 32 bits truncate it.
            auto expect = [&](int r, int g, int b) {
                // Scales the mask where it stands instead of shifting the channel down first; the
                // final AND removes the fraction that falls below the channel. With a mask of
                // 0xFF, 255 gives 65025 >> 8 = 254 on 32 bits. The extra mask in the 16-bit branch
                // multiplies by c + 1 instead, so 255 reaches the full mask. The largest product,
                // 0xFF0000 * 255, still fits in 32 bits.
                auto ch = [&](int c, std::uint32_t mask) {
                    return wide ? static_cast<std::uint32_t>((mask * static_cast<std::uint32_t>(c)) >> 8) & mask
                                : static_cast<std::uint32_t>((mask * static_cast<std::uint32_t>(c) + mask) >> 8) & mask;
                };
                const std::uint32_t raw = ch(r, layout.format.red_mask) | ch(g, layout.format.green_mask) |
                                          ch(b, layout.format.blue_mask);
                return platform::unpack_pixel(layout.format, raw);
            };
            EXPECT_EQ(frame->at(0, 0), expect(0x20, 0x40, 0x60));
            EXPECT_EQ(frame->at(3, 2), expect(0xF0, 0x10, 0x80));
            EXPECT_EQ(frame->at(7, 5), expect(0xF0, 0x10, 0x80));
            EXPECT_EQ(frame->at(8, 5), expect(0x20, 0x40, 0x60));
            EXPECT_EQ(frame->at(15, 11), expect(0x20, 0x40, 0x60));
        }
    }
}

// Windowed without a software cursor, the draw surface goes to the window as it is: the
// primary is not written. A cursor set later finds the primary behind the window: it is not
// drawn on it between frames, and the next frame refreshes the whole primary.
TEST(DisplayRedraw, WindowedFramesSkipThePrimaryUntilACursorNeedsIt)
{
    DisplayRig rig(platform::PixelFormat::xrgb8888(), 32, 24);
    rig.host.settings.cursorAreaWidth = 8;
    rig.host.settings.cursorAreaHeight = 8;
    // The surface for the saved area is created during Start, so its size must be given before
    // that.
    rig.display->SetCursorAreaSize(8, 8);
    ASSERT_EQ(rig.Start(true), kDisplayOk);
    DDInterface& d = *rig.display;
    platform::Surface& primary = d.primarySurface->Pixels();
    // A marker colour that no draw in this test produces. As long as it can be read back, no frame
    // has been copied into the primary.
    primary.fill_rect(nullptr, 0x123456);
    Graphics g(d.GetScreenImage());
    g.SetColor(Color(0, 0, 255));
    g.FillRect(0, 0, 32, 24);
    ASSERT_TRUE(d.Redraw(nullptr));
    auto frame = platform::last_presented_frame(rig.window);
    ASSERT_TRUE(frame.has_value());
    // The fill asked for blue 255, but a 32-bit opaque fill computes 255 * 255 >> 8 = 254, hence
    // 0xFE here and in the checks below.
    EXPECT_EQ(frame->at(0, 0), Opaque(0x0000FE));
    EXPECT_EQ(frame->at(31, 23), Opaque(0x0000FE));
    // The mask drops the unused top byte, which the pixel format does not define.
    EXPECT_EQ(primary.pixel(0, 0) & 0xFFFFFF, 0x123456u) << "the frame was copied into the primary";
    EXPECT_TRUE(d.primaryStale);

    // A part of the frame changes: still straight from the draw surface.
    g.SetColor(Color(0, 255, 0));
    g.FillRect(4, 4, 2, 2);
    const Rect part(4, 4, 2, 2);
    ASSERT_TRUE(d.Redraw(&part));
    EXPECT_EQ(platform::last_presented_frame(rig.window)->at(4, 4), Opaque(0x00FE00));
    EXPECT_EQ(primary.pixel(0, 0) & 0xFFFFFF, 0x123456u);

    // With a cursor the primary is needed again; between frames the stale primary is left alone.
    DDImage* cursor = rig.MakeFilled(4, 4, 0xFFFF0000);
    ASSERT_TRUE(d.SetCursorImage(cursor));
    const std::uint64_t shown = platform::presented_frame_count(rig.window);
    // Drawing the cursor now would put it on the marker colour, not on the frame the user sees.
    // The position is only remembered: nothing is presented and the primary stays untouched.
    d.SetCursorPos(10, 12);
    EXPECT_EQ(platform::presented_frame_count(rig.window), shown);
    EXPECT_EQ(primary.pixel(0, 0) & 0xFFFFFF, 0x123456u);

    // The next frame, even of a part, copies the whole frame with the cursor into the primary.
    ASSERT_TRUE(d.Redraw(&part));
    // The passed rectangle covers only pixels 4 and 5 in each direction, yet (31, 23) is checked
    // in the primary below. A stale primary has to be refreshed whole, or everything outside the
    // rectangle would keep old contents.
    EXPECT_FALSE(d.primaryStale);
    frame = platform::last_presented_frame(rig.window);
    ASSERT_TRUE(frame.has_value());
    EXPECT_EQ(frame->at(0, 0), Opaque(0x0000FE));
    EXPECT_EQ(frame->at(31, 23), Opaque(0x0000FE));
    EXPECT_EQ(frame->at(8, 10), Opaque(0xFF0000));
    EXPECT_EQ(primary.pixel(31, 23) & 0xFFFFFF, 0x0000FEu);
    // Now the cursor moves on the primary between frames.
    d.SetCursorPos(20, 12);
    // One present came from the Redraw and one from this cursor move, which now shows itself
    // without waiting for a frame.
    EXPECT_EQ(platform::presented_frame_count(rig.window), shown + 2);
    // The 4 by 4 image centred on (20, 12) starts at (18, 10). Its old corner at (8, 10) has the
    // frame's blue back.
    EXPECT_EQ(primary.pixel(18, 10) & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(primary.pixel(8, 10) & 0xFFFFFF, 0x0000FEu);
}

TEST(DisplayRedraw, CursorIsComposedOnTheFrameAndTheDrawSurfaceKeepsItsPixels)
{
    for (const bool windowed : {true, false}) {
        SCOPED_TRACE(windowed);
        DisplayRig rig(platform::PixelFormat::xrgb8888(), 32, 24);
        rig.host.settings.cursorAreaWidth = 8;
        rig.host.settings.cursorAreaHeight = 8;
        rig.display->SetCursorAreaSize(8, 8);
        ASSERT_EQ(rig.Start(windowed), kDisplayOk);
        DDInterface& d = *rig.display;
        DDImage* cursor = rig.MakeFilled(4, 4, 0xFFFF0000);
        ASSERT_TRUE(d.SetCursorImage(cursor));
        Graphics g(d.GetScreenImage());
        g.SetColor(Color(0, 0, 255));
        g.FillRect(0, 0, 32, 24);
        // The position is written straight into the fields, so no cursor move happens first and
        // the Redraw alone has to draw the cursor.
        d.cursorX = 10;
        d.cursorY = 12;
        ASSERT_TRUE(d.Redraw(nullptr));
        const auto frame = platform::last_presented_frame(rig.window);
        ASSERT_TRUE(frame.has_value());
        // Opaque fills truncate on 32 bits; an opaque image is copied as it is.
        const std::uint32_t blue = Opaque(0x0000FE), red = Opaque(0xFF0000);
        // The cursor image is centred on the cursor: pixels 8..11, 10..13.
        EXPECT_EQ(frame->at(8, 10), red);
        EXPECT_EQ(frame->at(11, 13), red);
        EXPECT_EQ(frame->at(7, 10), blue);
        EXPECT_EQ(frame->at(12, 13), blue);
        // The frame's own pixels came back after the present.
        EXPECT_EQ(d.drawSurface->Pixels().pixel(8, 10), 0x0000FEu);
        EXPECT_TRUE(d.cursorSaved);
        EXPECT_EQ(d.cursorDrawnX, 10);

        // Moving the cursor between frames redraws it on the primary only.
        d.SetCursorPos(13, 12);
        const platform::Surface& shown = d.primarySurface->Pixels();
        auto pixelAt = [&](int x, int y) { return shown.pixel(x, y) & 0xFFFFFF; };
        EXPECT_EQ(pixelAt(8, 10), 0x0000FEu) << "the old place shows the background again";
        EXPECT_EQ(pixelAt(11, 10), 0xFF0000u) << "the overlap shows the new cursor";
        EXPECT_EQ(pixelAt(14, 13), 0xFF0000u);
        EXPECT_EQ(pixelAt(15, 13), 0x0000FEu);
        EXPECT_EQ(d.cursorDrawnX, 13);
        EXPECT_EQ(d.drawSurface->Pixels().pixel(14, 13), 0x0000FEu);
        // The image now covers columns 28 to 31 and rows 0 to 3, touching the top and right edges
        // of the 32-pixel-wide screen.
        d.SetCursorPos(30, 2);
        // Column 11 lay under both earlier cursors. It turns blue only if the background for the
        // second place was saved after the first cursor had been removed; saved earlier, it would
        // bring back red.
        EXPECT_EQ(pixelAt(11, 10), 0x0000FEu);
        EXPECT_EQ(pixelAt(28, 0), 0xFF0000u);
        EXPECT_EQ(pixelAt(31, 1), 0xFF0000u);
    }
}

// Both setters return whether anything changed. A drawer with a null image still counts as a
// drawer, setting the same one again is no change, and a null image removes the drawer that is
// set.
TEST(DisplayCursor, DrawerChanges)
{
    DisplayRig rig(platform::PixelFormat::rgb565());
    ASSERT_EQ(rig.Start(), kDisplayOk);
    DDInterface& d = *rig.display;
    EXPECT_FALSE(d.SetCursorImage(nullptr));
    auto drawer = std::make_shared<CursorImageDrawer>(nullptr);
    EXPECT_TRUE(d.SetCursorDrawer(drawer));
    EXPECT_FALSE(d.SetCursorDrawer(drawer));
    EXPECT_TRUE(d.SetCursorImage(nullptr));
    EXPECT_EQ(d.cursorDrawer, nullptr);
    EXPECT_FALSE(d.SetCursorImage(nullptr));
}

// A beam that runs down the screen a few lines per read, moving the manual clock along.
struct Beam {
    platform::ManualClock* clock;
    std::uint32_t line = 0;
    std::uint32_t height = 40;
    int reads = 0;
    // Each read moves the beam 3 lines, wrapping at height: 0 gives 3, and 39 gives 42 % 40 = 2.
    // Each read also costs 1 ms of manual time, so waits measured on that clock can pass.
    HRESULT operator()(std::uint32_t& out)
    {
        ++reads;
        clock->advance_ms(1);
        line = (line + 3) % height;
        out = line;
        return DD_OK;
    }
};

TEST(DisplayRedraw, TearAvoidingSplitAndItsBoundedWaits)
{
    platform::ManualClock clock;
    // Installed before the rig is built and removed after it is gone, so the display sees manual
    // time for its whole life.
    platform::ScopedClock scoped(clock);
    DisplayRig rig(platform::PixelFormat::xrgb8888(), 16, 12);
    platform::headless::DesktopSettings desktop;
    // The desktop is 40 lines high to agree with the height at which Beam wraps.
    desktop.size = {40, 40};
    platform::headless::set_desktop(desktop);
    rig.host.settings.waitForVSync = true;
    ASSERT_EQ(rig.Start(), kDisplayOk);
    DDInterface& d = *rig.display;
    DrawPattern(d);

    // Shared, because the display keeps its own copy of the query while the test still has to read
    // the count.
    auto beam = std::make_shared<Beam>(Beam{&clock});
    d.SetScanLineQuery([beam](std::uint32_t& line) { return (*beam)(line); });
    ASSERT_TRUE(d.Redraw(nullptr));
    EXPECT_EQ(d.vsyncFailures, 0);
    EXPECT_GT(beam->reads, 0);
    // Both halves reached the window.
    const auto frame = platform::last_presented_frame(d.hwnd);
    ASSERT_TRUE(frame.has_value());
    // The split presents the frame in parts, so comparing every pixel with the draw surface shows
    // that no part was left out or put in the wrong place.
    EXPECT_EQ(frame->argb, d.drawSurface->Pixels().to_argb());

    // A query that always fails: three failed frames, then the display stops asking. Each
    // frame is still presented whole.
    int failingReads = 0;
    d.SetScanLineQuery([&](std::uint32_t&) {
        ++failingReads;
        return DDERR_GENERIC;
    });
    for (int frameNumber = 1; frameNumber <= 5; ++frameNumber) {
        ASSERT_TRUE(d.Redraw(nullptr));
        // Frames 1 to 3 each add one failure; frames 4 and 5 leave the count at 3. The single read
        // per failed frame, and none afterwards, is checked by the total below.
        EXPECT_EQ(d.vsyncFailures, std::min(frameNumber, 3));
    }
    EXPECT_EQ(failingReads, 3);

    // A beam that stops after the first wait: the second wait ends by its time bound.
    d.vsyncFailures = 0;
    int reads = 0;
    d.SetScanLineQuery([&](std::uint32_t& line) {
        clock.advance_ms(1);
        ++reads;
        line = reads < 3 ? 2u : (reads == 3 ? 30u : 0u);
        return reads <= 4 ? DD_OK : DDERR_GENERIC;
    });
    ASSERT_TRUE(d.Redraw(nullptr));
    // A query that worked at the start of the frame and failed later does not count as a failed
    // frame, so the display goes on using it.
    EXPECT_EQ(d.vsyncFailures, 0);
    // At 1 ms a read, this means that at least 200 ms of manual time passed before the frame gave
    // up. The query must advance the clock itself, or a wait bounded by that clock would not end.
    EXPECT_GE(reads, 200);
}

}  // namespace
