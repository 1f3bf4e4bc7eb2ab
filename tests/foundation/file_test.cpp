// The library's File: the open-mode table, text-mode reading, seeking, appending, foreign
// descriptors and the messages of failures.
#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "foundation/file.h"
#include "tests/foundation/foundation_test_support.h"
#include "tests/support/temp_folder.h"

namespace {

using foundation_test::LogCapture;
using foundation_test::read_file;
using namespace tovek::io;

// One row of the open table: the mode and the file's state before the open, then the result, the
// file's content and the log expected after it.
struct OpenCase {
    int mode;
    bool exists;         // the file is there before the open ("abc")
    bool opens;
    const char* after;   // content after the open, or null when the file must not exist
    bool message;        // a failure message is logged
};

// GoogleTest prints a failing row through this operator, with the mode as a plain number.
std::ostream& operator<<(std::ostream& out, const OpenCase& c) {
    return out << "mode " << c.mode << (c.exists ? " existing" : " missing");
}

class FileOpenTest : public ::testing::TestWithParam<OpenCase> {};

TEST_P(FileOpenTest, FollowsTheOpenTable) {
    const OpenCase& c = GetParam();
    test_support::TempFolder temp;
    const std::string path = temp.file("f.txt");
    if (c.exists) temp.write("f.txt", "abc");
    // The capture starts before the open, since the messages checked below are logged during it.
    LogCapture capture;
    File file;
    EXPECT_EQ(file.open(path, c.mode), c.opens);
    EXPECT_EQ(file.is_open(), c.opens);
    // A file that did not open reports mode 0, whatever mode was asked for.
    EXPECT_EQ(file.mode(), c.opens ? c.mode : 0);
    if (c.opens) {
        EXPECT_TRUE(file.close());
    }
    if (c.after) {
        EXPECT_EQ(read_file(path), c.after);
    } else {
        // A refused or failed open must not leave an empty file behind.
        EXPECT_FALSE(temp.exists("f.txt"));
    }
    const std::string log = capture.text();
    const std::string opened = "[tovek.io] '" + path + "' file opened.\n";
    EXPECT_EQ(log.find(opened) != std::string::npos, c.opens) << log;
    // The message flag separates two kinds of failure: a combination of flags that the table does
    // not allow is refused silently, while an open that the system turns down is logged.
    EXPECT_EQ(log.find("open failed") != std::string::npos, c.message) << log;
}

// Some rows differ from the standard file streams. Output alone keeps existing content, and only
// mode_trunc empties the file. Input with output creates a missing file instead of failing. Input
// with output and append is refused. The append and truncate flags mean nothing by themselves, so
// each needs mode_out beside it.
INSTANTIATE_TEST_SUITE_P(
    Modes, FileOpenTest,
    ::testing::Values(OpenCase{mode_in, true, true, "abc", false},
                      OpenCase{mode_in | mode_binary, true, true, "abc", false},
                      OpenCase{mode_in, false, false, nullptr, true},
                      OpenCase{mode_out, false, true, "", false},
                      OpenCase{mode_out, true, true, "abc", false},
                      OpenCase{mode_out | mode_app, true, true, "abc", false},
                      OpenCase{mode_in | mode_out, true, true, "abc", false},
                      OpenCase{mode_in | mode_out, false, true, "", false},
                      OpenCase{mode_out | mode_trunc, true, true, "", false},
                      OpenCase{mode_in | mode_out | mode_trunc, true, true, "", false},
                      OpenCase{mode_out | mode_ate, true, true, "abc", false},
                      OpenCase{0, true, false, "abc", false},
                      OpenCase{mode_app, true, false, "abc", false},
                      OpenCase{mode_trunc, true, false, "abc", false},
                      OpenCase{mode_in | mode_trunc, true, false, "abc", false},
                      OpenCase{mode_in | mode_out | mode_app, false, false, nullptr, false}));

TEST(File, MissingFileForReadingLogsAWarningWithTheSystemText) {
    test_support::TempFolder temp;
    const std::string path = temp.file("none.txt");
    LogCapture capture;
    File file;
    EXPECT_FALSE(file.open(path, mode_in));
    // The system's error number stays available after the failed open, apart from the logged text.
    EXPECT_EQ(file.error_info()->code(), ENOENT);
    EXPECT_EQ(capture.text(), "[tovek.io] warning: '" + path + "' open failed: No such file or directory\n");
}

TEST(File, FailedOpenForWritingIsAnError) {
    test_support::TempFolder temp;
    temp.write("plain", "");
    // A plain file is used here as if it were a folder, which fails for every user, whereas a test
    // based on permissions would not fail for root. Unlike a missing input file, this is logged as
    // an error and not as a warning.
    const std::string path = temp.file("plain/f.txt");
    LogCapture capture;
    File file;
    EXPECT_FALSE(file.open(path, mode_out));
    EXPECT_EQ(capture.text(), "[tovek.io] error: '" + path + "' open failed: Not a directory\n");
}

TEST(File, AnOpenFileRefusesASecondOpen) {
    test_support::TempFolder temp;
    File file;
    ASSERT_TRUE(file.open(temp.file("a"), mode_out));
    EXPECT_FALSE(file.open(temp.file("b"), mode_out));
    // The second open is refused before it reaches the file system, so no file is created.
    EXPECT_FALSE(temp.exists("b"));
}

// The chunk size decides where reads end relative to a line end, which is the hard part of the
// translation.
struct TextReadCase {
    const char* label;
    std::string content;
    std::size_t chunk;         // bytes asked for by each read
    std::string delivered;     // everything delivered until a read gives 0
};

std::ostream& operator<<(std::ostream& out, const TextReadCase& c) { return out << c.label; }

class TextReadTest : public ::testing::TestWithParam<TextReadCase> {};

TEST_P(TextReadTest, TranslatesLineEndsAndStopsAtByte26) {
    const TextReadCase& c = GetParam();
    test_support::TempFolder temp;
    const std::string path = temp.write("t.txt", c.content);
    File file;
    ASSERT_TRUE(file.open(path, mode_in));
    std::string delivered;
    std::vector<char> buffer(c.chunk);
    // The limit keeps a read that never reports the end from hanging the test; the longest content
    // here needs far fewer reads.
    for (int reads = 0; reads < 100; ++reads) {
        const std::int64_t got = file.read(buffer.data(), buffer.size());
        ASSERT_GE(got, 0);
        // Zero is the only sign of the end, so a read must not return it merely because it stopped
        // between the two characters of a line end.
        if (got == 0) break;
        delivered.append(buffer.data(), static_cast<std::size_t>(got));
    }
    EXPECT_EQ(delivered, c.delivered);
    // Every later read delivers nothing more.
    EXPECT_EQ(file.read(buffer.data(), buffer.size()), 0);
}

// With "ab\r\ncd\r\n" and reads of 3, the first read ends on the carriage return, and the next
// byte decides whether it is dropped. In "a\r\r\nb" the first carriage return is followed by
// another and stays, while the second belongs to the line feed and goes, which gives "a\r\nb". The
// literals are split after \x1a because the letters a to f that follow would otherwise be read as
// more hex digits.
INSTANTIATE_TEST_SUITE_P(
    Contents, TextReadTest,
    ::testing::Values(TextReadCase{"crlf", "a\r\nb\r\n", 64, "a\nb\n"},
                      TextReadCase{"crlf split between reads", "ab\r\ncd\r\n", 3, "ab\ncd\n"},
                      TextReadCase{"cr at the end of every read", "a\r\nb\r\nc", 2, "a\nb\nc"},
                      TextReadCase{"one byte at a time", "a\r\nb\r\n", 1, "a\nb\n"},
                      TextReadCase{"lone cr stays", "a\rb\r", 64, "a\rb\r"},
                      TextReadCase{"cr before cr lf", "a\r\r\nb", 2, "a\r\nb"},
                      TextReadCase{"byte 26 ends the data", std::string("ab\x1a" "cd", 5), 64, "ab"},
                      TextReadCase{"byte 26 in a later read", std::string("abcd\x1a" "ef", 7), 2, "abcd"},
                      TextReadCase{"byte 26 first", std::string("\x1a" "abc", 4), 64, ""}));

TEST(File, BinaryReadsKeepEveryByte) {
    test_support::TempFolder temp;
    // The content holds what text mode would change: a line end, byte 26 with data after it, and a
    // final carriage return.
    const std::string content("a\r\nb\x1a" "c\r", 7);
    File file;
    ASSERT_TRUE(file.open(temp.write("b.bin", content), mode_in | mode_binary));
    char buffer[16];
    // Sixteen bytes are asked for and seven exist, so a short count is a normal result and not a
    // failure.
    ASSERT_EQ(file.read(buffer, sizeof buffer), 7);
    EXPECT_EQ(std::string(buffer, 7), content);
}

TEST(File, SeekRefusesPositionsBeforeTheStart) {
    test_support::TempFolder temp;
    File file;
    ASSERT_TRUE(file.open(temp.write("s.bin", "0123456789"), mode_in | mode_binary));
    EXPECT_EQ(file.seek(4, SeekFrom::begin), 4);
    EXPECT_EQ(file.seek(-1, SeekFrom::begin), -1);
    EXPECT_EQ(file.seek(-11, SeekFrom::end), -1);
    // Both refused seeks, the second of which would land at 10 - 11 = -1, must leave the position
    // at 4.
    EXPECT_EQ(file.seek(0, SeekFrom::current), 4);
    // Ten bytes less three is 7, and two back from there is 5.
    EXPECT_EQ(file.seek(-3, SeekFrom::end), 7);
    EXPECT_EQ(file.seek(-2, SeekFrom::current), 5);
    // The size is the whole file's, whatever the current position.
    EXPECT_EQ(file.size(), 10);
}

TEST(File, AppendAndAteWriteAtTheEnd) {
    test_support::TempFolder temp;
    const std::string path = temp.write("a.txt", "abc");
    {
        File file;
        ASSERT_TRUE(file.open(path, mode_out | mode_app));
        EXPECT_EQ(file.write("de", 2), 2);
        // In append mode this seek does not decide where the next write goes: the 'f' still lands
        // after "abcde".
        file.seek(0, SeekFrom::begin);
        EXPECT_EQ(file.write("f", 1), 1);
    }
    EXPECT_EQ(read_file(path), "abcdef");
    {
        File file;
        ASSERT_TRUE(file.open(path, mode_in | mode_out | mode_ate));
        // With mode_ate the open itself moves to the end, so the position is 6, the length of
        // "abcdef", before anything is read or written.
        EXPECT_EQ(file.seek(0, SeekFrom::current), 6);
    }
}

TEST(File, OutputSizeCountsLineFeedsTwiceInTextMode) {
    test_support::TempFolder temp;
    const std::string text = "a\nb\n";
    File text_file, binary_file;
    ASSERT_TRUE(text_file.open(temp.file("t"), mode_out));
    ASSERT_TRUE(binary_file.open(temp.file("b"), mode_out | mode_binary));
    // Two of the four characters are line feeds, and text mode counts each as two bytes: 4 + 2 =
    // 6. The call only counts the range between the two pointers; it writes nothing.
    EXPECT_EQ(text_file.output_size(text.data(), text.data() + text.size()), 6u);
    EXPECT_EQ(binary_file.output_size(text.data(), text.data() + text.size()), 4u);
}

TEST(File, AForeignDescriptorIsOnlyForgotten) {
    test_support::TempFolder temp;
    const std::string path = temp.file("foreign.txt");
    platform::File owner = platform::File::open(path, platform::Access::Write, platform::Disposition::CreateAlways);
    ASSERT_TRUE(owner.valid());
    {
        File file;
        // A negative descriptor is refused and leaves the object closed, so the attach that
        // follows can succeed.
        EXPECT_FALSE(file.attach(-1, mode_out));
        ASSERT_TRUE(file.attach(owner.descriptor(), mode_out | mode_binary));
        // A file that already holds a descriptor refuses another, just as an open file refuses a
        // second open.
        EXPECT_FALSE(file.attach(owner.descriptor(), mode_out));
        EXPECT_EQ(file.write("ab", 2), 2);
        // Closing reports success but leaves the descriptor open, because it belongs to owner.
        EXPECT_TRUE(file.close());
        EXPECT_FALSE(file.is_open());
    }
    // Both objects write through one descriptor and so share its position, which puts "cd"
    // directly after "ab".
    EXPECT_EQ(owner.write("cd", 2), 2);  // the descriptor still works
    EXPECT_TRUE(owner.close());
    EXPECT_EQ(read_file(path), "abcd");
}

TEST(File, WriteFailuresAreLoggedAndReported) {
    File file;
    ASSERT_TRUE(file.open("/dev/full", mode_out));
    // The capture begins after the open, so the message about the opened file is not in the text
    // compared below.
    LogCapture capture;
    // The result may be a short count or a negative value, so the test asks only for less than the
    // three bytes given.
    EXPECT_LT(file.write("abc", 3), 3);
    EXPECT_EQ(file.error_info()->code(), ENOSPC);
    EXPECT_EQ(capture.text(), "[tovek.io] error: writing failed: No space left on device\n");
}

}  // namespace
