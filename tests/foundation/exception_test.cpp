// Exceptions with their error chains, the failure reporter, the report and assertion boxes,
// the reported standard exceptions, the allocator stack and the crash filter.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "foundation/allocator.h"
#include "foundation/error_report.h"
#include "foundation/exception.h"
#include "foundation/log.h"
#include "foundation/reported_exceptions.h"
#include "platform/error.h"
#include "platform/message_box.h"
#include "tests/foundation/foundation_test_support.h"
#include "tests/support/temp_folder.h"

namespace {

using foundation_test::LogCapture;
using platform::MessageBoxResult;
using tovek::Exception;
using tovek::SourceLocation;

// Fixture for tests that would otherwise open real message boxes. Boxes are recorded instead of
// shown, a test queues its answers beforehand, and shown() returns what was asked. These settings
// belong to the whole process, so both ends of a test put them in order.
class MessageBoxes : public ::testing::Test {
protected:
    void SetUp() override {
        // Answers and boxes left by an earlier test are dropped first. TearDown does not clear the
        // recorded boxes, so a test that counts them relies on this.
        platform::clear_message_box_answers();
        platform::clear_shown_message_boxes();
        platform::record_message_boxes(true);
    }
    void TearDown() override {
        platform::record_message_boxes(false);
        platform::clear_message_box_answers();
        // Turned off here as well, so that a test that stops early cannot leave later failure
        // reports waiting on a box.
        tovek::set_assertion_box_enabled(false);
    }
    // Returns a copy, so a test can keep one list while it goes on to clear or add boxes.
    static std::vector<platform::MessageBoxRequest> shown() { return platform::shown_message_boxes(); }
};

TEST(Exception, WithoutTextItsMessageIsTheClassName) {
    EXPECT_STREQ(Exception().what(), "class tovek::Exception");
    EXPECT_STREQ(Exception("").what(), "class tovek::Exception");
    // An absent, an empty and a null text all count as no text. The cast selects the constructor
    // that takes a character pointer.
    EXPECT_STREQ(Exception(static_cast<const char*>(nullptr)).what(), "class tovek::Exception");
    EXPECT_STREQ(Exception("given").what(), "given");
}

// A text of 3000 characters loses its last 953, and the start is kept unchanged.
TEST(Exception, LongTextsKeepTheirFirst2047Characters) {
    const std::string text(3000, 'q');
    const Exception e(text.c_str());
    EXPECT_EQ(std::strlen(e.what()), 2047u);
    EXPECT_EQ(std::string(e.what()), text.substr(0, 2047));
}

TEST(Exception, DerivedClassesNameThemselves) {
    // The class name cannot be fixed in the base constructor, since a virtual call made there
    // would still reach the base class. what() has to ask for it once the object is complete.
    struct Derived : Exception {
        const char* class_name() const noexcept override { return "class tovek::io::Failure"; }
    };
    const Derived e;
    EXPECT_STREQ(e.what(), "class tovek::io::Failure");
    EXPECT_STREQ(tovek::exception_class_name(e), "class tovek::io::Failure");
}

TEST(ErrorInfo, ChainsFormatTextThenSystemTextThenDetail) {
    // The links are plain pointers to the next entry, so each inner entry is declared before the
    // outer one and outlives it.
    const tovek::SystemErrorInfo system(ENOENT, "save.dat");
    const tovek::TextualErrorInfo info("i/o error", nullptr, &system);
    EXPECT_STREQ(Exception(info).what(), "i/o errorNo such file or directory ('save.dat')");

    // This entry has no text of its own. It gives the whole inner chain first and then its own
    // detail, so the details come out from the innermost to the outermost.
    const tovek::ErrorInfo outer("outer.dat", &info);
    char buffer[256];
    const std::size_t length = outer.format(buffer, sizeof buffer);
    EXPECT_EQ(length, std::strlen(buffer));
    EXPECT_STREQ(buffer, "i/o errorNo such file or directory ('save.dat') ('outer.dat')");
}

// The size includes the terminator: six bytes hold "abcde" and a zero, and the result is 5, the
// length actually written. A size of 0 or a null buffer gives 0, and a buffer of one byte receives
// only the terminator.
TEST(ErrorInfo, FormattingIsCutToTheBuffer) {
    const tovek::TextualErrorInfo info("abcdefgh", "detail");
    char buffer[6] = "xxxxx";
    EXPECT_EQ(info.format(buffer, sizeof buffer), 5u);
    EXPECT_STREQ(buffer, "abcde");
    EXPECT_EQ(info.format(buffer, 0), 0u);
    EXPECT_EQ(info.format(nullptr, 10), 0u);
    char tiny[1];
    EXPECT_EQ(info.format(tiny, 1), 0u);
    EXPECT_STREQ(tiny, "");
}

// Code 0 means "take the last error now", both in the constructor and in set_code. The value is
// copied at that moment: the first check sees EACCES, and ENOSPC arrives only with the second
// request.
TEST(ErrorInfo, CodeZeroTakesTheThreadsLastError) {
    platform::set_last_error(EACCES);
    tovek::SystemErrorInfo info;
    EXPECT_EQ(info.code(), EACCES);
    platform::set_last_error(ENOSPC);
    info.set_code(0);
    EXPECT_EQ(info.code(), ENOSPC);
    std::ostringstream out;
    out << info;
    EXPECT_EQ(out.str(), "No space left on device");
    // Cleared so that the error set here does not show up in a later test on this thread.
    platform::set_last_error(0);
}

TEST(Exception, StandardExceptionsHaveTheirClassNames) {
    // Several of these types derive from one another, domain_error from logic_error for example.
    // The expected name is that of the type actually thrown, not of a base class.
    const std::pair<std::exception_ptr, const char*> cases[] = {
        {std::make_exception_ptr(std::runtime_error("x")), "class std::runtime_error"},
        {std::make_exception_ptr(std::domain_error("x")), "class std::domain_error"},
        {std::make_exception_ptr(std::logic_error("x")), "class std::logic_error"},
        {std::make_exception_ptr(std::out_of_range("x")), "class std::out_of_range"},
        {std::make_exception_ptr(std::overflow_error("x")), "class std::overflow_error"},
        {std::make_exception_ptr(std::bad_alloc()), "class std::bad_alloc"},
        {std::make_exception_ptr(std::exception()), "class std::exception"},
        {std::make_exception_ptr(Exception("x")), "class tovek::Exception"},
    };
    for (const auto& [pointer, name] : cases) {
        // The rethrown exception is caught as std::exception, so the name has to be found from the
        // dynamic type, as it is for any caller that holds only a base reference.
        try {
            std::rethrow_exception(pointer);
        } catch (const std::exception& e) {
            EXPECT_STREQ(tovek::exception_class_name(e), name);
        }
    }
}

TEST(ReportFailure, LogsClassLocationAndMessage) {
    LogCapture capture;
    const bool stop = tovek::report_failure(SourceLocation{"src/a.cpp", 12, "tovek::f"}, std::runtime_error("boom"));
    // False means that the caller need not stop. With the assertion box off, the report only
    // writes to the log.
    EXPECT_FALSE(stop);
    // The prefix is 19 characters long. Later lines of a message are padded by that much to stand
    // under the first, and the location and text are set in by four more.
    const std::string indent(19, ' ');  // "[exception] error: "
    EXPECT_EQ(capture.text(), "[exception] error: class std::runtime_error\n" + indent + "    src/a.cpp(12) : tovek::f : \n" +
                                  indent + "    boom\n");
}

TEST(ReportFailure, LocationPartsAppearOnlyWhenGiven) {
    // The line number is shown only together with a file, so 3 without a file disappears. An empty
    // function name counts as absent, like a null one.
    const std::pair<SourceLocation, const char*> cases[] = {
        {SourceLocation{"f.cpp", 3, "fn"}, "f.cpp(3) : fn : "},
        {SourceLocation{nullptr, 3, "fn"}, "fn : "},
        {SourceLocation{"f.cpp", 3, ""}, "f.cpp(3) : "},
        {SourceLocation{}, ""},
    };
    for (const auto& [location, text] : cases) {
        std::ostringstream out;
        out << location;
        EXPECT_EQ(out.str(), text);
    }
}

TEST_F(MessageBoxes, ReportErrorShowsTextRecentLogLinesAndTrailer) {
    // Gives the log a file and a known last entry for the box to quote.
    tovek::info_log.default_stream() << "a line before the box" << std::endl;
    const std::string log_path = tovek::global_log_stream()->buffer().file_path();
    // The third argument, 0, asks for no choice of buttons, which gives a plain Ok box and the
    // result 0.
    EXPECT_EQ(tovek::report_error("Something broke", "Caption", 0, "-- trailer"), 0);
    const auto boxes = shown();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].title, "Caption");
    EXPECT_EQ(boxes[0].icon, platform::MessageBoxIcon::Error);
    EXPECT_EQ(boxes[0].buttons, platform::MessageBoxButtons::Ok);
    const std::string& text = boxes[0].text;
    // Only the start and the end of the text are compared exactly. The log lines between them
    // depend on which tests ran before.
    const std::string head = "Something broke\n\nRecent log entries (\"" + log_path + "\"):\n";
    EXPECT_EQ(text.substr(0, head.size()), head);
    EXPECT_NE(text.find("[] a line before the box\n"), std::string::npos);
    // The 11 characters are the newline and the ten of "-- trailer".
    EXPECT_EQ(text.substr(text.size() - 11), "\n-- trailer");
}

