// The crash window program's command line: what the catcher writes, what the program reads
// back from it, and the program's answer to arguments it cannot take.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "framework/app/crash/CrashWindowCommandLine.h"
#include "platform/shell.h"
#include "tests/support/scoped_env.h"
#include "tests/support/temp_folder.h"

namespace {

using Lumo::CrashWindowRequest;

// Compares the fields that a command line and its report file can carry between them. The form's
// userText, title, text and attachment are left out, so a round trip that changed those would
// still pass. A field newly carried by the command line has to be added here, or its loss goes
// unnoticed.
bool SameRequest(const CrashWindowRequest& a, const CrashWindowRequest& b)
{
    return a.title == b.title && a.report == b.report && a.server == b.server &&
           a.applicationKnown == b.applicationKnown && a.form.product == b.form.product &&
           a.form.version == b.form.version && a.form.extraFields == b.form.extraFields &&
           a.form.attachFile == b.form.attachFile && a.attachmentPath == b.attachmentPath;
}

// GoogleTest builds a new fixture for each test, so report files written by one test are not in
// another's folder.
class CrashWindowCommandLineTest : public ::testing::Test {
protected:
    test_support::TempFolder folder{"harvora-crash-arguments"};
};

TEST_F(CrashWindowCommandLineTest, WhatTheCatcherWritesTheProgramReadsBack)
{
    // The file holds one CR LF more than request.report below. The parser takes exactly one line
    // end off, so the text read back equals the report with its own last CR LF intact.
    const std::string file = folder.write("crash.txt", "Exception: Access Violation\r\nModule: harvora\r\n\r\n");
    CrashWindowRequest request;
    request.title = "Exception at 0002:00001234";
    request.report = "Exception: Access Violation\r\nModule: harvora\r\n";
    request.server = "reports.example:8080";
    request.applicationKnown = true;
    request.form.product = "Harvora";
    request.form.version = "1.0 beta";
    // The values test the split at the first '=': "note=x=y=z" must come back as the name "note"
    // with the value "x=y=z", and "empty=" as a field with an empty value, not as a missing one.
    request.form.extraFields = {{"profile", "Anna Lee"}, {"note", "x=y=z"}, {"empty", ""}};
    request.form.attachFile = true;
    // Nothing here creates this file, as only its path makes the round trip. The single -attach
    // option has to restore both attachFile and attachmentPath, since SameRequest compares both.
    request.attachmentPath = "/home/anna/a demo.dmo";
    const std::vector<std::string> arguments = Lumo::CrashWindowCommandLine(file, request);
    // The fields come out in the order of their names (empty, note, profile), not in the order
    // given above. Values with spaces stay one argument each and carry no quotes.
    EXPECT_EQ(arguments, (std::vector<std::string>{file, "-title=Exception at 0002:00001234",
                                                   "-server=reports.example:8080", "-app", "-product=Harvora",
                                                   "-version=1.0 beta", "-field=empty=", "-field=note=x=y=z",
                                                   "-field=profile=Anna Lee", "-attach=/home/anna/a demo.dmo"}));
    const std::optional<CrashWindowRequest> read = Lumo::ParseCrashWindowCommandLine(arguments);
    // Stops the test here on a refusal, because the next line dereferences the result.
    ASSERT_TRUE(read.has_value());
    EXPECT_TRUE(SameRequest(*read, request));

    // Without an application nothing of it is written, and without a server no server.
    CrashWindowRequest bare;
    bare.title = "Exception at 0001:00000010";
    EXPECT_EQ(Lumo::CrashWindowCommandLine(file, bare),
              (std::vector<std::string>{file, "-title=Exception at 0001:00000010"}));
}

TEST_F(CrashWindowCommandLineTest, ArgumentsTable)
{
    const std::string withLineEnd = folder.write("with.txt", "line one\r\nline two\r\n");
    const std::string without = folder.write("without.txt", "line one\r\nline two");
    const std::string twoEnds = folder.write("two.txt", "line\r\n\r\n");
    // For a refused row, report and fields stay empty and are not compared.
    const struct {
        const char* name;
        std::vector<std::string> arguments;
        bool accepted;
        std::string report;
        std::map<std::string, std::string> fields;
    } cases[] = {
        {"the line end after the report goes", {withLineEnd, "-title=t"}, true, "line one\r\nline two", {}},
        {"a report without its final line end stays whole", {without}, true, "line one\r\nline two", {}},
        {"only one line end goes", {twoEnds}, true, "line\r\n", {}},
        {"a field's value may hold '='", {without, "-field=a=b"}, true, "line one\r\nline two", {{"a", "b"}}},
        {"and more of them", {without, "-field=a=b=c", "-field=d="}, true, "line one\r\nline two",
         {{"a", "b=c"}, {"d", ""}}},
        {"a field without '='", {without, "-field=name"}, false, "", {}},
        {"an unknown option", {without, "-colour=red"}, false, "", {}},
        {"an option without its '='", {without, "-title"}, false, "", {}},
        {"a second report file", {without, withLineEnd}, false, "", {}},
        {"an empty argument", {without, ""}, false, "", {}},
        {"no report file", {"-title=t"}, false, "", {}},
        {"a report file that is not there", {folder.file("gone.txt")}, false, "", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<CrashWindowRequest> request = Lumo::ParseCrashWindowCommandLine(c.arguments);
        // A mismatch ends the whole test, so the rows after it do not run.
        ASSERT_EQ(request.has_value(), c.accepted);
        if (!request)
            continue;
        EXPECT_EQ(request->report, c.report);
        EXPECT_EQ(request->form.extraFields, c.fields);
        // No row passes -app, so neither a title nor a field on its own may mark the application
        // as known.
        EXPECT_FALSE(request->applicationKnown);
    }
}

// The program itself: arguments it cannot take, and a run that could show no window, end it at
// once with 3 (the catcher then shows the report in a box).
TEST_F(CrashWindowCommandLineTest, TheProgramEndsWithThreeWhenItCannotShowTheReport)
{
    // The report file exists, so a missing file cannot be what produces the 3.
    const std::string report = folder.write("crash.txt", "report\r\n");
    // Has to be set before the program starts. The second row's arguments are of a form the parser
    // accepts, which leaves the missing display as the reason for its failure.
    test_support::ScopedEnv headless("HARVORA_HEADLESS", "1");
    const struct {
        const char* name;
        std::vector<std::string> arguments;
    } cases[] = {
        {"an argument it does not know", {report, "-colour=red"}},
        {"no display to show the window on", {report, "-title=t"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(platform::run_program(HARVORA_CRASH_WINDOW_PROGRAM, c.arguments), Lumo::kCrashWindowFailed);
    }
}

}  // namespace
