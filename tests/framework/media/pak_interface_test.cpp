/*
 * Checks the archive reader and the file functions built on it: archives are generated as bytes,
 * written to a temporary folder that is also the working folder, added to a reader, and then
 * opened, read, searched or refused. The reader keeps the entries of its archives under upper-case
 * names, so a later archive takes over a name, and files on disk serve as the fallback. The first
 * reader alive registers itself for the process and the free Pak functions go through it, or
 * straight to disk when there is none. A reader must therefore not outlive its test. Damaged
 * archives are put together byte by byte.
 */
#include "framework/media/PakInterface.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "framework/media/PakFileFunctions.h"
#include "platform/files.h"
#include "tests/framework/media/media_test_util.h"
#include "tests/support/temp_folder.h"

namespace {

using Lumo::PakFilePtr;
using Lumo::PakInterface;
using media_test::BuiltArchive;
using media_test::RawArchive;
using media_test::RawRecord;

// Runs a test inside its own temporary folder, which is the working folder meanwhile.
class PakTest : public testing::Test {
protected:
    void SetUp() override {
        // A reader left from an earlier test would answer the free Pak functions in this one and
        // keep new readers from registering.
        ASSERT_EQ(Lumo::LookupPakInterface(), nullptr) << "a reader was left registered";
        previous_ = platform::current_directory();
        ASSERT_TRUE(platform::set_current_directory(temp_.path()));
        // Remembered lookups of relative names belong to the folder just left, so they are dropped
        // after each change of folder.
        platform::forget_resolved_paths();
    }
    // Runs before temp_ is destroyed, so the process has left the folder by the time it is
    // removed.
    void TearDown() override {
        platform::set_current_directory(previous_);
        platform::forget_resolved_paths();
    }

    // Reads 7 bytes at a time, so longer content takes several reads and the position must carry
    // over between them. "<missing>" tells a failed open from an empty entry, which gives "". The
    // file closes with its PakFilePtr.
    std::string ReadAll(PakInterface& reader, const std::string& name) {
        PakFilePtr file = reader.FOpen(name, "rb");
        if (!file) return "<missing>";
        std::string out;
        char buffer[7];
        for (std::size_t n; (n = reader.FRead(buffer, 1, sizeof buffer, file.get())) > 0;) out.append(buffer, n);
        return out;
    }

    test_support::TempFolder temp_;
    std::string previous_;
};

TEST_F(PakTest, NamesOpenTheSameEntryWhateverTheirCaseAndSeparators) {
    temp_.write("main.pak", BuiltArchive({{"images\\Foo.png", "foo"}, {"a\\c.png", "c"}}));
    PakInterface reader;
    ASSERT_TRUE(reader.AddArchive("main.pak"));

    // An absolute name below the working folder must find the entry that is stored relative to it.
    const std::string absolute = platform::current_directory() + "/images/foo.png";
    const std::string absoluteOtherCase = platform::current_directory() + "/IMAGES\\FOO.PNG";
    // ".." takes away the folder before it, but "." is kept as an ordinary name, so a/./c.png
    // finds nothing.
    struct Case {
        std::string name;
        std::string expected;
    } cases[] = {
        {"images/Foo.png", "foo"},     {"IMAGES\\FOO.PNG", "foo"},   {"images//foo.png", "foo"},
        {"images\\/\\foo.png", "foo"}, {absolute, "foo"},            {absoluteOtherCase, "foo"},
        {"a\\b\\..\\c.png", "c"},      {"x/../a/c.png", "c"}, {"a/./c.png", "<missing>"},
        {"images/foo.pn", "<missing>"},
    };
    for (const Case& c : cases) EXPECT_EQ(ReadAll(reader, c.name), c.expected) << c.name;
}

TEST(PakNormalizeTest, ResolvesLeadingDotsAndUpperCases) {
    // ".." counts when it directly follows a separator, even with more text behind it: sub\..b
    // becomes B. In a..\b it belongs to the name and stays, and a leading ".." has no folder to
    // remove and stays too. Runs of separators become one backslash. Bytes outside ASCII, such as
    // \xe9, are not upper-cased.
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"a\\b\\..\\c.png", "A\\C.PNG"}, {"ab\\..\\c.png", "C.PNG"},   {"a\\.\\c.png", "A\\.\\C.PNG"},
        {"..\\x.png", "..\\X.PNG"},      {"a..\\b", "A..\\B"},         {"a//b///c", "A\\B\\C"},
        {"a/b/../../c", "C"},            {"\\a", "\\A"},               {"", ""},
        {"d\xe9j\xe0/x", "D\xe9J\xe0\\X"}, {"sub\\..b", "B"},
    };
    for (const auto& c : cases) EXPECT_EQ(PakInterface::NormalizeArchivePath(c.in), c.out) << c.in;
    // Names of any length: nothing is cut at 255 characters.
    const std::string deep = std::string(300, 'd') + "/" + std::string(400, 'f') + "/../x.png";
    // The folder of 400 letters is cancelled by "..", leaving the 300 D's and the file name.
    EXPECT_EQ(PakInterface::NormalizeArchivePath(deep), std::string(300, 'D') + "\\X.PNG");
}

