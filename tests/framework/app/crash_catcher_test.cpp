// The crash catcher's report from crafted records, "crash.txt", the boxes it shows, the
// crash window program it starts, the crashed application's window it hides and the report
// upload's bytes against a scripted loopback server.
#include <signal.h>
#include <stdlib.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "framework/app/net/BugReportUpload.h"
#include "framework/app/crash/CrashCatcher.h"
#include "framework/app/crash/CrashReport.h"
#include "app_data_scope.h"
#include "app_test_support.h"
#include "http_test_server.h"
#include "platform/audio_output.h"
#include "platform/message_box.h"
#include "platform/video.h"
#include "tests/framework/app/crash_site.h"
#include "tests/support/scoped_env.h"
#include "tests/support/temp_folder.h"

namespace {

using namespace Lumo;

// Builds the base record that the report, host and window program tests start from. Its values
// reappear as literal text in their expectations: thread 0x1F6D as "1F6D", and location {2,
// 0x1234} as "0002:00001234" in both the report and its title. Changing a number here means
// changing those strings too.
CrashRecord SampleRecord()
{
    CrashRecord record;
    record.signalNumber = SIGSEGV;
    record.signalCode = SEGV_MAPERR;
    // The same address serves as the exception address, the RIP register and the first frame, as
    // it would for a thread stopped at the faulting instruction. The report prints it with sixteen
    // digits, 000055D000001234.
    record.exceptionAddress = 0x55D0'0000'1234;
    record.threadId = 0x1F6D;
    record.located = true;
    record.location = {"/usr/games/harvora", 2, 0x1234};
    // The report looks these up by name and lays them out in its own order: R8 follows RDI, while
    // RBP, seventh here, is printed after RSP. Widths differ as well: sixteen digits for the
    // general registers, four for CS, GS and FS, and eight for EFL, which is printed under the
    // label "Flags".
    record.registers = {{"RAX", 1}, {"RBX", 2}, {"RCX", 3}, {"RDX", 4}, {"RSI", 5}, {"RDI", 6}, {"RBP", 7},
                        {"RSP", 8}, {"R8", 9}, {"R9", 10}, {"R10", 11}, {"R11", 12}, {"R12", 13}, {"R13", 14},
                        {"R14", 15}, {"R15", 16}, {"RIP", 0x55D000001234}, {"EFL", 0x246}, {"CS", 0x33},
                        {"GS", 0}, {"FS", 0}};
    platform::StackFrame named;
    named.address = 0x55D000001234;
    named.function = "Lumo::LumoAppBase::ApplyCommandLineOption(std::string const&)";
    named.function_offset = 0x2A;
    // A frame without a function name makes the report fall back to the frame's segment, offset
    // and module file name, here "0003:00005678 libc.so.6".
    platform::StackFrame unnamed;
    unnamed.address = 0x7F0000005678;
    record.frames = {named, unnamed};
    // Matched to frames by index, so both lists need the same length and order. The named frame's
    // entry isn't printed, because its function and offset take that place.
    record.frameLocations = {{"/usr/games/harvora", 2, 0x1234}, {"/lib/libc.so.6", 3, 0x5678}};
    record.system = "Linux 6.1.0 #1 SMP x86_64";
    return record;
}

TEST(CrashReport, ExceptionNamesFromSignalsAndCodes)
{
    // Each firstLine is only the start of the expected report. The two flags outrank the signal:
    // SEGV_ACCERR with overflow set becomes Stack Overflow, and an uncaught exception with signal
    // 0 gets its own code 0xe0000003. A signal with no matching exception name shows its own
    // number, so SIGABRT gives 0x6.
    const struct {
        int signal;
        int code;
        bool overflow;
        bool uncaught;
        const char* firstLine;
    } cases[] = {
        {SIGSEGV, SEGV_MAPERR, false, false, "Exception: Access Violation (code 0xc0000005) at address"},
        {SIGSEGV, SEGV_ACCERR, true, false, "Exception: Stack Overflow (code 0xc00000fd) at address"},
        {SIGFPE, FPE_INTDIV, false, false, "Exception: Integer Divide by Zero (code 0xc0000094)"},
        {SIGFPE, FPE_INTOVF, false, false, "Exception: Integer Overflow (code 0xc0000095)"},
        {SIGFPE, FPE_FLTDIV, false, false, "Exception: Divide by Zero (code 0xc000008e)"},
        {SIGFPE, FPE_FLTUND, false, false, "Exception: Float Underflow (code 0xc0000093)"},
        {SIGBUS, BUS_ADRALN, false, false, "Exception: Data Type Misalignment (code 0x80000002)"},
        {SIGBUS, BUS_ADRERR, false, false, "Exception: In Page Error (code 0xc0000006)"},
        {SIGILL, ILL_ILLOPC, false, false, "Exception: Illegal Instruction (code 0xc000001d)"},
        {SIGILL, ILL_PRVOPC, false, false, "Exception: Privileged Instruction (code 0xc0000096)"},
        {SIGABRT, 0, false, false, "Unknown exception: (code 0x6) at address"},
        {0, 0, false, true, "Unknown exception: (code 0xe0000003) at address"},
    };
    for (const auto& c : cases) {
        CrashRecord record = SampleRecord();
        record.signalNumber = c.signal;
        record.signalCode = c.code;
        record.stackOverflow = c.overflow;
        record.uncaughtException = c.uncaught;
        const std::string report = BuildCrashReport(record);
        // Searching backwards from position 0 can match only at index 0, so this asks whether the
        // report starts with the expected text, without scanning the rest of it.
        EXPECT_EQ(report.rfind(c.firstLine, 0), 0u) << report;
        // The address and thread come from SampleRecord and don't depend on the signal, so this
        // one text fits every case, including those whose firstLine stops at the code.
        EXPECT_NE(report.find(" at address 000055D000001234 in thread 1F6D\r\n"), std::string::npos) << report;
    }
    // Codes that no signal in the table leads to still have names, and an unknown code gives a
    // null pointer. The std::string on one side makes the comparison go by content; two const char
    // pointers would be compared by address.
    EXPECT_EQ(CrashExceptionName(0x40000005), std::string("Segment Notification"));
    EXPECT_EQ(CrashExceptionName(0xC000013A), std::string("Ctrl+C Exit"));
    EXPECT_EQ(CrashExceptionName(0x12345678), nullptr);
}

TEST(CrashReport, WholeReportOfACraftedRecord)
{
    CrashRecord record = SampleRecord();
    // The program state brings its own line end and is placed last, after the system line and a
    // blank line.
    record.programState = "Screen: farm\r\n";
    EXPECT_EQ(CrashReportTitle(record), "Exception at 0002:00001234");
    EXPECT_EQ(BuildCrashReport(record),
              "Exception: Access Violation (code 0xc0000005) at address 000055D000001234 in thread 1F6D\r\n"
              "Module: harvora\r\n"
              "Logical Address: 0002:00001234\r\n"
              "\r\n"
              "000055D000001234 Lumo::LumoAppBase::ApplyCommandLineOption(std::string const&)+2A\r\n"
              "00007F0000005678 0003:00005678 libc.so.6\r\n"
              "\r\n"
              "RAX:0000000000000001 RBX:0000000000000002 RCX:0000000000000003 RDX:0000000000000004\r\n"
              "RSI:0000000000000005 RDI:0000000000000006 R8:0000000000000009 R9:000000000000000A\r\n"
              "R10:000000000000000B R11:000000000000000C R12:000000000000000D R13:000000000000000E\r\n"
              "R14:000000000000000F R15:0000000000000010\r\n"
              "RIP:000055D000001234 RSP:0000000000000008  RBP:0000000000000007\r\n"
              "CS:0033 GS:0000 FS:0000\r\n"
              "Flags:00000246\r\n"
              "\r\n"
              "System: Linux 6.1.0 #1 SMP x86_64\r\n"
              "\r\n"
              "Screen: farm\r\n");
    // Without a known module the report says "(none)" and segment 0000 but still prints an offset.
    // The digits 00001234 equal both the record's offset and the low 32 bits of the exception
    // address.
    record.located = false;
    const std::string report = BuildCrashReport(record);
    EXPECT_NE(report.find("Module: (none)\r\nLogical Address: 0000:00001234\r\n"), std::string::npos) << report;
}

TEST(CrashReport, TheSegmentOfALoadedAddress)
{
    platform::ModuleSegment where;
    // Uses the address of a function linked into the test program, so the module found has to be
    // the test binary itself. Renaming that binary breaks the next check.
    ASSERT_TRUE(platform::find_module_segment(reinterpret_cast<std::uintptr_t>(&BuildCrashReport), where));
    EXPECT_NE(where.module.find("test_framework_app"), std::string::npos) << where.module;
    EXPECT_GE(where.segment, 1);
    // Address 16 lies in the lowest page, where no module is loaded, so the lookup has to report
    // failure.
    EXPECT_FALSE(platform::find_module_segment(16, where));
}

// The catcher's state and the lists of scripted answers and shown boxes belong to the whole
// process, so each test starts and ends with them cleared. The host isn't handled here: a test
// that sets one has to take it back itself before the host object goes out of scope.
class CrashCatcherTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        platform::clear_message_box_answers();
        platform::clear_shown_message_boxes();
        platform::record_message_boxes(true);
        GetCrashCatcher() = CrashCatcherState();
    }
    void TearDown() override
    {
        platform::record_message_boxes(false);
        platform::clear_shown_message_boxes();
        platform::clear_message_box_answers();
        GetCrashCatcher() = CrashCatcherState();
    }
    // GoogleTest builds a new fixture object for each test, so no test sees files another one
    // wrote here.
    test_support::TempFolder folder{"harvora-catcher"};
};

