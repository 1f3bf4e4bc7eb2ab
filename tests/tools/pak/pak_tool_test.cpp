// Runs the archive tool as a user does and reads what it wrote back with the archive reader.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "framework/media/PakInterface.h"
#include "tests/support/scoped_env.h"
#include "tests/support/temp_folder.h"
#include "tests/tools/tool_run.h"

namespace {

using tool_test::ToolRun;

// Hides the tool's path, so a test names only its folder and arguments. The call inside must stay
// qualified, because it has to reach the three-argument function of the same name in tool_test.
ToolRun RunTool(const test_support::TempFolder& temp, const std::vector<std::string>& arguments) {
    return tool_test::RunTool(HARVORA_PAK_TOOL, temp, arguments);
}

// Opens the entry by name and hands back its text, or "<missing>" when the reader gives no file,
// so that one comparison covers both presence and content. It reads at most 1024 bytes: a longer
// entry would come back cut off, so keep the packed texts short.
std::string ReadEntry(Lumo::PakInterface& reader, const std::string& name) {
    Lumo::PakFilePtr file = reader.FOpen(name, "rb");
    if (!file) return "<missing>";
    std::string text(1024, '\0');
    // With an element size of 1, the count FRead returns is a number of bytes and can serve as the
    // new length. For "hello" the buffer shrinks from 1024 to 5; without that the comparison would
    // fail on the trailing zeros.
    text.resize(reader.FRead(text.data(), 1, text.size(), file.get()));
    return text;
}

TEST(PakToolTest, PacksAFolderThatTheReaderOpens) {
    test_support::TempFolder temp;
    temp.write("content/readme.txt", "hello");
    temp.write("content/images/Button.png", "png bytes");
    temp.write("content/xml/ui/a.xml", "<a/>");
    temp.make_folder("out");
    const std::string archive = temp.file("out/main.pak");

    const ToolRun run = RunTool(temp, {temp.file("content"), archive});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err, "");
    // What was written: one line per file, then the totals.
    EXPECT_NE(run.out.find("images\\Button.png"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("xml\\ui\\a.xml"), std::string::npos) << run.out;
    // The sum of the three texts written above: 5 for "hello", 9 for "png bytes" and 4 for "<a/>".
    EXPECT_NE(run.out.find("3 files, 18 bytes of data"), std::string::npos) << run.out;

    Lumo::PakInterface reader;
    ASSERT_TRUE(reader.AddArchive(archive));
    EXPECT_EQ(ReadEntry(reader, "readme.txt"), "hello");
    // Packed as images\Button.png but asked for in capitals with a forward slash, so the lookup
    // has to ignore case and treat both separators alike.
    EXPECT_EQ(ReadEntry(reader, "IMAGES/BUTTON.PNG"), "png bytes");
    EXPECT_EQ(ReadEntry(reader, "xml\\ui\\a.xml"), "<a/>");
}

TEST(PakToolTest, OnlyTheListedFilesArePacked) {
    test_support::TempFolder temp;
    temp.write("content/data/sounds/click.wav", "click");
    temp.write("content/data/sounds/slider.wav", "an old sound no step makes");
    temp.write("content/data/images/dot.png", "dot");
    // The list mixes CRLF and LF endings, an empty line and both kinds of slash. All of them must
    // lead to the same stored names, with no stray carriage return left on the first one.
    temp.write("files.txt", "data/sounds/click.wav\r\n\ndata\\images\\dot.png\n");
    const std::string archive = temp.file("main.pak");

    const ToolRun run = RunTool(temp, {"--quiet", "--only", temp.file("files.txt"), temp.file("content"), archive});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // The whole output is compared: --quiet drops the line for each packed file but keeps the
    // files left out and the totals. 8 bytes is "click" (5) plus "dot" (3).
    EXPECT_EQ(run.out, "left out: data\\sounds\\slider.wav\n" + archive + ": 2 files, 8 bytes of data\n");
    Lumo::PakInterface reader;
    ASSERT_TRUE(reader.AddArchive(archive));
    EXPECT_EQ(ReadEntry(reader, "data\\sounds\\click.wav"), "click");
    EXPECT_EQ(ReadEntry(reader, "data\\images\\dot.png"), "dot");
    EXPECT_EQ(ReadEntry(reader, "data\\sounds\\slider.wav"), "<missing>");

    // A listed file the folder lacks, or a list that cannot be read, writes nothing.
    std::filesystem::remove(archive);
    temp.write("files.txt", "data/sounds/click.wav\ndata/sounds/gone.wav\n");
    const ToolRun missing = RunTool(temp, {"--only", temp.file("files.txt"), temp.file("content"), archive});
    EXPECT_EQ(missing.exitCode, 1);
    // The list wrote this name with forward slashes, while the message shows it with backslashes,
    // the form used for entries inside the archive.
    EXPECT_EQ(missing.err, "harvora_pak: " + temp.file("files.txt") + " names data\\sounds\\gone.wav, which is not in " +
                               temp.file("content") + "\n");
    const ToolRun unread = RunTool(temp, {"--only", temp.file("nothing.txt"), temp.file("content"), archive});
    EXPECT_EQ(unread.exitCode, 1);
    EXPECT_EQ(unread.err, "harvora_pak: cannot read the list " + temp.file("nothing.txt") + "\n");
    // Holds for both refused runs, since the archive of the good run was removed before them.
    EXPECT_FALSE(temp.exists("main.pak"));
}

TEST(PakToolTest, RefusalsWriteNothing) {
    struct Case {
        const char* name;
        // In name_too_long the path is 250 + 1 + 10 = 261 characters, over the limit of 255, yet
        // neither part alone is longer than 255, so a usual file system can still hold the file.
        std::vector<std::string> files;   // made under "content/"
        // One case ends the folder in a slash and reaches the archive through "sub/..". Both spell
        // content/main.pak, so comparing the paths as plain text would not notice that the archive
        // lies inside.
        std::string folder;               // relative to the temporary folder
        std::string archive;
        int exitCode;
        // Only a piece of the error text, searched for anywhere in it, because the full message
        // may hold temporary paths.
        std::string message;
    } cases[] = {
        {"case_collision", {"a.txt", "A.txt"}, "content", "out.pak", 1, "differs only in case"},
        {"name_too_long", {std::string(250, 'n') + "/" + std::string(10, 'm')}, "content", "out.pak", 1,
         "longer than 255 bytes"},
        {"missing_folder", {}, "nothing_here", "out.pak", 1, "not a folder"},
        {"archive_inside_the_folder", {"a.txt"}, "content", "content/main.pak", 1, "lies inside the folder"},
        {"archive_deeper_inside", {"a.txt"}, "content/", "content/sub/../main.pak", 1, "lies inside the folder"},
        {"archive_is_the_folder", {"a.txt"}, "content", "content", 1, "lies inside the folder"},
    };
    for (const Case& c : cases) {
        test_support::TempFolder temp;
        // case_collision needs a file system that tells a.txt from A.txt. Where case is ignored
        // the second write lands on the first file and there is no collision to refuse.
        for (const std::string& file : c.files) temp.write("content/" + file, "x");
        // Makes "content/sub/.." a path through a real folder. It also creates content/ for the
        // case that lists no files, so there the missing folder is the only thing wrong.
        temp.make_folder("content/sub");
        const ToolRun run = RunTool(temp, {temp.file(c.folder), temp.file(c.archive)});
        EXPECT_EQ(run.exitCode, c.exitCode) << c.name;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << c.name << ": " << run.err;
        EXPECT_EQ(run.out, "") << c.name;
        EXPECT_FALSE(temp.exists("out.pak")) << c.name;
        // The cases that aim into the folder would leave their archive here, not at out.pak, so
        // both places are checked for all cases.
        EXPECT_FALSE(temp.exists("content/main.pak")) << c.name;
    }
}

TEST(PakToolTest, WrongArgumentsShowTheUsage) {
    test_support::TempFolder temp;
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{}, std::vector<std::string>{"one"}, std::vector<std::string>{"a", "b", "c"}}) {
        const ToolRun run = RunTool(temp, arguments);
        // 2 stands for a wrong call, apart from the 1 that the refusals of folder contents and
        // paths give.
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_NE(run.err.find("usage:"), std::string::npos) << run.err;
    }
}