// Lookups turn "/" into "\", so an entry stored with a forward slash matches neither spelling of
// its name.
TEST_F(PakTest, StoredForwardSlashNamesCannotBeOpened) {
    temp_.write("raw.pak", RawArchive({{"dir/file.txt", 2}}, "hi"));
    PakInterface reader;
    ASSERT_TRUE(reader.AddArchive("raw.pak"));
    EXPECT_FALSE(reader.IsInArchive("dir/file.txt"));
    EXPECT_FALSE(reader.IsInArchive("dir\\file.txt"));
    EXPECT_EQ(reader.FOpen("dir/file.txt", "rb"), nullptr);
}

TEST_F(PakTest, LaterArchiveWinsForNamesInBoth) {
    temp_.write("xml.pak", BuiltArchive({{"common.xml", "from xml"}, {"only_xml.xml", "x"}}));
    temp_.write("main.pak", BuiltArchive({{"COMMON.XML", "from main"}, {"only_main.png", "m"}}));
    PakInterface reader;
    ASSERT_TRUE(reader.AddArchive("xml.pak"));
    ASSERT_TRUE(reader.AddArchive("main.pak"));
    // COMMON.XML replaces common.xml because names are compared without case. Names found in just
    // one archive stay reachable, as the next two lines check.
    EXPECT_EQ(ReadAll(reader, "common.xml"), "from main");
    EXPECT_EQ(ReadAll(reader, "only_xml.xml"), "x");
    EXPECT_EQ(ReadAll(reader, "only_main.png"), "m");
}

TEST_F(PakTest, OpenFileKeepsItsEntryWhenALaterArchiveTakesTheName) {
    temp_.write("xml.pak", BuiltArchive({{"shared.txt", "the first archive's longer text"}}));
    temp_.write("main.pak", BuiltArchive({{"SHARED.TXT", "xy"}}));
    PakInterface reader;
    ASSERT_TRUE(reader.AddArchive("xml.pak"));
    // One handle waits at the end and one at the start: the first would show a position checked
    // against the wrong entry, the second data read from the wrong one.
    PakFilePtr atEnd = reader.FOpen("shared.txt", "rb");
    PakFilePtr atStart = reader.FOpen("shared.txt", "rb");
    ASSERT_NE(atEnd, nullptr);
    ASSERT_NE(atStart, nullptr);
    ASSERT_EQ(reader.FSeek(atEnd.get(), 0, SEEK_END), 0);
    ASSERT_EQ(reader.FTell(atEnd.get()), 31);

    ASSERT_TRUE(reader.AddArchive("main.pak"));
    char buffer[64] = {};
    // A file left at the end of the old entry reads nothing, not what lies past the new one.
    EXPECT_EQ(reader.FRead(buffer, 1, 16, atEnd.get()), 0u);
    EXPECT_EQ(reader.FTell(atEnd.get()), 31);
    EXPECT_TRUE(reader.FEof(atEnd.get()));
    // A file opened before goes on reading what it opened.
    EXPECT_EQ(reader.FRead(buffer, 1, sizeof buffer, atStart.get()), 31u);
    EXPECT_EQ(std::string(buffer, 31), "the first archive's longer text");
    // New opens find the later archive's entry.
    EXPECT_EQ(ReadAll(reader, "shared.txt"), "xy");
}

TEST_F(PakTest, ArchiveOwnNameCoversExactlyTheFile) {
    const std::string bytes = BuiltArchive({{"a.txt", "abc"}});
    temp_.write("data/Main.pak", bytes);
    PakInterface reader;
    ASSERT_TRUE(reader.AddArchive("data/Main.pak"));
    // The entry is named after the file alone, without the folder data it was loaded from.
    EXPECT_TRUE(reader.IsInArchive("main.pak"));
    std::string unscrambled = bytes;
    // Reading takes the scrambling off every byte, the archive's own name included. XOR with the
    // same key undoes itself, so the expected text is made in the same way.
    for (char& c : unscrambled) c = static_cast<char>(c ^ Lumo::kPakScrambleKey);
    EXPECT_EQ(ReadAll(reader, "MAIN.PAK"), unscrambled);
}

TEST_F(PakTest, OpenModes) {
    temp_.write("main.pak", BuiltArchive({{"in_archive.txt", "archive"}, {"both.txt", "archive"}}));
    temp_.write("both.txt", "disk");
    temp_.write("disk_only.txt", "disk");
    PakInterface reader;
    ASSERT_TRUE(reader.AddArchive("main.pak"));

    // An archive entry answers the read modes r, rb and rt, in any case. Writing and updating
    // modes look to the disk: both.txt with r+b opens the disk file, and in_archive.txt, which has
    // none, fails even for w and ab, which would otherwise create one.
    struct Case {
        const char* name;
        const char* mode;
        bool opens;
        bool fromArchive;
    } cases[] = {
        {"in_archive.txt", "r", true, true},    {"in_archive.txt", "RB", true, true},
        {"in_archive.txt", "rT", true, true},   {"in_archive.txt", "w", false, false},
        {"in_archive.txt", "r+b", false, false}, {"in_archive.txt", "ab", false, false},
        {"both.txt", "rb", true, true},          {"both.txt", "r+b", true, false},
        {"disk_only.txt", "rb", true, false},    {"DISK_ONLY.TXT", "rb", true, false},
        {"missing.txt", "rb", false, false},
    };
    for (const Case& c : cases) {
        PakFilePtr file = reader.FOpen(c.name, c.mode);
        EXPECT_EQ(file != nullptr, c.opens) << c.name << " " << c.mode;
        if (file) {
            // A null entry marks a file opened from disk.
            EXPECT_EQ(file->entry != nullptr, c.fromArchive) << c.name << " " << c.mode;
            // release() hands the file over, so FClose is the one to close it and the pointer does
            // not close it again.
            EXPECT_EQ(reader.FClose(file.release()), 0);
        }
    }
    EXPECT_FALSE(temp_.exists("in_archive.txt")) << "a write mode created a disk file for an archive name";

    // A write mode for a name that is nowhere yet makes a disk file.
    PakFilePtr created = reader.FOpen("new.txt", "wb");
    ASSERT_NE(created, nullptr);
    EXPECT_EQ(created->entry, nullptr);
    EXPECT_TRUE(temp_.exists("new.txt"));
}

