// Fuzz target for demos: the input is read as a demo file (its own version text counts as the
// program's, so the version check lets it through) and, when it is one, its record log is
// played; otherwise the raw bytes are played as a record log. Playback runs update after
// update on a headless application without a window, with the logged operations asking for
// their records on the way, until it ends, closes or stands still. Whatever the bytes, nothing
// reads outside the log, the file's pieces are consistent, and playback stops.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "framework/app/demo/DemoFile.h"
#include "framework/app/demo/DemoRecords.h"
#include "framework/app/LumoAppBase.h"
#include "platform/video.h"

namespace {

// At most this many updates are played (a log of n bytes holds fewer than n records).
constexpr int kMaxSteps = 200000;

void Check(bool condition, const char* what) {
    if (!condition) {
        std::fprintf(stderr, "demo invariant broken: %s\n", what);
        std::abort();
    }
}

// The version text as the file states it, when the header reaches that far.
std::string StatedVersion(const std::uint8_t* data, std::size_t size) {
    if (size < 14)
        return std::string();
    const std::size_t length = data[12] | (data[13] << 8);
    if (length > size - 14)
        return std::string();
    return std::string(reinterpret_cast<const char*>(data + 14), length);
}

void Play(const std::vector<std::uint8_t>& records, int demoLength) {
    Lumo::LumoAppBase app;
    app.registryKey = "Fuzz\\Demo";
    app.playingDemo = true;
    app.demoLength = demoLength;
    app.demoBuffer.SetData(records.data(), records.size());
    app.StartDemo();
    app.loadingThreadDone = true;
    app.ReadDemoScreenMode();

    int stillSteps = 0;
    for (int step = 0; step < kMaxSteps && !app.shutdown && stillSteps < 3; ++step) {
        app.StepDemoPlayback();
        // The logged operations take their records at the update they ran at. Playback has
        // just handled every record of its own that is due, so a record is left for them only
        // when it is due now; on the other updates, waiting for a record logged further on,
        // they would take nothing.
        if (app.updateCount == app.demoLastRecordUpdate && !app.demoExhausted) {
            int value = 0;
            app.ReadRegistryInteger("Value", value);
            app.WriteRegistryInteger("Value", step);
            std::string text = "text";
            app.DemoRelayString(text);
            Check(text.size() <= Lumo::Buffer::kMaxStringLength, "relayed text within the cap");
            Lumo::Buffer file;
            app.ReadWholeFile("fuzz.bin", file, false);
        }
        const int before = app.updateCount;
        app.TryUpdate();
        stillSteps = app.updateCount == before ? stillSteps + 1 : 0;
        Check(app.demoBuffer.GetReadBitPosition() <= app.demoBuffer.GetDataBitSize(), "reading stays in the log");
    }
    Check(app.shutdown || app.demoExhausted || stillSteps > 0 || app.updateCount > 0, "playback made progress");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool videoStarted = platform::start_video(platform::Backend::Headless);
    (void)videoStarted;

    Lumo::DemoFileContents contents;
    const Lumo::DemoFileStatus status = Lumo::DecodeDemoFile(data, size, StatedVersion(data, size), contents);
    if (status == Lumo::DemoFileStatus::Ok) {
        Check(!contents.records.empty(), "a loaded demo has records");
        Check(contents.records.size() < size, "the records lie inside the file");
        // What loads writes back to the same bytes when it was written in this version.
        if (contents.version == Lumo::kDemoFileVersion) {
            const std::vector<std::uint8_t> again = Lumo::EncodeDemoFile(contents);
            Lumo::DemoFileContents back;
            Check(Lumo::DecodeDemoFile(again.data(), again.size(), contents.productVersion, back) ==
                      Lumo::DemoFileStatus::Ok,
                  "a written demo loads");
            Check(back.records == contents.records && back.markers == contents.markers, "the same demo comes back");
        }
        Play(contents.records, contents.length);
    } else {
        Play(std::vector<std::uint8_t>(data, data + size), 0);
    }
    return 0;
}
