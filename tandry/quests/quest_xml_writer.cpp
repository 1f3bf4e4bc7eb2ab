/*
 * Streams quests to text from the top down, without building a tree first: the registry writer
 * calls the quest writer, which calls the sub-quest writer, which prints a dialogue and then a
 * command block. Dialogue steps come back through DialogFlusher, and an answer with its own
 * dialogue calls write_dialog_xml again, so nesting is plain recursion. The indent passed down is
 * the only layout state. Command, block and dialogue writers stop right after their closing mark
 * and leave the line break to the caller; answers, sub-quests and quests end their own lines.
 */
#include "tandry/quests/quest_xml_writer.h"

#include <ostream>
#include <string>
#include <vector>

#include "tandry/quests/quest.h"
#include "tandry/quests/quest_dialog.h"
#include "tandry/quests/quest_events.h"
#include "tandry/quests/quest_registry.h"
#include "tandry/xml/xml_text.h"

namespace tovek::tandry::quests {

namespace {

// Flushes at each line, so what was printed before a later failure has already been handed on by
// the stream.
void line_break(std::ostream& out) { out << '\n' << std::flush; }

// A count of zero or less prints nothing.
void spaces(std::ostream& out, int count) {
    for (int i = 0; i < count; ++i)
        out << ' ';
}

// Prints the attribute; returns its value as printed.
std::string attribute(std::ostream& out, const char* name, const std::string& value) {
    std::string printed = escape_xml_value(value);
    out << name << "=\"" << printed << '"';
    return printed;
}

// Narrowing comes before escaping, so the escapes are made on the code-page text that is really
// printed.
std::string text_attribute(std::ostream& out, const char* name, const std::wstring& value) {
    return attribute(out, name, narrow_text(value));
}

// Ends a start tag after its last attribute. The XML reader takes a value ending in '/' right
// before '>' for the mark of an empty element; a blank between them keeps the '/'.
void close_start_tag(std::ostream& out, const std::string& last_value) {
    // The value is looked at as printed, after escaping: text="a/" is followed by " >", text="a"
    // by ">". An empty value means there is nothing to part.
    if (!last_value.empty() && last_value.back() == '/')
        out << ' ';
    out << '>';
}

// An element holding one command per line.
void write_command_block(std::ostream& out, const char* name, const std::vector<QuestCommand>& commands, int indent) {
    // An empty list still gives the start and end tags, on two lines.
    spaces(out, indent);
    out << '<' << name << '>';
    line_break(out);
    for (const QuestCommand& command : commands) {
        spaces(out, indent + 2);
        write_command_xml(out, command);
        line_break(out);
    }
    spaces(out, indent);
    out << "</" << name << '>';
}

// Prints each step it is shown.
class DialogFlusher : public QuestDialogEvents {
public:
    // The indent is the column of a step's own tag. The stream is held by reference and must
    // outlive the flusher.
    DialogFlusher(std::ostream& out, int indent, bool with_texts)
        : out_(out), indent_(indent), with_texts_(with_texts) {}

    void on_phrase(const QuestDialogPhrase& phrase) override {
        spaces(out_, indent_);
        out_ << "<phrase";
        write_talker_and_text(phrase);
        // write_talker_and_text has ended the line, so the closing mark stands on a line of its
        // own and can't touch a value that ends in '/'.
        spaces(out_, indent_);
        out_ << "/>";
    }

    void on_question(const QuestDialogQuestion& question) override {
        spaces(out_, indent_);
        out_ << "<question";
        write_talker_and_text(question.phrase());
        spaces(out_, indent_);
        out_ << '>';
        line_break(out_);
        for (const auto& answer : question.answers())
            write_answer(*answer);
        spaces(out_, indent_);
        out_ << "</question>";
    }

private:
    // Starts right behind the element name and ends at the start of a fresh line, with each
    // attribute on its own line two columns further in.
    void write_talker_and_text(const QuestDialogPhrase& phrase) {
        line_break(out_);
        spaces(out_, indent_ + 2);
        attribute(out_, "talker", phrase.talker);
        line_break(out_);
        if (with_texts_) {
            spaces(out_, indent_ + 2);
            text_attribute(out_, "text", phrase.text);
            line_break(out_);
        }
    }

    void write_answer(const QuestDialogAnswer& answer) {
        spaces(out_, indent_ + 2);
        out_ << "<answer";
        std::string last_value;
        if (with_texts_) {
            out_ << ' ';
            last_value = text_attribute(out_, "text", answer.text());
        }
        // An answer without conditions, dialogue and actions takes the short form; the blank
        // before "/>" also parts it from the text.
        if (answer.conditions().empty() && !answer.dialog() && answer.actions().empty()) {
            out_ << " />";
            line_break(out_);
            return;
        }
        // Without texts last_value is still empty here, so the tag closes directly as "<answer>".
        close_start_tag(out_, last_value);
        // Each part present first ends the line before it and leaves its own last line open; the
        // break after the last part closes that one.
        if (!answer.conditions().empty()) {
            line_break(out_);
            write_command_block(out_, "active_if", answer.conditions(), indent_ + 4);
        }
        if (answer.dialog()) {
            line_break(out_);
            // A fresh flusher handles the nested dialogue. With a question at column 8, its
            // answers stand at 10, the nested dialogue at 12 and its steps at 14.
            write_dialog_xml(out_, *answer.dialog(), indent_ + 4, with_texts_);
        }
        if (!answer.actions().empty()) {
            line_break(out_);
            write_command_block(out_, "actions", answer.actions(), indent_ + 4);
        }
        line_break(out_);
        spaces(out_, indent_ + 2);
        out_ << "</answer>";
        line_break(out_);
    }

