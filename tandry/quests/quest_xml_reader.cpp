/*
 * Builds quest objects from the elements of a quest document. parse_quest goes down through
 * sub-quests, dialogues, questions and answers, and an answer may contain a dialogue again, so
 * parse_dialog and parse_answer call each other through parse_question. Parents are created before
 * their children, which receive a plain pointer back to them. Children with a name the parser does
 * not know are skipped without an error, so a misspelt element simply has no effect.
 */
#include "tandry/quests/quest_xml_reader.h"

#include <string>
#include <vector>

#include "foundation/value_text.h"
#include "tandry/quests/quest.h"
#include "tandry/xml/xml_node.h"
#include "tandry/xml/xml_text.h"

namespace tovek::tandry::quests {

namespace {

// The attribute's value when the element has it.
const std::wstring* attribute_value(const xml::Node& element, const char* name) {
    const xml::Attribute* attribute = element.find_attribute(name);
    return attribute ? &attribute->value() : nullptr;
}

// Calls add with each command child of the element.
template <class Add>
void parse_commands(const xml::Node& element, Add add) {
    // The element is only a container: its children are the commands, passed on in document order.
    // Several containers of one kind in the same parent therefore add up.
    for (const xml::NodePtr& child : element.children) {
        if (!child)
            continue;
        QuestCommand command;
        parse_command(*child, command);
        add(std::move(command));
    }
}

}  // namespace

void parse_command(const xml::Node& element, QuestCommand& command) {
    command.params.clear();
    // The element name is the command and its attributes are the parameters: an element give with
    // item="key" becomes the command "give" with the parameter item set to "key". Clearing params
    // first lets a command object be used again.
    command.name = element.name;
    for (const xml::Attribute& attribute : element.attributes)
        command.params[attribute.name()] = narrow_text(attribute.value());
}

void parse_phrase(const xml::Node& element, QuestDialogPhrase& phrase) {
    // A missing attribute leaves the field as the caller had it, which for a new phrase means its
    // default.
    if (const std::wstring* talker = attribute_value(element, "talker"))
        phrase.talker = narrow_text(*talker);
    if (const std::wstring* text = attribute_value(element, "text"))
        phrase.text = *text;
}

std::shared_ptr<QuestDialogAnswer> parse_answer(const xml::Node& element, QuestDialogQuestion* question) {
    const std::wstring* text = attribute_value(element, "text");
    auto answer = std::make_shared<QuestDialogAnswer>(question, text ? *text : std::wstring());
    // Handed down to the nested dialogue, so that its questions belong to the same sub-quest as
    // the outer one. Without a question they get null.
    SubQuest* sub_quest = question ? question->sub_quest() : nullptr;
    for (const xml::NodePtr& child : element.children) {
        if (!child)
            continue;
        if (child->name == "active_if") {
            parse_commands(*child, [&](QuestCommand command) { answer->add_condition(std::move(command)); });
        } else if (child->name == "dialog") {
            answer->set_dialog(parse_dialog(*child, sub_quest));
        } else if (child->name == "actions") {
            parse_commands(*child, [&](QuestCommand command) { answer->add_action(std::move(command)); });
        }
    }
    return answer;
}

std::shared_ptr<QuestDialogQuestion> parse_question(const xml::Node& element, SubQuest* sub_quest) {
    QuestDialogPhrase phrase;
    parse_phrase(element, phrase);
    // Has to exist before its answers are parsed, since each is given its address. The shared
    // pointer can be returned afterwards without that address changing.
    auto question = std::make_shared<QuestDialogQuestion>(sub_quest, std::move(phrase));
    for (const xml::NodePtr& child : element.children) {
        if (child && child->name == "answer")
            question->add_answer(parse_answer(*child, question.get()));
    }
    return question;
}

std::shared_ptr<QuestDialog> parse_dialog(const xml::Node& element, SubQuest* sub_quest) {
    auto dialog = std::make_shared<QuestDialog>();
    for (const xml::NodePtr& child : element.children) {
        if (!child)
            continue;
        if (child->name == "phrase") {
            QuestDialogPhrase phrase;
            parse_phrase(*child, phrase);
            dialog->add_phrase(phrase);
        } else if (child->name == "question") {
            dialog->add_question(parse_question(*child, sub_quest));
        }
    }
    return dialog;
}

std::shared_ptr<SubQuest> parse_sub_quest(const xml::Node& element, Quest* quest) {
    // The name is that of the element itself, not an attribute: an element called intro makes the
    // sub-quest "intro". Saved state and text paths use this name, so renaming the element cuts
    // the link to both.
    auto sub_quest = std::make_shared<SubQuest>(quest, element.name);
    if (const std::wstring* holder = attribute_value(element, "holder"))
        sub_quest->set_holder(narrow_text(*holder));
    if (const std::wstring* header = attribute_value(element, "header"))
        sub_quest->set_header(*header);
    for (const xml::NodePtr& child : element.children) {
        if (!child)
            continue;
        if (child->name == "dialog") {
            // Every question below, at any depth, gets this sub-quest as its owner.
            sub_quest->set_dialog(parse_dialog(*child, sub_quest.get()));
        } else if (child->name == "actions") {
            parse_commands(*child, [&](QuestCommand command) { sub_quest->add_action(std::move(command)); });
        }
    }
    return sub_quest;
}

std::shared_ptr<Quest> parse_quest(const xml::Node& element, QuestRegistry* registry) {
    // The quest only receives the registry pointer here; storing it there is left to the caller,
    // which can first carry over the state of an older quest.
    auto quest = std::make_shared<Quest>(registry, element.name);
    if (const std::wstring* header = attribute_value(element, "header"))
        quest->set_header(*header);
    for (const xml::NodePtr& child : element.children) {
        if (!child)
            continue;
        if (child->name == "enable_condition") {
            parse_commands(*child, [&](QuestCommand command) { quest->add_enable_condition(std::move(command)); });
        } else if (child->name == "sub_quests") {
            // Here any child element counts as a sub-quest, whatever its name, because the name is
            // the sub-quest's own.
            for (const xml::NodePtr& sub_element : child->children) {
                if (sub_element)
                    quest->add_sub_quest(parse_sub_quest(*sub_element, quest.get()));
            }
        }
    }
    // The start list is one attribute with names separated by semicolons: "intro;market" enables
    // "intro" and "market". No lookup among the sub-quests parsed above is made here, so the names
    // must match their element names exactly.
    if (const std::wstring* start = attribute_value(element, "enabled_sub_quests")) {
        std::vector<std::string> names;
        properties::split_semicolon_list(names, narrow_text(*start));
        for (const std::string& name : names)
            quest->add_enabled_sub_quest(name);
    }
    return quest;
}

}  // namespace tovek::tandry::quests
