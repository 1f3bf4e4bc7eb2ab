#pragma once
// Builds quests from the elements of a quest document (read by the XML node layer):
//
//     <quests>
//       <q1_welcome header="Welcome" enabled_sub_quests="intro">
//         <enable_condition><quest_status name="q0" status="done"/></enable_condition>
//         <sub_quests>
//           <intro holder="farmer" header="Hello">
//             <dialog>
//               <phrase talker="farmer" text="Hello!"/>
//               <question talker="farmer" text="Help me?">
//                 <answer text="Gladly"><actions><set_detail text="..."/></actions></answer>
//                 <answer text="Later"><active_if><have_mark mark="x"/></active_if>
//                   <dialog>...</dialog></answer>
//               </question>
//             </dialog>
//             <actions><next_sub_quest name="deliver"/></actions>
//           </intro>
//         </sub_quests>
//       </q1_welcome>
//     </quests>
//
// Quest, sub-quest and command elements take their names from the element name; a command's
// attributes are its parameters. Unknown elements and attributes are skipped, and so are those
// whose names are no XML names; missing ones keep their defaults. Narrow values go through
// the system code page.
#include <memory>

#include "tandry/quests/quest_dialog.h"

namespace tovek::tandry::xml {
struct Node;
}

namespace tovek::tandry::quests {

class Quest;
class QuestRegistry;
class SubQuest;

std::shared_ptr<Quest> parse_quest(const xml::Node& element, QuestRegistry* registry);
std::shared_ptr<SubQuest> parse_sub_quest(const xml::Node& element, Quest* quest);
// Questions of the dialogue, also those of nested dialogues, belong to sub_quest.
std::shared_ptr<QuestDialog> parse_dialog(const xml::Node& element, SubQuest* sub_quest);
void parse_phrase(const xml::Node& element, QuestDialogPhrase& phrase);
std::shared_ptr<QuestDialogQuestion> parse_question(const xml::Node& element, SubQuest* sub_quest);
std::shared_ptr<QuestDialogAnswer> parse_answer(const xml::Node& element, QuestDialogQuestion* question);
void parse_command(const xml::Node& element, QuestCommand& command);

}  // namespace tovek::tandry::quests
