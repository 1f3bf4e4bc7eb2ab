// A small sketching program recorded and played back headless: clicks, a drag that leaves
// the window, keys, the wheel and a dialog answered. Playback gives the same frame after every
// update and the same files, although the real settings, files and clipboard have changed;
// the outcome matches the golden one in tests/fixtures (HARVORA_UPDATE_GOLDEN=1 rewrites it).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "foundation/game_random.h"
#include "framework/app/LumoAppBase.h"
#include "framework/base/AppDataFolders.h"
#include "framework/display/Graphics.h"
#include "framework/widgets/Dialog.h"
#include "framework/widgets/Widget.h"
#include "framework/widgets/WidgetManager.h"
#include "platform/clipboard.h"
#include "platform/settings.h"
#include "platform/virtual_keys.h"
#include "tests/support/demo_run.h"
#include "tests/support/temp_folder.h"

namespace apptest {
namespace {

constexpr int kSketchWidth = 320;
constexpr int kSketchHeight = 240;
constexpr int kClearDialogId = 7;

// What the sketch program finds outside itself; the test changes it between the runs.
struct SketchWorld {
    int storedTint = 0;            // in the settings store before the program reads it
    std::string clipboard = "";    // on the clipboard when the program pastes
    // What the program saw, for the test to check.
    std::vector<std::pair<int, int>> dragged;
    std::wstring typed;
    int wheel = 0;
    int tint = 0;
    int strokesLeft = -1;
    bool cleared = false;
};
SketchWorld gSketchWorld;

class SketchCanvas : public Lumo::Widget {
public:
    explicit SketchCanvas(Lumo::LumoAppBase& app) : app_(app) { Resize(0, 0, kSketchWidth, kSketchHeight); }

    bool AcceptsFocus() override { return true; }
    void Draw(Lumo::Graphics* g) override
    {
        g->SetColor(Lumo::Color(tint * 40 % 256, 60 + wheel * 20 % 150, paletteByte));
        g->FillRect(0, 0, width, height);
        g->SetColor(Lumo::Color(250, 250, 250));
        g->FillRect(kSketchWidth - 40, 0, 40, 20);  // the "clear" button
        for (const Stroke& stroke : strokes) {
            g->SetColor(stroke.color);
            for (const auto& [px, py] : stroke.points)
                g->FillRect(px - 1, py - 1, 3, 3);
        }
        for (std::size_t i = 0; i < typed.size(); ++i) {
            g->SetColor(Lumo::Color(typed[i] * 2 % 256, 200, 100));
            g->FillRect(4 + static_cast<int>(i) * 6, kSketchHeight - 12, 4, 8);
        }
    }
    void OnMouseDown(int localX, int localY, int count) override
    {
        Lumo::Widget::OnMouseDown(localX, localY, count);
        if (localX >= kSketchWidth - 40 && localY < 20) {
            app_.OpenDialog(kClearDialogId, true, L"Clear?", L"", L"", Lumo::Dialog::kYesNo);
            return;
        }
        const int r = tovek::game_random().next() % 256;
        const int gr = tovek::game_random().next() % 256;
        strokes.push_back({Lumo::Color(r, gr, 255 - r), {{localX, localY}}});
        app_.WriteRegistryInteger("Strokes", static_cast<int>(strokes.size()));
        MarkDirty();
    }
    void OnMouseDrag(int localX, int localY) override
    {
        if (!strokes.empty()) {
            strokes.back().points.emplace_back(localX, localY);
            gSketchWorld.dragged.emplace_back(localX, localY);
            MarkDirty();
        }
    }
    void OnMouseWheel(int delta) override
    {
        wheel += delta;
        MarkDirty();
    }
    void OnChar(wchar_t ch) override
    {
        if (ch == L'v') {
            for (wchar_t pasted : app_.GetClipboardTextW())
                typed.push_back(pasted);
        } else {
            typed.push_back(ch);
        }
        MarkDirty();
    }

    struct Stroke {
        Lumo::Color color;
        std::vector<std::pair<int, int>> points;
    };
    std::vector<Stroke> strokes;
    std::wstring typed;
    int wheel = 0;
    int tint = 0;
    int paletteByte = 0;

private:
    Lumo::LumoAppBase& app_;
};

class SketchApp : public Lumo::LumoAppBase {
public:
    SketchApp()
    {
        width = kSketchWidth;
        height = kSketchHeight;
        companyName = "HarvoraTests";
        productName = "Sketch";
        registryKey = "HarvoraTests\\Sketch";
        productVersion = "1.0";
        want3D = false;
    }
    ~SketchApp() override
    {
        if (canvas_ != nullptr) {
            gSketchWorld.typed = canvas_->typed;
            gSketchWorld.wheel = canvas_->wheel;
            gSketchWorld.tint = canvas_->tint;
            gSketchWorld.strokesLeft = static_cast<int>(canvas_->strokes.size());
            widgetManager->RemoveChild(canvas_.get());
            canvas_.reset();
        }
    }