TEST_F(PakTest, SeekTellAndEndOfFile) {
    temp_.write("main.pak", BuiltArchive({{"ten.bin", "0123456789"}}));
    PakInterface reader;
    ASSERT_TRUE(reader.AddArchive("main.pak"));
    PakFilePtr file = reader.FOpen("ten.bin", "rb");
    ASSERT_NE(file, nullptr);

    // The cases run in turn on one file, so SEEK_CUR starts from the position before: 3 + 4 = 7,
    // and later 10 - 100 is held at 0. Positions stay within 0 to 10, an unknown origin such as 99
    // leaves the position alone, and the two extreme offsets must not overflow. Unlike with C's
    // fseek, a seek to the end makes FEof true at once.
    struct Case {
        long offset;
        int origin;
        long position;
        bool eof;
    } cases[] = {
        {3, SEEK_SET, 3, false},    {4, SEEK_CUR, 7, false},   {-4, SEEK_END, 6, false},
        {100, SEEK_SET, 10, true},  {-100, SEEK_CUR, 0, false}, {5, SEEK_END, 10, true},
        {2, SEEK_SET, 2, false},    {1, 99, 2, false},          {-20, SEEK_END, 0, false},
        {0x7fffffffL, SEEK_CUR, 10, true}, {-0x7fffffffL - 1, SEEK_CUR, 0, false},
    };
    for (const Case& c : cases) {
        // FSeek reports success even when the position was held at an end or the origin is
        // unknown.
        EXPECT_EQ(reader.FSeek(file.get(), c.offset, c.origin), 0);
        EXPECT_EQ(reader.FTell(file.get()), c.position) << c.offset << " from " << c.origin;
        EXPECT_EQ(reader.FEof(file.get()) != 0, c.eof) << c.offset << " from " << c.origin;
    }
}

TEST_F(PakTest, ReadsWholeElementsAndKeepsCarriageReturns) {
    temp_.write("main.pak", BuiltArchive({{"ten.bin", "0123456789"}, {"crlf.txt", "a\r\nb"}}));
    PakInterface reader;
    ASSERT_TRUE(reader.AddArchive("main.pak"));

    PakFilePtr file = reader.FOpen("ten.bin", "rb");
    char buffer[16] = {};
    // 12 bytes are asked for and 10 are there. The result counts the 2 whole elements, but the
    // last 2 bytes are copied as well and the position moves to 10.
    EXPECT_EQ(reader.FRead(buffer, 4, 3, file.get()), 2u);
    EXPECT_EQ(std::string(buffer, 10), "0123456789");
    EXPECT_EQ(reader.FTell(file.get()), 10);
    EXPECT_EQ(reader.FRead(buffer, 1, 1, file.get()), 0u);
    reader.FSeek(file.get(), 0, SEEK_SET);
    EXPECT_EQ(reader.FRead(buffer, 0, 5, file.get()), 0u);
    EXPECT_EQ(reader.FTell(file.get()), 0) << "an element size of 0 reads nothing";
    // An element count whose byte size overflows reads what is there.
    EXPECT_EQ(reader.FRead(buffer, 2, static_cast<std::size_t>(-1) / 2 + 2, file.get()), 5u);
    EXPECT_EQ(reader.FTell(file.get()), 10);

    file = reader.FOpen("crlf.txt", "rb");
    // FRead delivers the carriage return, while FGetC below skips it, so four stored bytes come
    // back as three characters.
    EXPECT_EQ(reader.FRead(buffer, 1, 16, file.get()), 4u);
    EXPECT_EQ(std::string(buffer, 4), "a\r\nb");
    reader.FSeek(file.get(), 0, SEEK_SET);
    std::vector<int> chars;
    // The fifth call shows that reading on past the end keeps giving -1.
    for (int i = 0; i < 5; ++i) chars.push_back(reader.FGetC(file.get()));
    EXPECT_EQ(chars, (std::vector<int>{'a', '\n', 'b', -1, -1}));
    // Stepping back after the end reaches the last byte that is really there.
    EXPECT_EQ(reader.UnGetC('z', file.get()), 'z');
    // The pushed 'z' is not stored; UnGetC just steps back, so the file's own 'b' comes again.
    EXPECT_EQ(reader.FGetC(file.get()), 'b');
    reader.FSeek(file.get(), 0, SEEK_SET);
    // At the start there is nothing to step back over. The character is still returned and the
    // position stays 0.
    EXPECT_EQ(reader.UnGetC('q', file.get()), 'q');
    EXPECT_EQ(reader.FTell(file.get()), 0);
}

