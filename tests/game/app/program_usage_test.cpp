// "--help" and "--version": which argument asks for which text, and that the help names every
// option the command line takes and every environment variable the program reads.
#include "game/app/program_usage.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace {

using tovek::harvora::information_request;
using tovek::harvora::usage_text;
using tovek::harvora::version_text;

TEST(ProgramUsage, TheFirstHelpOrVersionArgumentDecides) {
    const std::string usage = usage_text("9.5");
    const std::string version = "harvora 9.5\n";
    const struct {
        std::vector<std::string> arguments;
        std::optional<std::string> text;
    } cases[] = {
        {{"--help"}, usage},
        {{"--version"}, version},
        {{"-play", "--version", "--help"}, version},
        {{"--help", "--version"}, usage},
        {{"-record", "-demofile=/tmp/a.dmo", "--help"}, usage},
        {{}, std::nullopt},
        {{"-play"}, std::nullopt},
        // Only the whole word asks; anything else stays the application's to judge.
        {{"-help"}, std::nullopt},
        {{"--Help"}, std::nullopt},
        {{"--help=all"}, std::nullopt},
        {{"-demofile=--help"}, std::nullopt},
        {{"-h"}, std::nullopt},
    };
    for (const auto& c : cases) {
        std::string shown;
        for (const std::string& argument : c.arguments) shown += argument + ' ';
        EXPECT_EQ(information_request(c.arguments, "9.5"), c.text) << shown;
    }
    EXPECT_EQ(version_text("9.5"), version);
    EXPECT_NE(usage.find("Harvora 9.5"), std::string::npos);
}

TEST(ProgramUsage, TheHelpNamesEveryCommandLineOption) {
    const std::string usage = usage_text("1");
    for (const char* option : {"-record ", "-play ", "-demofile=", "-recnum=", "-playnum=", "-changedir=",
                               "-screensaver ", "-crash ", "--help ", "--version "})
        EXPECT_NE(usage.find(std::string("\n  ") + option), std::string::npos) << option;
}

// Every environment variable the program's sources read by name (a quoted name handed to
// getenv or to a helper around it) is in the help.
// The quoted words of a line that are environment variables' names: a capital, then capitals,
// digits and '_'.
std::vector<std::string> quoted_names(const std::string& line) {
    std::vector<std::string> names;
    for (std::size_t open = line.find('"'); open != std::string::npos; open = line.find('"', open + 1)) {
        const std::size_t close = line.find('"', open + 1);
        if (close == std::string::npos) break;
        const std::string word = line.substr(open + 1, close - open - 1);
        if (!word.empty() && word[0] >= 'A' && word[0] <= 'Z' && word.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_") == std::string::npos)
            names.push_back(word);
        open = close;
    }
    return names;
}

TEST(ProgramUsage, TheHelpNamesEveryEnvironmentVariableTheProgramReads) {
    const char* const readers[] = {"getenv(", "_from_environment(", "environment_is_one(", "environment_set("};
    // Read by SDL's start-up only to switch its session bus off, no choice of the user's.
    const std::set<std::string> not_the_users = {"DBUS_SESSION_BUS_ADDRESS"};
    std::set<std::string> names;
    for (const char* folder : {"platform", "foundation", "framework", "tandry", "game"}) {
        for (const auto& entry :
             std::filesystem::recursive_directory_iterator(std::string(HARVORA_SOURCE_ROOT) + "/" + folder)) {
            const std::string extension = entry.path().extension().string();
            if (!entry.is_regular_file() || (extension != ".cpp" && extension != ".h")) continue;
            std::ifstream in(entry.path());
            for (std::string line; std::getline(in, line);) {
                bool reads = false;
                for (const char* reader : readers) reads = reads || line.find(reader) != std::string::npos;
                if (!reads) continue;
                for (const std::string& name : quoted_names(line))
                    if (!not_the_users.count(name)) names.insert(name);
            }
        }
    }
    // The scan finds what it must: the variables read through getenv and through the helpers.
    EXPECT_TRUE(names.count("HARVORA_HEADLESS"));
    EXPECT_TRUE(names.count("HARVORA_KEEP_FRAMES"));
    EXPECT_TRUE(names.count("XDG_DATA_HOME"));
    const std::string usage = usage_text("1");
    for (const std::string& name : names) EXPECT_NE(usage.find("  " + name), std::string::npos) << name;
}

}  // namespace