    void OnInitFinished() override
    {
        // The real world as it is now, unlogged; the program then reads it through the
        // logged operations.
        const std::uint32_t tint = static_cast<std::uint32_t>(gSketchWorld.storedTint);
        GetSettingsStore().set(RegistryKeyPath("Tint"), "Tint", platform::SettingType::Dword, &tint, sizeof tint);
        platform::set_clipboard_text(gSketchWorld.clipboard);

        canvas_ = std::make_unique<SketchCanvas>(*this);
        ReadRegistryInteger("Tint", canvas_->tint);
        Lumo::Buffer palette;
        if (ReadWholeFile(Lumo::GetAppDataFolder() + "palette.bin", palette, false) && palette.GetDataLength() > 0)
            canvas_->paletteByte = palette.GetData()[0];
        widgetManager->AddChild(canvas_.get());
        widgetManager->SetFocus(canvas_.get());
    }
    void OnButtonPressed(int id) override
    {
        if (id == kClearDialogId + 2000) {
            gSketchWorld.cleared = true;
            canvas_->strokes.clear();
            canvas_->MarkDirty();
        }
        CloseDialogById(kClearDialogId);
    }

    std::unique_ptr<SketchCanvas> canvas_;
};

// The script: strokes, a drag out of the window on both sides, keys with a paste, the wheel,
// and the clear dialog answered with its yes button.
void SketchInput(Lumo::LumoAppBase& app, int update)
{
    using test_support::Inject;
    switch (update) {
        case 30: test_support::Click(app, 40, 50); break;
        case 40:
            test_support::MoveMouse(app, 60, 60);
            test_support::PressButton(app, 60, 60, true);
            break;
        case 41: test_support::MoveMouse(app, 100, 70); break;
        case 43: test_support::MoveMouse(app, -30, 90); break;   // out to the left
        case 45: test_support::MoveMouse(app, 200, 300); break;  // out below
        case 47: test_support::MoveMouse(app, 400, 120); break;  // out to the right
        case 49: test_support::PressButton(app, 400, 120, false); break;
        case 60: test_support::TypeKey(app, platform::vk::letter('A'), 'a'); break;
        case 62: test_support::TypeKey(app, platform::vk::letter('B'), 'b'); break;
        case 64: test_support::TypeKey(app, platform::vk::letter('V'), 'v'); break;
        case 70: test_support::TurnWheel(app, 2, 100, 100); break;
        case 72: test_support::TurnWheel(app, -1, 100, 100); break;
        case 80: test_support::Click(app, 150, 150); break;
        case 90: test_support::Click(app, kSketchWidth - 20, 10); break;  // opens the dialog
        case 100:
            if (Lumo::Dialog* dialog = app.FindDialog(kClearDialogId); dialog != nullptr && dialog->firstButton) {
                const Lumo::Widget* yes = dialog->firstButton;
                test_support::Click(app, yes->x + yes->width / 2, yes->y + yes->height / 2);
            }
            break;
        case 110: test_support::Click(app, 250, 200); break;
        default: break;
    }
}

std::string Hex(std::uint32_t value)
{
    char text[16];
    std::snprintf(text, sizeof text, "%08x", value);
    return text;
}

// The outcome that must not change: the frames (where they change), the last one, the files.
std::string StableOutcome(const test_support::DemoOutcome& outcome)
{
    std::ostringstream text;
    text << "updates " << outcome.updates << "\n";
    std::uint32_t previous = 0;
    for (const auto& [update, checksum] : outcome.frameChecksums) {
        if (checksum != previous)
            text << "frame " << update << " " << Hex(checksum) << "\n";
        previous = checksum;
    }
    text << "last frame " << outcome.lastFrameWidth << "x" << outcome.lastFrameHeight << " "
         << Hex(test_support::FrameChecksum(outcome.lastFrame)) << "\n";
    for (const auto& [path, contents] : outcome.files)
        text << "file " << path << " " << contents.size() << "\n";
    return text.str();
}

class DemoEndToEndTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        temp.write("template/palette.bin", "\x90");
        settings.appDataTemplate = temp.path() + "/template";
        script.input = SketchInput;
        script.endUpdate = 130;
    }
    void TearDown() override { gSketchWorld = SketchWorld{}; }