TEST_F(PakTest, LineReads) {
    temp_.write("main.pak", BuiltArchive({{"letters.txt", "abcdef"}, {"x.txt", "x\r\n"}, {"two.txt", "one\ntwo"}}));
    PakInterface reader;
    ASSERT_TRUE(reader.AddArchive("main.pak"));
    char buffer[16];

    PakFilePtr file = reader.FOpen("letters.txt", "r");
    // A size of 4 leaves room for three characters and the terminator.
    ASSERT_EQ(reader.FGetS(buffer, 4, file.get()), buffer);
    EXPECT_STREQ(buffer, "abc");
    ASSERT_EQ(reader.FGetS(buffer, 4, file.get()), buffer);
    EXPECT_STREQ(buffer, "def");
    EXPECT_EQ(reader.FGetS(buffer, 4, file.get()), nullptr);

    file = reader.FOpen("x.txt", "r");
    ASSERT_EQ(reader.FGetS(buffer, 16, file.get()), buffer);
    // Line reads from an archive drop the carriage return even though the file was opened in text
    // mode or not by no special flag of the entry.
    EXPECT_STREQ(buffer, "x\n");

    file = reader.FOpen("two.txt", "r");
    ASSERT_EQ(reader.FGetS(buffer, 16, file.get()), buffer);
    EXPECT_STREQ(buffer, "one\n");
    ASSERT_EQ(reader.FGetS(buffer, 16, file.get()), buffer);
    // The last line has no line feed and comes back without one.
    EXPECT_STREQ(buffer, "two");
    EXPECT_EQ(reader.FGetS(buffer, 0, file.get()), nullptr);
    reader.FSeek(file.get(), 0, SEEK_SET);
    // The file is back at its start with text to read, so the buffer is returned rather than null.
    ASSERT_EQ(reader.FGetS(buffer, 1, file.get()), buffer);
    EXPECT_STREQ(buffer, "") << "room for the terminator only";
}

TEST_F(PakTest, WideReads) {
    // Low byte first, the units are 0x0041, 0x000D and 0xFEFF, followed by a lone 'B'. The length
    // 7 is given because the text holds zero bytes, and the literal is split because 'B' would be
    // read as another hex digit of \xfe.
    temp_.write("main.pak", BuiltArchive({{"w.txt", std::string("A\0\r\0\xff\xfe" "B", 7)}}));
    PakInterface reader;
    ASSERT_TRUE(reader.AddArchive("main.pak"));
    PakFilePtr file = reader.FOpen("w.txt", "rb");
    EXPECT_EQ(reader.FGetWC(file.get()), u'A');
    EXPECT_EQ(reader.FGetWC(file.get()), 0xFEFF) << "the carriage return unit is skipped";
    // One byte left is no unit: the end of the file.
    EXPECT_EQ(reader.FGetWC(file.get()), 0xFFFF);
    EXPECT_TRUE(reader.FEof(file.get()));
}

TEST_F(PakTest, FindReportsArchiveNamesThenDiskNames) {
    temp_.write("main.pak", BuiltArchive({{"images\\foo.png", "f"},
                                          {"images\\sub\\a.png", "a"},
                                          {"images\\sub\\b.png", "b"},
                                          {"images\\x.png.bak", "x"},
                                          {"images\\readme.txt", "r"},
                                          {"sounds\\s.ogg", "s"}}));
    temp_.write("images/disk.png", "d");
    PakInterface reader;
    ASSERT_TRUE(reader.AddArchive("main.pak"));

    // Collects one whole search, marking folders with a trailing "/". FindFirstFile already fills
    // data with the first match, hence the do loop; a null state means no match and leaves nothing
    // to close.
    auto all = [&](const std::string& pattern) {
        std::vector<std::string> names;
        Lumo::PakFindData data;
        Lumo::PakFindState* state = reader.FindFirstFile(pattern, data);
        if (!state) return names;
        do {
            names.push_back(data.fileName + ((data.attributes & Lumo::kPakAttributeDirectory) ? "/" : ""));
        } while (reader.FindNextFile(state, data));
        EXPECT_TRUE(reader.FindClose(state));
        return names;
    };
    using Names = std::vector<std::string>;
    // Archive names come first, in capitals and in key order, then disk names in their own case.
    // X.PNG.BAK matches too, so the text after "*" need not end the name.
    EXPECT_EQ(all("images\\*.png"), (Names{"FOO.PNG", "X.PNG.BAK", "disk.png"}));
    // Two entries lie below sub, but the folder is reported once.
    EXPECT_EQ(all("images/*"), (Names{"FOO.PNG", "README.TXT", "SUB/", "X.PNG.BAK", "disk.png"}));
    // "*.*" also takes names without a dot, such as SUB.
    EXPECT_EQ(all("IMAGES\\*.*"), (Names{"FOO.PNG", "README.TXT", "SUB/", "X.PNG.BAK", "disk.png"}));
    EXPECT_EQ(all("images\\sub\\*"), (Names{"A.PNG", "B.PNG"}));
    EXPECT_EQ(all("images\\foo.png"), (Names{})) << "a pattern without '*' only looks on disk";
    EXPECT_EQ(all("images\\disk.png"), (Names{"disk.png"}));
    EXPECT_EQ(all("nothing\\*"), (Names{}));
    EXPECT_EQ(all("images\\"), (Names{})) << "a pattern without a name part matches nothing";
    EXPECT_EQ(all("images/"), (Names{}));
    EXPECT_EQ(all(""), (Names{}));

    Lumo::PakFindData data;
    Lumo::PakFindState* state = reader.FindFirstFile("images\\f*", data);
    ASSERT_NE(state, nullptr);
    EXPECT_EQ(data.fileName, "FOO.PNG");
    // The size is that of the entry's data, the single byte "f".
    EXPECT_EQ(data.size, 1u);
    // A search may be closed before it has run to its end.
    reader.FindClose(state);
}

