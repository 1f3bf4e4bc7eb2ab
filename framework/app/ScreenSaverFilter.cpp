/*
 * Watches the window messages of a screen-saver run and turns user input into one posted close
 * request. Filter sorts each message: some are answered here with result 0, some go on untouched,
 * and possible signs of a user go through CloseCheck, which decides whether they count. Once
 * closing_ is set, Filter steps aside, so the posted Close reaches the window procedure.
 */
#include "framework/app/ScreenSaverFilter.h"

#include "platform/message_pump.h"
#include "platform/window.h"

namespace Lumo {

namespace {

namespace msg = platform::msg;

constexpr int kSwallowedMoves = 4;
constexpr std::uint32_t kMonitorPowerQuietMs = 1000;

}  // namespace

bool ScreenSaverFilter::Filter(const Context& context, platform::WindowId window, std::uint32_t message,
                               platform::WParam wParam, platform::LParam lParam, platform::LResult& result)
{
    if (closing_)
        return false;
    switch (message) {
        case msg::Create:
            // (The desktop's screen-saver password belongs to systems this program does not
            // run on; no password is asked for.)
            if (!created_) {
                // Only the first Create records the starting cursor; windows created later leave
                // it and the move count alone.
                created_ = true;
                cursor_ = platform::cursor_position();
            }
            return false;
        case msg::SysCommand:
            switch (wParam) {
                case platform::syscommand::ScreenSave:
                case platform::syscommand::Close:
                case platform::syscommand::NextWindow:
                case platform::syscommand::PrevWindow:
                    result = 0;
                    return true;
                default:
                    return false;
            }
        case msg::MouseMove: {
            const platform::Point position{platform::point_x(lParam), platform::point_y(lParam)};
            // A message repeating the last position adds nothing: from (10,10), moves to (11,10),
            // (11,10) and (12,10) count as two.
            if (position.x != cursor_.x || position.y != cursor_.y) {
                cursor_ = position;
                ++moves_;
            }
            if (moves_ < kSwallowedMoves) {
                result = 0;
                return true;
            }
            return CloseCheck(context, window, message);
        }
        case msg::LButtonDown:
        case msg::RButtonDown:
        case msg::MButtonDown:
        case msg::KeyDown:
        case msg::SysKeyDown:
        case msg::Close:
            return CloseCheck(context, window, message);
        case msg::Activate:
        case msg::ActivateApp:
        case msg::NcActivate:
            return wParam == 0 ? CloseCheck(context, window, message) : false;
        default:
            return false;
    }
}

bool ScreenSaverFilter::CloseCheck(const Context& context, platform::WindowId window, std::uint32_t message)
{
    // With an application, only its main window can end the run; without one, any window can.
    if (context.applicationExists && window != context.mainWindow)
        return false;
    const bool powerNoise = message == msg::Activate || message == msg::ActivateApp || message == msg::NcActivate ||
                            message == msg::Close || message == msg::MouseMove;
    // Unsigned subtraction survives the tick counter's wrap: from 0xFFFFFF00 to 0x00000100 is 512
    // ms, still quiet.
    if (powerNoise && context.lastMonitorPowerTick != 0 &&
        context.now - context.lastMonitorPowerTick < kMonitorPowerQuietMs)
        return false;
    closing_ = true;
    platform::post_message(window, msg::Close);
    return false;
}

}  // namespace Lumo
