// Demo recording: every input from outside is logged with the update at which it arrived,
// and the log is written to the demo file when the program ends.
#include <algorithm>
#include <cstdlib>

#include "framework/app/demo/DemoClock.h"
#include "framework/app/demo/DemoFile.h"
#include "framework/app/demo/DemoMusicInterface.h"
#include "framework/app/demo/DemoTransferRelay.h"
#include "framework/app/demo/DemoUpdateData.h"
#include "framework/app/LumoAppBase.h"
#include "framework/media/PakFileFunctions.h"
#include "framework/widgets/WidgetManager.h"
#include "platform/debug.h"
#include "platform/files.h"
#include "platform/window_messages.h"

namespace Lumo {

namespace msg = platform::msg;

namespace {

// Longest step per axis that goes into a short move record, whose signed 6-bit fields hold -32 to
// 31.
constexpr int kShortMoveLimit = 31;

// A range test, which relies on the codes between MouseMove and MButtonUp all being mouse moves or
// buttons. The wheel is handled apart, in the switch of RecordDemoMessage.
bool IsDemoMouseMessage(std::uint32_t code) { return code >= msg::MouseMove && code <= msg::MButtonUp; }

// The click count of a button message (0 for a plain move) and whether it is a press.
int ClickCountOf(std::uint32_t code, bool& down)
{
    // Also set for a plain move, where it means nothing; callers look at it only when the count is
    // not 0. A release gives 1, -1 or 3, since the up message does not tell whether a double click
    // came before it.
    down = true;
    switch (code) {
        case msg::LButtonDown: return 1;
        case msg::LButtonDblClk: return 2;
        case msg::RButtonDown: return -1;
        case msg::RButtonDblClk: return -2;
        case msg::MButtonDown: return 3;
        case msg::LButtonUp: down = false; return 1;
        case msg::RButtonUp: down = false; return -1;
        case msg::MButtonUp: down = false; return 3;
        default: return 0;
    }
}

}  // namespace

// --- The transfer relay ----------------------------------------------------------------------------

bool DemoTransferRelay::IsPlayingDemo() { return application_.playingDemo && application_.demoStarted; }

// The mode flag alone is not enough: until StartDemo has run, nothing may go into the log.
bool DemoTransferRelay::IsRecordingDemo() { return application_.recordingDemo && application_.demoStarted; }

// Hands out a delivered transfer once. False means that its record has not come up yet in the log,
// so the caller has to ask again at a later update; result and body are then unchanged.
bool DemoTransferRelay::TakeTransferRecord(int transferId, int& result, std::string& body)
{
    std::lock_guard<std::mutex> guard(lock_);
    const auto it = delivered_.find(static_cast<std::uint32_t>(transferId));
    if (it == delivered_.end())
        return false;
    result = it->second.first;
    // The body is moved out first, because erasing the entry destroys it.
    body = std::move(it->second.second);
    delivered_.erase(it);
    return true;
}

void DemoTransferRelay::WriteTransferRecord(int transferId, int result, const std::string& body)
{
    // Transfers are polled on the main thread while a demo is recorded (the crash report's
    // upload, polled on its own thread, runs only after the recording has ended).
    DemoRecord record;
    // Header and payload must follow each other directly, with the same kind in both, as the
    // reader picks the payload's layout by the kind in the header.
    record.kind = demo_kind::kTransfer;
    record.transferId = static_cast<std::uint32_t>(transferId);
    record.value = result;
    record.bytes = body;
    application_.WriteDemoRecordHeader(false, demo_kind::kTransfer);
    WriteDemoPayload(application_.demoBuffer, record);
}

void DemoTransferRelay::Deliver(std::uint32_t transferId, int result, std::string body)
{
    // The lock guards delivered_ against a TakeTransferRecord on another thread. A second delivery
    // for the same id replaces one that was not yet taken.
    std::lock_guard<std::mutex> guard(lock_);
    delivered_[transferId] = {result, std::move(body)};
}

// --- Start ---------------------------------------------------------------------------------------

void LumoAppBase::StartDemo()
{
    // Runs once, and only after the mode has been chosen; later calls change nothing.
    if (demoStarted || (!recordingDemo && !playingDemo))
        return;
    // A recording starts with an empty log and counts its first delta from the current update. In
    // playback the buffer already holds the log from LoadDemoFile and must not be cleared.
    if (recordingDemo) {
        demoBuffer.Clear();
        demoLastRecordUpdate = updateCount;
    }
    demoStarted = true;
    demoTransferRelay_ = std::make_unique<DemoTransferRelay>(*this);
    // The channel gets a plain pointer; demoTransferRelay_ keeps the ownership and has to live as
    // long as the channel is in use.
    SetHTTPDemoChannel(demoTransferRelay_.get());
    // The program's time starts at the demo's seed (milliseconds), which the file keeps, so
    // that playback starts where the recording did without a record of its own.
    demoClock_ = std::make_unique<DemoClock>(platform::clock(), static_cast<std::uint64_t>(randomSeed) * 1000u);
    // Comes last: demoClock_ has by now been given the clock that was current before. It must also
    // outlive this object, which refers to it. The seed is widened to 64 bits before it is
    // multiplied, as 5,000,000 ms make 5,000,000,000 us, more than 32 bits hold.
    demoClockInstalled_ = std::make_unique<platform::ScopedClock>(*demoClock_);
}

// --- Recording points ------------------------------------------------------------------------------

void LumoAppBase::WriteDemoRecordHeader(bool mouse, int kind)
{
    // The log keeps distances, not update numbers: with the last record at update 40, one at 43
    // gets 3, and a second one at 43 gets 0. A payload, if the kind has one, must be written right
    // after this.
    WriteDemoRecordStart(demoBuffer, updateCount - demoLastRecordUpdate, mouse, kind);
    demoLastRecordUpdate = updateCount;
    ++demoRecordCount;
}

// Logs one window message and reports it to OnDemoInput in the form that playback will report.
// Only demoStarted is tested, which is true in playback too, so the caller must see to it that a
// recording is running.
void LumoAppBase::RecordDemoMessage(const platform::Message& message)
{
    if (!demoStarted)
        return;
    DemoRecord record;
    // Sets the kind in record and header together, so the two cannot differ. The captured record
    // is reused for a second write; its leftover fields do no harm, since a payload holds only the
    // fields of its own kind.
    const auto write = [this, &record](bool mouse, int kind) {
        record.mouse = mouse;
        record.kind = kind;
        WriteDemoRecordHeader(mouse, kind);
        WriteDemoPayload(demoBuffer, record);
    };

    if (IsDemoMouseMessage(message.code)) {
        // The mouse as the widget manager gets it (HandleMouseMessage maps and clamps alike);
        // a hidden window passes no mouse input on, so none is logged.
        if (windowHidden)
            return;
        int x = platform::point_x(message.lparam);
        int y = platform::point_y(message.lparam);
        widgetManager->MapMouseToWidget(x, y);
        x = ClampDemoCoordinate(x);
        y = ClampDemoCoordinate(y);
        // demoMouseX and demoMouseY are the position after the last logged mouse record. Playback
        // keeps the same pair by adding up the moves, so both runs must change it in step.
        const int dx = x - demoMouseX;
        const int dy = y - demoMouseY;
        // A step from 100 to 131 is 31 and stays short; one to 132 is logged as an absolute
        // position. The short form takes 18 bits with its header, the absolute one 34.
        if (std::abs(dx) > kShortMoveLimit || std::abs(dy) > kShortMoveLimit) {
            record.x = x;
            record.y = y;
            write(false, demo_kind::kMouseTo);
        } else {
            // Every mouse message moves the widget manager's mouse, also to where it already
            // is (a press or release in place, which drags a held button): a move of (0, 0) is
            // logged too, so that playback moves it exactly as often.
            record.x = dx;
            record.y = dy;
            write(true, demo_mouse::kMoveBy);
        }
        bool down = true;
        // A button record has no position of its own, so it follows the move that was just logged.
        const int count = ClickCountOf(message.code, down);
        if (count != 0) {
            record.flag = down;
            record.value = count;
            write(true, demo_mouse::kButton);
        }
        // Changed only now, after the offsets have been worked out from the old position.
        demoMouseX = x;
        demoMouseY = y;
        const platform::LParam at = platform::make_lparam(x, y);
        OnDemoInput({mainWindow, msg::MouseMove, 0, at});
        if (count != 0)
            OnDemoInput({mainWindow, message.code, 0, at});
        return;
    }

    switch (message.code) {
        case msg::KeyDown:
        case msg::SysKeyDown:
            // System keys are logged as plain keys, and OnDemoInput gets KeyDown for both, because
            // playback cannot tell them apart.
            record.value = static_cast<int>(message.wparam);
            write(false, demo_kind::kKeyDown);
            OnDemoInput({mainWindow, msg::KeyDown, static_cast<platform::WParam>(record.value), 0});
            break;
        case msg::KeyUp:
        case msg::SysKeyUp:
            record.value = static_cast<int>(message.wparam);
            write(false, demo_kind::kKeyUp);
            OnDemoInput({mainWindow, msg::KeyUp, static_cast<platform::WParam>(record.value), 0});
            break;
        case msg::Char:
            // The flag selects the 16-bit form of the character; without it only 8 bits would be
            // written.
            record.flag = true;
            record.value = static_cast<int>(message.wparam & 0xFFFFu);
            write(false, demo_kind::kChar);
            OnDemoInput({mainWindow, msg::Char, static_cast<platform::WParam>(record.value), 0});
            break;
        case msg::MouseWheel:
            // Whole notches are logged, as integer division drops the rest. The message for
            // OnDemoInput is built again from the notches, so it equals the one that playback
            // makes.
            record.value = platform::wheel_delta(message.wparam) / platform::wheel_delta_per_notch;
            write(false, demo_kind::kWheel);
            OnDemoInput({mainWindow, msg::MouseWheel,
                         platform::make_wparam(0, record.value * platform::wheel_delta_per_notch),
                         platform::make_lparam(demoMouseX, demoMouseY)});
            break;
        case msg::Size:
            record.flag = message.wparam == platform::size_kind::Minimized;
            write(false, demo_kind::kMinimize);
            break;
        case msg::Close:
            // The test against 0 keeps a message without a window from matching a window handle
            // that is still 0.
            if (message.window != 0 && (message.window == mainWindow || message.window == invisibleWindow))
                write(false, demo_kind::kClose);
            break;
        case msg::ActivateApp:
            if (message.window == mainWindow) {
                record.flag = message.wparam != 0;
                write(false, demo_kind::kActivate);
            }
            break;
        default:
            break;
    }
}

// Both crossing kinds have no payload, so the header is the whole record.
void LumoAppBase::RecordDemoMouseCrossing(bool entered)
{
    if (!recordingDemo || !demoStarted)
        return;
    const int kind = entered ? demo_kind::kMouseEnter : demo_kind::kMouseLeave;
    WriteDemoRecordHeader(false, kind);
}

// Loading takes a different time on each run, so the update at which it ended has to be in the
// log. The record is a header alone.
void LumoAppBase::RecordDemoLoadingCompleted()
{
    if (!recordingDemo || !demoStarted)
        return;
    WriteDemoRecordHeader(false, demo_kind::kLoadingDone);
}

// Counterpart of ReadDemoScreenMode; both have to be called at the same point of the run.
void LumoAppBase::RecordDemoScreenMode()
{
    if (!recordingDemo || !demoStarted)
        return;
    DemoRecord record;
    record.kind = demo_kind::kScreenMode;
    record.flag = windowed;
    // The rate has one byte in the log, so 300 would be stored as 255.
    record.value = std::clamp(refreshRate, 0, 255);
    WriteDemoRecordHeader(false, demo_kind::kScreenMode);
    WriteDemoPayload(demoBuffer, record);
}

// Only the outcome is logged, as that is what ReplayDemoRegistryWrite gives back. The caller must
// make sure that a recording is running.
void LumoAppBase::RecordDemoRegistryWrite(bool success)
{
    if (!demoStarted)
        return;
    DemoRecord record;
    record.kind = demo_kind::kRegistryWrite;
    record.flag = success;
    WriteDemoRecordHeader(false, record.kind);
    WriteDemoPayload(demoBuffer, record);
}

// Logs the result of a registry read for ReplayDemoRegistryRead. A failed read leaves a single
// flag bit, without type or bytes; a successful one with no data is logged with length 0.
void LumoAppBase::RecordDemoRegistryRead(bool success, std::uint32_t type, const void* data, std::uint32_t length)
{
    if (!demoStarted)
        return;
    DemoRecord record;
    record.kind = demo_kind::kRegistryRead;
    record.flag = success;
    if (success) {
        record.value = static_cast<int>(type);
        if (length > 0 && data != nullptr)
            record.bytes.assign(static_cast<const char*>(data), length);
    }
    WriteDemoRecordHeader(false, record.kind);
    WriteDemoPayload(demoBuffer, record);
}

// --- Relayed data --------------------------------------------------------------------------------

void LumoAppBase::DemoRelayBuffer(Buffer& buffer)
{
    // Outside a demo the buffer passes through unchanged. In a recording its contents are logged;
    // in playback they are replaced by the logged ones, so both runs go on with the same data. For
    // that, both must call this at the same points and in the same order.
    if (!demoStarted)
        return;
    if (playingDemo) {
        // If the record due now is of another kind, the caller's own contents stay and the record
        // is left for whoever it belongs to.
        if (demoEnded || !ReadDemoRecordHeader() || demoExhausted || demoIsMouseRecord ||
            demoRecordKind != demo_kind::kRelayBuffer)
            return;
        demoNeedHeader = true;
        buffer.Clear();
        buffer.WriteBytes(demoRecord.bytes.data(), demoRecord.bytes.size());
        return;
    }
    if (recordingDemo) {
        DemoRecord record;
        record.kind = demo_kind::kRelayBuffer;
        if (buffer.GetDataLength() > 0)
            record.bytes.assign(reinterpret_cast<const char*>(buffer.GetData()), buffer.GetDataLength());
        WriteDemoRecordHeader(false, record.kind);
        WriteDemoPayload(demoBuffer, record);
    }
}

// Moves the demo clock on by one update. The recording measures the step and logs it, playback
// reads it from the log, and both then advance by the same number, so the program sees the same
// times in both runs.
void LumoAppBase::StepDemoUpdate()
{
    if (demoClock_ == nullptr)
        return;
    DemoUpdateData data;
    Buffer logged;
    if (recordingDemo) {
        // With MachineUs() at 1,016,000 and ReadingUs() at 1,000,000 the step is 16,000.
        data.stepUs = demoClock_->MachineUs() - demoClock_->ReadingUs();
        if (demoMusic_ != nullptr)
            data.endedSongs = demoMusic_->TakeEndedSongs();
        WriteDemoUpdateData(logged, data);
    }
    // Logs the data in a recording and fills the empty buffer in playback. If no such record is
    // due it stays empty, and the step below comes from frameTime: 10 ms give 10,000 us.
    DemoRelayBuffer(logged);
    logged.RewindRead();
    // A log without such data (a demo recorded without update data): one update's time, no song
    // ended.
    if (!recordingDemo && !ReadDemoUpdateData(logged, data))
        data = DemoUpdateData{static_cast<std::uint64_t>(std::max(frameTime, 0)) * 1000u, {}};
    demoClock_->Advance(data.stepUs);
    // Playback ends songs at the recorded updates, whatever its own music does.
    if (playingDemo && demoMusic_ != nullptr)
        demoMusic_->EndSongs(data.endedSongs);
}

// Sends the text through DemoRelayBuffer as a written string. When nothing is replaced there, the
// same text is read back.
void LumoAppBase::DemoRelayString(std::string& text)
{
    Buffer buffer;
    buffer.WriteString(text);
    DemoRelayBuffer(buffer);
    buffer.RewindRead();
    text = buffer.ReadString();
}

// Reads a file from disk, or from the log in playback. The result is false if it could not be
// opened, and the buffer then keeps its contents.
bool LumoAppBase::ReadWholeFile(const std::string& path, Buffer& buffer, bool noMirror)
{
    // Reads with noMirror bypass the log in both runs, so a given call must pass the same value
    // when recording and when playing back.
    const bool logged = demoStarted && !noMirror;
    if (logged && playingDemo) {
        // There is no way back to the disk here: without a matching record the read fails.
        if (demoEnded || !ReadDemoRecordHeader() || demoExhausted || demoIsMouseRecord ||
            demoRecordKind != demo_kind::kFileRead)
            return false;
        demoNeedHeader = true;
        if (!demoRecord.flag)
            return false;
        buffer.Clear();
        buffer.WriteBytes(demoRecord.bytes.data(), demoRecord.bytes.size());
        return true;
    }

    DemoRecord record;
    record.kind = demo_kind::kFileRead;
    if (const PakFilePtr file = PakFOpen(path, "rb")) {
        PakFSeek(file.get(), 0, SEEK_END);
        const long size = PakFTell(file.get());
        PakFSeek(file.get(), 0, SEEK_SET);
        if (size > 0) {
            record.bytes.resize(static_cast<std::size_t>(size));
            // Cut down to what was really read: if 80 of 100 bytes arrive, 80 are kept.
            record.bytes.resize(PakFRead(record.bytes.data(), 1, record.bytes.size(), file.get()));
        }
        // Set also for an empty file, which counts as read, with no bytes.
        record.flag = true;
        buffer.Clear();
        buffer.WriteBytes(record.bytes.data(), record.bytes.size());
    }
    // A failed open is logged as well, so that the read fails in playback even where the file
    // exists.
    if (logged && recordingDemo) {
        WriteDemoRecordHeader(false, record.kind);
        WriteDemoPayload(demoBuffer, record);
    }
    return record.flag;
}

// --- The file ------------------------------------------------------------------------------------

void LumoAppBase::SaveDemoFile()
{
    // Needs a recording that has really started; in playback the file must not be written over.
    if (!recordingDemo || !demoStarted)
        return;
    DemoFileContents contents;
    contents.randomSeed = randomSeed;
    contents.productVersion = productVersion;
    contents.markers = demoMarkers;
    // The length is the number of updates reached by now, so this belongs at the end of the run.
    contents.length = updateCount;
    // With an empty log there may be no data to point to, so the records are left empty.
    if (demoBuffer.GetDataLength() > 0)
        contents.records.assign(demoBuffer.GetData(), demoBuffer.GetData() + demoBuffer.GetDataLength());
    const std::vector<std::uint8_t> bytes = EncodeDemoFile(contents);
    // Returns on failure before any older demo is given up.
    if (!platform::write_file_atomic(demoFileName, bytes.data(), bytes.size())) {
        ReportProblem("The demo could not be saved to " + platform::to_system_path(demoFileName));
        return;
    }
    // A numbered recording gives up the oldest numbered demo only once it is itself saved.
    if (demoKeepCount > 0)
        FindDemoFileNumber(demoPrefix, demoKeepCount + 1, true);
}

}  // namespace Lumo