// The requested buttons and the result share the same bits: 1 for Abort or Cancel, 2 for Retry, 4
// for Ignore. So 3 offers Retry and Cancel, and 7 offers all three. A set with no matching box,
// such as 5, falls back to Ok. Ok gives 0, even when 1 was requested. The default button is
// counted from zero, so 1 in the box of three is Retry.
struct ButtonCase {
    int buttons;
    platform::MessageBoxButtons shown;
    MessageBoxResult answer;
    int result;
    int default_button;
};

TEST_F(MessageBoxes, ReportErrorButtonsAndAnswers) {
    const ButtonCase cases[] = {
        {0, platform::MessageBoxButtons::Ok, MessageBoxResult::Ok, 0, 0},
        {1, platform::MessageBoxButtons::Ok, MessageBoxResult::Ok, 0, 0},
        {3, platform::MessageBoxButtons::RetryCancel, MessageBoxResult::Retry, 2, 0},
        {3, platform::MessageBoxButtons::RetryCancel, MessageBoxResult::Cancel, 1, 0},
        {7, platform::MessageBoxButtons::AbortRetryIgnore, MessageBoxResult::Abort, 1, 1},
        {7, platform::MessageBoxButtons::AbortRetryIgnore, MessageBoxResult::Ignore, 4, 1},
        {5, platform::MessageBoxButtons::Ok, MessageBoxResult::Ok, 0, 0},
    };
    for (const ButtonCase& c : cases) {
        platform::clear_shown_message_boxes();
        // Queued before the call, because the recorded box takes its answer at the moment it would
        // be shown.
        platform::push_message_box_answer(c.answer);
        EXPECT_EQ(tovek::report_error("t", "c", c.buttons), c.result) << c.buttons;
        ASSERT_EQ(shown().size(), 1u);
        EXPECT_EQ(shown()[0].buttons, c.shown) << c.buttons;
        EXPECT_EQ(shown()[0].default_button, c.default_button) << c.buttons;
    }
}

