// The framework's command line: splitting into options (quotes, '=', the last character),
// the options part of a whole command line, the options' effects, numbered demo files kept
// in one folder, and the fatal unknown option.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "platform/files.h"
#include "startup_test_support.h"

namespace apptest {
namespace {

using Option = std::pair<std::string, std::string>;

// Records the options instead of applying them.
class OptionRecorder : public TestApp {
public:
    void ApplyCommandLineOption(const std::string& name, const std::string& value) override
    {
        options.emplace_back(name, value);
    }
    std::vector<Option> options;
};

class CommandLineTest : public StartupFixture {
protected:
    std::string DemoFolder() { return folders_.temp.make_folder("demos") + "/"; }
    void MakeDemoFiles(const std::vector<std::string>& names)
    {
        for (const std::string& name : names)
            folders_.temp.write("demos/" + name, "demo");
    }
};

TEST_F(CommandLineTest, TextSplitsIntoOptions)
{
    const struct {
        const char* text;
        std::vector<Option> options;
    } cases[] = {
        {"", {}},
        {"-play", {{"-play", ""}}},
        {"-play -record", {{"-play", ""}, {"-record", ""}}},
        {"   -play    -record  ", {{"-play", ""}, {"-record", ""}}},
        {"-recnum=3", {{"-recnum", "3"}}},
        {"x", {{"x", ""}}},
        // The quote that closes a quoted part ends the option; quotes are never kept.
        {"\"-demofile=my demo.dmo\"", {{"-demofile", "my demo.dmo"}}},
        {"-demofile=\"my demo.dmo\" -play", {{"-demofile", "my demo.dmo"}, {"-play", ""}}},
        {"\"-changedir\"=x", {{"-changedir", ""}}},
        {"-a\"b c\"d", {{"-ab c", ""}, {"d", ""}}},
        // Only the first '=' separates; later ones belong to the value.
        {"-changedir=a=b", {{"-changedir", "a=b"}}},
        {"-changedir=", {{"-changedir", ""}}},
        // A value without a name is dropped and does not leak into the next option.
        {"=lost -play", {{"-play", ""}}},
        // The last character ends the option once it is part of it, a quote included.
        {"-play\"", {{"-play", ""}}},
        {"-p", {{"-p", ""}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        OptionRecorder app;
        app.ParseCommandLineText(c.text);
        EXPECT_EQ(app.options, c.options);
    }
}

TEST_F(CommandLineTest, OptionsFollowTheProgramName)
{
    const struct {
        const char* line;
        const char* options;
    } cases[] = {
        {"harvora -play", "-play"},
        {"harvora", ""},
        {"\"/opt/my game/harvora\" -play -record", "-play -record"},
        {"\"/opt/my game/harvora\"", ""},
        {"\"/opt/my game/harvora -play", ""},  // no closing quote: no options
        {"harvora  -play", " -play"},
        {"", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(Lumo::LumoAppBase::CommandLineOptions(c.line), c.options);
    }
}

TEST_F(CommandLineTest, ArgumentsBecomeOneCommandLineAndParseBack)
{
    const struct {
        std::vector<std::string> arguments;
        const char* line;
        std::vector<Option> options;
    } cases[] = {
        {{"harvora"}, "harvora", {}},
        {{"harvora", "-play"}, "harvora -play", {{"-play", ""}}},
        {{"/opt/my game/harvora", "-demofile=a b.dmo", "-record"},
         "\"/opt/my game/harvora\" \"-demofile=a b.dmo\" -record",
         {{"-demofile", "a b.dmo"}, {"-record", ""}}},
        {{"harvora", "", "-play"}, "harvora \"\" -play", {{"-play", ""}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        const std::string line = Lumo::LumoAppBase::JoinCommandLine(c.arguments);
        EXPECT_EQ(line, c.line);
        OptionRecorder app;
        app.ParseCommandLineText(Lumo::LumoAppBase::CommandLineOptions(line));
        EXPECT_EQ(app.options, c.options);
    }

    // The process's own command line starts with this test program.
    const std::string own = Lumo::LumoAppBase::ProcessCommandLine();
    const std::string program = own.substr(0, own.find(' '));
    const std::string name = "test_framework_app";
    ASSERT_GE(program.size(), name.size()) << own;
    EXPECT_EQ(program.substr(program.size() - name.size()), name) << own;
}

TEST_F(CommandLineTest, OptionsSetTheirFields)
{
    TestApp& app = MakeIsolatedApp();
    app.ParseCommandLineText("-play");
    EXPECT_TRUE(app.playingDemo);
    EXPECT_FALSE(app.recordingDemo);
    // The later of the two is in force.
    app.ParseCommandLineText("-play -record");
    EXPECT_TRUE(app.recordingDemo);
    EXPECT_FALSE(app.playingDemo);
    app.ParseCommandLineText("-record -play");
    EXPECT_TRUE(app.playingDemo);
    EXPECT_FALSE(app.recordingDemo);

    app.ParseCommandLineText("-screensaver \"-changedir=/srv/my game\"");
    EXPECT_TRUE(app.screenSaverMode);
    EXPECT_EQ(app.changeDirTo, "/srv/my game");
}

TEST_F(CommandLineTest, ARelativeDemoFileGoesIntoTheDataFolder)
{
    TestApp& app = MakeIsolatedApp();
    const struct {
        const char* dataFolder;
        const char* option;
        const char* file;
    } cases[] = {
        {"", "-demofile=run.dmo", "run.dmo"},
        {"/data/Product", "-demofile=run.dmo", "/data/Product\\run.dmo"},
        {"/data/Product/", "\"-demofile=my run.dmo\"", "/data/Product/my run.dmo"},
        {"/data/Product", "-demofile=/tmp/run.dmo", "/tmp/run.dmo"},
        {"/data/Product", "-demofile=C:\\run.dmo", "C:\\run.dmo"},
        {"/data/Product", "-demofile=\\share\\run.dmo", "\\share\\run.dmo"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.option);
        Lumo::SetAppDataFolder(c.dataFolder);
        app.ParseCommandLineText(c.option);
        EXPECT_EQ(app.demoFileName, c.file);
    }
}

TEST_F(CommandLineTest, NumberedDemosAreFoundAmongTheFilesOfTheDemoFolder)
{
    TestApp& app = MakeIsolatedApp();
    const std::string folder = DemoFolder();
    Lumo::SetAppDataFolder(folder);
    MakeDemoFiles({"lumoapp3.dmo", "lumoapp7.dmo", "LUMOAPP9.DMO", "lumoapp.dmo", "lumoappx.dmo", "lumoapp3.txt",
                   "lumoapp-2.dmo", "lumoapp4x.dmo", "other12.dmo", "lumoapp10.dmo/inner"});
    // Files that do not read as "lumoapp<number>.dmo" (and folders) do not count.
    EXPECT_EQ(app.FindDemoFileNumber("lumoapp", 10, false), 9);
    EXPECT_EQ(app.FindDemoFileNumber("other", 10, false), 12);
    EXPECT_EQ(app.FindDemoFileNumber("none", 1, true), 0);
    // Keeping at most 4 of the 3 numbered files deletes nothing; keeping 3 deletes the lowest.
    EXPECT_EQ(app.FindDemoFileNumber("lumoapp", 4, true), 9);
    EXPECT_TRUE(platform::exists(folder + "lumoapp3.dmo"));
    EXPECT_EQ(app.FindDemoFileNumber("lumoapp", 3, true), 9);
    EXPECT_FALSE(platform::exists(folder + "lumoapp3.dmo"));
    EXPECT_TRUE(platform::exists(folder + "lumoapp7.dmo"));
    EXPECT_TRUE(platform::exists(folder + "lumoapp.dmo"));
    EXPECT_TRUE(platform::exists(folder + "lumoapp-2.dmo"));
}

TEST_F(CommandLineTest, RecordingANumberedDemoNamesTheNextFileAndDeletesNothing)
{
    // The oldest file is given up only by a recording that is really made; this build refuses
    // to record at start-up, so parsing the option leaves every file alone.
    const struct {
        const char* label;
        std::vector<std::string> files;
        const char* option;
        const char* recorded;
    } cases[] = {
        {"five of five", {"1", "2", "3", "4", "5"}, "-recnum=5", "lumoapp6.dmo"},
        {"gaps", {"3", "7"}, "-recnum=5", "lumoapp8.dmo"},
        {"below 1 means 5", {"1", "2", "3", "4", "5"}, "-recnum=0", "lumoapp6.dmo"},
        {"no value means 5", {"1", "2", "3", "4"}, "-recnum", "lumoapp5.dmo"},
        {"keep two", {"4", "5", "6"}, "-recnum=2", "lumoapp7.dmo"},
        {"keep one", {"4", "5", "6"}, "-recnum=1", "lumoapp7.dmo"},
        {"none yet", {}, "-recnum=5", "lumoapp1.dmo"},
        // The largest number a file can carry still has a next one.
        {"largest number", {"2147483647"}, "-recnum=5", "lumoapp2147483648.dmo"},
        {"huge count", {"1", "2"}, "-recnum=2147483647", "lumoapp3.dmo"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        IsolatedFolders folders;
        const std::string folder = folders.temp.make_folder("demos") + "/";
        for (const std::string& number : c.files)
            folders.temp.write("demos/lumoapp" + number + ".dmo", "demo");
        Lumo::SetAppDataFolder(folder);
        TestApp& app = MakeApp(false);
        app.ParseCommandLineText(c.option);
        EXPECT_TRUE(app.recordingDemo);
        EXPECT_FALSE(app.playingDemo);
        EXPECT_EQ(app.demoFileName, folder + c.recorded);
        for (const std::string& number : c.files)
            EXPECT_TRUE(platform::exists(folder + "lumoapp" + number + ".dmo")) << number;
    }
}

TEST_F(CommandLineTest, PlayingANumberedDemoCountsBackFromTheNewest)
{
    TestApp& app = MakeIsolatedApp();
    const std::string folder = DemoFolder();
    Lumo::SetAppDataFolder(folder);
    MakeDemoFiles({"lumoapp3.dmo", "lumoapp7.dmo"});
    const struct {
        const char* option;
        const char* played;
    } cases[] = {
        {"-playnum=1", "lumoapp7.dmo"},
        {"-playnum=2", "lumoapp6.dmo"},  // one below the newest, present or not
        {"-playnum=0", "lumoapp7.dmo"},
        {"-playnum=-4", "lumoapp7.dmo"},
        {"-playnum=-2147483648", "lumoapp7.dmo"},
        {"-playnum=2147483647", "lumoapp-2147483639.dmo"},  // long gone: loading it fails
        {"-playnum", "lumoapp7.dmo"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.option);
        app.recordingDemo = true;
        app.ParseCommandLineText(c.option);
        EXPECT_TRUE(app.playingDemo);
        EXPECT_FALSE(app.recordingDemo);
        // Played from the folder it was recorded into.
        EXPECT_EQ(app.demoFileName, folder + c.played);
    }
    // Playing never deletes.
    EXPECT_TRUE(platform::exists(folder + "lumoapp3.dmo"));
    EXPECT_TRUE(platform::exists(folder + "lumoapp7.dmo"));
}

TEST_F(CommandLineTest, WithoutADataFolderNumberedDemosLieInTheWorkingFolder)
{
    TestApp& app = MakeIsolatedApp();
    ASSERT_TRUE(platform::set_current_directory(folders_.temp.path()));
    folders_.temp.write("lumoapp2.dmo", "demo");
    app.ParseCommandLineText("-recnum=1");
    EXPECT_EQ(app.demoFileName, "lumoapp3.dmo");
    EXPECT_TRUE(folders_.temp.exists("lumoapp2.dmo"));
    app.ParseCommandLineText("-playnum=1");
    EXPECT_EQ(app.demoFileName, "lumoapp2.dmo");
}

TEST_F(CommandLineTest, ParsingMarksTheCommandLineParsed)
{
    // The test program runs with options of its own, which are no framework options.
    OptionRecorder recorder;
    recorder.ParseCommandLine();
    EXPECT_TRUE(recorder.commandLineParsed);
    for (const Option& option : recorder.options)
        EXPECT_NE(option.first.find("gtest"), std::string::npos) << option.first;
}

using CommandLineDeathTest = CommandLineTest;

TEST_F(CommandLineDeathTest, AnUnknownOptionEndsTheProgramWithAClearMessage)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            TestApp& app = MakeIsolatedApp();
            app.ParseCommandLineText("-play -Record");
        },
        ::testing::ExitedWithCode(1), "FATAL ERROR\nInvalid command line parameter: -Record");
    EXPECT_EXIT(
        {
            TestApp& app = MakeIsolatedApp();
            app.SetTableText("INVALID_COMMANDLINE_PARAM", L"Unbekannte Option: ");
            app.ParseCommandLineText("--help");
        },
        ::testing::ExitedWithCode(1), "Unbekannte Option: --help");
}

TEST_F(CommandLineDeathTest, TheCrashOptionCrashesAtOnce)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            TestApp& app = MakeIsolatedApp();
            app.ParseCommandLineText("-crash -play");
        },
        "");
}

}  // namespace
}  // namespace apptest
