#pragma once
// What the display needs of the program that owns it: the settings it starts and presents
// with, read whenever it needs them (some change while it runs), and reports back. The
// application object implements it; tests use a small fake. A display without a client
// starts with the defaults below.
#include <string>

#include "framework/base/IntRatio.h"

namespace Lumo {

struct DisplaySettings {
    // The drawing area the program asks for.
    int width = 640;
    int height = 480;
    // Colour depth of the full-screen mode.
    int fullScreenBits = 32;
    // The 3-D renderer wish.
    bool want3D = false;
    // Windowed aspect correction: the window widens to `aspectRatio`, and with
    // `aspectStretch` the drawing area widens with it.
    bool aspectCorrection = false;
    bool aspectStretch = false;
    IntRatio aspectRatio;
    // Full screen: flip pages (else copy to the primary, which stays the desktop's surface).
    bool fullScreenPageFlip = true;
    // Presentation waits for the vertical blank unless the program paces frames itself.
    bool waitForVSync = false;
    bool softVSyncWait = false;
    // A system box is shown over a full-screen display: frames are copied, not flipped.
    bool systemPopupActive = false;
    // Size of the software cursor's save areas at construction.
    int cursorAreaWidth = 64;
    int cursorAreaHeight = 64;
    // The window is minimised: the 3-D renderer draws nothing.
    bool minimized = false;
};

class DisplayClient {
public:
    virtual ~DisplayClient() = default;

    virtual DisplaySettings GetDisplaySettings() const = 0;
    // Called by every start once the display has decided between 2-D and 3-D.
    virtual void On3DModeChosen() = 0;
    // The monitor's refresh rate is unknown or outside 60-100 Hz: presentation cannot rely
    // on the vertical blank.
    virtual void OnVSyncBroken() = 0;
    // A checked call of the 3-D renderer's device failed; `text` names the call and the
    // error. The display leaves 3-D mode at its next frame.
    virtual void On3DRuntimeError(const std::string& text) { (void)text; }
};

}  // namespace Lumo