TEST_F(CrashCatcherTest, CrashFileKeepsTheReportsOwnLineEndsAndIsReplaced)
{
    // The file name is appended directly to the folder text, which is why the caller passes the
    // trailing slash.
    const std::string path = WriteCrashFile(folder.path() + "/", "old\r\n");
    ASSERT_EQ(path, folder.path() + "/crash.txt");
    WriteCrashFile(folder.path() + "/", "line one\r\nline two");
    // The second write leaves nothing of "old", and a line end is added after the text. It is
    // added even when the text already ends with one, which is why the host test below expects the
    // report plus an extra "\r\n".
    EXPECT_EQ(folder.read("crash.txt"), "line one\r\nline two\r\n");
    // A missing folder isn't created; the empty path is how the caller learns that nothing was
    // written.
    EXPECT_EQ(WriteCrashFile(folder.path() + "/missing/", "x"), "");
}

TEST_F(CrashCatcherTest, WithoutAServerOnlyCloseNowIsOffered)
{
    ShowCrashWindow("Exception at 0001:00000010", "report text\r\n");
    const auto boxes = platform::shown_message_boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].title, "Fatal Error!");
    EXPECT_EQ(boxes[0].text, "An unexpected error has occured!\r\n\r\nreport text\r\n");
    EXPECT_EQ(boxes[0].buttons, platform::MessageBoxButtons::Ok);
    EXPECT_EQ(boxes[0].icon, platform::MessageBoxIcon::Error);
    // The title isn't part of the box's text. It is kept in the catcher's state, from where the
    // details step puts it into the report form.
    EXPECT_EQ(GetCrashCatcher().reportTitle, "Exception at 0001:00000010");
}

