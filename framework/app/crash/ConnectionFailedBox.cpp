/*
 * Puts the question in a message box and reports every answer other than Retry as false.
 */
#include "framework/app/crash/ConnectionFailedBox.h"

#include "platform/message_box.h"

namespace Lumo {

bool AskRetryAfterFailedSend()
{
    platform::MessageBoxRequest box;
    box.title = "Connection Failed";
    box.text = "Failed to connect to server.";
    box.buttons = platform::MessageBoxButtons::RetryCancel;
    box.icon = platform::MessageBoxIcon::None;
    // Buttons count from 0, so 1 is Cancel.
    box.default_button = 1;
    return platform::show_message_box(box) == platform::MessageBoxResult::Retry;
}

}  // namespace Lumo