// With no scripted answer the box takes its default: Retry for Abort, Retry, Ignore.
TEST_F(MessageBoxes, AbortRetryIgnoreRetriesByDefault) {
    platform::clear_shown_message_boxes();
    // The answer queue is empty here, so the result 2 comes from the default button.
    EXPECT_EQ(tovek::report_error("t", "c", 7), 2);
}

// An exception of the game's that names its class as the saved files spell it.
class LostMeadow : public Exception {
public:
    LostMeadow() : Exception("the meadow is gone") {}
    const char* class_name() const noexcept override { return "class tovek::harvora::LostMeadow"; }
};

// The box shows the failure's text under its class name, spelled as the logs and the saved
// files spell class names.
TEST_F(MessageBoxes, ReportExceptionShowsTheTextUnderTheClassName) {
    // Each case makes its exception inside the call. Keeping them in the table as std::exception
    // values would cut off the derived part, and with it the name and text under test.
    const struct {
        const char* what;
        std::function<void()> report;
        const char* caption;
        const char* text;
    } cases[] = {
        {"standard", [] { tovek::report_exception(std::domain_error("bad value")); }, "class std::domain_error",
         "bad value"},
        {"a runtime error", [] { tovek::report_exception(std::runtime_error("Can't load resources")); },
         "class std::runtime_error", "Can't load resources"},
        {"the library's", [] { tovek::report_exception(Exception("no factory")); }, "class tovek::Exception",
         "no factory"},
        {"the game's", [] { tovek::report_exception(LostMeadow()); }, "class tovek::harvora::LostMeadow",
         "the meadow is gone"},
        {"without text", [] { tovek::report_exception(std::bad_alloc()); }, "class std::bad_alloc", "std::bad_alloc"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        platform::clear_shown_message_boxes();
        c.report();
        ASSERT_EQ(shown().size(), 1u);
        EXPECT_EQ(shown()[0].title, c.caption);
        EXPECT_EQ(shown()[0].icon, platform::MessageBoxIcon::Error);
        // The two extra characters are the blank line after the message. What follows quotes the
        // log and varies from run to run, so it is not compared.
        EXPECT_EQ(shown()[0].text.substr(0, std::strlen(c.text) + 2), std::string(c.text) + "\n\n");
    }
}

TEST(RecentLogEntries, ShowsTheLastNineLinesOldestFirst) {
    test_support::TempFolder temp;
    std::string content;
    for (int i = 1; i <= 30; ++i) content += "line " + std::to_string(i) + "\n";
    const std::string path = temp.write("some.log", content);
    std::string expected = "Recent log entries (\"" + path + "\"):\n";
    for (int i = 22; i <= 30; ++i) expected += "line " + std::to_string(i) + "\n";
    // A last newline closes the list, so a blank line separates the entries from what the box puts
    // after them.
    EXPECT_EQ(tovek::recent_log_entries(path), expected + "\n");
}

TEST(RecentLogEntries, EmptyLinesTakeAPlaceButAreNotShown) {
    test_support::TempFolder temp;
    // The file has four lines, of which the second is empty and the last has no line end. The
    // output drops the empty one and still ends "c" with a newline.
    const std::string path = temp.write("some.log", "a\n\nb\nc");
    EXPECT_EQ(tovek::recent_log_entries(path), "Recent log entries (\"" + path + "\"):\na\nb\nc\n\n");
}

TEST(RecentLogEntries, AnOverlongLineEndsTheReading) {
    test_support::TempFolder temp;
    // Of the 300 characters 258 are shown. The other 42 and the line after them are left out, so
    // "never" must not appear.
    const std::string path = temp.write("some.log", "first\n" + std::string(300, 'L') + "\nnever\n");
    EXPECT_EQ(tovek::recent_log_entries(path),
              "Recent log entries (\"" + path + "\"):\nfirst\n" + std::string(258, 'L') + "\n\n");
}

// The box reads the file its log has opened. Before the log's first text there is no such
// file: an older file of the log's name is not read, and the heading stands alone.
TEST(RecentLogEntries, ALogNotYetCreatedShowsNoLinesOfAnOlderFileOfItsName) {
    test_support::TempFolder temp;
    // An older file already stands under the log's name. Opening the stream on that name does not
    // touch it yet.
    const std::string path = temp.write("old.log", "stale line\n");
    tovek::LogFileBuf buffer(false);
    tovek::LogStream stream(buffer, path, tovek::io::mode_trunc);
    const std::string heading = "Recent log entries (\"" + path + "\"):\n";
    // With no entries the closing blank line is missing too, so the result is exactly the heading.
    EXPECT_EQ(tovek::recent_log_entries(buffer), heading);

    const tovek::LogChannel channel(stream, 4, 0);
    // This first text creates the file. The older one is not lost: it is moved aside to
    // old.prev.log, as the last check on this folder shows.
    channel.open_as("n") << "pending\n";  // not yet written out: the box writes it out first
    EXPECT_EQ(tovek::recent_log_entries(buffer), heading + "[n] pending\n\n");
    EXPECT_EQ(foundation_test::read_file(temp.file("old.prev.log")), "stale line\n");

    // A buffer that was never given a path has no file to name, so even the heading is left out.
    tovek::LogFileBuf without_file(false);
    EXPECT_EQ(tovek::recent_log_entries(without_file), "");
}

TEST(RecentLogEntries, AnUnreadableFileGivesTheHeadingOnly) {
    test_support::TempFolder temp;
    // A missing file is not an error for the caller. The heading still names the path that was
    // tried.
    EXPECT_EQ(tovek::recent_log_entries(temp.file("none.log")),
              "Recent log entries (\"" + temp.file("none.log") + "\"):\n");
}

TEST_F(MessageBoxes, AssertionBoxAnswers) {
    // These results differ from those of report_error: here Ignore gives 1, Retry 0 and Abort 2,
    // where report_error gives 4, 2 and 1. The two sets must not be mixed.
    const std::pair<MessageBoxResult, int> cases[] = {
        {MessageBoxResult::Ignore, 1}, {MessageBoxResult::Retry, 0}, {MessageBoxResult::Abort, 2}};
    for (const auto& [answer, result] : cases) {
        platform::clear_shown_message_boxes();
        platform::push_message_box_answer(answer);
        EXPECT_EQ(tovek::show_assertion_message(SourceLocation{"f.cpp", 9, "tovek::g"}, "x > 0"), result);
        const auto boxes = shown();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].title, "Assertion failed!");
        EXPECT_EQ(boxes[0].buttons, platform::MessageBoxButtons::AbortRetryIgnore);
        const std::string& text = boxes[0].text;
        // The failed condition comes first, five characters and a blank line, so seven in all.
        EXPECT_EQ(text.substr(0, 7), "x > 0\n\n");
        const std::string trailer =
            "File:     f.cpp\nLine:     9\nFunction: tovek::g\n\nPress 'Abort'  to stop program execution\n"
            "Press 'Retry'  to debug program\nPress 'Ignore' to continue program execution\n";
        // The trailer is compared from the end of the text, so the log lines quoted above it can
        // be of any length.
        EXPECT_EQ(text.substr(text.size() - trailer.size()), trailer);
    }
}