TEST_F(CrashCatcherTest, AbortInTheDetailsSendsNothing)
{
    GetCrashCatcher().reportServer = "127.0.0.1:9";
    platform::push_message_box_answer(platform::MessageBoxResult::Cancel);
    ShowErrorDetailsWindow();
    const auto boxes = platform::shown_message_boxes();
    // One box is the evidence that nothing was sent: an attempt that failed to connect would have
    // added "Connection Failed" as a second one.
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].title, "Error Details");
}

TEST_F(CrashCatcherTest, ContinueSendsTheReportToTheServer)
{
    http_test::ScriptedServer server({"HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok"}, false);
    CrashCatcherState& catcher = GetCrashCatcher();
    catcher.reportServer = server.url();
    catcher.reportTitle = "Exception at 0001:00000010";
    catcher.reportText = "report\r\n";
    catcher.attachFile = true;
    // The length is given because the text holds a zero byte; built from the bare literal, the
    // string would stop at "de". The catcher gets only the path, so the five bytes in the request
    // have to come from reading the file.
    catcher.attachmentPath = folder.write("demo.dmo", std::string("de\0mo", 5));
    platform::push_message_box_answer(platform::MessageBoxResult::Ok);
    ShowErrorDetailsWindow();

    // The expected request is made with the same builders the upload uses, so this test checks how
    // the catcher fills the form. The literal bytes are pinned in BodyAndRequestBytes. Product,
    // version and extra fields stay empty because no host is set to supply them.
    BugReportForm form;
    form.title = catcher.reportTitle;
    form.text = catcher.reportText;
    form.attachFile = true;
    form.attachment = std::string("de\0mo", 5);
    EXPECT_EQ(server.request(), BuildReportRequest(server.url(), BuildReportBody(form)));
    EXPECT_EQ(platform::shown_message_boxes().size(), 1u) << "no box confirms a sent report";
}

TEST_F(CrashCatcherTest, AFailedSendOffersRetryWithANewRequest)
{
    // The server lives only inside the braces below. It is there to obtain a port number that
    // nothing listens on once it has been destroyed, so that connecting fails at once.
    int port = 0;
    { http_test::ScriptedServer gone({}, true); port = gone.port(); }
    GetCrashCatcher().reportServer = "127.0.0.1:" + std::to_string(port);
    // Answers are used in the order they are pushed: Ok in the details box starts the first send,
    // Retry after its failure starts a second, and Cancel after that failure ends the loop. That
    // makes three boxes: the details box and two failures.
    platform::push_message_box_answer(platform::MessageBoxResult::Ok);
    platform::push_message_box_answer(platform::MessageBoxResult::Retry);
    platform::push_message_box_answer(platform::MessageBoxResult::Cancel);
    ShowErrorDetailsWindow();
    const auto boxes = platform::shown_message_boxes();
    ASSERT_EQ(boxes.size(), 3u);
    for (int i : {1, 2}) {
        EXPECT_EQ(boxes[i].title, "Connection Failed");
        EXPECT_EQ(boxes[i].text, "Failed to connect to server.");
        EXPECT_EQ(boxes[i].buttons, platform::MessageBoxButtons::RetryCancel);
    }
}

// A report server that takes the report and never answers ends, at the deadline, in
// "Connection Failed" as a server that cannot be reached does.
TEST_F(CrashCatcherTest, ASilentServerEndsInConnectionFailed)
{
    http_test::ScriptedServer server({}, false);
    CrashCatcherState& catcher = GetCrashCatcher();
    catcher.reportServer = server.url();
    catcher.reportText = "report\r\n";
    // A short deadline keeps the test from waiting long, as the server has no scripted answer that
    // would end the exchange earlier.
    catcher.sendDeadlineMs = 300;
    platform::push_message_box_answer(platform::MessageBoxResult::Ok);
    platform::push_message_box_answer(platform::MessageBoxResult::Cancel);
    ShowErrorDetailsWindow();
    const auto boxes = platform::shown_message_boxes();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[1].title, "Connection Failed");
    EXPECT_EQ(boxes[1].text, "Failed to connect to server.");
    EXPECT_EQ(boxes[1].buttons, platform::MessageBoxButtons::RetryCancel);
    // Separates this case from an unreachable server, which ends in the same box: here bytes
    // arrived, so the connection was made and it was the answer that failed to come.
    EXPECT_GT(server.received(), 0u) << "the server took the report";
}

