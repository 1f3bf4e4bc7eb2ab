/*
 * Walks every quest of a registry and gathers its mistakes as QuestProblem values. The constructor
 * fills two tables, one for actions and one for conditions, that map a command name to its
 * required parameters and rules. check() starts a Walk, which goes through each quest's start
 * list, enable conditions, dialogues and actions and looks up every command it meets. Commands of
 * the game must be added before check() runs, since a name absent from its table is reported as
 * unknown.
 */
#include "tandry/quests/quest_checker.h"

#include <algorithm>
#include <set>

#include "foundation/log.h"
#include "tandry/quests/quest.h"
#include "tandry/quests/quest_dialog.h"
#include "tandry/quests/quest_registry.h"
#include "tandry/quests/quest_texts.h"
#include "tandry/xml/xml_node.h"

namespace tovek::tandry::quests {

namespace {

// Whether running the command disables the sub-quest of that name that runs it.
bool disables_running(const QuestCommand& command, const std::string& running) {
    std::string value;
    // With 'intro' running, the name 'intro' or an empty one counts and 'finale' does not; without
    // the parameter get_string answers false and so does this.
    if (command.name == "disable_sub_quest")
        return command.get_string("name", value) && (value.empty() || value == running);
    // Only the presence of the name matters here: whichever sub-quest it gives, the running one
    // counts as disabled.
    if (command.name == "next_sub_quest" || command.name == "open_next_sub_quest")
        return command.get_string("name", value);
    if (command.name == "set_quest_status")
        return command.get_string("status", value) && value == "done";
    return false;
}

bool any_disables_running(const std::vector<QuestCommand>& commands, const std::string& running) {
    return std::any_of(commands.begin(), commands.end(),
                       [&](const QuestCommand& command) { return disables_running(command, running); });
}

// An answer of the dialogue, at any depth, disables the running sub-quest.
bool dialog_disables_running(const QuestDialog& dialog, const std::string& running) {
    for (const QuestDialogItem& item : dialog.items()) {
        if (!item.question)
            continue;
        // Goes depth first and stops at the first hit. Conditions of the answers are not looked
        // at, so an answer that is offered only at times counts as well.
        for (const auto& answer : item.question->answers()) {
            if (any_disables_running(answer->actions(), running))
                return true;
            if (answer->dialog() && dialog_disables_running(*answer->dialog(), running))
                return true;
        }
    }
    return false;
}

// Either place is enough: the sub-quest's own actions or an answer in its dialogue. The dialogue
// may be null, so it is tested before it is dereferenced.
bool sub_quest_disables_itself(const SubQuest& sub_quest) {
    return any_disables_running(sub_quest.actions(), sub_quest.name()) ||
           (sub_quest.dialog() && dialog_disables_running(*sub_quest.dialog(), sub_quest.name()));
}

std::string quoted(const std::string& text) { return "'" + text + "'"; }

// The rule of the actions naming a sub-quest of their quest; an empty name stands for the
// running sub-quest where empty_is_running.
QuestCommandRule names_sub_quest(bool empty_is_running) {
    // The flag is captured by value because the returned rule is stored in a table and runs long
    // after this call has ended.
    return [empty_is_running](const QuestCommand& command, const QuestCommandPlace& place,
                              std::vector<std::string>& messages) {
        std::string name;
        // A missing name passes without a message; the required list of the command already makes
        // Walk::command report it.
        if (!command.get_string("name", name) || (name.empty() && empty_is_running))
            return;
        if (!place.quest.sub_quest(name))
            messages.push_back("names the unknown sub-quest " + quoted(name));
    };
}

// Stands beside names_sub_quest on the same command. An unknown target is skipped here because
// that rule reports it, so one wrong name gives one message, not two.
void opens_self_disabling(const QuestCommand& command, const QuestCommandPlace& place,
                          std::vector<std::string>& messages) {
    std::string name;
    if (!command.get_string("name", name))
        return;
    const SubQuest* target = place.quest.sub_quest(name);
    if (target && !sub_quest_disables_itself(*target)) {
        messages.push_back("opens the sub-quest " + quoted(name) + ", which never disables itself");
    }
}

// Searches the whole registry, not just the quest at hand. Through check_document the registry
// holds a single document, so a name is known there only if that document defines the quest.
void names_quest(const QuestCommand& command, const QuestCommandPlace& place, std::vector<std::string>& messages) {
    std::string name;
    if (command.get_string("name", name) && !place.registry.find(name)) {
        messages.push_back("names the unknown quest " + quoted(name));
    }
}

}  // namespace

// Also serves as the key by which Walk drops duplicates, so two problems whose texts are equal
// count as one.
std::string QuestProblem::text() const {
    std::string out = "Quest document " + quoted(file);
    if (!quest.empty())
        out += ", quest " + quoted(quest);
    if (!sub_quest.empty())
        out += ", sub-quest " + quoted(sub_quest);
    if (!command.empty())
        out += ", command " + quoted(command);
    return out + ": " + message;
}

// One pass over a registry, collecting each problem once.
class QuestChecker::Walk {
public:
    // Keeps references only: the checker, registry and file name must outlive the walk, as they do
    // inside check().
    Walk(const QuestChecker& checker, const QuestRegistry& registry, const std::string& file)
        : checker_(checker), registry_(registry), file_(file) {}