TEST_F(MessageBoxes, TheFailureReporterAsksTheAssertionBoxWhenEnabled) {
    tovek::set_assertion_box_enabled(true);
    platform::push_message_box_answer(MessageBoxResult::Retry);
    // Retry makes the reporter return true, which tells the caller to stop for the debugger.
    // Ignore returns false, the same as when the box is off.
    EXPECT_TRUE(tovek::report_failure(SourceLocation{}, std::runtime_error("r")));
    platform::push_message_box_answer(MessageBoxResult::Ignore);
    EXPECT_FALSE(tovek::report_failure(SourceLocation{}, std::runtime_error("r")));
    EXPECT_EQ(shown().size(), 2u);
    tovek::set_assertion_box_enabled(false);
    EXPECT_FALSE(tovek::report_failure(SourceLocation{}, std::runtime_error("r")));
    // The count stays at two: once the box is turned off, the third report opens none.
    EXPECT_EQ(shown().size(), 2u);
}

TEST(ReportedExceptions, ReportThenThrowTheStandardKind) {
    LogCapture capture;
    EXPECT_THROW(tovek::throw_domain_error(SourceLocation{"c.cpp", 1, "conv"}, "Cannot convert value to Int"),
                 std::domain_error);
    try {
        // The exception carries only the message. Class and location go to the log, which is
        // checked below.
        tovek::throw_runtime_error(SourceLocation{"s.cpp", 2, "skin"}, "no skin");
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "no skin");
    }
    EXPECT_THROW(tovek::throw_logic_error(SourceLocation{}, "logic"), std::logic_error);
    // Read after all three throws, so one text holds all three reports. Each was written before
    // its exception left the function.
    const std::string log = capture.text();
    EXPECT_NE(log.find("class std::domain_error\n"), std::string::npos);
    EXPECT_NE(log.find("c.cpp(1) : conv : \n"), std::string::npos);
    EXPECT_NE(log.find("Cannot convert value to Int\n"), std::string::npos);
    EXPECT_NE(log.find("class std::runtime_error\n"), std::string::npos);
    EXPECT_NE(log.find("class std::logic_error\n"), std::string::npos);
}

