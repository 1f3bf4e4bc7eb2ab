// The application object: construction, destruction, the string table, the listener
// operations and the host services the widget tree asks for.
#include "framework/app/LumoAppBase.h"

#include "framework/base/AppDataFolders.h"
#include "framework/display/AppDisplay.h"
#include "framework/media/AppMedia.h"
#include "framework/app/demo/DemoClock.h"
#include "framework/app/demo/DemoTransferRelay.h"
#include "framework/media/MusicInterface.h"
#include "framework/media/SoundManager.h"
#include "framework/display/DDInterface.h"
#include "framework/display/DDImage.h"
#include "framework/display/Font.h"
#include "framework/display/MemoryImage.h"
#include "framework/widgets/Widget.h"
#include "framework/widgets/WidgetManager.h"
#include "platform/clock.h"
#include "platform/folders.h"
#include "platform/settings.h"
#include "platform/single_instance.h"
#include "platform/video.h"
#include "platform/window.h"

namespace Lumo {

LumoAppBase* gApplication = nullptr;

namespace {

constexpr int kDialogYesButton = 1000;
constexpr int kDialogNoButton = 1001;
// Yes on dialog 5 arrives as button 2005 and No as 3005. Dialog ids 1000 apart would collide: No
// on dialog 5 is the same button as Yes on dialog 1005.
constexpr int kDialogYesOffset = 2000;
constexpr int kDialogNoOffset = 3000;

}  // namespace

LumoAppBase::LumoAppBase()
{
    // First, so that members made below (memory images, the widget manager) find it.
    gApplication = this;
    SetAppDataApplicationPresent(true);
    SetMediaHost(this);
    SetImageHost(this);

    // Virtual, but during construction the call reaches this class's version; an override in a
    // derived class is not used here.
    productVersion = GetProductVersion(platform::executable_path());
    changeDirTo = platform::executable_folder();

    timeLoaded = platform::tick_count();
    lastDrawTick = timeLoaded;
    nextDrawTick = timeLoaded;

    // Two 8-bit channels add up to at most 510, so 512 entries cover every sum: 100 + 100 stays
    // 200, while 200 + 100 gives 255.
    for (std::size_t i = 0; i < additiveClampTable.size(); ++i)
        additiveClampTable[i] = static_cast<std::uint8_t>(i < 255 ? i : 255);

    // Default texts. A derived application can replace them later with SetTableText under the same
    // keys.
    SetTableText("DIALOG_BUTTON_OK", L"OK");
    SetTableText("DIALOG_BUTTON_CANCEL", L"CANCEL");
    SetTableText("UPDATE_CHECK_TITLE", L"Update Check");
    SetTableText("UPDATE_CHECK_BODY", L"Checking if there are any updates available for this product ...");
    SetTableText("UP_TO_DATE_TITLE", L"Up to Date");
    SetTableText("UP_TO_DATE_BODY", L"There are no updates available for this product at this time.");
    SetTableText("NEW_VERSION_TITLE", L"New Version");
    SetTableText("NEW_VERSION_BODY",
                 L"There is an update available for this product.  Would you like to visit the web site to "
                 L"download it?");

    demoPrefix = "lumoapp";
    // Built once from the prefix; changing demoPrefix afterwards does not change this name.
    demoFileName = demoPrefix + ".dmo";

    widgetManager = std::make_unique<WidgetManager>(this);
    // Kept for the destructor, so that the library that made the resource manager is also the one
    // asked to delete it.
    media_ = GetAppMedia();
    if (media_ != nullptr)
        resourceManager = media_->CreateResourceManager(this);

    SetCrashCatcherHost(this);  // last: the catcher may ask a complete application
}

LumoAppBase::~LumoAppBase()
{
    // A crash from here on must not reach an application that is going.
    SetCrashCatcherHost(nullptr);
    // The derived part is already destroyed here, so Shutdown and other virtual calls run this
    // class's versions.
    Shutdown();
    // Both threads read the application and its display: they end before anything goes.
    JoinCursorThread();
    JoinLoadingThread();

    // Has to come before display.reset(), because the stored value is read from the live display.
    if (mode3DChanged) {
        bool stored3D = false;
        ReadRegistryBoolean("Is3D", stored3D);
        if (display != nullptr)
            WriteRegistryBoolean("Is3D", display->Is3D());
    }

    // Open dialogs are taken out of the widget tree, so the tree must still exist.
    DeleteOpenDialogs();

    if (invisibleWindow != 0) {
        // Detached first, so that messages arriving while the window is destroyed do not find this
        // object through its user data.
        platform::set_window_user_data(invisibleWindow, nullptr);
        platform::destroy_window(invisibleWindow);
        invisibleWindow = 0;
    }

    DeleteWidgetTree();
    DeleteImages();
    // reset() takes the pointer out before deleting: images the display deletes must not
    // reach back into it.
    display.reset();
    musicInterface.reset();
    // Does not own anything: it refers to the player just deleted through musicInterface, so it is
    // cleared along with it.
    demoMusic_ = nullptr;
    soundManager.reset();
    DestroyMainWindowAndCursors();
    LeaveGlobalHosts();

    // Follows the Is3D write above, whose result a recording logs as well.
    SaveDemoFile();
    if (demoTransferRelay_ != nullptr) {
        // The transfers must let go of the relay before it is deleted, or they would keep a
        // dangling pointer.
        SetHTTPDemoChannel(nullptr);
        demoTransferRelay_.reset();
    }
    mutex.reset();
    if (media_ != nullptr)
        media_->DeleteArchiveReader();
    if (videoStartedHere_)
        platform::stop_video();
    // Last: everything above may still read the program's time. The clock that was installed
    // before comes back first.
    demoClockInstalled_.reset();
    demoClock_.reset();
}

void LumoAppBase::DeleteWidgetTree()
{
    // Widgets still waiting for deletion go before the tree they may sit in.
    while (!deleteQueue.empty()) {
        // Nesting depths are ignored here, as everything goes. The entry leaves the queue before
        // the delete, and the loop tests the queue afresh, so widgets queued by a destructor are
        // deleted too.
        Widget* widget = deleteQueue.front().second;
        deleteQueue.pop_front();
        delete widget;
    }
    widgetManager.reset();
    // Deleted only after the widget manager and its widgets are gone.
    if (resourceManager != nullptr && media_ != nullptr)
        media_->DeleteResourceManager(resourceManager);
    resourceManager = nullptr;
}

void LumoAppBase::DeleteImages()
{
    fpsOverlayImage.reset();
    demoTimeOverlayImage.reset();
    fpsOverlayFont.reset();
    demoTimeOverlayFont.reset();

    // The cursor references point into the shared-image map, which goes now.
    for (SharedImageRef& cursorImage : cursorImages)
        cursorImage.Release();
    // While the display exists this is its lock, which is one reason the images go before the
    // display.
    std::lock_guard<CriticalSection> guard(ImagesLock());
    for (auto& entry : sharedImages) {
        MemoryImage* image = entry.second.image;
        // Cleared before the delete, so that the entry does not point at an image being destroyed.
        entry.second.image = nullptr;
        delete image;
    }
    sharedImages.clear();
}

void LumoAppBase::DestroyMainWindowAndCursors()
{
    if (mainWindow != 0) {
        // The member is zeroed before the window goes, so other threads reading it, and handlers
        // run by the destruction, see no main window.
        const platform::WindowId window = mainWindow;
        mainWindow = 0;
        platform::set_window_user_data(window, nullptr);
        platform::destroy_window(window);
    }

    if (handCursor != 0)
        platform::destroy_cursor(handCursor);
    if (draggingCursor != 0)
        platform::destroy_cursor(draggingCursor);
    // Zero marks the cursors as absent, so a second call here would destroy nothing twice.
    handCursor = 0;
    draggingCursor = 0;
}

void LumoAppBase::LeaveGlobalHosts()
{
    // Each global is cleared only while it still points here, so another object registered since
    // then stays in place.
    if (gApplication == this) {
        gApplication = nullptr;
        SetAppDataApplicationPresent(false);
    }
    if (GetMediaHost() == this) {
        SetMediaHost(nullptr);
    }
    if (GetImageHost() == this)
        SetImageHost(nullptr);
    // Images may outlive the application (statics, or objects a caller destroys later):
    // they forget it, so that their end does not reach back into it.
    std::lock_guard<CriticalSection> guard(ImagesLock());
    // The destructor has already reset the display, so the guard above holds the application's own
    // lock.
    for (MemoryImage* image : memoryImages)
        image->LeaveHost();
    memoryImages.clear();
}

// --- String table ------------------------------------------------------------------------------

std::wstring LumoAppBase::GetTableText(const std::string& key, const std::wstring& defaultText) const
{
    // find() adds no entry for an unknown key. An entry whose text is empty is returned as it is,
    // not replaced by the default.
    const auto it = stringTable.find(key);
    return it == stringTable.end() ? defaultText : it->second;
}

void LumoAppBase::SetTableText(const std::string& key, const std::wstring& value) { stringTable[key] = value; }

// --- Button and dialog listening ---------------------------------------------------------------

void LumoAppBase::OnButtonPressCount(int id, int) { OnButtonPressed(id); }
// The listener operations do nothing here, so a derived application overrides just those it needs.
void LumoAppBase::OnButtonPressed(int) {}
void LumoAppBase::OnButtonClicked(int) {}
void LumoAppBase::OnButtonHeld(int) {}
void LumoAppBase::OnButtonHoverEnter(int) {}
void LumoAppBase::OnButtonHoverLeave(int) {}
void LumoAppBase::OnButtonHoverMove(int, int, int) {}

void LumoAppBase::OnDialogButtonPressed(int dialogId, int buttonId)
{
    if (buttonId == kDialogYesButton)
        OnButtonPressed(dialogId + kDialogYesOffset);
    else if (buttonId == kDialogNoButton)
        OnButtonPressed(dialogId + kDialogNoOffset);
}

void LumoAppBase::OnDialogButtonClicked(int dialogId, int buttonId)
{
    // The same mapping as for presses, so a press and its click carry the same button id.
    if (buttonId == kDialogYesButton)
        OnButtonClicked(dialogId + kDialogYesOffset);
    else if (buttonId == kDialogNoButton)
        OnButtonClicked(dialogId + kDialogNoOffset);
}

// --- Deferred deletion --------------------------------------------------------------------------

void LumoAppBase::ScheduleDelete(Widget* widget)
{
    if (widget == nullptr)
        return;
    // Queued twice it would be deleted twice.
    for (const auto& entry : deleteQueue) {
        // Only the widget is compared, so a widget queued again keeps the depth of its first
        // request.
        if (entry.second == widget)
            return;
    }
    deleteQueue.emplace_back(updateDepth, widget);
}

// Deletes entries queued at the current depth or deeper. At depth 2, entries of depth 2 and 3 go,
// while one of depth 1 stays, since the handler that queued it may still be running further out.
void LumoAppBase::ProcessDeleteQueue()
{
    // Taken out of the queue before deleting: a destructor may queue further widgets.
    std::list<Widget*> due;
    for (auto it = deleteQueue.begin(); it != deleteQueue.end();) {
        if (it->first >= updateDepth) {
            due.push_back(it->second);
            // erase() returns the next entry, so the iterator is advanced by hand only when the
            // entry stays.
            it = deleteQueue.erase(it);
        } else {
            ++it;
        }
    }
    // Widgets queued by these destructors stay in deleteQueue until a later call.
    for (Widget* widget : due)
        delete widget;
}

// --- Host services ------------------------------------------------------------------------------

bool LumoAppBase::LockScreenImage(Image* screenImage)
{
    return display != nullptr && display->LockScreenImage(screenImage);
}

void LumoAppBase::UnlockScreenImage(Image* screenImage)
{
    if (display != nullptr)
        display->UnlockScreenImage(screenImage);
}

bool LumoAppBase::Is3DAccelerated() const { return display != nullptr && display->Is3D(); }

const NativeDisplay* LumoAppBase::GetNativeDisplay() const
{
    return display != nullptr ? display->GetNativeDisplay() : nullptr;
}

D3DInterface* LumoAppBase::Get3DInterface() const { return display != nullptr ? display->Get3DInterface() : nullptr; }

// The answer changes when the display is made or reset, so this lock must not be held across
// either.
CriticalSection& LumoAppBase::ImagesLock() { return display != nullptr ? display->GetLock() : lock; }

// Null without a display, and also when an overridden CreateDisplay made one of another kind.
DDInterface* LumoAppBase::GetSurfaceDisplay() const { return dynamic_cast<DDInterface*>(display.get()); }

// A copy of the current values: later changes to the members do not show in a DisplaySettings
// already handed out.
DisplaySettings LumoAppBase::GetDisplaySettings() const
{
    DisplaySettings settings;
    settings.width = width;
    settings.height = height;
    settings.fullScreenBits = fullScreenBits;
    settings.want3D = want3D;
    settings.aspectCorrection = aspectCorrection;
    settings.aspectStretch = aspectStretch;
    settings.aspectRatio = aspectRatio;
    settings.fullScreenPageFlip = fullScreenPageFlip;
    settings.waitForVSync = waitForVSync;
    settings.softVSyncWait = softVSyncWait;
    settings.systemPopupActive = systemPopupActive;
    settings.cursorAreaWidth = cursorAreaWidth;
    settings.cursorAreaHeight = cursorAreaHeight;
    // Taken from minimizedBySize, not from the separate minimized flag.
    settings.minimized = minimizedBySize;
    return settings;
}

void LumoAppBase::OnVSyncBroken() { vsyncBroken = true; }

void LumoAppBase::On3DRuntimeError(const std::string& text) { WriteRegistryString("Test3D\\RuntimeError", text); }

// An override may return another AppDisplay; GetSurfaceDisplay then answers null unless it derives
// from DDInterface. The 3-D interface made here is handed over to the display.
std::unique_ptr<AppDisplay> LumoAppBase::CreateDisplay()
{
    return std::make_unique<DDInterface>(this, std::make_unique<D3DInterface>());
}

}  // namespace Lumo