    void quest(const Quest& quest) {
        for (const std::string& name : quest.enabled_sub_quests()) {
            if (!quest.sub_quest(name))
                report(quest, nullptr, "", "the start list names the unknown sub-quest " + quoted(name));
        }
        // Enable conditions belong to the quest itself, hence the null sub-quest in their place.
        for (const QuestCommand& condition : quest.enable_conditions()) {
            command(condition, QuestCommandPlace{registry_, quest, nullptr, QuestCommandKind::condition});
        }
        for (const auto& entry : quest.sub_quests()) {
            const SubQuest& sub_quest = *entry.second;
            // A missing dialogue and an empty one are the same problem. Only the top dialogue is
            // tested this way; an empty nested one gives no message.
            if (!sub_quest.dialog() || sub_quest.dialog()->size() == 0) {
                report(quest, &sub_quest, "", "has no dialogue steps");
            } else {
                dialog(*sub_quest.dialog(), "dialog", quest, sub_quest);
            }
            for (const QuestCommand& action : sub_quest.actions()) {
                command(action, QuestCommandPlace{registry_, quest, &sub_quest, QuestCommandKind::action});
            }
        }
    }

    std::vector<QuestProblem> problems;

private:
    void report(const Quest& quest, const SubQuest* sub_quest, const std::string& command, std::string message) {
        QuestProblem problem{file_, quest.name(), sub_quest ? sub_quest->name() : std::string(), command,
                             std::move(message)};
        // The text is taken before the problem is moved from. The set only filters, while the
        // vector keeps the order in which problems were found: two answers of one sub-quest
        // lacking the same parameter of the same command yield a single entry.
        if (seen_.insert(problem.text()).second)
            problems.push_back(std::move(problem));
    }

    void command(const QuestCommand& command, const QuestCommandPlace& place) {
        const bool action = place.kind == QuestCommandKind::action;
        // The kind selects the table, so one name may be an action and a condition with different
        // requirements.
        const Specs& specs = action ? checker_.actions_ : checker_.conditions_;
        const auto found = specs.find(command.name);
        if (found == specs.end()) {
            report(place.quest, place.sub_quest, command.name, action ? "unknown action" : "unknown condition");
            // Without a spec there are no parameters or rules to test, so an unknown command
            // yields just this one problem.
            return;
        }
        for (const std::string& parameter : found->second.required) {
            if (!command.params.count(parameter)) {
                report(place.quest, place.sub_quest, command.name, "missing the parameter " + quoted(parameter));
            }
        }
        // Rules run even when a required parameter is missing, so each rule has to cope with its
        // absence. They add bare messages; the place and command name are attached by report().
        std::vector<std::string> messages;
        for (const QuestCommandRule& rule : found->second.rules)
            rule(command, place, messages);
        for (std::string& message : messages)
            report(place.quest, place.sub_quest, command.name, std::move(message));
    }