TEST_F(PakTest, FindOnDiskOutsideTheWorkingFolder) {
    test_support::TempFolder elsewhere;
    elsewhere.write("Sub/One.TXT", "1");
    elsewhere.write("Sub/two.txt", "2");
    elsewhere.write("Sub/three.png", "3");
    PakInterface reader;
    std::vector<std::string> names;
    Lumo::PakFindData data;
    // No archive is added, so this is a pure disk search. The folder is found as "sub" although it
    // is called Sub, the pattern's .txt takes One.TXT, and the names keep their case on disk.
    Lumo::PakFindState* state = reader.FindFirstFile(elsewhere.file("sub/*.txt"), data);
    ASSERT_NE(state, nullptr);
    do names.push_back(data.fileName);
    while (reader.FindNextFile(state, data));
    reader.FindClose(state);
    EXPECT_EQ(names, (std::vector<std::string>{"One.TXT", "two.txt"}));
}

TEST_F(PakTest, FindReportsADirectoryOnlyWhenItsNameMatches) {
    // Both folders hold a file. The folder sub must stay out although b.png inside it would fit
    // the pattern: a folder is judged by its own name.
    temp_.write("main.pak", BuiltArchive({{"images\\sub.png\\a.txt", "a"}, {"images\\sub\\b.png", "b"}}));
    PakInterface reader;
    ASSERT_TRUE(reader.AddArchive("main.pak"));
    Lumo::PakFindData data;
    Lumo::PakFindState* state = reader.FindFirstFile("images\\*.png", data);
    ASSERT_NE(state, nullptr);
    EXPECT_EQ(data.fileName, "SUB.PNG");
    EXPECT_EQ(data.attributes, Lumo::kPakAttributeDirectory);
    EXPECT_FALSE(reader.FindNextFile(state, data));
    reader.FindClose(state);
}

TEST_F(PakTest, FileTimesReachTheFindRecord) {
    // The archive holds the time as two 32-bit halves, low half first. All the hex digits differ,
    // so swapped or lost halves would show.
    temp_.write("raw.pak", RawArchive({{"t.txt", 1, 0x0123456789ABCDEFULL}}, "t"));
    PakInterface reader;
    ASSERT_TRUE(reader.AddArchive("raw.pak"));
    Lumo::PakFindData data;
    Lumo::PakFindState* state = reader.FindFirstFile("*", data);
    ASSERT_NE(state, nullptr);
    // The own-name entry comes first in key order.
    EXPECT_EQ(data.fileName, "RAW.PAK");
    ASSERT_TRUE(reader.FindNextFile(state, data));
    EXPECT_EQ(data.fileName, "T.TXT");
    EXPECT_EQ(data.lastWriteTime, 0x0123456789ABCDEFULL);
    // There is one stored time, and it fills both fields.
    EXPECT_EQ(data.creationTime, 0x0123456789ABCDEFULL);
    reader.FindClose(state);
}

// One damaged archive and what must be left of it. Acceptance is separate from the entries: an
// accepted archive may still have lost some of them.
struct DamagedCase {
    const char* name;
    std::string bytes;
    bool accepted;
    std::vector<std::pair<std::string, std::string>> readable;  // name and content
    // Names the reader must not know after the archive was added or refused.
    std::vector<std::string> absent;
};

// A case prints as its name, not byte by byte (its padding and its strings' unused bytes
// are never set).
void PrintTo(const DamagedCase& c, std::ostream* os) { *os << c.name; }

class PakDamagedTest : public PakTest, public testing::WithParamInterface<DamagedCase> {};

TEST_P(PakDamagedTest, RefusesWhatItCannotTrustAndReadsOnlyInsideTheFile) {
    const DamagedCase& c = GetParam();
    temp_.write("damaged.pak", c.bytes);
    PakInterface reader;
    EXPECT_EQ(reader.AddArchive("damaged.pak"), c.accepted);
    for (const auto& [name, content] : c.readable) EXPECT_EQ(ReadAll(reader, name), content) << name;
    for (const std::string& name : c.absent) EXPECT_FALSE(reader.IsInArchive(name)) << name;
    // The archive's own name stays readable and covers exactly the file.
    EXPECT_EQ(ReadAll(reader, "damaged.pak").size(), c.bytes.size());
}

// Scrambling works byte by byte, so cutting the finished bytes equals cutting before scrambling.
std::string Cut(std::string bytes, std::size_t keep) { return bytes.substr(0, keep); }

