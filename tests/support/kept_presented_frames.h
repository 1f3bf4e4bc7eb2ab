#pragma once
// The frames the video presents are kept for reading back for one scope, and kept or not as
// before when it ends. The video keeps them only when asked; a test that reads them asks here,
// so that it does not depend on how its program was started:
//
//     const test_support::KeptPresentedFrames kept;
//     std::optional<platform::Frame> frame = platform::last_presented_frame(window);
#include "platform/presentation.h"

namespace test_support {

class KeptPresentedFrames {
public:
    KeptPresentedFrames() : kept_before_(platform::presented_frames_kept()) { platform::keep_presented_frames(true); }
    ~KeptPresentedFrames() { platform::keep_presented_frames(kept_before_); }
    KeptPresentedFrames(const KeptPresentedFrames&) = delete;
    KeptPresentedFrames& operator=(const KeptPresentedFrames&) = delete;

private:
    bool kept_before_;
};

}  // namespace test_support