    // path: where the dialogue's texts stand below the sub-quest's text node.
    void dialog(const QuestDialog& dialog, const std::string& path, const Quest& quest, const SubQuest& sub_quest) {
        const auto& items = dialog.items();
        const auto questions = std::count_if(items.begin(), items.end(),
                                             [](const QuestDialogItem& item) { return item.question != nullptr; });
        // The text path is built from the dialogue's path alone, without the step's index, so a
        // second question would get the same path as the first.
        if (questions > 1) {
            report(quest, &sub_quest, "",
                   "the dialogue " + quoted(path) + " has " + std::to_string(questions) +
                       " questions; they share one text node");
        }
        // Null when the dialogue is empty or ends in a phrase; the size test keeps size() - 1 from
        // wrapping around at zero.
        if (const QuestDialogQuestion* last = dialog.size() > 0 ? dialog.question(dialog.size() - 1) : nullptr) {
            const auto& answers = last->answers();
            // With conditions on every answer there may be a moment when none is offered. none_of
            // is true for an empty list, so a question without answers is reported too.
            if (std::none_of(answers.begin(), answers.end(),
                             [](const auto& answer) { return answer->conditions().empty(); })) {
                report(quest, &sub_quest, "",
                       "the question at the last step of the dialogue " + quoted(path) +
                           " has no answer without conditions");
            }
        }
        for (const QuestDialogItem& item : items) {
            if (!item.question)
                continue;
            const std::string question_path = question_text_path(path);
            for (std::size_t j = 0; j < item.question->answer_count(); ++j) {
                const QuestDialogAnswer& answer = *item.question->answer(j);
                for (const QuestCommand& condition : answer.conditions()) {
                    command(condition, QuestCommandPlace{registry_, quest, &sub_quest, QuestCommandKind::condition});
                }
                for (const QuestCommand& action : answer.actions()) {
                    command(action, QuestCommandPlace{registry_, quest, &sub_quest, QuestCommandKind::action});
                }
                // The parameter hides the method's name, hence this->. The answer's index j,
                // counted from 0, goes into the nested path, which keeps the answers of one
                // question apart.
                if (answer.dialog())
                    this->dialog(*answer.dialog(), answer_text_path(question_path, j), quest, sub_quest);
            }
        }
    }

    const QuestChecker& checker_;
    const QuestRegistry& registry_;
    const std::string& file_;
    std::set<std::string> seen_;
};

QuestChecker::QuestChecker() {
    add_action("enable_sub_quest", {"name"}, names_sub_quest(false));
    add_action("disable_sub_quest", {"name"}, names_sub_quest(true));
    add_action("next_sub_quest", {"name"}, names_sub_quest(false));
    add_action("open_next_sub_quest", {"name"}, names_sub_quest(false));
    // Adds a second rule to the entry made just above; the empty list leaves its required 'name'
    // as it is.
    add_action("open_next_sub_quest", {}, opens_self_disabling);
    add_action("set_detail", {"text"});
    add_action("set_quest_status", {"status"});
    add_condition(builtin_condition_name, {"name", "status"}, names_quest);
}

void QuestChecker::add_spec(Specs& specs, const std::string& name, const std::vector<std::string>& required,
                            QuestCommandRule rule) {
    // operator[] creates the entry on the first call and finds it again later, so calls
    // accumulate. A parameter already listed is not added twice.
    CommandSpec& spec = specs[name];
    for (const std::string& parameter : required) {
        if (std::find(spec.required.begin(), spec.required.end(), parameter) == spec.required.end()) {
            spec.required.push_back(parameter);
        }
    }
    // An empty std::function throws when called, so it must not reach the list that Walk::command
    // runs through.
    if (rule)
        spec.rules.push_back(std::move(rule));
}

void QuestChecker::add_action(const std::string& name, const std::vector<std::string>& required,
                              QuestCommandRule rule) {
    add_spec(actions_, name, required, std::move(rule));
}

void QuestChecker::add_condition(const std::string& name, const std::vector<std::string>& required,
                                 QuestCommandRule rule) {
    add_spec(conditions_, name, required, std::move(rule));
}

std::vector<QuestProblem> QuestChecker::check(const QuestRegistry& registry, const std::string& file) const {
    Walk walk(*this, registry, file);
    for (const auto& entry : registry.items())
        walk.quest(*entry.second);
    // A member of a local object is not moved implicitly on return; without std::move the vector
    // would be copied.
    return std::move(walk.problems);
}

std::vector<QuestProblem> QuestChecker::check_document(const xml::XmlNodeReader& document,
                                                       const std::string& file) const {
    QuestRegistry registry;
    if (!registry.load(document))
        return {QuestProblem{file, "", "", "", "has no 'quests' element"}};
    // The problems hold strings of their own, so they stay valid after this local registry is
    // gone.
    return check(registry, file);
}

std::vector<QuestProblem> QuestChecker::check_document(const std::string& path) const {
    xml::XmlNodeReader document;
    if (!document.load(path))
        return {QuestProblem{path, "", "", "", "cannot be read"}};
    return check_document(document, path);
}

void log_quest_problems(const std::vector<QuestProblem>& problems) {
    for (const QuestProblem& problem : problems)
        warning_log.default_stream() << problem.text() << std::endl;
}

}  // namespace tovek::tandry::quests
