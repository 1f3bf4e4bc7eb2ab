/*
 * Checks an archive writer from the names it accepts down to the bytes it emits. Entries gather in
 * memory, one at a time through AddFile or from a directory tree through AddFolder; Build then
 * turns them into one scrambled byte vector and Write puts them on disk. A refused name or folder
 * shows as a false return with the reason in ErrorText. Each test has its own writer and, where it
 * touches the disk, its own temporary folder, so no state passes between them.
 */
#include "framework/media/PakWriter.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "framework/media/PakInterface.h"
#include "platform/files.h"
#include "tests/framework/media/media_test_util.h"
#include "tests/support/temp_folder.h"

namespace {

using media_test::Bytes;

TEST(PakWriterTest, RefusesNamesItCannotStore) {
    // A record keeps its name length in one byte, so 255 characters are stored and 256 are
    // refused. The name with a NUL inside is given its length of 8, since a plain literal would
    // end at "nul" and be accepted.
    struct Case {
        std::string name;
        bool stored;
    } cases[] = {
        {"a.txt", true},
        {"dir/sub/b.png", true},
        {"dir\\c.png", true},
        {".hidden", true},
        {"a.b.c", true},
        {std::string(255, 'x'), true},
        {std::string(256, 'y'), false},
        {"", false},
        {"\\rooted.txt", false},
        {"/rooted.txt", false},
        {"dir\\\\double.txt", false},
        {"dir\\", false},
        {"dir\\.\\dot.txt", false},
        {"dir\\..\\up.txt", false},
        {"dir\\..sneaky", false},
        {"c:drive.txt", false},
        {std::string("nul\0byte", 8), false},
        {"A.TXT", false},  // same key as a.txt
    };
    // One writer takes all the cases in order: "A.TXT" is refused only because "a.txt" went in
    // first.
    Lumo::PakWriter writer;
    for (const Case& c : cases) {
        EXPECT_EQ(writer.AddFile(c.name, Bytes("x")), c.stored) << c.name;
        if (!c.stored) {
            EXPECT_NE(writer.ErrorText().find("cannot store"), std::string::npos) << c.name;
        }
    }
    // Refused names leave no entry behind, and accepted ones come out in the order added, with "/"
    // turned into "\\".
    std::vector<std::string> stored;
    for (const Lumo::PakWriterEntry& entry : writer.Entries()) stored.push_back(entry.name);
    EXPECT_EQ(stored, (std::vector<std::string>{"a.txt", "dir\\sub\\b.png", "dir\\c.png", ".hidden", "a.b.c",
                                                std::string(255, 'x')}));
}

TEST(PakWriterTest, LayoutIsTheDocumentedOne) {
    Lumo::PakWriter writer;
    ASSERT_TRUE(writer.AddFile("ab", Bytes("xyz"), 0x1122334455667788ULL));
    ASSERT_TRUE(writer.AddFile("c", Bytes("")));
    std::vector<std::uint8_t> bytes = writer.Build();
    // Build scrambles the whole archive, header included, by XOR with one key byte; applying the
    // same XOR again gives the plain bytes back.
    for (std::uint8_t& b : bytes) b ^= Lumo::kPakScrambleKey;
    // Numbers are stored low byte first, so the time 0x1122334455667788 starts with 0x88 and the
    // size 3 is 3, 0, 0, 0. Record c was added without a time and gets eight zero bytes. File data
    // follows the end mark in record order, so the empty c adds nothing after "xyz".
    const std::vector<std::uint8_t> expected = {
        0xC0, 0x4A, 0xC0, 0xBA, 0, 0, 0, 0,                                          // magic, version
        0, 2, 'a', 'b', 3, 0, 0, 0, 0x88, 0x77, 0x66, 0x55, 0x44, 0x33, 0x22, 0x11,  // record ab
        0, 1, 'c', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,                                // record c
        0x80,                                                                         // end of directory
        'x', 'y', 'z'};
    EXPECT_EQ(bytes, expected);
}

TEST(PakWriterTest, FolderRoundTripsThroughTheReader) {
    test_support::TempFolder temp;
    temp.write("content/readme.txt", "hello");
    // The explicit length of 6 carries the NUL and the 0xFF behind it into the file, so the round
    // trip covers binary data.
    temp.write("content/images/Button.png", std::string("\x89PNG\0\xff", 6));
    temp.write("content/images/ui/empty.bin", "");
    temp.write("content/xml/a.xml", "<a/>");

    Lumo::PakWriter writer;
    ASSERT_TRUE(writer.AddFolder(temp.file("content"))) << writer.ErrorText();
    std::vector<std::string> names;
    for (const Lumo::PakWriterEntry& entry : writer.Entries()) names.push_back(entry.name);
    // The walk goes into subfolders, gives names relative to the added folder and keeps their
    // case, here in sorted order.
    EXPECT_EQ(names, (std::vector<std::string>{"images\\Button.png", "images\\ui\\empty.bin", "readme.txt",
                                               "xml\\a.xml"}));
    temp.make_folder("out");
    ASSERT_TRUE(writer.Write(temp.file("out/content.pak"))) << writer.ErrorText();

    Lumo::PakInterface reader;
    ASSERT_TRUE(reader.AddArchive(temp.file("out/content.pak")));
    for (const Lumo::PakWriterEntry& entry : writer.Entries()) {
        Lumo::PakFilePtr file = reader.FOpen(entry.name, "rb");
        ASSERT_NE(file, nullptr) << entry.name;
        // One byte more than the entry holds is asked for, so a file that came back too long would
        // show in the count instead of being cut to fit.
        std::vector<std::uint8_t> read(entry.data.size() + 1);
        EXPECT_EQ(reader.FRead(read.data(), 1, read.size(), file.get()), entry.data.size()) << entry.name;
        read.resize(entry.data.size());
        EXPECT_EQ(read, entry.data) << entry.name;
    }
}

// A named pipe in the folder is passed over: opening it to read would wait for a writer.
TEST(PakWriterTest, PipesInTheFolderArePassedOver) {
    test_support::TempFolder temp;
    temp.write("content/a.txt", "1");
    ASSERT_EQ(::mkfifo(temp.file("content/pipe").c_str(), 0600), 0);
    Lumo::PakWriter writer;
    ASSERT_TRUE(writer.AddFolder(temp.file("content"))) << writer.ErrorText();
    ASSERT_EQ(writer.Entries().size(), 1u);
    EXPECT_EQ(writer.Entries()[0].name, "a.txt");
}

TEST(PakWriterTest, FolderWithCaseCollisionIsRefused) {
    test_support::TempFolder temp;
    temp.write("content/a.txt", "1");
    // Needs a file system that tells case apart; otherwise this write would replace a.txt and
    // leave nothing to collide.
    temp.write("content/A.txt", "2");
    Lumo::PakWriter writer;
    EXPECT_FALSE(writer.AddFolder(temp.file("content")));
    EXPECT_NE(writer.ErrorText().find("differs only in case"), std::string::npos) << writer.ErrorText();
    EXPECT_FALSE(writer.AddFolder(temp.file("missing")));
}

TEST(PakWriterTest, RewritingKeepsThePreviousArchive) {
    test_support::TempFolder temp;
    Lumo::PakWriter first;
    ASSERT_TRUE(first.AddFile("a", Bytes("1")));
    ASSERT_TRUE(first.Write(temp.file("x.pak")));
    Lumo::PakWriter second;
    ASSERT_TRUE(second.AddFile("b", Bytes("2")));
    ASSERT_TRUE(second.Write(temp.file("x.pak")));
    // Building again gives the same bytes that Write stored, so they can be compared with the
    // backup.
    const std::vector<std::uint8_t> old = first.Build();
    EXPECT_EQ(temp.read("x.pak.bak"), std::string(old.begin(), old.end()));
}

}  // namespace
