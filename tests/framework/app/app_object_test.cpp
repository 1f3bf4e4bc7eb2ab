// The application object as a whole: defaults, the global pointer, the string table, the
// clamp table, the image registry and shared images, listener mapping, volumes and mutes,
// deferred deletion, and the small services around them.
#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <utility>

#include "app_test_support.h"
#include "framework/display/AppDisplay.h"
#include "framework/display/DDImage.h"
#include "framework/display/DisplayClient.h"
#include "framework/display/ImageHost.h"
#include "framework/media/MediaHost.h"
#include "platform/shell.h"

namespace apptest {
namespace {

using Lumo::gApplication;

// The tests call the application's methods directly instead of running its loop, so deferred work
// (cleaning shared images, deleting queued widgets) happens only where a test calls UpdateOnce or
// ProcessDeleteQueue, or destroys the application through app_.
class AppObjectTest : public AppFixture {};

TEST_F(AppObjectTest, FreshInstanceHasTheDocumentedDefaults)
{
    TestApp& app = MakeApp(false);
    EXPECT_EQ(app.width, 640);
    EXPECT_EQ(app.height, 480);
    // The frame time agrees with the refresh rate below: 1000 ms / 10 ms per update gives 100
    // updates per second.
    EXPECT_EQ(app.frameTime, 10);
    EXPECT_DOUBLE_EQ(app.updateMultiplier, 1.0);
    EXPECT_DOUBLE_EQ(app.musicVolume, 0.85);
    EXPECT_DOUBLE_EQ(app.sfxVolume, 0.85);
    EXPECT_EQ(app.refreshRate, 100);
    EXPECT_TRUE(app.windowed);
    EXPECT_EQ(app.preferredX, -1);
    EXPECT_EQ(app.preferredY, -1);
    EXPECT_EQ(app.productName, "Product");
    EXPECT_EQ(app.title, L"LumoApp");
    EXPECT_EQ(app.demoFileName, "lumoapp.dmo");
    EXPECT_EQ(app.aspectRatio.numerator, 4);
    EXPECT_EQ(app.aspectRatio.denominator, 3);
    EXPECT_TRUE(app.hasPendingDraw);
    EXPECT_EQ(app.demoRecordCount, -1);
    // Both ticks equal the fixture's start time, so they come from the manual clock and stay exact
    // however long the test takes.
    EXPECT_EQ(app.timeLoaded, static_cast<std::uint32_t>(kStartMs));
    EXPECT_EQ(app.nextDrawTick, static_cast<std::uint32_t>(kStartMs));
    ASSERT_NE(app.widgetManager, nullptr);
    EXPECT_EQ(app.widgetManager->app, &app);
}

TEST_F(AppObjectTest, GlobalPointerAndImageHostLiveWithTheInstance)
{
    // Checked before the application is made, so a pointer left behind by an earlier instance
    // would show here.
    EXPECT_EQ(gApplication, nullptr);
    TestApp& app = MakeApp(false);
    EXPECT_EQ(gApplication, &app);
    EXPECT_EQ(Lumo::GetImageHost(), &app);
    EXPECT_EQ(Lumo::GetMediaHost(), &app);
    // This destroys the application and leaves the reference above dangling, so only the globals
    // may be looked at from here on.
    app_.reset();
    EXPECT_EQ(gApplication, nullptr);
    EXPECT_EQ(Lumo::GetImageHost(), nullptr);
    EXPECT_EQ(Lumo::GetMediaHost(), nullptr);
}

// The display reads the application's fields at the moment it asks, and its reports land in
// the application's fields.
TEST_F(AppObjectTest, TheDisplayReadsTheFieldsAndReportsBack)
{
    TestApp& app = MakeApp(false);
    // Width, height and aspect ratio differ from their defaults (640, 480 and 4:3), so a field
    // that was not passed on would be noticed.
    app.width = 320;
    app.height = 200;
    app.fullScreenBits = 16;
    app.want3D = false;
    app.aspectCorrection = true;
    app.aspectStretch = true;
    app.aspectRatio = Lumo::IntRatio{16, 10};
    app.fullScreenPageFlip = false;
    app.waitForVSync = true;
    app.softVSyncWait = true;
    app.systemPopupActive = true;
    app.cursorAreaWidth = 24;
    app.cursorAreaHeight = 20;
    const Lumo::DisplayClient& client = app;
    // The settings are returned as a snapshot: later changes to the application's fields do not
    // reach s, which is why the last check has to ask again.
    const Lumo::DisplaySettings s = client.GetDisplaySettings();
    EXPECT_EQ(s.width, 320);
    EXPECT_EQ(s.height, 200);
    EXPECT_EQ(s.fullScreenBits, 16);
    EXPECT_FALSE(s.want3D);
    EXPECT_TRUE(s.aspectCorrection);
    EXPECT_TRUE(s.aspectStretch);
    EXPECT_EQ(s.aspectRatio.numerator, 16);
    EXPECT_EQ(s.aspectRatio.denominator, 10);
    EXPECT_FALSE(s.fullScreenPageFlip);
    EXPECT_TRUE(s.waitForVSync);
    EXPECT_TRUE(s.softVSyncWait);
    EXPECT_TRUE(s.systemPopupActive);
    EXPECT_EQ(s.cursorAreaWidth, 24);
    EXPECT_EQ(s.cursorAreaHeight, 20);
    app.systemPopupActive = false;
    EXPECT_FALSE(client.GetDisplaySettings().systemPopupActive) << "read afresh each time";

    EXPECT_FALSE(app.vsyncBroken);
    // The report goes in through the display's own interface, the same way the settings were read.
    static_cast<Lumo::DisplayClient&>(app).OnVSyncBroken();
    EXPECT_TRUE(app.vsyncBroken);
}

TEST_F(AppObjectTest, StringTableGivesDefaultsUntilSet)
{
    TestApp& app = MakeApp(false);
    // The fallback differs from the built-in text, so getting OK proves that the entry came from
    // the table.
    EXPECT_EQ(app.GetTableText("DIALOG_BUTTON_OK", L"x"), L"OK");
    EXPECT_EQ(app.GetTableText("UP_TO_DATE_TITLE", L"x"), L"Up to Date");
    EXPECT_EQ(app.GetTableText("NEVER_SET", L"fallback"), L"fallback");
    app.SetTableText("NEVER_SET", L"first");
    // Setting a key again replaces its text, and the fallback no longer counts once a text exists.
    // The same holds for a built-in key, as the last two lines check.
    app.SetTableText("NEVER_SET", L"second");
    EXPECT_EQ(app.GetTableText("NEVER_SET", L"fallback"), L"second");
    app.SetTableText("DIALOG_BUTTON_OK", L"Fine");
    EXPECT_EQ(app.GetTableText("DIALOG_BUTTON_OK", L"x"), L"Fine");
}

TEST_F(AppObjectTest, ClampTableSaturatesAt255)
{
    TestApp& app = MakeApp(false);
    // Two channel values of 0 to 255 add up to at most 510, so 512 entries cover every such sum. A
    // sum of 400, for instance, reads entry 400 and gives 255.
    ASSERT_EQ(app.additiveClampTable.size(), 512u);
    const struct {
        std::size_t index;
        int value;
    } cases[] = {{0, 0}, {17, 17}, {254, 254}, {255, 255}, {256, 255}, {400, 255}, {511, 255}};
    for (const auto& c : cases)
        EXPECT_EQ(app.additiveClampTable[c.index], c.value) << "entry " << c.index;
}

TEST_F(AppObjectTest, MemoryImagesRegisterForTheirLifetime)
{
    TestApp& app = MakeApp(false);
    // The count is compared with this starting value, so the test does not depend on how many
    // images the application already holds.
    const std::size_t before = app.memoryImages.size();
    {
        // The image is not handed the application, yet it appears in the registry as soon as it is
        // constructed. The inner block ends its life, and its destructor must take the entry out
        // again, or the registry would keep a dangling pointer.
        Lumo::MemoryImage image;
        EXPECT_EQ(app.memoryImages.count(&image), 1u);
        EXPECT_EQ(app.memoryImages.size(), before + 1);
    }
    EXPECT_EQ(app.memoryImages.size(), before);
}

TEST_F(AppObjectTest, ImageOptionsReachEveryRegisteredImage)
{
    TestApp& app = MakeApp(false);
    const Lumo::NativeDisplay* native = app.pendingDisplay->GetNativeDisplay();
    Lumo::MemoryImage first;
    Lumo::MemoryImage second;
    // Both kinds of derived data are built first; without that, the later checks that they are
    // gone would pass without proving anything.
    for (Lumo::MemoryImage* image : {&first, &second}) {
        image->CreateEmpty(4, 4);
        ASSERT_NE(image->GetDisplayFormatBits(*native), nullptr);
        ASSERT_NE(image->GetAlphaRunLengths(), nullptr);
    }

    // Only the bits in the display's format go. The alpha run lengths do not depend on that format
    // and must survive this call.
    app.DeleteImagesDisplayData();
    EXPECT_FALSE(first.HasDisplayFormatBits());
    EXPECT_FALSE(second.HasDisplayFormatBits());
    EXPECT_TRUE(first.HasAlphaRunLengths());

    // This goes further and drops the run lengths too, but the image's own bits stay.
    app.DeleteImagesDerivedData();
    EXPECT_FALSE(first.HasAlphaRunLengths());
    EXPECT_FALSE(second.HasAlphaRunLengths());
    EXPECT_TRUE(first.HasBits());

    // Deferred wishes are carried out when the options are applied again.
    second.SetWantsPalette(true);
    // Only the second image asked for a palette, so the missing colour table of the first shows
    // that each image's own wish is followed.
    app.ReapplyImageOptions();
    EXPECT_EQ(first.GetColorTable(), nullptr);
    EXPECT_NE(second.GetColorTable(), nullptr);
}

TEST_F(AppObjectTest, SharedImagesAreKeyedIgnoringCase)
{
    TestApp& app = MakeApp(false);
    bool created = false;
    // The key is the pair of name and variant, and created tells whether this call made the entry.
    Lumo::SharedImageRef first = app.AcquireSharedImage("!Slot", "v", &created);
    EXPECT_TRUE(created);
    ASSERT_NE(first.GetImage(), nullptr);
    // Both parts differ only in case from the first call, so the same entry comes back, created is
    // set to false and the count rises to 2, one for each reference.
    Lumo::SharedImageRef second = app.AcquireSharedImage("!SLOT", "V", &created);
    EXPECT_FALSE(created);
    EXPECT_EQ(first.GetEntry(), second.GetEntry());
    EXPECT_EQ(first.GetEntry()->refCount, 2);
    // The name matches but the variant does not, which is enough for a separate entry.
    Lumo::SharedImageRef other = app.AcquireSharedImage("!slot", "w", &created);
    EXPECT_TRUE(created);
    EXPECT_NE(other.GetEntry(), first.GetEntry());
    EXPECT_EQ(app.sharedImages.size(), 2u);
}

TEST_F(AppObjectTest, ReleasedSharedImageSurvivesUntilTheNextUpdate)
{
    TestApp& app = MakeApp(false);
    // The created flag is optional: a caller that does not need it passes null.
    Lumo::SharedImageRef ref = app.AcquireSharedImage("!named", "", nullptr);
    Lumo::MemoryImage* image = ref.GetImage();
    ASSERT_NE(image, nullptr);
    ASSERT_EQ(app.memoryImages.count(image), 1u);
    // Dropping the last reference only marks the map as dirty. The entry and its image stay until
    // the next update cleans them.
    ref.Release();
    EXPECT_TRUE(app.sharedImagesDirty);
    EXPECT_EQ(app.sharedImages.size(), 1u);
    EXPECT_EQ(app.memoryImages.count(image), 1u);
    app.UpdateOnce();
    EXPECT_TRUE(app.sharedImages.empty());
    // The image is deleted by now; the pointer serves only as a lookup key and must not be
    // dereferenced.
    EXPECT_EQ(app.memoryImages.count(image), 0u);
    EXPECT_FALSE(app.sharedImagesDirty);
}

TEST_F(AppObjectTest, SharedImageStillReferencedIsKeptByCleaning)
{
    TestApp& app = MakeApp(false);
    Lumo::SharedImageRef kept = app.AcquireSharedImage("!kept", "", nullptr);
    Lumo::SharedImageRef dropped = app.AcquireSharedImage("!dropped", "", nullptr);
    dropped.Release();
    app.UpdateOnce();
    ASSERT_EQ(app.sharedImages.size(), 1u);
    // Names are stored in upper case, which is how lookups ignore case, so a search of the map
    // itself must use the upper-case form.
    EXPECT_EQ(app.sharedImages.begin()->first.first, "!KEPT");
    EXPECT_NE(kept.GetImage(), nullptr);
}

// An image that holds a reference to another shared image until it is deleted (as an image
// cut from an atlas holds the atlas).
class ImageHoldingAnother : public Lumo::DDImage {
public:
    explicit ImageHoldingAnother(Lumo::SharedImageRef held) : held_(std::move(held)) {}

private:
    // Released by the destructor, so deleting this image lowers another entry's count while the
    // cleaning is still under way.
    Lumo::SharedImageRef held_;
};

TEST_F(AppObjectTest, SharedImageReleasedWhileCleaningIsCleanedAtTheNextUpdate)
{
    // Whichever of the two comes first in the map, the one released by the other's deletion
    // (on this thread or, alike, on the loading thread) must not be forgotten.
    const struct {
        // Names decide the order in the map. With the holder first, the held entry loses its last
        // reference before its turn; with the held entry first, its turn has passed while it was
        // still referenced, so it has to wait for another update.
        const char* holder;
        const char* held;
    } cases[] = {{"!a-holder", "!b-held"}, {"!b-holder", "!a-held"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.holder);
        TestApp& app = MakeApp(false);
        Lumo::SharedImageRef holder = app.AcquireSharedImage(c.holder, "", nullptr);
        Lumo::SharedImageRef held = app.AcquireSharedImage(c.held, "", nullptr);
        ASSERT_NE(holder.GetEntry(), nullptr);
        {
            // The entry's image is exchanged under the application's lock, so no other thread that
            // takes the lock sees the entry between the delete and the new image.
            std::lock_guard<Lumo::CriticalSection> guard(app.lock);
            delete holder.GetEntry()->image;
            // The entry owns its image, so the old one is deleted first and cleaning will delete
            // this one. The new image keeps a copy of the reference, which raises the held entry's
            // count to 2.
            holder.GetEntry()->image = new ImageHoldingAnother(held);
        }
        // The held entry's count falls from 2 to 1, the remaining one belonging to the holder's
        // image. Only the deletion of that image brings it to 0.
        held.Release();
        holder.Release();
        // The first update deletes the holder, and with it the last reference to the held image.
        // The second catches the held entry if the first had already passed it.
        app.UpdateOnce();
        app.UpdateOnce();
        EXPECT_TRUE(app.sharedImages.empty());
        EXPECT_FALSE(app.sharedImagesDirty);
    }
}

TEST_F(AppObjectTest, DialogButtonsBecomeDerivedButtonIds)
{
    TestApp& app = MakeApp(false);
    const struct {
        // Button 1000 maps to 2000 plus the dialog's id and button 1001 to 3000 plus it, so dialog
        // 7 gives 2007 and 3007. Other buttons produce no event.
        int dialog;
        int button;
        int expected;  // 0: ignored
    } cases[] = {{7, 1000, 2007}, {7, 1001, 3007}, {5, 1000, 2005}, {5, 1002, 0}, {5, 0, 0}};
    for (const auto& c : cases) {
        // The same application serves every case and its records accumulate, so they are emptied
        // before each one.
        app.pressedButtons.clear();
        app.clickedButtons.clear();
        app.OnDialogButtonPressed(c.dialog, c.button);
        app.OnDialogButtonClicked(c.dialog, c.button);
        if (c.expected == 0) {
            EXPECT_TRUE(app.pressedButtons.empty()) << c.button;
            EXPECT_TRUE(app.clickedButtons.empty()) << c.button;
        } else {
            EXPECT_EQ(app.pressedButtons, std::vector<int>{c.expected});
            EXPECT_EQ(app.clickedButtons, std::vector<int>{c.expected});
        }
    }
    app.pressedButtons.clear();
    // A press with a count of 2 is still reported once, under its own id.
    app.OnButtonPressCount(42, 2);
    EXPECT_EQ(app.pressedButtons, std::vector<int>{42});
}

TEST_F(AppObjectTest, MutesNestAndVolumesFollowThem)
{
    TestApp& app = MakeApp(false);
    app.Mute(false);
    app.Mute(false);
    // Two mutes and one unmute leave a count of 1, so the sound stays off and both managers were
    // last sent 0.
    app.Unmute(false);
    EXPECT_TRUE(app.IsMuted());
    EXPECT_EQ(music_->volumes.back(), 0.0);
    EXPECT_EQ(sound_->volumes.back(), 0.0);

    // While muted a new volume is stored but not heard.
    app.SetMusicVolume(0.5);
    EXPECT_DOUBLE_EQ(app.GetMusicVolume(), 0.5);
    EXPECT_EQ(music_->volumes.back(), 0.0);

    // The count reaches 0 and the stored volumes are sent: the 0.5 set while muted for music, and
    // the untouched default of 0.85 for sound.
    app.Unmute(false);
    EXPECT_FALSE(app.IsMuted());
    EXPECT_DOUBLE_EQ(music_->volumes.back(), 0.5);
    EXPECT_DOUBLE_EQ(sound_->volumes.back(), 0.85);

    // Unmuting at a count of 0 changes nothing but applies the volumes again.
    const std::size_t sent = music_->volumes.size();
    // Neither count may fall below 0, or the next mute would merely bring it back to 0 and silence
    // nothing.
    app.Unmute(true);
    EXPECT_EQ(app.muteCount, 0);
    EXPECT_EQ(app.autoMuteCount, 0);
    EXPECT_EQ(music_->volumes.size(), sent + 1);
}

TEST_F(AppObjectTest, AutomaticMutesAreCountedApart)
{
    TestApp& app = MakeApp(false);
    // An automatic mute raises both counters, since muteCount covers every mute and autoMuteCount
    // only the automatic ones. After the manual mute they stand at 2 and 1; the automatic unmute
    // lowers both, and the manual mute still holds.
    app.Mute(true);
    app.Mute(false);
    EXPECT_EQ(app.muteCount, 2);
    EXPECT_EQ(app.autoMuteCount, 1);
    app.Unmute(true);
    EXPECT_EQ(app.muteCount, 1);
    EXPECT_EQ(app.autoMuteCount, 0);
    EXPECT_TRUE(app.IsMuted());
}

TEST_F(AppObjectTest, MasterVolumeAndSamplesGoToTheSoundManager)
{
    TestApp& app = MakeApp(false);
    // The value comes from the sound manager, not from sfxVolume, which starts at 0.85. Setting
    // it, however, writes both.
    EXPECT_DOUBLE_EQ(app.GetMasterVolume(), 0.5);
    app.SetMasterVolume(0.3);
    EXPECT_DOUBLE_EQ(sound_->masterVolume, 0.3);
    EXPECT_DOUBLE_EQ(app.sfxVolume, 0.3);

    app.PlaySample(4);
    app.PlaySamplePanned(5, -300);
    ASSERT_EQ(sound_->instances.size(), 2u);
    EXPECT_TRUE(sound_->instances[0]->played);
    EXPECT_FALSE(sound_->instances[0]->playedLooping);
    EXPECT_TRUE(sound_->instances[0]->playedAutoRelease);
    EXPECT_EQ(sound_->instances[1]->pan, -300);
    EXPECT_TRUE(sound_->instances[1]->played);

    // With no free channel the manager hands out no instance. The request for sample 6 is still
    // recorded, and playing must cope with having nothing to play.
    sound_->channelFree = false;
    app.PlaySample(6);
    EXPECT_EQ(sound_->requestedIds, (std::vector<int>{4, 5, 6}));
    EXPECT_EQ(sound_->instances.size(), 2u);
}

TEST_F(AppObjectTest, ScheduledWidgetIsQueuedOnceAndDeletedByTheQueue)
{
    TestApp& app = MakeApp(false);
    bool destroyed = false;
    auto* widget = new ProbeWidget(0, 0, 10, 10);
    widget->destroyed = &destroyed;
    app.widgetManager->AddChild(widget);
    // The widget leaves the tree before it is queued, so the tree keeps no pointer to it once the
    // queue deletes it.
    app.widgetManager->RemoveChild(widget);
    app.ScheduleDelete(widget);
    // A second entry for the same widget would delete it twice, so the queue must ignore it.
    app.ScheduleDelete(widget);
    ASSERT_EQ(app.deleteQueue.size(), 1u);
    EXPECT_FALSE(destroyed);
    app.ProcessDeleteQueue();
    EXPECT_TRUE(destroyed);
    EXPECT_TRUE(app.deleteQueue.empty());
}

TEST_F(AppObjectTest, WidgetsStillQueuedAreDeletedWithTheApplication)
{
    TestApp& app = MakeApp(false);
    bool destroyed = false;
    auto* widget = new ProbeWidget(0, 0, 10, 10);
    widget->destroyed = &destroyed;
    // The widget is queued as if updates were nested three deep, and the depth is put back before
    // the end. The queue is never processed here, so only the application's destruction can delete
    // the widget.
    app.updateDepth = 3;
    app.ScheduleDelete(widget);
    app.updateDepth = 0;
    app_.reset();
    EXPECT_TRUE(destroyed);
}

TEST_F(AppObjectTest, DisplayResultNames)
{
    const struct {
        int code;
        const char* name;
    } cases[] = {{0, "RESULT_OK"},
                 {1, "RESULT_FAIL"},
                 {2, "RESULT_DD_CREATE_FAIL"},
                 {3, "RESULT_SURFACE_FAIL"},
                 {4, "RESULT_EXCLUSIVE_FAIL"},
                 {5, "RESULT_DISPCHANGE_FAIL"},
                 {6, "RESULT_INVALID_COLORDEPTH"},
                 {7, "RESULT_UNKNOWN"},
                 {-1, "RESULT_UNKNOWN"}};
    // Codes 0 to 6 have names of their own; 7 and -1 test the values just outside that range on
    // either side.
    for (const auto& c : cases)
        EXPECT_EQ(Lumo::DisplayResultName(c.code), c.name) << c.code;
}

TEST_F(AppObjectTest, LoadingProgressStaysWithinZeroAndOne)
{
    TestApp& app = MakeApp(false);
    app.loadingTotal = 4;
    app.loadingDone = 2;
    EXPECT_EQ(app.GetLoadingProgress(), 0.0);  // the loading thread has not started
    app.loadingThreadStarted = true;
    EXPECT_DOUBLE_EQ(app.GetLoadingProgress(), 0.5);
    // 9 of 4 would be 2.25, so the result is capped at 1.
    app.loadingDone = 9;
    EXPECT_DOUBLE_EQ(app.GetLoadingProgress(), 1.0);
    // A total of 0 gives 0 instead of a division by zero, until the completed flag overrides the
    // counts and gives 1.
    app.loadingTotal = 0;
    EXPECT_EQ(app.GetLoadingProgress(), 0.0);
    app.loadingCompleted = true;
    EXPECT_EQ(app.GetLoadingProgress(), 1.0);
}

TEST_F(AppObjectTest, UrlIsOpenedOnceWhilePending)
{
    TestApp& app = MakeApp(false);
    std::vector<std::string> opened;
    // The hook takes the place of the system's opener and records each target; returning true
    // reports success.
    platform::set_shell_open_hook([&](std::string_view target) {
        opened.emplace_back(target);
        return true;
    });
    EXPECT_TRUE(app.OpenUrl("https://example.org/a", false));
    // The same address is still pending, so the call succeeds without opening it again. A
    // different address is opened and takes its place.
    EXPECT_TRUE(app.OpenUrl("https://example.org/a", false));
    EXPECT_EQ(opened.size(), 1u);
    EXPECT_TRUE(app.urlPending);
    EXPECT_TRUE(app.OpenUrl("https://example.org/b", false));
    EXPECT_EQ(opened.size(), 2u);
    EXPECT_EQ(app.pendingUrl, "https://example.org/b");

    // When opening fails, the address goes to the failure handler and nothing stays pending, not
    // even the earlier address.
    platform::set_shell_open_hook([](std::string_view) { return false; });
    EXPECT_FALSE(app.OpenUrl("https://example.org/c", false));
    EXPECT_FALSE(app.urlPending);
    EXPECT_EQ(app.failedUrls, std::vector<std::string>{"https://example.org/c"});
    // The hook is set through a free function, not on the application, so it must be cleared to
    // keep it from reaching later tests.
    platform::set_shell_open_hook({});
}

TEST_F(AppObjectTest, StateTextShowsTheRunningTime)
{
    TestApp& app = MakeApp(false);
    app.productName = "Farm";
    app.productVersion = "1.2";
    // The thread id is printed in hexadecimal without a prefix, so 0x1F appears as 1F.
    app.primaryThreadId = 0x1F;
    // 3725 seconds are 1 hour, 2 minutes and 5 seconds; the extra 999 ms show that part seconds
    // are cut off, not rounded up.
    clock_.advance_ms(3725 * 1000 + 999);
    EXPECT_EQ(app.DescribeProgramState(),
              "Product: Farm\r\nVersion: 1.2\r\nTime Loaded: 01:02:05\r\nFullscreen: No\r\nPrimary ThreadId: 1F\r\n");
}

}  // namespace
}  // namespace apptest
