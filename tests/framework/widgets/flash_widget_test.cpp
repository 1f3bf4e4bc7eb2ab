// The movie widget over a fake player: pause counting, the focus pause, repaint unions,
// forwarded input, end and command reports; and the path without a player.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "framework/widgets/FlashWidget.h"
#include "platform/window_messages.h"
#include "tests/framework/widgets/fixed_font.h"
#include "tests/framework/widgets/widget_test_support.h"

using namespace widgettest;

namespace {

// The widget owns its player, so what a test inspects and steers is kept out here. Tests set
// playSucceeds and playing, read calls and renders, and raise player events through the events
// pointer. It must outlive the widget that holds the player.
struct FakePlayerState {
    platform::MovieEvents* events = nullptr;
    std::vector<std::string> calls;
    bool playSucceeds = true;
    bool playing = false;
    platform::CursorId wanted = 0;
    std::vector<platform::MovieRect> renders;
};

class FakePlayer : public platform::MoviePlayer {
public:
    explicit FakePlayer(FakePlayerState* s) : state(s) {}
    bool Load(const std::string& path) override
    {
        // Keeps only the file name, so the check does not depend on the folder. Without a slash,
        // rfind gives npos, and adding 1 wraps to 0, which keeps the whole string.
        state->calls.push_back("load " + path.substr(path.rfind('/') + 1));
        return true;
    }
    bool Play() override
    {
        state->calls.push_back("play");
        // A failed start leaves playing false. Tests also clear this flag themselves to imitate a
        // movie that ran to its end.
        state->playing = state->playSucceeds;
        return state->playSucceeds;
    }
    void Stop() override
    {
        state->calls.push_back("stop");
        state->playing = false;
    }
    bool IsPlaying() override { return state->playing; }
    void SetRect(const platform::MovieRect& r) override
    {
        state->calls.push_back("rect " + std::to_string(r.width) + "x" + std::to_string(r.height));
    }
    void Render(std::uint32_t* argb, int, int, int pitch, const platform::MovieRect& clip) override
    {
        state->renders.push_back(clip);
        // One green pixel at the clip's top left corner is enough to show where the output lands.
        // The pointer is to 32-bit pixels, so pitch is used here as a count of pixels, not bytes.
        argb[clip.y * pitch + clip.x] = 0xFF00FF00u;
    }
    void SendMouse(std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam) override
    {
        // The position is packed into lParam with x in the low 16 bits and y above them: 15,25
        // arrives as 25 * 65536 + 15 = 1638415.
        state->calls.push_back("mouse " + std::to_string(message) + " " + std::to_string(wParam) + " " +
                               std::to_string(lParam & 0xFFFF) + "," + std::to_string(lParam >> 16));
    }
    platform::CursorId WantedCursor() override { return state->wanted; }
    FakePlayerState* state;
};

class RecordingMovieListener : public Lumo::MovieListener {
public:
    void OnMovieEnded(int id) override { calls.push_back("ended " + std::to_string(id)); }
    void OnMovieCommand(int, const std::string& command, const std::string& argument) override
    {
        calls.push_back(command + "=" + argument);
    }
    std::vector<std::string> calls;
};

class FlashTest : public ManagerTest {
protected:
    void SetUp() override
    {
        // The factory has to be in place before the widget is made. It also hands over the events
        // pointer through which tests act as the player.
        platform::set_movie_player_factory([this](platform::MovieEvents* events, std::string*) {
            player.events = events;
            return std::make_unique<FakePlayer>(&player);
        });
        widget = std::make_unique<Lumo::FlashWidget>(6, &listener);
        widget->Resize(10, 20, 40, 30);
        manager->AddChild(widget.get());
        // Drops whatever setting up the widget recorded, so each test compares its calls from an
        // empty list.
        player.calls.clear();
    }
    // The factory captures this fixture, so it must be cleared before the fixture goes, or a later
    // widget would call into a dead object. The widget goes first, since its player writes to the
    // state held here.
    void TearDown() override
    {
        manager->RemoveChild(widget.get());
        widget.reset();
        platform::set_movie_player_factory(nullptr);
    }

