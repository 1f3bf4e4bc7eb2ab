// The keys that steer demo playback (characters of the real keyboard while a demo plays) and
// the two dialogs they open.
#include "framework/app/demo/DemoDialogs.h"
#include "framework/app/LumoAppBase.h"

namespace Lumo {

namespace {

constexpr double kSpeedStep = 1.5;

// Milliseconds before the demo's end that '4' to '9' run to.
int JumpBackMs(platform::WParam ch)
{
    switch (ch) {
        case '4': return 120000;
        case '5': return 90000;
        case '6': return 60000;
        case '7': return 30000;
        case '8': return 10000;
        case '9': return 5000;
        default: return 0;
    }
}

}  // namespace

void LumoAppBase::HandleDemoPlaybackKey(platform::WParam ch)
{
    // The keys type into an open demo dialog instead.
    if (!playingDemo || demoDialogOpen)
        return;
    switch (ch) {
        case '+': updateMultiplier *= kSpeedStep; break;
        case '-': updateMultiplier /= kSpeedStep; break;
        case '=': updateMultiplier = 1.0; break;
        case '0': fastForwardToUpdate = demoLength; break;
        case '4':
        case '5':
        case '6':
        case '7':
        case '8':
        case '9':
            if (frameTime > 0)
                fastForwardToUpdate = demoLength - JumpBackMs(ch) / frameTime;
            break;
        case 'J':
        case 'j': ShowJumpToTimeDialog(); break;
        case 'L':
        case 'l': ShowMarkerListDialog(); break;
        case 'M':
        case 'm': fastForwardToEnd = true; break;
        case 'N':
        case 'n':
            fastForwardToUpdate = updateCount + 1;
            fastForwardStep = true;
            break;
        case 'P':
        case 'p':
            paused = !paused;
            ResetFrameTiming();
            break;
        case 'S':
        case 's': ToggleDemoSound(); break;
        default: break;
    }
}

void LumoAppBase::ShowMarkerListDialog()
{
    if (FindDialog(kDemoMarkerListDialogId) == nullptr)
        AddDialogWithId(kDemoMarkerListDialogId, new DemoMarkerListDialog(*this));
}

void LumoAppBase::ShowJumpToTimeDialog()
{
    if (FindDialog(kDemoJumpToTimeDialogId) == nullptr)
        AddDialogWithId(kDemoJumpToTimeDialogId, new DemoJumpToTimeDialog(*this));
}

}  // namespace Lumo