// A bad header or a negative size refuses the whole archive, even the good entries before it; data
// past the end costs just that entry. The record of "a" takes 1 + 1 + 1 + 4 + 8 = 15 bytes after
// the 8 of the header. record_cut_short keeps 36 bytes and ends three bytes into the time of bbbb;
// name_cut_short keeps 27 and ends after two letters of its name. In later_duplicate_wins the
// first entry still uses up "x", so the second reads "yz".
INSTANTIATE_TEST_SUITE_P(
    Archives, PakDamagedTest,
    testing::Values(
        DamagedCase{"empty_file", "", false, {}, {}},
        DamagedCase{"short_header", Cut(RawArchive({}, ""), 6), false, {}, {}},
        DamagedCase{"wrong_magic", RawArchive({{"a", 1}}, "a", true, 0xBAC04AC1), false, {}, {"a"}},
        DamagedCase{"wrong_version", RawArchive({{"a", 1}}, "a", true, Lumo::kPakMagic, 1), false, {}, {"a"}},
        DamagedCase{"negative_size", RawArchive({{"a", 1}, {"b", -5}, {"c", 1}}, "abc"), false, {}, {"a", "b", "c"}},
        DamagedCase{"data_past_end", RawArchive({{"a", 2}, {"b", 1000}, {"c", 0}}, "aa"), true,
                    {{"a", "aa"}}, {"b"}},
        DamagedCase{"huge_size", RawArchive({{"a", 1}, {"b", 0x7fffffff}}, "a"), true, {{"a", "a"}}, {"b"}},
        DamagedCase{"no_end_byte", RawArchive({{"a", 0}, {"b", 0}}, "", false), true, {{"a", ""}, {"b", ""}}, {}},
        DamagedCase{"record_cut_short", Cut(RawArchive({{"a", 0}, {"bbbb", 0}}, "", false), 8 + 15 + 1 + 1 + 4 + 4 + 3), true,
                    {{"a", ""}}, {"bbbb"}},
        DamagedCase{"name_cut_short", Cut(RawArchive({{"a", 0}, {"bbbb", 0}}, "", false), 8 + 15 + 2 + 2), true,
                    {{"a", ""}}, {"bbbb"}},
        DamagedCase{"later_duplicate_wins", RawArchive({{"a", 1}, {"A", 2}}, "xyz"), true, {{"a", "yz"}}, {}},
        DamagedCase{"name_ends_at_zero_byte", RawArchive({{std::string("a.txt\0pad", 9), 1}, {"b", 1}}, "ab"), true,
                    {{"a.txt", "a"}, {"b", "b"}}, {}}),
    [](const testing::TestParamInfo<DamagedCase>& info) { return std::string(info.param.name); });

// What is wrong with an archive is told in one sentence that names it; a whole archive and a
// missing one have nothing to tell.
TEST_F(PakTest, ADamagedArchiveSaysWhatIsWrongWithIt) {
    // In past.pak both b and c lie past the end, and the message names the first of them.
    const struct {
        const char* name;
        std::string bytes;
        const char* problem;
    } cases[] = {
        {"whole.pak", BuiltArchive({{"a", "x"}}), ""},
        {"magic.pak", RawArchive({{"a", 1}}, "a", true, 0xBAC04AC1), "magic.pak is damaged: it is not an archive"},
        {"negative.pak", RawArchive({{"a", 1}, {"b", -5}}, "ab"), "negative.pak is damaged: its directory gives b a negative size"},
        {"past.pak", RawArchive({{"a", 2}, {"b", 1000}, {"c", 3000}}, "aa"), "past.pak is damaged: the data of b lies past its end"},
        // Names inside the archive are written with "\\"; the message gives them with "/".
        {"folders.pak", RawArchive({{"data\\a", 2}, {"data\\b.txt", 1000}}, "aa"),
         "folders.pak is damaged: the data of data/b.txt lies past its end"},
        {"negative_folders.pak", RawArchive({{"data\\sub\\b", -5}}, "ab"),
         "negative_folders.pak is damaged: its directory gives data/sub/b a negative size"},
        {"cut.pak", Cut(RawArchive({{"a", 0}, {"bbbb", 0}}, "", false), 8 + 15 + 1 + 1 + 4 + 4 + 3),
         "cut.pak is damaged: its directory is cut short"},
    };
    // One reader takes all the archives in turn, so problems must be kept apart by archive name.
    PakInterface reader;
    for (const auto& c : cases) {
        temp_.write(c.name, c.bytes);
        // The result is left unchecked because the cases differ: magic.pak is refused, while an
        // archive with data past its end is accepted and still has a problem to tell.
        reader.AddArchive(c.name);
        EXPECT_EQ(reader.ArchiveProblem(c.name), c.problem) << c.name;
    }
    EXPECT_FALSE(reader.AddArchive("missing.pak"));
    // A missing file is refused, but it counts as absent rather than damaged, so there is no
    // message.
    EXPECT_EQ(reader.ArchiveProblem("missing.pak"), "");
    // Added again once mended, it has nothing more to tell.
    temp_.write("past.pak", BuiltArchive({{"b", "x"}}));
    // The same name as the damaged archive above: adding it again must clear the old message.
    EXPECT_TRUE(reader.AddArchive("past.pak"));
    EXPECT_EQ(reader.ArchiveProblem("past.pak"), "");
}

TEST_F(PakTest, MissingArchiveIsRefused) {
    PakInterface reader;
    EXPECT_FALSE(reader.AddArchive("no_such.pak"));
    // A file that could not be opened leaves no entry for its own name, unlike a damaged one.
    EXPECT_FALSE(reader.IsInArchive("no_such.pak"));
}

TEST_F(PakTest, ArchiveFoundIgnoringCase) {
    temp_.write("Data/MAIN.PAK", BuiltArchive({{"a.txt", "a"}}));
    PakInterface reader;
    // Folder, file name and separator all differ from what is on disk.
    EXPECT_TRUE(reader.AddArchive("data\\main.pak"));
    EXPECT_EQ(ReadAll(reader, "a.txt"), "a");
}