    test_support::TempFolder temp{"demo-e2e"};
    test_support::DemoRunSettings settings;
    test_support::DemoScript script;
};

TEST_F(DemoEndToEndTest, PlaybackRepeatsTheRecordedRunFrameForFrame)
{
    const std::string demo = temp.path() + "/sketch.dmo";
    gSketchWorld = {3, "xyz", {}, {}, 0, 0, -1, false};
    const test_support::DemoOutcome recorded =
        test_support::RecordDemoRun(test_support::DemoRunFactory<SketchApp>(), script, settings, demo);
    ASSERT_GT(recorded.frameChecksums.size(), 100u);
    ASSERT_EQ(recorded.updates, script.endUpdate);
    // The input reached the program: the drag went on outside the window (clamped at the left
    // edge, beyond the others), the keys and the paste, the wheel, the dialog's answer.
    const SketchWorld seenRecording = gSketchWorld;
    EXPECT_NE(std::find(seenRecording.dragged.begin(), seenRecording.dragged.end(), std::make_pair(0, 90)),
              seenRecording.dragged.end());
    EXPECT_NE(std::find(seenRecording.dragged.begin(), seenRecording.dragged.end(), std::make_pair(200, 300)),
              seenRecording.dragged.end());
    EXPECT_NE(std::find(seenRecording.dragged.begin(), seenRecording.dragged.end(), std::make_pair(400, 120)),
              seenRecording.dragged.end());
    EXPECT_EQ(seenRecording.typed, L"abxyz");
    EXPECT_EQ(seenRecording.wheel, 1);
    EXPECT_EQ(seenRecording.tint, 3);
    EXPECT_TRUE(seenRecording.cleared);
    EXPECT_EQ(seenRecording.strokesLeft, 1);

    // The world changes: another stored setting, other file contents, another clipboard.
    gSketchWorld = {7, "qq", {}, {}, 0, 0, -1, false};
    temp.write("template/palette.bin", "\x20");
    const test_support::DemoOutcome played =
        test_support::PlayDemoRun(test_support::DemoRunFactory<SketchApp>(), settings, demo);

    EXPECT_EQ(gSketchWorld.dragged, seenRecording.dragged);
    EXPECT_EQ(gSketchWorld.typed, seenRecording.typed) << "the paste gives the recorded clipboard";
    EXPECT_EQ(gSketchWorld.tint, 3) << "the setting read gives the recorded value";
    EXPECT_TRUE(gSketchWorld.cleared);
    EXPECT_TRUE(played.demoExhausted || played.updates == recorded.updates);
    EXPECT_FALSE(played.stalled);
    EXPECT_EQ(played.updates, recorded.updates);
    EXPECT_EQ(played.frameChecksums, recorded.frameChecksums);
    EXPECT_EQ(played.lastFrame, recorded.lastFrame);
    // The settings the run wrote are the same too; the real store of the playback run holds
    // only what the program wrote unlogged and the values the recording wrote are not in it.
    EXPECT_EQ(played.files.count("data/HarvoraTests/Sketch/palette.bin"), 1u);
    // The backup of the settings is the file as the run found it: the recording began without
    // one, so it keeps none, however often it saved.
    EXPECT_EQ(recorded.files.count("config/HarvoraTests/Sketch/settings.ini"), 1u);
    EXPECT_EQ(recorded.files.count("config/HarvoraTests/Sketch/settings.ini.bak"), 0u);

    // The stable outcome against the golden one.
    const std::string outcome = StableOutcome(recorded);
    const std::string golden = std::string(HARVORA_TEST_FIXTURES) + "/framework/demo_sketch_outcome.txt";
    const char* update = std::getenv("HARVORA_UPDATE_GOLDEN");
    if (update != nullptr && std::string(update) == "1") {
        std::ofstream(golden, std::ios::binary) << outcome;
        return;
    }
    std::ifstream in(golden, std::ios::binary);
    ASSERT_TRUE(in.good()) << golden << " (HARVORA_UPDATE_GOLDEN=1 writes it)";
    std::stringstream expected;
    expected << in.rdbuf();
    EXPECT_EQ(outcome, expected.str());
}

}  // namespace
}  // namespace apptest
