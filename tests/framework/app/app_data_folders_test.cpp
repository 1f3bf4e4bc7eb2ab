#include "framework/base/AppDataFolders.h"
#include "framework/base/WindowsVersion.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "app_test_support.h"
#include "tests/support/scoped_env.h"
#include "tests/support/temp_folder.h"

namespace {

TEST(WindowsVersionTest, AnswersAsAModernSystem) {
    EXPECT_FALSE(Lumo::IsWindows9x());
    EXPECT_TRUE(Lumo::IsWindowsVistaOrLater());
}

TEST(AppDataFolderTest, StoresWithATrailingSeparator) {
    const struct {
        const char* set;
        const char* stored;
    } cases[] = {
        {"C:\\data\\Tovek\\Harvora", "C:\\data\\Tovek\\Harvora\\"},
        {"/home/u/.local/share/x/", "/home/u/.local/share/x/"},
        {"a\\", "a\\"},
        {"", ""},
    };
    for (const auto& c : cases) {
        Lumo::SetAppDataFolder(c.set);
        EXPECT_EQ(Lumo::GetAppDataFolder(), c.stored) << c.set;
    }
}

class AppDataFolderPathTest : public apptest::AppFixture {};

// The data root is kept for the application once found, so one test walks through its states.
TEST_F(AppDataFolderPathTest, EmptyUntilFoundThenKept) {
    test_support::TempFolder temp;
    // Put back however the test ends, a failed assertion too.
    test_support::ScopedEnv environment;
    environment.keep("XDG_DATA_HOME");

    // Before the application object exists nothing is looked up or made.
    ASSERT_EQ(Lumo::gApplication, nullptr);
    Lumo::SetAppDataSubfolder("\\Tovek\\Harvora\\");
    ::setenv("XDG_DATA_HOME", temp.file("early/share").c_str(), 1);
    EXPECT_EQ(Lumo::AppDataFolderPath(), "") << "no application yet";
    EXPECT_FALSE(std::filesystem::exists(temp.file("early"))) << "no application yet";

    MakeApp(false);
    Lumo::SetAppDataSubfolder("");
    ::setenv("XDG_DATA_HOME", temp.file("share").c_str(), 1);
    EXPECT_EQ(Lumo::AppDataFolderPath(), "") << "no subfolder yet";

    Lumo::SetAppDataSubfolder("\\Tovek\\Harvora\\");
    temp.write("blocker", "a file where a folder should be");
    ::setenv("XDG_DATA_HOME", temp.file("blocker/share").c_str(), 1);
    EXPECT_EQ(Lumo::AppDataFolderPath(), "") << "the data folder cannot be made";

    ::setenv("XDG_DATA_HOME", temp.file("deep/share").c_str(), 1);
    const std::string expected = temp.file("deep/share") + "\\Tovek\\Harvora\\";
    EXPECT_EQ(Lumo::AppDataFolderPath(), expected);
    EXPECT_TRUE(std::filesystem::is_directory(temp.file("deep/share")));

    ::setenv("XDG_DATA_HOME", temp.file("other").c_str(), 1);
    Lumo::SetAppDataSubfolder("\\Tovek\\Harvora\\");
    EXPECT_EQ(Lumo::AppDataFolderPath(), expected) << "kept once found";
    EXPECT_FALSE(std::filesystem::exists(temp.file("other"))) << "kept once found";

    Lumo::SetAppDataSubfolder("\\Else\\");
    EXPECT_EQ(Lumo::AppDataFolderPath(), temp.file("other") + "\\Else\\") << "another subfolder is looked up";
}

// Each application looks its data root up: a second one in the same process, under another
// data home, never writes into the first one's folder (which may be gone by then).
TEST_F(AppDataFolderPathTest, EachApplicationLooksItsOwnRootUp) {
    test_support::TempFolder temp;
    // Put back however the test ends, a failed assertion too.
    test_support::ScopedEnv environment;
    environment.keep("XDG_DATA_HOME");
    Lumo::SetAppDataSubfolder("\\Tovek\\Harvora\\");

    for (const char* home : {"first", "second"}) {
        SCOPED_TRACE(home);
        ::setenv("XDG_DATA_HOME", temp.file(home).c_str(), 1);
        MakeApp(false);
        EXPECT_EQ(Lumo::AppDataFolderPath(), temp.file(home) + "\\Tovek\\Harvora\\");
        app_.reset();
        EXPECT_EQ(Lumo::AppDataFolderPath(), "") << "no application";
    }

    // An application made while another still stands takes the globals over: its own root too.
    ::setenv("XDG_DATA_HOME", temp.file("third").c_str(), 1);
    MakeApp(false);
    EXPECT_EQ(Lumo::AppDataFolderPath(), temp.file("third") + "\\Tovek\\Harvora\\");
    ::setenv("XDG_DATA_HOME", temp.file("fourth").c_str(), 1);
    MakeApp(false);
    EXPECT_EQ(Lumo::AppDataFolderPath(), temp.file("fourth") + "\\Tovek\\Harvora\\");
}

}  // namespace
