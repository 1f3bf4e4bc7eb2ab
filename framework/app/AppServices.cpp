// Services around the loop: message boxes, web pages, the state text and the crash report's
// additions (none in the base).
#include "framework/display/AppDisplay.h"
#include "framework/base/FormatString.h"
#include "framework/app/LumoAppBase.h"
#include "framework/app/net/BugReportUpload.h"
#include "framework/base/StringUtils.h"
#include "framework/widgets/WidgetManager.h"
#include "platform/clock.h"
#include "platform/message_box.h"
#include "platform/shell.h"
#include "platform/window.h"

namespace Lumo {

namespace {

// Message-box flags as callers pass them.
constexpr int kButtonsMask = 0x0F;
constexpr int kIconMask = 0xF0;
constexpr int kIconError = 0x10;
constexpr int kIconQuestion = 0x20;
constexpr int kIconWarning = 0x30;
constexpr int kIconInformation = 0x40;

// Only the low four bits choose the buttons, and the icon sits in the next four, so the two
// combine in one value: 0x24 gives 4, YesNo, here and 0x20, Question, in IconOf. Zero and values
// above 5 fall back to a lone OK button.
platform::MessageBoxButtons ButtonsOf(int flags)
{
    switch (flags & kButtonsMask) {
        case 1: return platform::MessageBoxButtons::OkCancel;
        case 2: return platform::MessageBoxButtons::AbortRetryIgnore;
        case 3: return platform::MessageBoxButtons::YesNoCancel;
        case 4: return platform::MessageBoxButtons::YesNo;
        case 5: return platform::MessageBoxButtons::RetryCancel;
        default: return platform::MessageBoxButtons::Ok;
    }
}

platform::MessageBoxIcon IconOf(int flags)
{
    switch (flags & kIconMask) {
        case kIconError: return platform::MessageBoxIcon::Error;
        case kIconQuestion: return platform::MessageBoxIcon::Question;
        case kIconWarning: return platform::MessageBoxIcon::Warning;
        case kIconInformation: return platform::MessageBoxIcon::Information;
        default: return platform::MessageBoxIcon::None;
    }
}

}  // namespace

// --- Message boxes --------------------------------------------------------------------------------

void LumoAppBase::BeginSystemPopup()
{
    // Only a full-screen display has to give way to the box, and the flag is set only when the
    // flip succeeded.
    if (!physicallyWindowed && display != nullptr && display->FlipToSystemSurface())
        systemPopupActive = true;
}

void LumoAppBase::EndSystemPopup()
{
    // In a window the flag is left as it was, since BeginSystemPopup sets it only in full screen.
    if (!physicallyWindowed)
        systemPopupActive = false;
    // The box held the program; its time is not caught up and its keys and clicks are gone.
    ResetFrameTiming();
    ClearKeyStates();
    // A button held when the box opened may be let go over the box, so the widget under it is
    // released here and the mouse capture with it; otherwise both could outlast the press.
    if (widgetManager->pressedButtons != 0) {
        widgetManager->ReleasePressedWidget();
        platform::release_mouse_capture();
    }
}

int LumoAppBase::ShowMessageBoxW(const std::wstring& text, const std::wstring& boxTitle, int flags)
{
    // In screen-saver mode no box appears: the text goes to the error log without its title, and
    // the answer is Ok whatever buttons were asked for. A caller offering YesNo must therefore
    // expect a result that is neither.
    if (screenSaverMode) {
        WriteErrorLog(NarrowString(text));
        return static_cast<int>(platform::MessageBoxResult::Ok);
    }
    BeginSystemPopup();
    const platform::MessageBoxResult result =
        platform::show_message_box(WideToUtf8(boxTitle), WideToUtf8(text), ButtonsOf(flags), IconOf(flags));
    EndSystemPopup();
    return static_cast<int>(result);
}

int LumoAppBase::ShowMessageBox(const std::string& text, const std::string& boxTitle, int flags)
{
    if (screenSaverMode) {
        WriteErrorLog(text);
        return static_cast<int>(platform::MessageBoxResult::Ok);
    }
    BeginSystemPopup();
    const platform::MessageBoxResult result = platform::show_message_box(
        WideToUtf8(WidenString(boxTitle)), WideToUtf8(WidenString(text)), ButtonsOf(flags), IconOf(flags));
    EndSystemPopup();
    return static_cast<int>(result);
}

void LumoAppBase::ShowErrorBoxW(const std::wstring& text)
{
    if (screenSaverMode) {
        WriteErrorLog(NarrowString(text));
        return;
    }
    BeginSystemPopup();
    // After shutdown the box is left out, but the begin and end calls still run as a pair.
    if (!shutdown) {
        platform::show_message_box(WideToUtf8(GetTableText("FATAL_ERROR", L"FATAL ERROR")), WideToUtf8(text),
                                   platform::MessageBoxButtons::Ok, platform::MessageBoxIcon::Error);
    }
    EndSystemPopup();
}

void LumoAppBase::ShowErrorBox(const std::string& text) { ShowErrorBoxW(WidenString(text)); }

// --- Web pages and the state text -----------------------------------------------------------------

bool LumoAppBase::OpenUrl(const std::string& url, bool shutdownAfter)
{
    // A second click while the browser starts.
    if (urlPending && url == pendingUrl)
        return true;
    // The request is recorded before the open call because OnUrlOpenFailed clears urlPending; set
    // afterwards, the flag would stay on after a failure and the same address would be taken for a
    // repeated click. After a success it stays set until OnUrlOpened or OnUrlOpenFailed runs.
    shutdownAfterUrl = shutdownAfter;
    urlPending = true;
    pendingUrl = url;
    urlOpenTick = platform::tick_count();
    if (platform::open_url(url))
        return true;
    OnUrlOpenFailed(url);
    return false;
}

// The address itself stays in pendingUrl, which does no harm: OpenUrl compares it only while
// urlPending is set, so the same page can be tried again.
void LumoAppBase::OnUrlOpenFailed(const std::string&) { urlPending = false; }

void LumoAppBase::OnUrlOpened(const std::string&)
{
    urlPending = false;
    if (shutdownAfterUrl)
        Shutdown();
}

std::string LumoAppBase::DescribeProgramState()
{
    // The time shown is a duration up to now, not a time of day: 3725000 ms become 3725 s, printed
    // as 01:02:05.
    const std::uint32_t seconds = (platform::tick_count() - timeLoaded) / 1000;
    return "Product: " + productName + "\r\n" + "Version: " + productVersion + "\r\n" + "Time Loaded: " +
           FormatToString("%02d:%02d:%02d", static_cast<int>(seconds / 3600), static_cast<int>(seconds / 60 % 60),
                          static_cast<int>(seconds % 60)) +
           "\r\nFullscreen: " + (windowed ? "No" : "Yes") + "\r\nPrimary ThreadId: " +
           FormatToString("%X", primaryThreadId) + "\r\n";
}

std::map<std::string, std::string> LumoAppBase::AddCrashReportFields() { return {}; }

std::string LumoAppBase::GetCrashReportAttachment() { return std::string(); }

std::string LumoAppBase::CrashProgramState() { return DescribeProgramState(); }

void LumoAppBase::CopyCrashReport(const std::string& report) { SetClipboardText(report); }

// Returns the one file to send with the report, or nothing when no demo was being recorded and
// GetCrashReportAttachment gives an empty string.
std::optional<std::string> LumoAppBase::EndForCrashReport()
{
    std::optional<std::string> attachment;
    // The demo being recorded ends with a filler record, is written, and goes with the report.
    if (recordingDemo) {
        // The closing record has to be written before SaveDemoFile, or the saved demo would lack
        // it.
        WriteDemoRecordHeader(false, demo_kind::kFiller);
        SaveDemoFile();
        attachment = demoFileName;
    }
    const std::string own = GetCrashReportAttachment();
    // The program's own attachment takes the place of the demo's name; the demo has been saved all
    // the same.
    if (!own.empty())
        attachment = own;
    // Cleared only after the save, which depends on it; a second call then writes no demo again,
    // and later updates neither record nor play one.
    recordingDemo = false;
    playingDemo = false;
    return attachment;
}

bool LumoAppBase::CrashWindowAllowed() { return !screenSaverMode; }

void LumoAppBase::FillCrashReportForm(BugReportForm& form)
{
    form.extraFields = AddCrashReportFields();
    form.product = productName;
    form.version = productVersion;
}

}  // namespace Lumo
