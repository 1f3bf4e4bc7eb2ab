/*
 * Forwards to the running video backend; without one, a refusal is dropped, not remembered.
 */
#include "platform/screen_saver.h"

#include "platform/message_pump.h"
#include "platform/video_backend.h"

namespace platform {

ScreenSaverState screen_saver_state() {
    detail::VideoBackend* backend = detail::backend();
    if (!backend) return {};
    ScreenSaverState state = backend->screen_saver();
    // SDL leaves this empty without a window or a saver report; the program's own last input then
    // stands in.
    if (!state.last_input_tick) state.last_input_tick = last_input_tick();
    return state;
}

void allow_idle_actions(const IdleActions& allowed) {
    if (detail::VideoBackend* backend = detail::backend()) backend->allow_idle_actions(allowed);
}

}  // namespace platform
