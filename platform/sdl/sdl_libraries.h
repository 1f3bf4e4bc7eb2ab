#pragma once
// Shared libraries of the SDL backend.

namespace platform::detail {

// When the libraries are to stay mapped at video stop (pin_libraries_at_video_stop), pins the
// ones loaded now already: a GL driver loaded for a window would otherwise go with the last
// such window, before the stop, and the allocations it keeps would lose their code.
void pin_libraries_if_asked();

}  // namespace platform::detail
