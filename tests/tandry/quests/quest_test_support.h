#pragma once
// Shared by the quest tests: a listener that records what the framework tells it, quest
// documents read from text, and byte builders for saved records.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/object_stream.h"
#include "tandry/quests/quest.h"
#include "tandry/quests/quest_events.h"
#include "tandry/quests/quest_registry.h"
#include "tests/support/temp_folder.h"

namespace quest_test {

using namespace tovek::tandry::quests;

// Records every call as one line: "quest q", "enable q/s", "disable q/s", "action name",
// "condition name"; conditions answer from a table (false for names it lacks).
class RecordingQuestsEvents : public QuestsEvents {
public:
    void on_quest_enabled(Quest* quest) override { calls.push_back("quest " + quest->name()); }
    void on_sub_quest_enabled(SubQuest* sub_quest) override { calls.push_back("enable " + path(*sub_quest)); }
    void on_sub_quest_disabled(SubQuest* sub_quest) override { calls.push_back("disable " + path(*sub_quest)); }
    void on_action(const QuestCommand& command) override { calls.push_back("action " + command.name); }
    bool check_condition(const QuestCommand& command) override {
        calls.push_back("condition " + command.name);
        const auto found = answers.find(command.name);
        return found != answers.end() && found->second;
    }

    std::vector<std::string> calls;
    std::map<std::string, bool> answers;

private:
    static std::string path(const SubQuest& sub_quest) {
        return (sub_quest.quest() ? sub_quest.quest()->name() : std::string("?")) + "/" + sub_quest.name();
    }
};

// A quest document from its text, loaded into the registry.
inline bool load_text(QuestRegistry& registry, const std::string& text) {
    test_support::TempFolder temp("harvora-quests");
    return registry.load(temp.write("quests.xml", text));
}

// Saved records by hand: little-endian int32, one-byte bools, strings with their lengths.
class RecordBytes {
public:
    RecordBytes& i32(std::int32_t value) {
        for (int i = 0; i < 4; ++i)
            bytes_ += static_cast<char>((static_cast<std::uint32_t>(value) >> (8 * i)) & 0xFF);
        return *this;
    }
    RecordBytes& flag(bool value) {
        bytes_ += static_cast<char>(value ? 1 : 0);
        return *this;
    }
    RecordBytes& str(const std::string& text) {
        i32(static_cast<std::int32_t>(text.size()));
        bytes_ += text;
        return *this;
    }
    RecordBytes& wstr(const std::wstring& text) {
        i32(static_cast<std::int32_t>(text.size()));
        for (wchar_t c : text) {
            bytes_ += static_cast<char>(c & 0xFF);
            bytes_ += static_cast<char>((c >> 8) & 0xFF);
        }
        return *this;
    }
    RecordBytes& raw(const std::string& bytes) {
        bytes_ += bytes;
        return *this;
    }
    // A command record: version 0, name, parameters in key order.
    RecordBytes& command(const std::string& name, const std::map<std::string, std::string>& params = {}) {
        i32(0).str(name).i32(static_cast<std::int32_t>(params.size()));
        for (const auto& [key, value] : params)
            str(key).str(value);
        return *this;
    }
    const std::string& str() const { return bytes_; }

private:
    std::string bytes_;
};

// What a writer puts into a stream without a header.
template <class Write>
std::string written(Write write) {
    std::stringbuf buffer;
    tovek::io::OStream out(&buffer);
    write(out);
    EXPECT_TRUE(out.good());
    return buffer.str();
}

}  // namespace quest_test
