// Volumes and the nested mute: every Mute needs its Unmute, the program's automatic mutes
// are counted apart from the user's, and the players hear 0 while any mute holds and the
// stored volume once the last one is lifted.
#include <gtest/gtest.h>

#include <string>

#include "app_test_support.h"

namespace apptest {
namespace {

class VolumesTest : public AppFixture {};

TEST_F(VolumesTest, MuteRequestsNest)
{
    // M / U: the user's mute and unmute; m / u: the program's automatic ones;
    // digits: the music volume set to that many tenths.
    const struct {
        const char* steps;
        int muteCount;
        int autoMuteCount;
        double heard;  // the last music volume the player got
    } cases[] = {
        {"M", 1, 0, 0.0},
        {"MU", 0, 0, 0.85},
        {"MMU", 1, 0, 0.0},
        {"MMUU", 0, 0, 0.85},
        {"U", 0, 0, 0.85},     // nothing to lift: the volumes are applied again
        {"UUM", 1, 0, 0.0},    // lifting at 0 never goes negative
        {"mM", 2, 1, 0.0},
        {"mMu", 1, 0, 0.0},    // the user's mute still holds
        {"mMU", 1, 1, 0.0},    // the automatic one still holds
        {"mMUu", 0, 0, 0.85},
        {"M5", 1, 0, 0.0},     // a new volume while muted is kept but not heard
        {"M5U", 0, 0, 0.5},
        {"3mu", 0, 0, 0.3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.steps);
        TestApp& app = MakeApp(false);
        for (const char* step = c.steps; *step != '\0'; ++step) {
            switch (*step) {
                case 'M': app.Mute(false); break;
                case 'U': app.Unmute(false); break;
                case 'm': app.Mute(true); break;
                case 'u': app.Unmute(true); break;
                default: app.SetMusicVolume((*step - '0') / 10.0); break;
            }
        }
        EXPECT_EQ(app.muteCount, c.muteCount);
        EXPECT_EQ(app.autoMuteCount, c.autoMuteCount);
        EXPECT_EQ(app.IsMuted(), c.muteCount > 0);
        ASSERT_FALSE(music_->volumes.empty());
        EXPECT_DOUBLE_EQ(music_->volumes.back(), c.heard);
        EXPECT_DOUBLE_EQ(sound_->volumes.back(), c.muteCount > 0 ? 0.0 : 0.85);
    }
}

TEST_F(VolumesTest, LosingTheFocusMutesAutomaticallyUnlessSwitchedOff)
{
    for (const bool muteOnFocusLoss : {true, false}) {
        SCOPED_TRACE(muteOnFocusLoss);
        TestApp& app = MakeApp(false);
        app.muteOnFocusLoss = muteOnFocusLoss;
        app.Mute(false);
        app.active = false;
        app.UpdateFocusState();
        EXPECT_EQ(app.muteCount, muteOnFocusLoss ? 2 : 1);
        EXPECT_EQ(app.autoMuteCount, muteOnFocusLoss ? 1 : 0);
        app.active = true;
        app.UpdateFocusState();
        EXPECT_EQ(app.muteCount, 1) << "the user's mute outlives the focus change";
        EXPECT_EQ(app.autoMuteCount, 0);
    }
}

}  // namespace
}  // namespace apptest
