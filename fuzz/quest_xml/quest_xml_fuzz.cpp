// Fuzz target for quest documents: the input goes through the XML node layer into a registry
// and the document check. What the writer prints, with and without texts, must read back into
// the same objects when every element and attribute name of the document is an XML name (the
// reader takes other names too, as the node layer gives them, and the writer prints them as
// they are), and the registry's saved state must read back into a registry that saves the same
// bytes.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "foundation/object_stream.h"
#include "fuzz/media_fuzz_file.h"
#include "fuzz/quiet_log.h"
#include "tandry/quests/quest_checker.h"
#include "tandry/quests/quest_registry.h"
#include "tandry/quests/quest_state.h"
#include "tandry/xml/xml_node.h"
#include "tandry/xml/xml_text.h"
#include "tests/tandry/quests/quest_dump.h"

namespace {

using namespace tovek::tandry::quests;

std::string state_bytes(const QuestRegistry& registry) {
    std::stringbuf buffer;
    tovek::io::OStream out(&buffer);
    write_quest_registry(out, registry);
    media_fuzz::Check(out.good(), "the saved state is written");
    return buffer.str();
}

// Whether the element, its attributes and everything below it have names the writer can print.
bool printable_names(const tovek::tandry::xml::Node& element) {
    if (!tovek::tandry::is_xml_name(element.name))
        return false;
    for (const auto& attribute : element.attributes)
        if (!tovek::tandry::is_xml_name(attribute.name()))
            return false;
    for (const auto& child : element.children)
        if (child && !printable_names(*child))
            return false;
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz_support::quiet_log();
    const std::string path = media_fuzz::scratch().Write("quests.xml", data, size);
    QuestRegistry registry;
    if (!registry.load(path)) {
        media_fuzz::Check(registry.items().empty(), "a refused document adds nothing");
        return 0;
    }

    for (const QuestProblem& problem : QuestChecker().check(registry, path)) {
        media_fuzz::Check(!problem.message.empty() && !problem.quest.empty(),
                          "a problem names its quest and what is wrong");
    }

    tovek::tandry::xml::XmlNodeReader document;
    document.load(path);
    const tovek::tandry::xml::NodePtr top = document.find_node("quests");
    const bool printable = top && printable_names(*top);
    for (const bool with_texts : {false, true}) {
        if (!printable)
            break;
        std::ostringstream out;
        registry.write_xml(out, with_texts);
        const std::string text = out.str();
        if (registry.items().empty()) {
            media_fuzz::Check(text.empty(), "an empty registry prints nothing");
            continue;
        }
        const std::string written =
            media_fuzz::scratch().Write("written.xml", reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
        QuestRegistry again;
        media_fuzz::Check(again.load(written), "what the writer prints reads back");
        const quest_test::DumpParts parts{with_texts, false};
        media_fuzz::Check(quest_test::dump_quests(again, parts) == quest_test::dump_quests(registry, parts),
                          "what the writer prints reads back into the same objects");
    }

    const std::string bytes = state_bytes(registry);
    std::stringbuf buffer(bytes);
    tovek::io::IStream in(&buffer);
    QuestRegistry restored;
    read_quest_registry(in, restored);
    media_fuzz::Check(in.good(), "the saved state reads back");
    media_fuzz::Check(state_bytes(restored) == bytes, "the saved state reads back into the same record");
    return 0;
}
