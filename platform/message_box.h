#pragma once
// Modal message boxes. With the SDL backend a real box is shown; headless, the box is written
// to standard error and answered from a script that tests set (or with its default button).
// A close signal (SIGINT, SIGTERM), or a press of a program window's close button, while the
// system's box is open dismisses it as Escape would, and the main loop then takes the close as
// at any other time.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

enum class MessageBoxButtons { Ok, OkCancel, YesNo, YesNoCancel, RetryCancel, AbortRetryIgnore };
enum class MessageBoxIcon { None, Error, Warning, Information, Question };

// The system's own answer codes.
enum class MessageBoxResult : int { Ok = 1, Cancel = 2, Abort = 3, Retry = 4, Ignore = 5, Yes = 6, No = 7 };

struct MessageBoxRequest {
    std::string title;   // UTF-8
    std::string text;    // UTF-8
    MessageBoxButtons buttons = MessageBoxButtons::Ok;
    MessageBoxIcon icon = MessageBoxIcon::None;
    // The button that Enter presses, counted from 0 in the order shown (Abort, Retry, Ignore
    // has Retry as 1); headless it also answers when no script does. Out of range: the first.
    int default_button = 0;
};

MessageBoxResult show_message_box(const MessageBoxRequest& request);
MessageBoxResult show_message_box(std::string_view title, std::string_view text,
                                  MessageBoxButtons buttons = MessageBoxButtons::Ok,
                                  MessageBoxIcon icon = MessageBoxIcon::None);

// Tells the user something they must know (a file of theirs damaged or not saved): a warning
// box with an OK button, and the text on standard error ("<title>: <text>", on one line), so
// that it is seen whether or not the program has a window.
void tell_user(std::string_view title, std::string_view text);

// Headless answers, used in order; when none is left (or the box has no such button) the
// box's default button answers.
void push_message_box_answer(MessageBoxResult answer);
void clear_message_box_answers();
// A test hook, off unless a test turns it on: while on, every box shown (both backends) is
// kept for shown_message_boxes(). The program itself keeps none.
void record_message_boxes(bool on);
// A test hook, off unless a test sets it: while the video runs, it shows the box in place of
// the window system (empty: the system's box again). Its answer counts as the system's; a
// close signal or a window's close dismisses it as it does the system's box.
void set_message_box_window_hook(std::function<std::optional<MessageBoxResult>(const MessageBoxRequest&)> hook);
// The boxes kept while recording was on.
std::vector<MessageBoxRequest> shown_message_boxes();
void clear_shown_message_boxes();

}  // namespace platform
