// The framework's command line: demo recording and playback with their files, the screen
// saver mode, the working folder and a switch that crashes at once (to try the crash
// handling). Start-up parses it once, before it changes the working folder.
#include <algorithm>
#include <charconv>
#include <csignal>
#include <map>

#include "framework/base/AppDataFolders.h"
#include "framework/app/LumoAppBase.h"
#include "framework/base/PathUtils.h"
#include "framework/base/StringUtils.h"
#include "platform/command_line.h"
#include "platform/files.h"

namespace Lumo {

namespace {

constexpr int kDefaultKeptDemos = 5;
constexpr int kInvalidOptionExitCode = 1;
constexpr char kDemoExtension[] = ".dmo";

// A decimal number as the option gives it ("+3", "-1", "12abc" reads 12); 0 without digits.
int ParseNumber(const std::string& text)
{
    std::size_t start = 0;
    while (start < text.size() && (text[start] == ' ' || text[start] == '\t'))
        ++start;
    if (start < text.size() && text[start] == '+')
        ++start;
    int number = 0;
    const auto result = std::from_chars(text.data() + start, text.data() + text.size(), number);
    return result.ec == std::errc() ? number : 0;
}

bool EqualsIgnoringCase(std::string_view a, std::string_view b) { return StringToLower(a) == StringToLower(b); }

// The number of a file named <prefix><digits>.dmo, or -1.
int DemoFileNumber(const std::string& fileName, const std::string& prefix)
{
    const std::size_t extensionSize = sizeof(kDemoExtension) - 1;
    if (fileName.size() <= prefix.size() + extensionSize)
        return -1;
    if (!EqualsIgnoringCase(std::string_view(fileName).substr(0, prefix.size()), prefix))
        return -1;
    const std::string_view digits =
        std::string_view(fileName).substr(prefix.size(), fileName.size() - prefix.size() - extensionSize);
    if (!EqualsIgnoringCase(std::string_view(fileName).substr(fileName.size() - extensionSize), kDemoExtension))
        return -1;
    int number = 0;
    const auto result = std::from_chars(digits.data(), digits.data() + digits.size(), number);
    if (result.ec != std::errc() || result.ptr != digits.data() + digits.size() || digits[0] == '-')
        return -1;
    return number;
}

}  // namespace

std::string LumoAppBase::DemoFolder() const { return GetAppDataFolder(); }

std::string LumoAppBase::JoinCommandLine(const std::vector<std::string>& arguments)
{
    std::string line;
    for (const std::string& argument : arguments) {
        if (!line.empty())
            line += ' ';
        if (argument.empty() || argument.find(' ') != std::string::npos)
            line += '"' + argument + '"';
        else
            line += argument;
    }
    return line;
}

std::string LumoAppBase::ProcessCommandLine() { return JoinCommandLine(platform::process_arguments()); }

std::string LumoAppBase::CommandLineOptions(const std::string& commandLine)
{
    std::size_t nameEnd = 0;
    if (!commandLine.empty() && commandLine[0] == '"') {
        nameEnd = commandLine.find('"', 1);
        if (nameEnd == std::string::npos)
            return std::string();
    }
    const std::size_t space = commandLine.find(' ', nameEnd);
    return space == std::string::npos ? std::string() : commandLine.substr(space + 1);
}

void LumoAppBase::ParseCommandLine()
{
    ParseCommandLineText(CommandLineOptions(ProcessCommandLine()));
    commandLineParsed = true;
}

void LumoAppBase::ParseCommandLineText(const std::string& text)
{
    std::string name;
    std::string value;
    bool inValue = false;
    bool quoted = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char ch = text[i];
        bool ends = false;
        if (ch == '"') {
            // The quote that closes a quoted part also closes the option.
            ends = quoted;
            quoted = !quoted;
        } else if (ch == ' ' && !quoted) {
            ends = true;
        } else if (ch == '=' && !inValue) {
            inValue = true;
        } else {
            (inValue ? value : name).push_back(ch);
        }
        // The last character ends the option too, once it is part of it.
        if (i + 1 == text.size())
            ends = true;
        if (ends && !name.empty()) {
            const std::string optionName = name;
            const std::string optionValue = value;
            name.clear();
            value.clear();
            inValue = false;
            ApplyCommandLineOption(optionName, optionValue);
        } else if (ends) {
            value.clear();
            inValue = false;
        }
    }
}

void LumoAppBase::ApplyCommandLineOption(const std::string& name, const std::string& value)
{
    // Numbered demo files lie in one folder, whichever option names them.
    // (64-bit: the file after the largest number a file name can carry is still named.)
    const auto numberedDemo = [this](long long number) {
        const std::string file = demoPrefix + std::to_string(number) + kDemoExtension;
        return IsAbsolutePath(demoPrefix) ? file : DemoFolder() + file;
    };

    if (name == "-play") {
        playingDemo = true;
        recordingDemo = false;
        demoKeepCount = 0;
    } else if (name == "-record") {
        recordingDemo = true;
        playingDemo = false;
        demoKeepCount = 0;
    } else if (name == "-recnum") {
        int keep = ParseNumber(value);  // how many numbered demos a recording keeps
        if (keep < 1)
            keep = kDefaultKeptDemos;
        // The oldest numbered demo is given up only once the new recording is saved.
        demoFileName = numberedDemo(static_cast<long long>(FindDemoFileNumber(demoPrefix, keep, false)) + 1);
        demoKeepCount = keep;
        recordingDemo = true;
        playingDemo = false;
    } else if (name == "-playnum") {
        const int newest = ParseNumber(value);
        const int back = newest > 1 ? newest - 1 : 0;
        demoFileName = numberedDemo(static_cast<long long>(FindDemoFileNumber(demoPrefix, back, false)) - back);
        playingDemo = true;
        recordingDemo = false;
    } else if (name == "-demofile") {
        demoFileName = IsAbsolutePath(value) ? value : GetAppDataFolder() + value;
    } else if (name == "-crash") {
        // Handled like any other crash by whatever crash handling is installed.
        std::raise(SIGSEGV);
    } else if (name == "-screensaver") {
        screenSaverMode = true;
    } else if (name == "-changedir") {
        changeDirTo = value;
    } else {
        ShowErrorBoxW(GetTableText("INVALID_COMMANDLINE_PARAM", L"Invalid command line parameter: ") +
                      WidenString(name));
        ExitProgram(kInvalidOptionExitCode);
    }
}

int LumoAppBase::FindDemoFileNumber(const std::string& prefix, int keep, bool deleteOldest)
{
    const std::string folder = IsAbsolutePath(prefix) ? std::string() : DemoFolder();
    const std::string pattern = folder + prefix + "*" + kDemoExtension;
    // The listed folder: the prefix's own folder part inside the demo folder.
    const std::string listed = GetPathDirectory(folder + prefix, true);
    const std::string filePrefix = GetPathFileName(prefix);

    std::vector<platform::DirectoryEntry> entries;
    if (!platform::list_directory(pattern, entries))
        return 0;
    // Number -> the file as it is named on disk (the first of several spellings).
    std::map<int, std::string> numbered;
    for (const platform::DirectoryEntry& entry : entries) {
        if (entry.is_directory)
            continue;
        const int number = DemoFileNumber(entry.name, filePrefix);
        if (number >= 0)
            numbered.emplace(number, entry.name);
    }
    if (numbered.empty())
        return 0;
    if (deleteOldest && static_cast<int>(numbered.size()) >= keep)
        platform::remove_file(listed + numbered.begin()->second);
    return numbered.rbegin()->first;
}

}  // namespace Lumo
