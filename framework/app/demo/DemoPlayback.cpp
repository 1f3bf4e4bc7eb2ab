// Demo playback: the log is fed back at the updates at which its records were made, in place
// of the real input, so the program repeats the recorded run update for update.
#include <cstring>

#include "foundation/game_random.h"
#include "framework/app/demo/DemoFile.h"
#include "framework/app/demo/DemoTransferRelay.h"
#include "framework/app/LumoAppBase.h"
#include "framework/base/MersenneRandom.h"
#include "framework/widgets/WidgetManager.h"
#include "platform/clock.h"
#include "platform/debug.h"
#include "platform/files.h"
#include "platform/window_messages.h"

namespace Lumo {

namespace msg = platform::msg;

namespace {

// The window message of a logged button: a press or release with its click count (1 left, 2 a
// left double click, -1 right, -2 a right double click, 3 middle).
std::uint32_t ButtonMessageOf(int count, bool down)
{
    // A release has no double-click form, so counts 1 and 2 both give LButtonUp, and -1 and -2
    // both give RButtonUp. A count that is not listed falls to the middle button together with 3.
    switch (count) {
        case 1: return down ? msg::LButtonDown : msg::LButtonUp;
        case 2: return down ? msg::LButtonDblClk : msg::LButtonUp;
        case -1: return down ? msg::RButtonDown : msg::RButtonUp;
        case -2: return down ? msg::RButtonDblClk : msg::RButtonUp;
        default: return down ? msg::MButtonDown : msg::MButtonUp;
    }
}

}  // namespace

// Peeks at the next record without taking it, and tells whether it is due at this update. A caller
// that acts on the record must set demoNeedHeader to true, or the same record is offered again.
// True is also returned once the log has run out; demoRecord then holds no new record, so callers
// test demoExhausted after this call and before they look at the kind.
bool LumoAppBase::ReadDemoRecordHeader()
{
    // While demoNeedHeader is false a decoded record is still waiting, and a call only compares
    // its update again. That lets several callers ask in turn without moving the read position.
    if (demoNeedHeader) {
        if (demoExhausted)
            return true;
        demoRecordStart = static_cast<int>(demoBuffer.GetReadBitPosition());
        int delta = 0;
        const DemoReadResult result = ReadDemoRecord(demoBuffer, delta, demoRecord);
        if (result != DemoReadResult::Record) {
            if (result == DemoReadResult::Damaged)
                platform::debug_output("The demo log is damaged after record " + std::to_string(demoRecordCount) +
                                       "; playback stops there\r\n");
            // The last record's update stays due, so no further update runs.
            demoExhausted = true;
            return true;
        }
        // Deltas add up: after a record at update 40, a delta of 3 makes this one due at 43, and a
        // delta of 0 makes it due at 40 as well.
        demoLastRecordUpdate += delta;
        demoIsMouseRecord = demoRecord.mouse;
        demoRecordKind = demoRecord.kind;
        demoNeedHeader = false;
        ++demoRecordCount;
    }
    return demoLastRecordUpdate == updateCount;
}

// Takes all records due at this update, in log order, and passes them to the widget manager and
// the program's state. A logged operation that replays its own record has to run before this
// reaches it, as such a record is dropped here without effect.
void LumoAppBase::StepDemoPlayback()
{
    if (!playingDemo || !demoStarted || demoDialogOpen)
        return;
    while (!shutdown) {
        // demoLastRecordUpdate is the update of the record read last, taken or not. After a record
        // at update 40 is handled, the loop reads on; if the next one is due at 43, it stays
        // pending and this test ends the loop until updateCount is 43. Reading ahead like this
        // matters, since the test is for equality and an update that was passed over would never
        // match.
        if (updateCount != demoLastRecordUpdate || demoExhausted)
            return;
        if (!ReadDemoRecordHeader() || demoExhausted)
            continue;
        // Marked as taken before it is acted on; otherwise a logged operation started by one of
        // the handlers would be offered this record again instead of the next one.
        demoNeedHeader = true;
        const DemoRecord& record = demoRecord;
        // Position for button and wheel messages, which do not move the mouse. The two move cases
        // build their own value after they have changed demoMouseX and demoMouseY.
        const platform::LParam mouseAt = platform::make_lparam(demoMouseX, demoMouseY);
        if (record.mouse) {
            if (record.kind == demo_mouse::kMoveBy) {
                demoMouseX += record.x;
                demoMouseY += record.y;
                widgetManager->OnMouseMove(demoMouseX, demoMouseY);
                OnDemoInput({mainWindow, msg::MouseMove, 0, platform::make_lparam(demoMouseX, demoMouseY)});
            } else if (record.flag) {
                widgetManager->OnMouseDown(demoMouseX, demoMouseY, record.value);
                OnDemoInput({mainWindow, ButtonMessageOf(record.value, true), 0, mouseAt});
            } else {
                widgetManager->OnMouseUp(demoMouseX, demoMouseY, record.value);
                OnDemoInput({mainWindow, ButtonMessageOf(record.value, false), 0, mouseAt});
            }
            continue;
        }
        switch (record.kind) {
            case demo_kind::kMouseTo:
                demoMouseX = record.x;
                demoMouseY = record.y;
                widgetManager->OnMouseMove(demoMouseX, demoMouseY);
                OnDemoInput({mainWindow, msg::MouseMove, 0, platform::make_lparam(demoMouseX, demoMouseY)});
                break;
            case demo_kind::kActivate:
                active = record.flag;
                UpdateFocusState();
                // Coming back to the foreground in full screen needs the whole widget tree drawn
                // again.
                if (active && !windowed)
                    widgetManager->MarkTreeDirty();
                // A pending URL counts as opened once the program loses activation.
                if (urlPending && !active)
                    OnUrlOpened(pendingUrl);
                break;
            case demo_kind::kMinimize:
                // The recording logs a record for each size message, so the same state can come
                // several times in a row. Only a real change may mute, unmute or mark the tree.
                if (!shutdown && record.flag != minimized) {
                    minimized = record.flag;
                    if (minimized) {
                        if (muteOnFocusLoss)
                            Mute(true);
                    } else {
                        if (muteOnFocusLoss)
                            Unmute(true);
                        widgetManager->MarkTreeDirty();
                    }
                }
                UpdateFocusState();
                break;
            case demo_kind::kKeyDown:
                widgetManager->OnKeyDown(record.value);
                OnDemoInput({mainWindow, msg::KeyDown, static_cast<platform::WParam>(record.value), 0});
                break;
            case demo_kind::kKeyUp:
                widgetManager->OnKeyUp(record.value);
                OnDemoInput({mainWindow, msg::KeyUp, static_cast<platform::WParam>(record.value), 0});
                break;
            case demo_kind::kChar:
                widgetManager->OnChar(static_cast<wchar_t>(record.value));
                OnDemoInput({mainWindow, msg::Char, static_cast<platform::WParam>(record.value & 0xFFFF), 0});
                break;
            case demo_kind::kWheel:
                widgetManager->OnMouseWheel(record.value);
                OnDemoInput({mainWindow, msg::MouseWheel,
                             platform::make_wparam(0, record.value * platform::wheel_delta_per_notch), mouseAt});
                break;
            case demo_kind::kClose: Shutdown(); break;
            case demo_kind::kMouseEnter:
                mouseInWindow = true;
                ApplyCursor();
                break;
            case demo_kind::kMouseLeave:
                widgetManager->OnMouseExit(demoMouseX, demoMouseY);
                mouseInWindow = false;
                ApplyCursor();
                break;
            // Only notes the fact, so that code waiting for the end of loading can go by the
            // recorded update and not by how fast this machine loads.
            case demo_kind::kLoadingDone: demoLoadingDone = true; break;
            case demo_kind::kScreenMode:
                windowed = record.flag;
                refreshRate = record.value;
                break;
            case demo_kind::kTransfer:
                // The body waits in the relay under its transfer id until TakeTransferRecord asks
                // for it.
                if (demoTransferRelay_ != nullptr)
                    demoTransferRelay_->Deliver(record.transferId, record.value, record.bytes);
                break;
            default:
                // Fillers, and records whose operation did not run at this update.
                break;
        }
    }
}

// Takes the screen mode from the log if that record is the next one and due now; otherwise
// windowed and refreshRate keep their values and the record stays pending.
void LumoAppBase::ReadDemoScreenMode()
{
    if (!playingDemo || !demoStarted || !ReadDemoRecordHeader() || demoExhausted || demoIsMouseRecord ||
        demoRecordKind != demo_kind::kScreenMode)
        return;
    demoNeedHeader = true;
    windowed = demoRecord.flag;
    refreshRate = demoRecord.value;
}

// A logged operation takes the record due now when it is of its own kind; anything else
// stays for StepDemoPlayback.
bool LumoAppBase::ReplayDemoRegistryWrite()
{
    // demoExhausted is tested after the call because the end of the log also returns true, with
    // demoRecordKind left from an earlier record.
    if (!ReadDemoRecordHeader() || demoExhausted || demoIsMouseRecord ||
        demoRecordKind != demo_kind::kRegistryWrite)
        return false;
    demoNeedHeader = true;
    return demoRecord.flag;
}

// Answers a registry read from the log. On entry length is the room in data, on return the logged
// size, also when the value does not fit: with room for 4 bytes and 10 logged, length becomes 10,
// nothing is copied and the result is false. If no matching record is due, or the logged read
// failed, type and length stay unchanged.
bool LumoAppBase::ReplayDemoRegistryRead(std::uint32_t& type, void* data, std::uint32_t& length)
{
    if (!ReadDemoRecordHeader() || demoExhausted || demoIsMouseRecord ||
        demoRecordKind != demo_kind::kRegistryRead)
        return false;
    demoNeedHeader = true;
    if (!demoRecord.flag)
        return false;
    const auto logged = static_cast<std::uint32_t>(demoRecord.bytes.size());
    // Must be worked out before length is overwritten with the logged size.
    const bool fits = logged <= length;
    type = static_cast<std::uint32_t>(demoRecord.value);
    length = logged;
    if (fits && logged > 0)
        std::memcpy(data, demoRecord.bytes.data(), logged);
    return fits;
}

// Reads and decodes the demo file and sets up the playback state; on failure errorText is filled
// and seed, markers and log stay as they were. It has to run before StartDemo, which derives the
// clock's start from randomSeed.
bool LumoAppBase::LoadDemoFile(std::string& errorText)
{
    const std::optional<std::vector<std::uint8_t>> bytes =
        platform::exists(demoFileName) ? platform::read_file(demoFileName) : std::nullopt;
    if (!bytes) {
        errorText = "Demo file not found: " + demoFileName;
        return false;
    }
    DemoFileContents contents;
    const DemoFileStatus status = DecodeDemoFile(bytes->data(), bytes->size(), productVersion, contents);
    if (status != DemoFileStatus::Ok) {
        errorText = DemoFileErrorText(status, contents);
        return false;
    }
    randomSeed = contents.randomSeed;
    SeedRandom(randomSeed);
    // Added to the markers already there, not put in their place.
    demoMarkers.insert(demoMarkers.end(), contents.markers.begin(), contents.markers.end());
    demoLength = contents.length;
    demoBuffer.Clear();
    demoBuffer.SetData(contents.records.data(), contents.records.size());
    demoBuffer.RewindRead();
    // No record is pending, and the first delta is counted from update 0.
    demoNeedHeader = true;
    demoExhausted = false;
    demoLastRecordUpdate = 0;
    return true;
}

// Handles a log that ran out, by its end or by damage, while the program is still running: the
// user is told, the demo is marked invalid and the program shuts down. After a shutdown, such as
// one from a logged close, nothing is reported.
void LumoAppBase::EndInvalidDemoPlayback()
{
    if (!playingDemo || !demoExhausted || shutdown)
        return;
    ShowErrorBox(DemoFileErrorText(DemoFileStatus::Invalid, DemoFileContents{}));
    demoFoundInvalid = true;
    Shutdown();
}

// Music and effects are each switched by their own current volume. A volume of 0.6 is saved and
// set to 0, and the next call finds 0 and puts 0.6 back.
void LumoAppBase::ToggleDemoSound()
{
    if (GetMusicVolume() != 0.0) {
        savedMusicVolume = GetMusicVolume();
        SetMusicVolume(0.0);
    } else {
        SetMusicVolume(savedMusicVolume);
    }
    if (GetSfxVolume() != 0.0) {
        savedSfxVolume = GetSfxVolume();
        SetSfxVolume(0.0);
    } else {
        SetSfxVolume(savedSfxVolume);
    }
}

}  // namespace Lumo