    FakePlayerState player;
    RecordingMovieListener listener;
    std::unique_ptr<Lumo::FlashWidget> widget;
};

TEST_F(FlashTest, PlaysToItsEndAndReportsItOnce)
{
    widget->StartMovie("logo.swf");
    EXPECT_EQ(player.calls, (std::vector<std::string>{"load logo.swf", "play"}));
    EXPECT_EQ(widget->playState, Lumo::FlashWidget::kPlaying);
    manager->UpdateAllWidgets();
    EXPECT_TRUE(listener.calls.empty());
    // The end is found by polling: an update that sees the player no longer playing reports it and
    // moves to kFinished, so the second update stays silent.
    player.playing = false;
    manager->UpdateAllWidgets();
    manager->UpdateAllWidgets();
    EXPECT_EQ(listener.calls, (std::vector<std::string>{"ended 6"}));
    EXPECT_EQ(widget->playState, Lumo::FlashWidget::kFinished);
}

TEST_F(FlashTest, AFailedPlayLeavesTheMovieStoppedAndNeverEnds)
{
    // Update must not mistake a movie that never started for one that ended, though the player
    // says it is not playing in both cases.
    player.playSucceeds = false;
    widget->StartMovie("logo.swf");
    EXPECT_EQ(widget->playState, Lumo::FlashWidget::kStopped);
    manager->UpdateAllWidgets();
    EXPECT_TRUE(listener.calls.empty());
}

TEST_F(FlashTest, PausesNestAndTheApplicationLosingFocusPausesOnce)
{
    widget->StartMovie("logo.swf");
    player.calls.clear();
    // The count runs 0, 1, 2, 1 and back to 0. The player hears only the first hold and the last
    // release, hence one stop and one play.
    widget->HoldPlayback();
    widget->HoldPlayback();
    widget->ReleasePlayback();
    EXPECT_EQ(widget->playState, Lumo::FlashWidget::kStopped);
    widget->ReleasePlayback();
    EXPECT_EQ(widget->playState, Lumo::FlashWidget::kPlaying);
    EXPECT_EQ(player.calls, (std::vector<std::string>{"stop", "play"}));

    player.calls.clear();
    host.active = false;
    // Repeated updates without focus must add a single hold. If each added one, the count would
    // reach 5 and the one update after focus returns could not bring it back to 0.
    for (int i = 0; i < 5; ++i)
        manager->UpdateAllWidgets();
    EXPECT_EQ(widget->pauseCount, 1);
    host.active = true;
    manager->UpdateAllWidgets();
    EXPECT_EQ(widget->pauseCount, 0);
    EXPECT_EQ(player.calls, (std::vector<std::string>{"stop", "play"}));

    // With this off, losing focus no longer touches the pause count.
    widget->pauseWhenUnfocused = false;
    host.active = false;
    manager->UpdateAllWidgets();
    EXPECT_EQ(widget->pauseCount, 0);
}

TEST_F(FlashTest, RepaintRequestsUniteUntilDrawnAndANullRequestRepaintsAll)
{
    Lumo::MemoryImage target = Solid(100, 100, Lumo::Color(0, 0, 0));
    Lumo::Graphics g(&target);
    // Uses up the repaint due at the start, so the renders counted below come only from the
    // requests made here.
    widget->Draw(&g);
    player.renders.clear();
    const platform::MovieRect first{12, 22, 5, 5};
    const platform::MovieRect second{30, 40, 4, 2};
    player.events->OnMovieRepaint(&first);
    player.events->OnMovieRepaint(&second);
    // The union runs from 12,22 to the furthest right and bottom edges, 30 + 4 = 34 and 40 + 2 =
    // 42, which gives 22 by 20.
    EXPECT_EQ(widget->invalidRect, Lumo::Rect(12, 22, 22, 20));
    widget->Draw(&g);
    ASSERT_EQ(player.renders.size(), 1u);
    EXPECT_EQ(player.renders[0].x, 2) << "the clip is local to the widget";
    EXPECT_EQ(player.renders[0].y, 2);
    EXPECT_EQ(target.GetPixel(2, 2), Lumo::Color(0, 255, 0));
    widget->Draw(&g);
    EXPECT_EQ(player.renders.size(), 1u) << "no repaint without a request";

    player.events->OnMovieRepaint(&first);
    // A null request widens the area to the widget's full rectangle, even with a smaller request
    // pending. The result is in the same coordinates as Resize, not local to the widget.
    player.events->OnMovieRepaint(nullptr);
    EXPECT_EQ(widget->invalidRect, Lumo::Rect(10, 20, 40, 30));
}

TEST_F(FlashTest, OnlyTheLeftButtonIsForwardedAndDragsCarryTheButtonFlag)
{
    manager->OnMouseMove(15, 25);
    // A click count of -1 marks a button other than the left one; neither this press nor its
    // release reaches the player.
    manager->OnMouseDown(15, 25, -1);
    manager->OnMouseUp(15, 25, -1);
    manager->OnMouseDown(15, 25, 1);
    manager->OnMouseMove(16, 26);
    manager->OnMouseUp(16, 26, 1);
    const std::string move = std::to_string(platform::msg::MouseMove);
    const std::string down = std::to_string(platform::msg::LButtonDown);
    // Positions are passed on unshifted: 15,25 and not 5,5, although the widget sits at 10,20. The
    // second value is the button flag, 1 while the left button is held and 0 again on release.
    EXPECT_EQ(player.calls, (std::vector<std::string>{"mouse " + move + " 0 15,25", "mouse " + down + " 1 15,25",
                                                      "mouse " + move + " 1 16,26",
                                                      "mouse " + std::to_string(platform::msg::LButtonUp) +
                                                          " 0 16,26"}));
}

TEST_F(FlashTest, CommandsNeedExactlyTwoTexts)
{
    // Each of the first three events breaks one condition: a single text, a second argument not
    // marked as text, and a kind other than command. Only the fourth is passed on.
    player.events->OnMovieEvent(platform::kMovieEventCommand, {{true, "quit"}});
    player.events->OnMovieEvent(platform::kMovieEventCommand, {{true, "a"}, {false, "1"}});
    player.events->OnMovieEvent(platform::kMovieEventProgress, {{true, "a"}, {true, "b"}});
    player.events->OnMovieEvent(platform::kMovieEventCommand, {{true, "fscommand"}, {true, "go"}});
    EXPECT_EQ(listener.calls, (std::vector<std::string>{"fscommand=go"}));
}

TEST(FlashWithoutPlayer, IsMadeDrawsItsBackdropAndNeverPlays)
{
    // Stands for a platform without a player: the factory gives a reason and returns null.
    platform::set_movie_player_factory([](platform::MovieEvents*, std::string* whyNot) {
        *whyNot = "no movie player here";
        return std::unique_ptr<platform::MoviePlayer>();
    });
    RecordingMovieListener listener;
    Lumo::FlashWidget widget(1, &listener);
    EXPECT_FALSE(widget.HasPlayer());
    widget.Resize(0, 0, 8, 8);
    widget.backdropColor = Lumo::Color(9, 8, 7);
    widget.StartMovie("movie.swf");
    EXPECT_EQ(widget.playState, Lumo::FlashWidget::kStopped);
    widget.Update();
    EXPECT_TRUE(listener.calls.empty());
    Lumo::MemoryImage target = Solid(8, 8, Lumo::Color(0, 0, 0));
    Lumo::Graphics g(&target);
    widget.Draw(&g);
    EXPECT_EQ(target.GetPixel(4, 4), Lumo::Color(9, 8, 7));
    // Has no expectation of its own; it checks that input without a player is simply ignored.
    widget.OnMouseButtonDown(1, 1, 0, 1);
    // The factory is global, so it is cleared for the tests that follow.
    platform::set_movie_player_factory(nullptr);
}

}  // namespace