TEST_F(PakTest, FirstReaderRegistersAndItsEndClearsTheRegistration) {
    {
        PakInterface first;
        EXPECT_EQ(Lumo::LookupPakInterface(), &first);
        {
            // A second reader does not take over the registration, and its end must not clear the
            // first one's.
            PakInterface second;
            EXPECT_EQ(Lumo::LookupPakInterface(), &first);
        }
        EXPECT_EQ(Lumo::LookupPakInterface(), &first);
    }
    EXPECT_EQ(Lumo::LookupPakInterface(), nullptr);
}

TEST_F(PakTest, FileFunctionsUseTheRegisteredReader) {
    temp_.write("main.pak", BuiltArchive({{"archived.txt", "line\r\nrest"}}));
    temp_.write("Loose.txt", "loose");
    PakInterface reader;
    ASSERT_TRUE(reader.AddArchive("main.pak"));

    PakFilePtr file = Lumo::PakFOpen("ARCHIVED.TXT", "r");
    ASSERT_NE(file, nullptr);
    char line[16];
    ASSERT_NE(Lumo::PakFGetS(line, sizeof line, file.get()), nullptr);
    EXPECT_STREQ(line, "line\n");
    EXPECT_EQ(Lumo::PakFGetC(file.get()), 'r');
    EXPECT_EQ(Lumo::PakUnGetC('r', file.get()), 'r');
    // "line" with its carriage return and line feed takes 6 bytes. The position counts the
    // carriage return, though the line handed out above left it out.
    EXPECT_EQ(Lumo::PakFTell(file.get()), 6);
    char rest[4];
    EXPECT_EQ(Lumo::PakFRead(rest, 1, 4, file.get()), 4u);
    // The read took exactly the 4 bytes left, and that already counts as the end; no further read
    // is needed.
    EXPECT_TRUE(Lumo::PakFEof(file.get()));
    EXPECT_EQ(Lumo::PakFSeek(file.get(), 0, SEEK_SET), 0);
    EXPECT_EQ(Lumo::PakFClose(file.release()), 0);

    EXPECT_TRUE(Lumo::PakFileExists("archived.txt"));
    EXPECT_TRUE(Lumo::PakFileExists("loose.TXT"));
    EXPECT_FALSE(Lumo::PakFileExists("nothing.txt"));
    file = Lumo::PakFOpen("loose.txt", "rb");
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->entry, nullptr);
    char loose[5];
    EXPECT_EQ(Lumo::PakFRead(loose, 1, 5, file.get()), 5u);
    EXPECT_EQ(std::string(loose, 5), "loose");
    EXPECT_EQ(Lumo::PakFClose(file.release()), 0);
}

TEST_F(PakTest, WithoutAReaderTheFunctionsWorkOnDiskFiles) {
    // Eight bytes: two letters, CR LF, two letters, then 0x34 0x12 for the wide read.
    temp_.write("Folder/Name.TXT", std::string("ab\r\ncd\x34\x12", 8));
    ASSERT_EQ(Lumo::LookupPakInterface(), nullptr);

    EXPECT_TRUE(Lumo::PakFileExists("folder\\name.txt"));
    // A folder counts as existing, although it cannot be opened as a file.
    EXPECT_TRUE(Lumo::PakFileExists("folder"));
    EXPECT_FALSE(Lumo::PakFileExists("folder/other.txt"));

    PakFilePtr file = Lumo::PakFOpen("folder\\name.txt", "rb");
    ASSERT_NE(file, nullptr);
    char line[16];
    ASSERT_NE(Lumo::PakFGetS(line, sizeof line, file.get()), nullptr);
    EXPECT_STREQ(line, "ab\r\n") << "disk files are read as they are";
    EXPECT_EQ(Lumo::PakFGetC(file.get()), 'c');
    EXPECT_EQ(Lumo::PakUnGetC('c', file.get()), 'c');
    EXPECT_EQ(Lumo::PakFGetC(file.get()), 'c');
    // The first line took 4 bytes and 'c' one more; pushing 'c' back and reading it again cancel
    // out.
    EXPECT_EQ(Lumo::PakFTell(file.get()), 5);
    EXPECT_EQ(Lumo::PakFGetC(file.get()), 'd');
    // Low byte first, as in an archive: 0x34 and 0x12 give 0x1234.
    EXPECT_EQ(Lumo::PakFGetWC(file.get()), 0x1234);
    EXPECT_EQ(Lumo::PakFGetWC(file.get()), 0xFFFF);
    EXPECT_TRUE(Lumo::PakFEof(file.get()));
    // Seeking back must work after the end was reached; bytes 1 and 2 are 'b' and the carriage
    // return.
    EXPECT_EQ(Lumo::PakFSeek(file.get(), 1, SEEK_SET), 0);
    char two[2];
    EXPECT_EQ(Lumo::PakFRead(two, 1, 2, file.get()), 2u);
    EXPECT_EQ(std::string(two, 2), "b\r");
    EXPECT_EQ(Lumo::PakFClose(file.release()), 0);

    EXPECT_EQ(Lumo::PakFOpen("missing.txt", "rb"), nullptr);
    // Writing goes to disk as it would with the C library.
    file = Lumo::PakFOpen("written.txt", "wb");
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(Lumo::PakFClose(file.release()), 0);
    EXPECT_TRUE(temp_.exists("written.txt"));
}