// Takes effect simply by existing: construction makes it the current allocator and destruction
// withdraws it. The counter shows which of several allocators served a request, and a refused
// request is counted as well.
class CountingAllocator : public tovek::Allocator {
public:
    int allocations = 0;
    bool fail = false;

protected:
    void* do_allocate(std::size_t size) override {
        ++allocations;
        // A null result stands for exhausted memory. Turning it into a report and an exception is
        // left to the base class.
        return fail ? nullptr : ::operator new(size);
    }
    void do_deallocate(void* pointer) override { ::operator delete(pointer); }
};

TEST(Allocator, TheNewestAllocatorServesUntilItGoes) {
    // Allocated and freed before any test allocator exists, so the default one serves both calls.
    void* plain = tovek::Allocator::allocate(16);
    ASSERT_NE(plain, nullptr);
    tovek::Allocator::deallocate(plain);
    CountingAllocator outer;
    {
        // The inner allocator takes the request alone and does not pass it on, so outer still
        // counts 0. When the scope ends, outer is current again and counts the next request.
        CountingAllocator inner;
        tovek::Allocator::deallocate(tovek::Allocator::allocate(8));
        EXPECT_EQ(inner.allocations, 1);
        EXPECT_EQ(outer.allocations, 0);
    }
    tovek::Allocator::deallocate(tovek::Allocator::allocate(8));
    EXPECT_EQ(outer.allocations, 1);
}

