// The program's own crash switch, run headless in a folder of its own: it ends with
// 128 + SIGSEGV, its log holds the call stack and the dump it leaves is printed by the tool.
#include <sys/wait.h>

#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "tests/support/temp_folder.h"

namespace {

// Runs a shell command line and gives its exit code (-1 when it did not exit normally).
int run(const std::string& command) {
    const int status = std::system(command.c_str());
    return status != -1 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string environment_for(const test_support::TempFolder& folder) {
    return "HOME='" + folder.path() + "' XDG_DATA_HOME='" + folder.file("data") + "' XDG_CONFIG_HOME='" +
           folder.file("config") + "' XDG_RUNTIME_DIR='" + folder.path() + "' HARVORA_HEADLESS=1 ";
}

TEST(CrashSwitch, TheProgramCrashesWithItsCallStackInTheLogAndADumpTheToolPrints) {
    test_support::TempFolder folder("harvora-crash");
    const int code = run("cd '" + folder.path() + "' && " + environment_for(folder) + "'" HARVORA_PROGRAM
                         "' -crash > '" + folder.file("out.txt") + "' 2>&1");
    EXPECT_EQ(code, 139) << folder.read("out.txt");

    const std::string log = folder.read("data/harvora/harvora.log");
    EXPECT_NE(log.find("[] error: Fatal signal: SIGSEGV\n\nCallStack:\n\n"), std::string::npos) << log;
    // The signal is raised while the command line is applied. Which of the functions on that
    // path keep frames of their own depends on what the optimiser inlined, so the innermost
    // frame of the program must be one of them, whichever; main is further out.
    const std::size_t program = log.find("\nLumo::");
    ASSERT_NE(program, std::string::npos) << log;
    const std::string innermost = log.substr(program + 1, log.find('\n', program + 1) - program - 1);
    EXPECT_EQ(innermost.rfind("Lumo::LumoAppBase::", 0), 0u) << log;
    const bool applyingTheCommandLine = innermost.rfind("Lumo::LumoAppBase::ApplyCommandLineOption(", 0) == 0 ||
                                        innermost.rfind("Lumo::LumoAppBase::ParseCommandLineText(", 0) == 0 ||
                                        innermost.rfind("Lumo::LumoAppBase::ParseCommandLine(", 0) == 0;
    EXPECT_TRUE(applyingTheCommandLine) << log;
    EXPECT_NE(log.find("\nmain(", program), std::string::npos) << log;

    EXPECT_EQ(run("'" HARVORA_CRASH_DUMP_TOOL "' '" + folder.file("data/harvora/harvora.dmp") + "' > '" +
                  folder.file("dump.txt") + "'"),
              0);
    const std::string listing = folder.read("dump.txt");
    EXPECT_EQ(listing.rfind("Signal: 11 ", 0), 0u) << listing;
    EXPECT_NE(listing.find("RIP "), std::string::npos);
    EXPECT_NE(listing.find("/harvora+0x"), std::string::npos) << "frames in the program";
}

TEST(CrashDumpTool, RefusesAFileThatIsNoDump) {
    test_support::TempFolder folder("harvora-crash");
    folder.write("bad.dmp", "HRVDUMP");
    EXPECT_EQ(run("'" HARVORA_CRASH_DUMP_TOOL "' '" + folder.file("bad.dmp") + "' 2> '" + folder.file("err.txt") + "'"),
              1);
    EXPECT_NE(folder.read("err.txt").find("not a crash dump"), std::string::npos);
}

}  // namespace