// A file closes when its owner lets it go: through the registered reader, through the disk
// fallback, and also when the reader that opened it is gone by then.
TEST_F(PakTest, AnOpenFileClosesWhenItsOwnerLetsItGo) {
    temp_.write("loose.txt", "x");
    // /proc/self/fd lists this process's open descriptors on Linux. The listing opens one itself,
    // which adds the same to each count, so the differences are what matter.
    const auto openDescriptors = [] {
        return std::distance(std::filesystem::directory_iterator("/proc/self/fd"), {});
    };
    for (bool withReader : {false, true}) {
        // Built anew in each pass, so a reader's registration ends with its pass. A null pointer
        // means the disk fallback is used.
        std::unique_ptr<PakInterface> reader = withReader ? std::make_unique<PakInterface>() : nullptr;
        const auto before = openDescriptors();
        PakFilePtr file = Lumo::PakFOpen("loose.txt", "rb");
        ASSERT_NE(file, nullptr);
        EXPECT_EQ(openDescriptors(), before + 1) << withReader;
        file.reset();
        EXPECT_EQ(openDescriptors(), before) << withReader;
    }
    const auto before = openDescriptors();
    PakFilePtr outlived;
    {
        PakInterface reader;
        // The file is moved to a variable outside the block, so it outlives the reader that opened
        // it and must close without that reader.
        outlived = reader.FOpen("loose.txt", "rb");
    }
    ASSERT_NE(outlived, nullptr);
    ASSERT_EQ(Lumo::LookupPakInterface(), nullptr);
    outlived.reset();
    EXPECT_EQ(openDescriptors(), before);
}

TEST_F(PakTest, FoldersDoNotOpenAsFiles) {
    temp_.write("Folder/inside.txt", "x");
    for (bool withReader : {false, true}) {
        std::unique_ptr<PakInterface> reader = withReader ? std::make_unique<PakInterface>() : nullptr;
        // On Linux the C library's fopen opens a folder for reading without complaint, so "r" and
        // "rb" need a check of their own.
        for (const char* mode : {"r", "rb", "r+b", "a"}) {
            PakFilePtr file = Lumo::PakFOpen("folder", mode);
            EXPECT_EQ(file, nullptr) << withReader << " " << mode;
        }
        EXPECT_TRUE(Lumo::PakFileExists("folder")) << "a folder still exists";
        PakFilePtr inside = Lumo::PakFOpen("folder/inside.txt", "rb");
        EXPECT_NE(inside, nullptr);
    }
}

TEST_F(PakTest, DiskFilesInTextModeReadCrLfAsLineFeeds) {
    // Holds CR LF pairs, a lone carriage return between "cd" and "e", and an empty line.
    temp_.write("text.txt", "ab\r\ncd\re\r\n\r\n");
    // Reads the file line by line, then goes back and reads it character by character. The last
    // element is that second reading, so both ways are compared in one list.
    auto lines = [](const char* mode) {
        std::vector<std::string> out;
        PakFilePtr file = Lumo::PakFOpen("text.txt", mode);
        char line[16];
        while (Lumo::PakFGetS(line, sizeof line, file.get())) out.push_back(line);
        Lumo::PakFSeek(file.get(), 0, SEEK_SET);
        std::string chars;
        for (int c; (c = Lumo::PakFGetC(file.get())) != -1;) chars += static_cast<char>(c);
        out.push_back(chars);
        return out;
    };
    using Lines = std::vector<std::string>;
    // Text mode drops a carriage return in front of a line feed; the lone one in "cd\re" stays.
    const Lines text = {"ab\n", "cd\re\n", "\n", "ab\ncd\re\n\n"};
    const Lines binary = {"ab\r\n", "cd\re\r\n", "\r\n", "ab\r\ncd\re\r\n\r\n"};
    for (bool withReader : {false, true}) {
        std::unique_ptr<PakInterface> reader = withReader ? std::make_unique<PakInterface>() : nullptr;
        EXPECT_EQ(lines("r"), text) << withReader;
        EXPECT_EQ(lines("rt"), text) << withReader;
        EXPECT_EQ(lines("rb"), binary) << withReader;
    }
}

TEST_F(PakTest, ManyEntriesAllOpen) {
    Lumo::PakWriter writer;
    for (int i = 0; i < 500; ++i)
        ASSERT_TRUE(writer.AddFile("dir" + std::to_string(i % 7) + "\\file" + std::to_string(i) + ".dat",
                                   media_test::Bytes(std::to_string(i * 31))));
    ASSERT_TRUE(writer.Write(temp_.file("many.pak")));
    PakInterface reader;
    ASSERT_TRUE(reader.AddArchive("many.pak"));
    // The 500 files and the entry for the archive's own name.
    EXPECT_EQ(reader.EntryCount(), 501u);
    // Every 37th file is opened, with case and separator changed from the stored name. For i = 37
    // that is DIR2/FILE37.DAT, holding 37 * 31 = 1147.
    for (int i = 0; i < 500; i += 37)
        EXPECT_EQ(ReadAll(reader, "DIR" + std::to_string(i % 7) + "/FILE" + std::to_string(i) + ".DAT"),
                  std::to_string(i * 31));
}

}  // namespace