TEST(PakToolTest, RebuildingKeepsTheOldArchiveAsBackup) {
    test_support::TempFolder temp;
    temp.write("content/a.txt", "first");
    ASSERT_EQ(RunTool(temp, {temp.file("content"), temp.file("main.pak")}).exitCode, 0);
    // Taken before the second run, which puts a new archive under the same name.
    const std::string first = temp.read("main.pak");
    // The text has to change between the runs. With equal contents the backup check could not tell
    // the old archive from the new one.
    temp.write("content/a.txt", "second");
    ASSERT_EQ(RunTool(temp, {temp.file("content"), temp.file("main.pak")}).exitCode, 0);
    EXPECT_EQ(temp.read("main.pak.bak"), first);

    Lumo::PakInterface reader;
    ASSERT_TRUE(reader.AddArchive(temp.file("main.pak")));
    EXPECT_EQ(ReadEntry(reader, "a.txt"), "second");
}

TEST(PakToolTest, SourceDateEpochGivesTheSameArchiveWhateverTheFileTimes) {
    test_support::TempFolder temp;
    for (const char* folder : {"old", "new"}) {
        temp.write(std::string(folder) + "/data/a.txt", "alpha");
        temp.write(std::string(folder) + "/data/sub/b.txt", "beta");
    }
    const auto now = std::filesystem::file_time_type::clock::now();
    // Moves only the "old" files 400 days back. Names and contents match those under "new", so the
    // file times are the one input in which the two folders differ.
    for (const char* file : {"old/data/a.txt", "old/data/sub/b.txt"})
        std::filesystem::last_write_time(temp.file(file), now - std::chrono::hours(24 * 400));

    {
        // A value inherited from the build's environment would fix the stored times and make these
        // two archives equal. The block ends before the test sets a value of its own.
        test_support::ScopedEnv unset("SOURCE_DATE_EPOCH", nullptr);
        ASSERT_EQ(RunTool(temp, {temp.file("old"), temp.file("old_mtime.pak")}).exitCode, 0);
        ASSERT_EQ(RunTool(temp, {temp.file("new"), temp.file("new_mtime.pak")}).exitCode, 0);
    }
    EXPECT_NE(temp.read("old_mtime.pak"), temp.read("new_mtime.pak")) << "file times are stored without the variable";

    test_support::ScopedEnv epoch("SOURCE_DATE_EPOCH", "946684800");
    const ToolRun quiet = RunTool(temp, {"--quiet", temp.file("old"), temp.file("old.pak")});
    ASSERT_EQ(quiet.exitCode, 0) << quiet.err;
    // "alpha" and "beta" make 5 + 4 = 9 bytes.
    EXPECT_EQ(quiet.out, temp.file("old.pak") + ": 2 files, 9 bytes of data\n");
    ASSERT_EQ(RunTool(temp, {temp.file("new"), temp.file("new.pak")}).exitCode, 0);
    EXPECT_EQ(temp.read("old.pak"), temp.read("new.pak"));

    Lumo::PakInterface reader;
    ASSERT_TRUE(reader.AddArchive(temp.file("new.pak")));
    EXPECT_EQ(ReadEntry(reader, "data\\sub\\b.txt"), "beta");
    Lumo::PakFilePtr file = reader.FOpen("data\\a.txt", "rb");
    ASSERT_NE(file, nullptr);
    ASSERT_NE(file->entry, nullptr);
    // The entry stores time in units of 100 nanoseconds, so the seconds are multiplied by
    // 10,000,000 and then moved by the offset of the Unix epoch. The ULL suffix keeps the product,
    // about 9.5e15, in 64 bits.
    EXPECT_EQ(file->entry->fileTime, 946684800ULL * 10000000ULL + Lumo::kFileTimeUnixEpoch);
}

TEST(PakToolTest, AnUnreadableSourceDateEpochIsRefused) {
    // The last value consists of digits alone but is too large: times 10,000,000 it comes to about
    // 1e21, beyond what 64 bits hold (about 1.8e19). "1e9" checks that an exponent is not taken
    // for a number, nor its leading 1 for the whole value.
    for (const char* value : {"", "yesterday", "-5", "1e9", "99999999999999"}) {
        test_support::TempFolder temp;
        temp.write("content/a.txt", "x");
        test_support::ScopedEnv epoch("SOURCE_DATE_EPOCH", value);
        const ToolRun run = RunTool(temp, {temp.file("content"), temp.file("out.pak")});
        EXPECT_EQ(run.exitCode, 2) << value;
        EXPECT_NE(run.err.find("SOURCE_DATE_EPOCH"), std::string::npos) << value << ": " << run.err;
        EXPECT_FALSE(temp.exists("out.pak")) << value;
    }
}

}  // namespace
