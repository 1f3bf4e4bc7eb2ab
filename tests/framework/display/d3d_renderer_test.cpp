// The renderer's device: start and texture limits, the frame-start states, blend modes and
// filters, presenting and device loss, failing calls and the display's 3-D start.
#include <gtest/gtest.h>


#include "framework/base/ResultCodes.h"
#include "framework/display/Graphics.h"
#include "tests/framework/display/renderer_test_support.h"

// Named, so that its using-directive stays here when test files are built together.
namespace renderer_device_test {

using namespace Lumo;
using displaytest::RendererRig;
using testsupport::DeviceCall;

namespace {

// The complete calls of a frame's first draw, in order. Stage states 13 and 14 are sent twice,
// first 1 and then 3, so the clamping value 3 is the one in force when drawing begins.
std::vector<std::string> FrameStartTrace()
{
    return {"begin_scene",     "render_state 27 1", "render_state 19 5", "render_state 20 6", "render_state 137 0",
            "stage_state 0 17 1", "stage_state 0 16 1", "stage_state 0 18 1", "stage_state 0 3 0", "stage_state 0 6 0",
            "stage_state 0 2 2", "stage_state 0 5 2",  "stage_state 0 1 4",  "stage_state 0 4 4",  "stage_state 0 13 1",
            "stage_state 0 14 1", "stage_state 0 13 3", "stage_state 0 14 3", "render_state 26 1", "render_state 29 0",
            "render_state 14 0", "render_state 7 0",   "render_state 22 1"};
}

}  // namespace

TEST(RendererDevice, StartOpensTheDeviceOnTheWindowAndClearsItBlack)
{
    RendererRig r(80, 60);
    // Starts the inner rig directly, so the calls made during the start stay in the record for the
    // trace below. After RendererRig's own Start they are gone, as the frame-state test relies on.
    ASSERT_EQ(r.rig.Start(), kDisplayOk);
    ASSERT_EQ(r.record->created.size(), 1u);
    const platform::RenderDeviceDesc& desc = r.record->created[0];
    EXPECT_EQ(desc.window, r.rig.window);
    EXPECT_EQ(desc.back_buffer_width, 80);
    EXPECT_EQ(desc.back_buffer_height, 60);
    EXPECT_TRUE(desc.windowed);
    EXPECT_EQ(desc.refresh_rate, 0);
    // 4278190080 is 0xFF000000, opaque black. The capabilities are read before anything is set up,
    // and the viewport is set before the clear.
    EXPECT_EQ(r.record->Trace(), (std::vector<std::string>{"get_caps", "set_viewport 0 0 80 60", "clear 4278190080"}));
    EXPECT_TRUE(r.renderer->HasDevice());
    EXPECT_EQ(r.rig.display->Get3DInterface(), r.renderer);
    EXPECT_TRUE(r.renderer->IsRenderTarget(r.rig.display->GetScreenImage()));
    EXPECT_TRUE(r.renderer->GetLastErrorText().empty());
}

TEST(RendererDevice, TextureLimitsComeFromTheCapabilities)
{
    struct Case {
        platform::DeviceCaps caps;
        int maxWidth, maxHeight, minSize, aspect;
    };
    // Sizes above 2048 are cut to 2048, and an aspect limit of 0 means none, stored as 65536. In
    // the last case the width is 0, so all size limits fall back to 64 and the aspect to 1, though
    // the height and aspect given are usable.
    const Case cases[] = {
        {{4096, 4096, 0}, 2048, 2048, 2, 65536},
        {{1024, 512, 8}, 1024, 512, 2, 8},
        {{0, 4096, 8}, 64, 64, 64, 1},
    };
    for (const Case& c : cases) {
        RendererRig r;
        // The limits are globals and outlive a rig. Checking them before Start shows that a new
        // renderer resets them, so the values of the previous case cannot carry over.
        EXPECT_EQ(gMaxTextureWidth, 64) << "a renderer without a device uses the smallest limits";
        EXPECT_EQ(gMaxTextureAspectRatio, 1);
        EXPECT_EQ(gSupportedTextureFormats, 0u);
        // Must be set before Start, which reads the capabilities and derives the limits from them.
        r.record->caps = c.caps;
        ASSERT_EQ(r.Start(), kDisplayOk);
        EXPECT_EQ(gMaxTextureWidth, c.maxWidth);
        EXPECT_EQ(gMaxTextureHeight, c.maxHeight);
        EXPECT_EQ(gMinTextureWidth, c.minSize);
        EXPECT_EQ(gMinTextureHeight, c.minSize);
        EXPECT_EQ(gMaxTextureAspectRatio, c.aspect);
        EXPECT_EQ(gSupportedTextureFormats, 7u);
    }
}

TEST(RendererDevice, FirstDrawOfAFrameSetsTheFrameStatesOnce)
{
    RendererRig r;
    ASSERT_EQ(r.Start(), kDisplayOk);
    ASSERT_TRUE(r.renderer->BeginFrameDraw());
    EXPECT_EQ(r.record->Trace(), FrameStartTrace());
    r.record->calls.clear();
    // Drawing operations can ask for the frame start repeatedly; within one frame a further call
    // succeeds and sends nothing.
    ASSERT_TRUE(r.renderer->BeginFrameDraw());
    EXPECT_TRUE(r.record->calls.empty());
    // The next frame starts again.
    ASSERT_TRUE(r.renderer->Present());
    r.record->calls.clear();
    ASSERT_TRUE(r.renderer->BeginFrameDraw());
    EXPECT_EQ(r.record->Trace(), FrameStartTrace());
}

TEST(RendererDevice, FiltersAreSetOnlyWhenTheyChange)
{
    RendererRig r;
    ASSERT_EQ(r.Start(), kDisplayOk);
    ASSERT_TRUE(r.renderer->BeginFrameDraw());
    platform::RenderDevice* device = r.renderer->GetDevice();
    r.record->calls.clear();
    r.renderer->SetLinearFilter(device, false);
    EXPECT_TRUE(r.record->calls.empty()) << "a frame starts with point filtering";
    r.renderer->SetLinearFilter(device, true);
    // The second request finds linear filtering already in place and adds nothing, so the trace
    // holds one set of three states.
    r.renderer->SetLinearFilter(device, true);
    EXPECT_EQ(r.record->Trace(),
              (std::vector<std::string>{"stage_state 0 17 2", "stage_state 0 16 2", "stage_state 0 18 2"}));
    r.record->calls.clear();
    r.renderer->SetLinearFilter(device, false);
    EXPECT_EQ(r.record->Trace(),
              (std::vector<std::string>{"stage_state 0 17 1", "stage_state 0 16 1", "stage_state 0 18 1"}));
    // A new frame goes back to point filtering, so linear is set again.
    r.renderer->SetLinearFilter(device, true);
    r.renderer->Present();
    r.renderer->BeginFrameDraw();
    r.record->calls.clear();
    r.renderer->SetLinearFilter(device, true);
    EXPECT_EQ(r.record->calls.size(), 3u);
}

TEST(RendererDevice, BlendModes)
{
    RendererRig r;
    ASSERT_EQ(r.Start(), kDisplayOk);
    // A mode outside the three known ones sends no state at all, so the blend set before it stays
    // in force.
    const struct {
        int mode;
        std::vector<std::string> trace;
    } cases[] = {
        {kDrawModeNormal, {"render_state 19 5", "render_state 20 6"}},
        {kDrawModeAdditive, {"render_state 19 5", "render_state 20 2"}},
        {kDrawModeMultiply, {"render_state 19 1", "render_state 20 3"}},
        {3, {}},
        {-1, {}},
    };
    for (const auto& c : cases) {
        r.record->calls.clear();
        r.renderer->SetBlendMode(c.mode);
        EXPECT_EQ(r.record->Trace(), c.trace) << "mode " << c.mode;
    }
}

TEST(RendererDevice, PresentFollowsTheDeviceState)
{
    // A lost device is reset within the same Present. If that works the call reports true although
    // this frame is not shown; if it fails the call reports false. For kDeviceNotReset neither a
    // reset nor a present is tried.
    const struct {
        platform::DeviceResult level;
        bool resetFails;
        bool result;
        std::vector<std::string> trace;
    } cases[] = {
        {platform::kDeviceOk, false, true, {"end_scene", "test_cooperative_level", "present"}},
        {platform::kDeviceLost, false, true, {"end_scene", "test_cooperative_level", "reset"}},
        {platform::kDeviceLost, true, false, {"end_scene", "test_cooperative_level", "reset"}},
        {platform::kDeviceNotReset, false, false, {"end_scene", "test_cooperative_level"}},
    };
    for (const auto& c : cases) {
        // A new rig for each case, as a failure put into the record would otherwise also apply to
        // the cases after it.
        RendererRig r;
        ASSERT_EQ(r.Start(), kDisplayOk);
        // Opens a scene, which is why end_scene heads each trace. Without an open scene Present
        // leaves it out, as the minimised window test shows.
        ASSERT_TRUE(r.renderer->BeginFrameDraw());
        r.record->calls.clear();
        r.record->cooperativeLevel = c.level;
        if (c.resetFails)
            r.record->failures["reset"] = platform::kDeviceLost;
        EXPECT_EQ(r.renderer->Present(), c.result);
        EXPECT_EQ(r.record->Trace(), c.trace);
    }
}

TEST(RendererDevice, MinimisedWindowDrawsNothingAndBeginsNoScene)
{
    RendererRig r;
    ASSERT_EQ(r.Start(), kDisplayOk);
    // Set after the start, so the device exists and the refusals below come from the window state
    // alone.
    r.rig.host.settings.minimized = true;
    EXPECT_FALSE(r.renderer->FillRect(Rect(1, 2, 3, 4), Color(255, 0, 0), 0));
    EXPECT_FALSE(r.renderer->BlitPlain(r.Filled(4, 4, 0xFFFFFFFF), 0, 0, Rect(0, 0, 4, 4), Color(), 0, false));
    // Presenting still works while minimised. The trace has no end_scene because the refused
    // operations never began a scene.
    EXPECT_TRUE(r.renderer->Present());
    EXPECT_EQ(r.record->Trace(), (std::vector<std::string>{"test_cooperative_level", "present"}));
}

TEST(RendererDevice, FailedCallIsRecordedAndEndsThe3DModeAtTheNextPresent)
{
    RendererRig r;
    ASSERT_EQ(r.Start(), kDisplayOk);
    // Stays in force for later draws too. The error text is built from the name of the failing
    // call and the name of its result code.
    r.record->failures["draw"] = D3DERR_INVALIDCALL;
    Graphics g(r.rig.display->GetScreenImage());
    g.SetColor(Color(1, 2, 3));
    g.FillRect(0, 0, 4, 4);
    EXPECT_EQ(r.renderer->GetLastErrorText(), "DrawPrimitive (Rect): D3DERR_INVALIDCALL");
    // The program hears of it (and keeps it in its settings).
    EXPECT_EQ(r.rig.host.runtimeErrors, std::vector<std::string>{"DrawPrimitive (Rect): D3DERR_INVALIDCALL"});
    // The operation went on with its remaining calls.
    EXPECT_EQ(r.record->Named("draw").size(), 1u);
    // The failed draw does not end the 3-D mode by itself. The recorded error is noticed at the
    // next redraw, which then reports failure, switches the mode off and shows no frame.
    EXPECT_FALSE(r.rig.display->Redraw(nullptr));
    EXPECT_FALSE(r.rig.display->is3D);
    EXPECT_TRUE(r.record->Named("present").empty());
}

TEST(RendererDevice, FrameEndEmptiesTheErrorText)
{
    RendererRig r;
    ASSERT_EQ(r.Start(), kDisplayOk);
    r.record->failures["draw"] = D3DERR_INVALIDCALL;
    r.renderer->FillRect(Rect(0, 0, 2, 2), Color(), 0);
    EXPECT_FALSE(r.renderer->GetLastErrorText().empty());
    // Presenting directly on the renderer drops the text, so an error from one frame is not
    // reported again for the next.
    r.renderer->Present();
    EXPECT_TRUE(r.renderer->GetLastErrorText().empty());
}

TEST(RendererDevice, FailedDeviceCreationFailsThe3DStartWithItsReason)
{
    // The text joins a prefix, the name of the failing call and the result code. For get_caps no
    // call name is recorded, which leaves the space between the two colons empty.
    const struct {
        std::string failing;
        platform::DeviceResult result;
        std::string text;
    } cases[] = {
        {"create", platform::kDeviceNotAvailable, "3D init error: CreateDevice: D3DERR_NOTAVAILABLE"},
        {"get_caps", platform::kDeviceInvalidCall, "3D init error: : D3DERR_INVALIDCALL"},
    };
    for (const auto& c : cases) {
        // The creation result has its own field in the record, while failures of other calls go
        // into the map by name. Either must be in place before Start.
        RendererRig r;
        if (c.failing == "create")
            r.record->createResult = c.result;
        else
            r.record->failures[c.failing] = c.result;
        EXPECT_EQ(r.rig.Start(), kDisplay3DFail);
        EXPECT_EQ(r.rig.display->errorString, c.text);
        EXPECT_FALSE(r.renderer->HasDevice());
        // After a failed start the display hands out no 3-D interface, so callers have to check
        // for null before using it.
        EXPECT_EQ(r.rig.display->Get3DInterface(), nullptr);
    }
}

TEST(RendererDevice, FormatCodes)
{
    // Codes are single values, not combinable flags: 3 is not read as 1 and 2 together but falls
    // back to R5G6B5, as 0 does.
    const struct {
        int code;
        platform::TextureFormat expected;
    } cases[] = {
        {1, platform::TextureFormat::A8R8G8B8}, {2, platform::TextureFormat::A4R4G4B4},
        {4, platform::TextureFormat::R5G6B5},   {8, platform::TextureFormat::P8},
        {3, platform::TextureFormat::R5G6B5},   {0, platform::TextureFormat::R5G6B5},
    };
    for (const auto& c : cases) {
        platform::TextureFormat out = platform::TextureFormat::R5G6B5;
        D3DInterface::GetD3DFormat(c.code, &out);
        EXPECT_EQ(out, c.expected) << "code " << c.code;
    }
}

TEST(RendererDevice, CleanupDropsEveryTextureAndTheDevice)
{
    RendererRig r;
    ASSERT_EQ(r.Start(), kDisplayOk);
    DDImage* a = r.Filled(4, 4, 0xFFFF0000);
    DDImage* b = r.Filled(100, 50, 0x80FF0000);
    // Blitting makes the textures and registers the image with the renderer. Each of these images
    // fits in one texture, hence two images and two textures alive.
    ASSERT_TRUE(r.renderer->BlitPlain(a, 0, 0, Rect(0, 0, 4, 4), Color(), 0, false));
    ASSERT_TRUE(r.renderer->BlitPlain(b, 0, 0, Rect(0, 0, 100, 50), Color(), 0, false));
    EXPECT_EQ(r.renderer->GetTexturedImages().size(), 2u);
    EXPECT_EQ(r.record->texturesAlive, 2);
    r.record->calls.clear();
    // The images outlive the cleanup, so they must lose their texture data here; otherwise they
    // would keep textures of a device that is gone.
    r.rig.display->Cleanup();
    EXPECT_EQ(a->GetTextureData(), nullptr);
    EXPECT_EQ(b->GetTextureData(), nullptr);
    EXPECT_TRUE(r.renderer->GetTexturedImages().empty());
    EXPECT_EQ(r.record->texturesAlive, 0);
    EXPECT_FALSE(r.renderer->HasDevice());
    // The scene was ended and shown first.
    EXPECT_EQ(r.record->Trace().front(), "end_scene");
}

}  // namespace renderer_device_test
