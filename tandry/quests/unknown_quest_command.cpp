/*
 * Reports an unknown command twice, first to the log and then in a message box, with a caption
 * chosen by the command's kind.
 */
#include "tandry/quests/unknown_quest_command.h"

#include <string>

#include "foundation/code_page.h"
#include "foundation/log.h"
#include "platform/message_box.h"
#include "tandry/xml/xml_text.h"

namespace tovek::tandry::quests {

void report_unknown_quest_command(QuestCommandKind kind, const QuestCommand& command) {
    const char* caption = kind == QuestCommandKind::action ? "Can't find quest action" : "Can't find quest condition";
    warning_log.default_stream() << caption << " '" << command.name << "'" << std::endl;
    // Names are code-page text; the box takes UTF-8.
    std::wstring wide;
    // An empty name skips the conversion and leaves the box text empty; the log line still shows
    // its quotes.
    if (!command.name.empty())
        multibyte_to_wide(command.name.c_str(), static_cast<int>(command.name.size()), wide);
    platform::show_message_box(caption, narrow_text(wide, code_page_utf8));
}

}  // namespace tovek::tandry::quests