TEST(Allocator, AnAllocatorDestroyedOutOfOrderLeavesNoDanglingLink) {
    // Held by a pointer so that it can go before the allocator made after it, which local
    // variables could not do.
    auto first = std::make_unique<CountingAllocator>();
    CountingAllocator second;
    first.reset();  // not the current one
    // second must still serve the request after the older one has gone. When it is destroyed in
    // turn at the end of the test, it must not bring the freed one back.
    tovek::Allocator::deallocate(tovek::Allocator::allocate(8));
    EXPECT_EQ(second.allocations, 1);
}

TEST(Allocator, FailedAllocationIsReportedAndThrown) {
    CountingAllocator failing;
    // Set on the object already in force, so the very next request fails.
    failing.fail = true;
    LogCapture capture;
    try {
        tovek::Allocator::allocate(8);
        FAIL() << "no exception";
    } catch (const Exception& e) {
        EXPECT_STREQ(e.what(), "Allocator: Memory allocation failed.");
    }
    // The location is compared as fixed text, file, number and function together, so a change to
    // any part of it in the allocator's report breaks this test.
    EXPECT_NE(capture.text().find("..\\src\\tovek\\Allocator(25) : tovek::Allocator::allocate : \n"),
              std::string::npos);
}

// An exception that nothing catches is written to the log and ends the process with a
// non-zero code.
TEST(CrashFilter, AnUncaughtExceptionIsLoggedAndTheProcessFails) {
    GTEST_FLAG_SET(death_test_style, "fast");  // the child shares this process's log file
    // The process id makes the text unique to this run, so a line left in the log by an earlier
    // run cannot satisfy the check.
    const std::string marker = "uncaught-" + std::to_string(::getpid());
    tovek::info_log.default_stream() << "before the crash" << std::endl;  // the log file exists
    // The exception is thrown on a thread of its own because GoogleTest catches those that leave
    // the death test's statement. Leaving a thread function uncaught ends the process through
    // std::terminate, and the exit code 3 shows that the handler ran to its end.
    EXPECT_EXIT(
        {
            std::thread([&] { throw std::runtime_error(marker); }).join();
        },
        ::testing::ExitedWithCode(3), "");
    // The child wrote the entry, so it is read back from the shared log file and not from a
    // capture in this process.
    const std::string log = foundation_test::global_log_text();
    EXPECT_NE(log.find("[] error: Unhandled exception: "), std::string::npos) << log;
    EXPECT_NE(log.find(marker), std::string::npos);
}

}  // namespace