    std::ostream& out_;
    int indent_;
    bool with_texts_;
};

}  // namespace

void write_command_xml(std::ostream& out, const QuestCommand& command) {
    // The name and the keys are printed as they are, so they must already be XML names; only the
    // values are escaped.
    out << '<' << command.name;
    for (const auto& [key, value] : command.params) {
        out << ' ';
        attribute(out, key.c_str(), value);
    }
    out << " />";
}

void write_dialog_xml(std::ostream& out, const QuestDialog& dialog, int indent, bool with_texts) {
    spaces(out, indent);
    out << "<dialog>";
    line_break(out);
    DialogFlusher flusher(out, indent + 2, with_texts);
    for (std::size_t step = 0; step < dialog.size(); ++step) {
        // The visit calls back into the flusher, which leaves its last line open; the break below
        // ends it.
        dialog.visit(flusher, step);
        line_break(out);
    }
    spaces(out, indent);
    out << "</dialog>";
}

void write_sub_quest_xml(std::ostream& out, const SubQuest& sub_quest, int indent, bool with_texts) {
    line_break(out);
    spaces(out, indent);
    out << "<!-- " << sub_quest.name() << " -->";
    line_break(out);
    spaces(out, indent);
    out << '<' << sub_quest.name() << ' ';
    // Follows whichever attribute is printed last: the holder, or the header when texts are on.
    std::string last_value = attribute(out, "holder", sub_quest.holder());
    if (with_texts) {
        out << ' ';
        last_value = text_attribute(out, "header", sub_quest.header());
    }
    close_start_tag(out, last_value);
    line_break(out);
    if (sub_quest.dialog()) {
        write_dialog_xml(out, *sub_quest.dialog(), indent + 2, with_texts);
        line_break(out);
    }
    // Written even when there are no actions, unlike the dialogue, which is left out when absent.
    write_command_block(out, "actions", sub_quest.actions(), indent + 2);
    line_break(out);
    spaces(out, indent);
    out << "</" << sub_quest.name() << '>';
    line_break(out);
}

void write_quest_xml(std::ostream& out, const Quest& quest, int indent, bool with_texts) {
    spaces(out, indent);
    out << "<!-- //////////////////// " << quest.name() << " //////////////////// -->";
    line_break(out);
    spaces(out, indent);
    out << '<' << quest.name();
    if (with_texts) {
        out << ' ';
        text_attribute(out, "header", quest.header());
    }
    // The names "a" and "b" give "a; b"; "a" and an empty name give "a; " and then "a; ;". A
    // single empty name gives ";", which keeps it apart from an empty list.
    std::string start_list;
    for (auto name = quest.enabled_sub_quests().begin(); name != quest.enabled_sub_quests().end(); ++name) {
        if (name != quest.enabled_sub_quests().begin())
            start_list += "; ";
        start_list += *name;
    }
    // A list ending in an empty name reads back only with its last ';' written out.
    if (!quest.enabled_sub_quests().empty() && quest.enabled_sub_quests().back().empty())
        start_list += ";";
    out << ' ';
    // The argument is evaluated before the call, so the attribute is printed first and its value
    // then decides how the tag closes.
    close_start_tag(out, attribute(out, "enabled_sub_quests", start_list));
    line_break(out);
    line_break(out);
    write_command_block(out, "enable_condition", quest.enable_conditions(), indent + 2);
    line_break(out);
    line_break(out);
    spaces(out, indent + 2);
    out << "<sub_quests>";
    line_break(out);
    for (const auto& entry : quest.sub_quests())
        write_sub_quest_xml(out, *entry.second, indent + 4, with_texts);
    line_break(out);
    spaces(out, indent + 2);
    out << "</sub_quests>";
    line_break(out);
    line_break(out);
    // The closing tag always stands at two spaces, the indent of quests in a registry.
    out << "  </" << quest.name() << '>';
    line_break(out);
    line_break(out);
}

void QuestRegistry::write_xml(std::ostream& out, bool with_texts) const {
    // An empty registry prints nothing at all, not even an empty root element.
    if (quests_.empty())
        return;
    out << "<quests>";
    line_break(out);
    line_break(out);
    for (const auto& entry : quests_)
        write_quest_xml(out, *entry.second, 2, with_texts);
    line_break(out);
    out << "</quests>";
}

}  // namespace tovek::tandry::quests