// Stands in for the application: records what the catcher asked of it.
class RecordingCrashHost : public CrashCatcherHost {
public:
    void HideMainWindow() override { ++hidden; }
    std::string CrashProgramState() override { return "Screen: barn\r\n"; }
    void CopyCrashReport(const std::string& report) override { copied = report; }
    // A returned path becomes the catcher's attachment; an empty optional means there is nothing
    // to attach and leaves the path it already had.
    std::optional<std::string> EndForCrashReport() override
    {
        ++ended;
        return attachment;
    }
    void FillCrashReportForm(BugReportForm& form) override
    {
        form.product = "Harvora";
        form.version = "1.0";
        // Chosen to be awkward: the names are out of alphabetical order, one value holds a space
        // and the other an equals sign. The window program test checks that all of them arrive
        // intact.
        form.extraFields = {{"profile", "Anna Lee"}, {"farm", "a=b"}};
    }
    bool CrashWindowAllowed() override { return windowAllowed; }

    int hidden = 0;
    bool windowAllowed = true;
    std::string copied;
    int ended = 0;
    std::optional<std::string> attachment;
};

TEST_F(CrashCatcherTest, ACrashAsksItsHostForTheStateTheClipboardAndTheAttachment)
{
    // Redirects the application's data folder for this scope, so the "crash.txt" that HandleCrash
    // writes ends up in data.temp.
    apptest::ScopedAppDataFolder data;
    const struct {
        const char* name;
        std::optional<std::string> attachment;
        bool attached;
        std::string path;  // the attachment path the catcher keeps
    } cases[] = {
        {"a demo to send", std::string("/tmp/run.dmo"), true, "/tmp/run.dmo"},
        {"nothing to send", std::nullopt, false, "/earlier.dmo"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingCrashHost host;
        host.attachment = c.attachment;
        // Sets a path from before the crash, to tell "replaced" from "left alone". The rest of the
        // state carries over between the cases, so the second one also shows attachFile going from
        // true back to false; swapping the cases would lose that.
        GetCrashCatcher().attachmentPath = "/earlier.dmo";
        SetCrashCatcherHost(&host);
        HandleCrash(SampleRecord());
        // The host is local to the loop body, so the catcher has to let go of it before the
        // iteration ends, or it would keep a pointer to a destroyed object.
        SetCrashCatcherHost(nullptr);

        EXPECT_EQ(host.ended, 1);
        EXPECT_NE(host.copied.find("Screen: barn\r\n"), std::string::npos) << host.copied;
        // The clipboard gets the report as it was made, the file with its source lines.
        CrashRecord expected = SampleRecord();
        expected.programState = "Screen: barn\r\n";
        EXPECT_EQ(host.copied, BuildCrashReport(expected));
        // The second argument asks for source lines. The added line end comes from WriteCrashFile,
        // on top of the one that ends the report.
        EXPECT_EQ(data.temp.read("crash.txt"), BuildCrashReport(expected, true) + "\r\n");
        EXPECT_EQ(GetCrashCatcher().attachFile, c.attached);
        EXPECT_EQ(GetCrashCatcher().attachmentPath, c.path);
    }
    // Without a host the report is still written and shown, with nothing asked.
    GetCrashCatcher() = CrashCatcherState();
    HandleCrash(SampleRecord());
    EXPECT_EQ(data.temp.read("crash.txt").find("Screen: barn"), std::string::npos);
    EXPECT_FALSE(GetCrashCatcher().attachFile);
    // Boxes pile up over the whole test: one from each of the two cases and one from the crash
    // without a host.
    EXPECT_EQ(platform::shown_message_boxes().size(), 3u);
}

// Where no one answers the boxes (none can be shown, and nothing is scripted), their defaults
// send nothing: the report goes only when the user asks.
TEST_F(CrashCatcherTest, BoxesNoOneAnswersSendNothing)
{
    int closedPort = 0;
    {
        http_test::ScriptedServer gone({}, true);
        closedPort = gone.port();
    }
    // This server stays up through all the cases, so a report sent by mistake in either of the
    // first two would be counted in received() at the end.
    http_test::ScriptedServer server({"HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok"}, true);
    RecordingCrashHost host;
    SetCrashCatcherHost(&host);
    const struct {
        const char* name;
        bool fromCrashBox;
        std::string server;
        // Holds only the answers that are scripted. The third case answers Ok once to get past the
        // details box, so a send is tried and fails; the "Connection Failed" box then goes
        // unanswered. If its default were Retry, more titles would follow.
        std::vector<platform::MessageBoxResult> answers;
        std::vector<std::string> titles;
    } cases[] = {
        {"the crash box", true, server.url(), {}, {"Fatal Error!"}},
        {"the details box", false, server.url(), {}, {"Error Details"}},
        {"Connection Failed after a failed send", false, "127.0.0.1:" + std::to_string(closedPort),
         {platform::MessageBoxResult::Ok}, {"Error Details", "Connection Failed"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        platform::clear_shown_message_boxes();
        GetCrashCatcher().reportServer = c.server;
        for (const platform::MessageBoxResult answer : c.answers)
            platform::push_message_box_answer(answer);
        // The two entry points are tried separately, because the crash box comes before the
        // details box and its default has to stop there, without opening the second.
        if (c.fromCrashBox)
            ShowCrashWindow("Exception at 0001:00000010", "report\r\n");
        else
            ShowErrorDetailsWindow();
        std::vector<std::string> titles;
        for (const auto& box : platform::shown_message_boxes())
            titles.push_back(box.title);
        EXPECT_EQ(titles, c.titles);
    }
    SetCrashCatcherHost(nullptr);
    EXPECT_EQ(server.received(), 0u);
}

// The headless window system for one scope.
struct HeadlessWindowSystem {
    // A constructor can't return a failure, so the result is kept in started, which the test has
    // to assert before relying on the window system.
    HeadlessWindowSystem() : started(platform::start_video(platform::Backend::Headless)) {}
    ~HeadlessWindowSystem() { platform::stop_video(); }
    // A copy would stop the video system a second time from its own destructor, while the first
    // object may still be in use.
    HeadlessWindowSystem(const HeadlessWindowSystem&) = delete;
    HeadlessWindowSystem& operator=(const HeadlessWindowSystem&) = delete;
    bool started;
};

// The catcher hands the report to the crash window program: the written "crash.txt" and the
// arguments the program reads. A stand-in program records what it got and ends with the code
// the case gives; only a program that could not show its window (3), or none at all, leaves
// the report to a box.
TEST_F(CrashCatcherTest, TheWindowProgramGetsTheWrittenReportAndItsArguments)
{
    apptest::ScopedAppDataFolder data;
    // The test run is headless; the catcher starts a window program only where a display is.
    // Its boxes still go to the headless window system, never to the one the variables name.
    HeadlessWindowSystem video;
    ASSERT_TRUE(video.started);
    test_support::ScopedEnv display({{"HARVORA_HEADLESS", "0"}, {"DISPLAY", ":harvora-test"}});
    const struct {
        const char* name;
        int exitCode;  // -1: no program there
        bool windowAllowed;
        // Whether the program ran and whether a box appears are separate questions. Exit codes 3
        // and 127 both mean it ran and the box is still needed, while 0, 1 and 2 mean the user has
        // already dealt with the report.
        bool started;
        bool boxShown;
    } cases[] = {
        {"the user closed the window", 0, true, true, false},
        {"the report was sent", 1, true, true, false},
        {"the user chose not to send", 2, true, true, false},
        {"the program could not show its window", 3, true, true, true},
        {"the program ended before its window (a library missing: the loader's 127)", 127, true, true, true},
        {"no window program", -1, true, false, true},
        {"a screen-saver run shows no window", 0, false, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        platform::clear_shown_message_boxes();
        GetCrashCatcher() = CrashCatcherState();
        CrashCatcherState& catcher = GetCrashCatcher();
        catcher.reportServer = "reports.example:8080";
        // Starts as a path where no file exists, and the case with exit code -1 keeps it. The
        // script left by an earlier case has a different name, so it can't be started by accident.
        catcher.windowProgram = folder.file("missing-window-program");
        // The existence of this file is the sign that the program ran, so the previous case's copy
        // has to go first.
        std::filesystem::remove(folder.file("arguments.txt"));
        if (c.exitCode >= 0) {
            // The script writes each argument on a line of its own, so one that contains a space
            // still takes a single line. It then copies the file named by its first argument,
            // which captures the report as it stood while the program ran, and ends with the
            // case's code.
            catcher.windowProgram = folder.write(
                "window-program", "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" + folder.file("arguments.txt") +
                                      "'\ncp \"$1\" '" + folder.file("report-seen.txt") + "'\nexit " +
                                      std::to_string(c.exitCode) + "\n");
            // The script is written as an ordinary file and can't be started until it has the
            // execute permission.
            std::filesystem::permissions(catcher.windowProgram, std::filesystem::perms::owner_all);
        }
        RecordingCrashHost host;
        host.windowAllowed = c.windowAllowed;
        host.attachment = "\\tmp\\run 1.dmo";
        SetCrashCatcherHost(&host);
        HandleCrash(SampleRecord());
        SetCrashCatcherHost(nullptr);

        EXPECT_EQ(std::filesystem::exists(folder.file("arguments.txt")), c.started);
        if (c.started) {
            // Paths as the system writes them, though the program's own use backslashes.
            const std::string crashFile = data.temp.file("crash.txt");
            // Order matters here, since the whole text is compared. The extra fields come out
            // sorted by name, farm before profile, although the host listed them the other way
            // round. "a=b" passes through unescaped, and the host's \tmp\run 1.dmo has become
            // /tmp/run 1.dmo.
            EXPECT_EQ(folder.read("arguments.txt"), crashFile +
                                                        "\n"
                                                        "-title=Exception at 0002:00001234\n"
                                                        "-server=reports.example:8080\n"
                                                        "-app\n"
                                                        "-product=Harvora\n"
                                                        "-version=1.0\n"
                                                        "-field=farm=a=b\n"
                                                        "-field=profile=Anna Lee\n"
                                                        "-attach=/tmp/run 1.dmo\n");
            // The copy made by the program equals the final file, so the report was complete
            // before the program started.
            EXPECT_EQ(folder.read("report-seen.txt"), data.temp.read("crash.txt"));
        }
        const auto boxes = platform::shown_message_boxes();
        // Has to be an ASSERT: on a wrong count the test stops here instead of reading boxes[0]
        // from an empty list.
        ASSERT_EQ(boxes.size(), c.boxShown ? 1u : 0u);
        if (c.boxShown) {
            EXPECT_EQ(boxes[0].title, "Fatal Error!");
        }
    }
}

// An application that says in its program state whether its window shows, how loud its
// music is and whether the process's sound output still plays: the catcher asks for the state
// after it has hidden both. The state is made in the copy of the crashed process, which has
// the crashed process's sound output as it was when the copy was made.
class CrashedApplication : public apptest::TestApp {
public:
    std::string DescribeProgramState() override
    {
        // The headless output is mixed on request, so this pulls a short stretch of sound and
        // looks at its samples.
        platform::headless::mix_audio(441);
        const std::vector<std::int16_t> samples = platform::headless::take_captured_audio();
        // all_of is true for an empty range, so without the first condition a closed output would
        // count as silent. The text below reports the three states separately: no samples is
        // "closed", only zeros is "silent", anything else is "playing".
        const bool silent = !samples.empty() &&
                            std::all_of(samples.begin(), samples.end(), [](std::int16_t s) { return s == 0; });
        // std::to_string prints a floating-point volume with six decimals, which is why the test
        // looks for "0.000000".
        return std::string("Window shown: ") + (platform::is_window_visible(mainWindow) ? "yes" : "no") +
               ", music volume " + std::to_string(musicVolume) + ", sound output " +
               (samples.empty() ? "closed" : silent ? "silent" : "playing") + "\r\n";
    }
};

// A second of a loud constant tone.
std::shared_ptr<const platform::PcmData> LoudTone()
{
    // The tone is constant, not a wave, so any stretch of it that is mixed has non-zero samples,
    // and zeros can only mean silence. Each sample is stored low byte first: 12000 is 0x2EE0,
    // giving E0 then 2E, and 44100 samples make 88200 bytes.
    auto tone = std::make_shared<platform::PcmData>();
    tone->format = platform::PcmFormat{1, 44100, 16};
    const std::int16_t sample = 12000;
    for (int i = 0; i < 44100; ++i) {
        tone->bytes.push_back(static_cast<std::uint8_t>(sample & 0xFF));
        tone->bytes.push_back(static_cast<std::uint8_t>(sample >> 8));
    }
    return tone;
}

// GoogleTest runs suites whose names end in "DeathTest" before the others, which lets them fork
// before other tests have started threads. Keep the ending when renaming.
class CrashedWindowDeathTest : public apptest::AppFixture {};

TEST_F(CrashedWindowDeathTest, ACrashHidesTheApplicationsWindowAndSilencesItsMusic)
{
    // In the fast style the child is a plain fork that goes on from here and so knows the same
    // folder path. The threadsafe style would run the test again from its beginning and make a
    // different folder.
    GTEST_FLAG_SET(death_test_style, "fast");  // the child writes into this process's folder
    test_support::TempFolder folder("harvora-catcher");
    const std::string data = folder.path();
    // The block runs in the child only, so the changed environment, the application and the crash
    // don't touch this process. The parent checks the exit code, 128 + 11 = 139 on Linux, matches
    // the text against the child's standard error, and then reads the report the child left on
    // disk.
    EXPECT_EXIT(
        {
            ::setenv("XDG_DATA_HOME", data.c_str(), 1);
            app_ = std::make_unique<CrashedApplication>();
            app_->musicInterface = std::make_unique<apptest::RecordingMusic>();
            app_->CreateMainWindow();
            platform::show_window(app_->mainWindow);
            app_->SetMusicVolume(0.75);
            // The process's own sound, which its audio thread would play on under the crash
            // window: the catcher silences it in the crashed process, before the copy.
            const std::shared_ptr<platform::Mixer> output = platform::open_audio_output();
            platform::SampleVoice voice(output, LoudTone());
            voice.play(true);
            ::raise(SIGSEGV);
        },
        ::testing::ExitedWithCode(128 + SIGSEGV), "Fatal Error!");
    // The child had shown the window, set the volume to 0.75 and started the tone, so each of the
    // three values shows a change the catcher made before it asked for the state.
    const std::string report = folder.read("crash.txt");
    EXPECT_NE(report.find("\r\nWindow shown: no, music volume 0.000000, sound output silent\r\n"), std::string::npos)
        << report;
}

// The silencing step in the crashed process, called directly (in a child: it silences the
// process's sound for good): nothing without an application, which the catcher leaves alone.
TEST_F(CrashedWindowDeathTest, TheCrashedProcessIsSilencedOnlyWithAnApplication)
{
    // This style runs the test program afresh for the child. That works here because nothing is
    // shared through a folder: the result comes back on standard error.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            const std::shared_ptr<platform::Mixer> output = platform::open_audio_output();
            platform::SampleVoice voice(output, LoudTone());
            voice.play(true);
            auto heard = [] {
                // Mixes a new stretch on each call, so the two calls show the output before and
                // after the application exists. An empty capture counts as not heard.
                platform::headless::mix_audio(441);
                const std::vector<std::int16_t> samples = platform::headless::take_captured_audio();
                return std::any_of(samples.begin(), samples.end(), [](std::int16_t s) { return s != 0; });
            };
            const platform::CrashProcessStep step = platform::current_crash_process_step();
            if (step == nullptr) {
                // Calling a null step would end the child with a crash. Exit code 1 and a message
                // make the cause plain, and the expected code 0 still fails the test.
                std::fputs("no step in the crashed process\n", stderr);
                std::exit(1);
            }
            step(platform::CrashInfo());
            const bool withoutApplication = heard();
            app_ = std::make_unique<CrashedApplication>();  // registers itself with the catcher
            step(platform::CrashInfo());
            const bool withApplication = heard();
            std::fprintf(stderr, "without an application: %s, with one: %s\n", withoutApplication ? "sound" : "silent",
                         withApplication ? "sound" : "silent");
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "without an application: sound, with one: silent");
}

// Multipart bodies put two dashes before the boundary named in the header, and two more after it
// to close the last part.
const std::string kDelimiter = std::string("--") + kReportBoundary;

// Gives the bytes of one plain form field. Each part ends with its own line break, so parts can be
// joined directly and the next delimiter starts a new line.
std::string Part(const std::string& name, const std::string& value)
{
    return kDelimiter + "\r\nContent-Disposition: form-data; name=\"" + name + "\"\r\n\r\n" + value + "\r\n";
}

TEST(BugReportUpload, BodyAndRequestBytes)
{
    // The other body checks take the boundary from the constant and would follow any change to it,
    // so its literal value is pinned here.
    EXPECT_EQ(std::string(kReportBoundary), "---------------------------7d3e1f30eec");
    BugReportForm empty;
    const std::string body = BuildReportBody(empty);
    // An empty form still sends its five fixed fields, with empty values and in this order. There
    // is no file part, because attachFile is false.
    EXPECT_EQ(body, Part("prod", "") + Part("version", "") + Part("usertext", "") + Part("errortitle", "") +
                        Part("errortext", "") + kDelimiter + "--\r\n");

    BugReportForm full;
    // Listed in reverse on purpose: the body puts extra fields before the fixed ones and in order
    // of name, so alpha has to come first.
    full.extraFields = {{"zeta", "last"}, {"alpha", "first"}};
    full.product = "Harvora";
    full.version = "1.027";
    full.title = "Exception at 0001:00000010";
    // Quotes, ampersands and angle brackets have to appear in the body unchanged, since multipart
    // values are sent raw.
    full.text = "a \"quoted\" & <raw> text";
    full.attachFile = true;
    // A file made only of zero bytes shows that the body is built by length; any step that treated
    // it as a C string would drop it.
    full.attachment = std::string(1000, '\0');
    const std::string withFile = BuildReportBody(full);
    EXPECT_EQ(withFile, Part("alpha", "first") + Part("zeta", "last") + Part("prod", "Harvora") +
                            Part("version", "1.027") + Part("usertext", "") +
                            Part("errortitle", "Exception at 0001:00000010") +
                            Part("errortext", "a \"quoted\" & <raw> text") + kDelimiter +
                            "\r\nContent-Disposition: form-data; name=\"demofile\"; filename=\"tandry.dmo\"\r\n"
                            "Content-Type: application/octet-stream\r\n\r\n" +
                            std::string(1000, '\0') + "\r\n" + kDelimiter + "--\r\n");

    // The server text goes into the Host line with its port. Content-Length counts the body alone,
    // from the byte after the blank line, so the expected number comes from body.size().
    EXPECT_EQ(BuildReportRequest("reports.example:8080", body),
              "POST /grande_error.php HTTP/1.1\r\n"
              "Content-Type: multipart/form-data; boundary=---------------------------7d3e1f30eec\r\n"
              "User-Agent: Mozilla/4.0 (compatible; tandry)\r\n"
              "Host: reports.example:8080\r\n"
              "Content-Length: " +
                  std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
}

TEST(CrashCatcherDeathTest, ACrashWithoutTheInHouseFilterReachesTheCatcher)
{
    GTEST_FLAG_SET(death_test_style, "fast");  // the child writes into this process's folder
    test_support::TempFolder folder("harvora-catcher");
    const std::string data = folder.path();
    // No host or catcher setting is made here, so the child depends on the handler being in place
    // already. raise() doesn't deliver the SEGV_MAPERR code of a real bad access, yet the report
    // still has to say Access Violation. The address varies between runs, so the check below stops
    // before it.
    EXPECT_EXIT(
        {
            ::setenv("XDG_DATA_HOME", data.c_str(), 1);
            ::raise(SIGSEGV);
        },
        ::testing::ExitedWithCode(128 + SIGSEGV), "Fatal Error!\nAn unexpected error has occured!");
    const std::string report = folder.read("crash.txt");
    EXPECT_EQ(report.rfind("Exception: Access Violation (code 0xc0000005) at address ", 0), 0u) << report;
    EXPECT_NE(report.find("System: Linux"), std::string::npos) << report;
}

TEST(CrashCatcherDeathTest, TheCrashFileNamesTheCrashingFunctionAndItsSourceLine)
{
    GTEST_FLAG_SET(death_test_style, "fast");
    test_support::TempFolder folder("harvora-catcher");
    const std::string data = folder.path();
    // The crash has to happen inside a function of this program for its name and line to be found;
    // with raise() the thread would stop inside the C library.
    EXPECT_EXIT(
        {
            ::setenv("XDG_DATA_HOME", data.c_str(), 1);
            crash_site::CrashByWritingTo(24);
        },
        ::testing::ExitedWithCode(128 + SIGSEGV), "Fatal Error!");
    const std::string report = folder.read("crash.txt");
    // The line number is asked from the crash site itself, so it isn't repeated here as a literal.
    const std::string line = "crash_site.cpp line " + std::to_string(crash_site::FaultLine()) + "\r\n";
    // The stopped frame: its function, then its source line on the next line; the logical
    // address gets the same line.
    const std::size_t frame = report.find(" crash_site::CrashByWritingTo(unsigned long)+");
    ASSERT_NE(frame, std::string::npos) << report;
    // Skips the two bytes of the line end to reach the line after the frame. The text taken next
    // runs up to and including its own line end: with next at 100 and the following "\r\n" at 140,
    // it is 42 characters long.
    const std::size_t next = report.find("\r\n", frame) + 2;
    const std::string nextLine = report.substr(next, report.find("\r\n", next) + 2 - next);
    EXPECT_EQ(nextLine.rfind("    ", 0), 0u) << report;
    // An "ends with" check: the distance from the last match to the end of the text has to be
    // exactly the length of the match. The folder before the file name depends on the build, so it
    // is left open.
    EXPECT_EQ(nextLine.size() - nextLine.rfind(line), line.size()) << report;
    EXPECT_NE(report.find("Logical Address: "), std::string::npos);
    // find returns the first match, so a position before the frame has to belong to the logical
    // address.
    EXPECT_LT(report.find(line), frame) << "the logical address's line comes first\n" << report;
    EXPECT_EQ(report.find("No debug information"), std::string::npos) << report;
}

TEST(CrashReport, SourceLinesFollowTheirFramesAndAMissingDebugInformationIsSaid)
{
    CrashRecord record = SampleRecord();
    record.exceptionLine = platform::SourceLine{"/src/framework/app/AppCommandLine.cpp", 88};
    // Matched to frames by index, like frameLocations. The empty entry stands for a frame whose
    // source line isn't known, and the report then adds no line below it.
    record.frameLines = {platform::SourceLine{"/src/framework/app/AppCommandLine.cpp", 88}, std::nullopt};
    record.programDebugInfo = true;
    record.programModule = "/usr/games/harvora";
    // The record already holds source lines here, so leaving them out is decided by the missing
    // second argument and not by missing data.
    const std::string plain = BuildCrashReport(record);
    EXPECT_EQ(plain.find(" line "), std::string::npos) << "the clipboard's report keeps its addresses";
    const std::string withLines = BuildCrashReport(record, true);
    EXPECT_NE(withLines.find("Logical Address: 0002:00001234\r\n"
                             "    /src/framework/app/AppCommandLine.cpp line 88\r\n"
                             "\r\n"
                             "000055D000001234 Lumo::LumoAppBase::ApplyCommandLineOption(std::string const&)+2A\r\n"
                             "    /src/framework/app/AppCommandLine.cpp line 88\r\n"
                             "00007F0000005678 0003:00005678 libc.so.6\r\n"
                             "\r\n"),
              std::string::npos)
        << withLines;
    // The C library frame has no source line, yet no notice appears: the notice depends on
    // programDebugInfo, not on single frames.
    EXPECT_EQ(withLines.find("No debug information"), std::string::npos);

    // A stripped program, or one built without debug information: raw addresses, and a word.
    record.exceptionLine.reset();
    record.frameLines = {std::nullopt, std::nullopt};
    record.programDebugInfo = false;
    // The notice comes after the last frame and before the blank line that leads to the registers.
    // It names the program by the last part of programModule, "harvora" from "/usr/games/harvora".
    const std::string stripped = BuildCrashReport(record, true);
    EXPECT_NE(stripped.find("00007F0000005678 0003:00005678 libc.so.6\r\n"
                            "No debug information in harvora: its addresses stay as they are.\r\n"
                            "\r\nRAX:"),
              std::string::npos)
        << stripped;
}

TEST(CrashCatcher, InstalledWhenNothingElseHandlesCrashes)
{
    // Nothing in this test installs the filter, so it has to be in place before the test runs. A
    // test that sets another crash hook in this process has to put this one back.
    EXPECT_EQ(platform::current_crash_hook(), &CrashCatcherFilter);
}

}  // namespace
