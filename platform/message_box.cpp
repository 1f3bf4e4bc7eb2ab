/*
 * Shows modal message boxes and returns the button that answered. show_message_box() first asks
 * the window system through window_system_answer(); when that yields nothing,
 * answer_without_window() writes the box to standard error and answers from the script or the
 * default button. The tables in message_box_buttons() give both the labels and the check of
 * scripted answers, so a set's content and order are decided in one place. One recursive lock is
 * held while a box is open, so a box or a script change from another thread waits until the open
 * one is answered.
 */
#include "platform/message_box.h"

#include <algorithm>
#include <cstdio>
#include <deque>
#include <mutex>
#include <optional>

#include "platform/box_close_watch.h"
#include "platform/forked_children.h"
#include "platform/message_box_buttons.h"
#include "platform/video.h"
#include "platform/video_backend.h"

namespace platform {

namespace detail {

// The spans point into static arrays, so they stay valid for the life of the program. The order in
// each array is the one default_button counts in.
std::span<const MessageBoxButton> message_box_buttons(MessageBoxButtons buttons) {
    static constexpr MessageBoxButton ok[] = {{MessageBoxResult::Ok, "OK"}};
    static constexpr MessageBoxButton ok_cancel[] = {{MessageBoxResult::Ok, "OK"}, {MessageBoxResult::Cancel, "Cancel"}};
    static constexpr MessageBoxButton yes_no[] = {{MessageBoxResult::Yes, "Yes"}, {MessageBoxResult::No, "No"}};
    static constexpr MessageBoxButton yes_no_cancel[] = {
        {MessageBoxResult::Yes, "Yes"}, {MessageBoxResult::No, "No"}, {MessageBoxResult::Cancel, "Cancel"}};
    static constexpr MessageBoxButton retry_cancel[] = {{MessageBoxResult::Retry, "Retry"}, {MessageBoxResult::Cancel, "Cancel"}};
    static constexpr MessageBoxButton abort_retry_ignore[] = {
        {MessageBoxResult::Abort, "Abort"}, {MessageBoxResult::Retry, "Retry"}, {MessageBoxResult::Ignore, "Ignore"}};
    switch (buttons) {
        case MessageBoxButtons::Ok: return ok;
        case MessageBoxButtons::OkCancel: return ok_cancel;
        case MessageBoxButtons::YesNo: return yes_no;
        case MessageBoxButtons::YesNoCancel: return yes_no_cancel;
        case MessageBoxButtons::RetryCancel: return retry_cancel;
        case MessageBoxButtons::AbortRetryIgnore: return abort_retry_ignore;
    }
    return ok;
}

// An index that is negative or past the end falls back to the first button: Yes/No has 2 buttons,
// so 1 gives No, while 2 and -1 both give Yes.
std::size_t default_button_index(const MessageBoxRequest& request) {
    const std::size_t count = message_box_buttons(request.buttons).size();
    if (request.default_button < 0 || static_cast<std::size_t>(request.default_button) >= count) return 0;
    return static_cast<std::size_t>(request.default_button);
}

MessageBoxResult message_box_escape_answer(MessageBoxButtons buttons) {
    switch (buttons) {
        case MessageBoxButtons::Ok: return MessageBoxResult::Ok;
        case MessageBoxButtons::YesNo: return MessageBoxResult::No;
        case MessageBoxButtons::AbortRetryIgnore: return MessageBoxResult::Abort;
        case MessageBoxButtons::OkCancel:
        case MessageBoxButtons::YesNoCancel:
        case MessageBoxButtons::RetryCancel: return MessageBoxResult::Cancel;
    }
    return MessageBoxResult::Ok;
}

namespace {

// In UTF-8 the bytes that continue a character have 10 as their top two bits; any other byte
// starts one, so a two-byte letter counts once.
bool starts_character(char byte) { return (static_cast<unsigned char>(byte) & 0xC0) != 0x80; }

// Where the line of these bytes is broken: after the last space, else after the last path
// separator, else before the first character past the limit; the space itself is dropped.
struct Break {
    std::size_t end = 0;
    std::size_t next = 0;
};

// limit_bytes must be at least 1. Each branch then returns a next of at least 1, which is what
// brings the loop in wrap_message_text() to an end.
Break break_line(std::string_view line, std::size_t limit_bytes) {
    const std::string_view head = line.substr(0, limit_bytes);
    // A space at offset 0 would leave an empty line, so it does not count. With "hello world" and
    // a limit of 8 the head is "hello wo", the space is at 5, and the parts are "hello" and
    // "world".
    if (const std::size_t space = head.rfind(' '); space != std::string_view::npos && space > 0)
        return {space, space + 1};
    // The separator stays at the end of its line: "/usr/share" with a limit of 6 breaks into
    // "/usr/" and "share". One that is the last byte before the limit gives the same break as the
    // return below.
    if (const std::size_t slash = head.find_last_of("/\\"); slash != std::string_view::npos && slash + 1 < limit_bytes)
        return {slash + 1, slash + 1};
    return {limit_bytes, limit_bytes};
}

}  // namespace

std::string wrap_message_text(std::string_view text, std::size_t columns) {
    if (columns == 0) return std::string(text);
    std::string wrapped;
    wrapped.reserve(text.size() + text.size() / columns + 1);
    while (!text.empty()) {
        const std::size_t line_end = std::min(text.find('\n'), text.size());
        std::string_view line = text.substr(0, line_end);
        for (;;) {
            // The byte offset just past the first `columns` characters, or npos when the line fits.
            std::size_t characters = 0;
            std::size_t limit = std::string_view::npos;
            // Counts characters but remembers a byte offset, so a cut never splits a UTF-8
            // sequence. With 3 columns and a line of four letters whose second takes two bytes,
            // the fourth letter starts at byte 4, and that is the limit.
            for (std::size_t i = 0; i < line.size(); ++i) {
                if (!starts_character(line[i])) continue;
                if (characters++ == columns) {
                    limit = i;
                    break;
                }
            }
            if (limit == std::string_view::npos) break;
            const Break at = break_line(line, limit);
            wrapped.append(line.substr(0, at.end));
            wrapped += '\n';
            line.remove_prefix(at.next);
        }
        wrapped.append(line);
        if (line_end == text.size()) break;
        wrapped += '\n';
        text.remove_prefix(line_end + 1);
    }
    return wrapped;
}

}  // namespace detail

namespace {

// One lock for the script, the record and the showing itself: boxes from several threads
// come one after another.
std::recursive_mutex box_mutex;
std::deque<MessageBoxResult> scripted_answers;
std::vector<MessageBoxRequest> shown_boxes;
bool recording_boxes = false;
std::function<std::optional<MessageBoxResult>(const MessageBoxRequest&)> window_box_hook;

const char* icon_name(MessageBoxIcon icon) {
    switch (icon) {
        case MessageBoxIcon::Error: return "error";
        case MessageBoxIcon::Warning: return "warning";
        case MessageBoxIcon::Information: return "information";
        case MessageBoxIcon::Question: return "question";
        case MessageBoxIcon::None: break;
    }
    return "message";
}

bool offers(MessageBoxButtons buttons, MessageBoxResult answer) {
    const auto set = detail::message_box_buttons(buttons);
    return std::any_of(set.begin(), set.end(), [&](const detail::MessageBoxButton& b) { return b.answer == answer; });
}

const char* label_of(MessageBoxButtons buttons, MessageBoxResult answer) {
    for (const auto& b : detail::message_box_buttons(buttons))
        if (b.answer == answer) return b.label;
    return "?";
}

// The box on standard error, answered by the script or by its default button (as Enter would).
MessageBoxResult answer_without_window(const MessageBoxRequest& request) {
    MessageBoxResult answer = detail::message_box_buttons(request.buttons)[detail::default_button_index(request)].answer;
    if (!scripted_answers.empty()) {
        const MessageBoxResult scripted = scripted_answers.front();
        // Taken off before the check: an answer that does not fit is spent, not kept for the next
        // box.
        scripted_answers.pop_front();
        if (offers(request.buttons, scripted)) {
            answer = scripted;
        } else {
            std::fprintf(stderr, "[message box] the scripted answer %d is not a button of this box; using the default button\n",
                         static_cast<int>(scripted));
        }
    }
    std::fprintf(stderr, "[message box, %s] %s\n%s\n[answered: %s]\n", icon_name(request.icon), request.title.c_str(),
                 request.text.c_str(), label_of(request.buttons, answer));
    std::fflush(stderr);
    return answer;
}

// The window system's own box: the running backend's, or before the video starts the real
// window system's unless headless running is asked for. Either runs in a process of its own,
// which goes when the program goes and holds none of its locks.
std::optional<MessageBoxResult> window_system_answer(const MessageBoxRequest& request) {
    const detail::BoxProcessScope box_process;
    if (detail::VideoBackend* running = detail::backend()) {
        const detail::BoxCloseWatch watch(running->window_close_probe());
        std::optional<MessageBoxResult> answer =
            window_box_hook ? window_box_hook(request) : running->show_message_box(request);
        // A dismissal outranks whatever the box returned: a dismissed Yes/No box gives No even if
        // the hook answered Yes.
        if (watch.dismissed()) {
            std::fprintf(stderr, "[message box] %s: dismissed by a request to close the program\n", request.title.c_str());
            return detail::message_box_escape_answer(request.buttons);
        }
        return answer;
    }
    if (headless_requested_by_environment()) return std::nullopt;
    return detail::show_message_box_before_video(request);
}

}  // namespace

MessageBoxResult show_message_box(const MessageBoxRequest& request) {
    // Recursive, because the hook runs under this lock and may itself show a box or push an answer
    // on the same thread.
    std::lock_guard lock(box_mutex);
    // Recorded before it is shown, so a hook that reads shown_message_boxes() already finds the
    // box it is answering.
    if (recording_boxes) shown_boxes.push_back(request);
    if (const auto answer = window_system_answer(request)) return *answer;
    return answer_without_window(request);
}

MessageBoxResult show_message_box(std::string_view title, std::string_view text, MessageBoxButtons buttons,
                                  MessageBoxIcon icon) {
    MessageBoxRequest request;
    request.title = std::string(title);
    request.text = std::string(text);
    request.buttons = buttons;
    request.icon = icon;
    return show_message_box(request);
}

// Only the copy for standard error is flattened; the box gets the text with its line ends. When no
// window system answers the box, the text appears on standard error twice, once from here and once
// from answer_without_window().
void tell_user(std::string_view title, std::string_view text) {
    // One line: a paragraph break or a line break becomes a space.
    std::string line;
    line.reserve(text.size());
    for (std::size_t at = 0; at < text.size(); ++at) {
        if (text[at] != '\n') {
            line += text[at];
            continue;
        }
        line += ' ';
        // Passes over the second of a pair, so two line ends become one space; three in a row
        // become two.
        if (at + 1 < text.size() && text[at + 1] == '\n') ++at;
    }
    std::fprintf(stderr, "%.*s: %s\n", static_cast<int>(title.size()), title.data(), line.c_str());
    std::fflush(stderr);
    show_message_box(title, text, MessageBoxButtons::Ok, MessageBoxIcon::Warning);
}

void push_message_box_answer(MessageBoxResult answer) {
    std::lock_guard lock(box_mutex);
    scripted_answers.push_back(answer);
}

void clear_message_box_answers() {
    std::lock_guard lock(box_mutex);
    scripted_answers.clear();
}

// Waits for an open box to be answered, so the hook is never replaced while another thread runs
// it.
void set_message_box_window_hook(std::function<std::optional<MessageBoxResult>(const MessageBoxRequest&)> hook) {
    std::lock_guard lock(box_mutex);
    window_box_hook = std::move(hook);
}

// Turning it off keeps what was recorded; clear_shown_message_boxes() empties that.
void record_message_boxes(bool on) {
    std::lock_guard lock(box_mutex);
    recording_boxes = on;
}

std::vector<MessageBoxRequest> shown_message_boxes() {
    std::lock_guard lock(box_mutex);
    return shown_boxes;
}

void clear_shown_message_boxes() {
    std::lock_guard lock(box_mutex);
    shown_boxes.clear();
}

}  // namespace platform
