// Object streams over files: opening and the header, failures that name the file, a fresh
// registry for every file, legacy files, and the safe replacement of output files.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "foundation/file_stream.h"
#include "tests/foundation/foundation_test_support.h"
#include "tests/foundation/stream_test_support.h"
#include "tests/support/temp_folder.h"

namespace {

using namespace stream_test;
using tovek::io::Failure;
using tovek::io::IFStream;
using tovek::io::OFStream;
using tovek::io::state_eof;
using tovek::io::state_failed;

std::vector<std::string> folder_entries(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

class FileStreamTest : public ::testing::Test {
protected:
    test_support::TempFolder temp;
    std::string path = temp.file("user.dat");
};

TEST_F(FileStreamTest, WhatOneFileStreamWritesTheOtherReads) {
    Ptr<Note> shared(new Note(3, "shared", L"\u00e9"));
    {
        OFStream out(path);
        EXPECT_TRUE(out.is_open());
        out << std::int32_t(1) << std::string("name") << shared << shared;
        out.close();
        EXPECT_FALSE(out.is_open());
        EXPECT_TRUE(out.good());
    }
    IFStream in(path);
    EXPECT_TRUE(in.is_open());
    EXPECT_EQ(in.header_size(), 21);
    std::int32_t version = 0;
    std::string name;
    Ptr<Note> first;
    Ptr<Note> second;
    in >> version >> name >> first >> second;
    EXPECT_TRUE(in.good());
    EXPECT_EQ(version, 1);
    EXPECT_EQ(name, "name");
    ASSERT_TRUE(first);
    EXPECT_EQ(first.pointer(), second.pointer());
    EXPECT_EQ(first->wide, L"\u00e9");
}

TEST_F(FileStreamTest, OutputWithTruncationReplacesTheFileKeepsTheOldOneAsBakAndLeavesNoTemporaryFile) {
    temp.write("user.dat", "old contents, longer than the new stream will be");
    {
        OFStream out(path, tovek::io::mode_out | tovek::io::mode_trunc);
        out << std::int32_t(7);
    }
    EXPECT_EQ(foundation_test::read_file(path), Bytes().header().i32(7).str());
    EXPECT_EQ(temp.read("user.dat.bak"), "old contents, longer than the new stream will be");
    EXPECT_EQ(folder_entries(temp.path()), (std::vector<std::string>{"user.dat", "user.dat.bak"}));
}

TEST_F(FileStreamTest, OutputWithoutTruncationWritesOverTheOldContentsFromTheStart) {
    temp.write("user.dat", std::string(30, 'x'));
    {
        OFStream out(path, tovek::io::mode_out);
        out << std::int32_t(1);
    }
    EXPECT_EQ(foundation_test::read_file(path), Bytes().header().i32(1).raw(std::string(5, 'x')).str());
}

TEST_F(FileStreamTest, AMissingInputFileRaisesAFailureNamingTheFileAndTheReason) {
    try {
        IFStream in(path);
        FAIL() << "no failure";
    } catch (const Failure& failure) {
        EXPECT_EQ(std::string(failure.what()), "No such file or directory ('" + path + "')");
    }
    IFStream quiet(path, tovek::io::mode_in, 0);
    EXPECT_FALSE(quiet.is_open());
    EXPECT_TRUE(quiet.failed());
    std::int32_t value = 5;
    quiet >> value;
    EXPECT_EQ(value, 5);
}

// A checked output file keeps its check beside it; an input file that no longer matches its
// check is refused at opening, whatever its bytes would read as. A file without a check is read
// unchecked.
TEST_F(FileStreamTest, ACheckedFileThatNoLongerMatchesItsCheckIsRefusedAtOpening) {
    {
        OFStream out(path, tovek::io::mode_out | tovek::io::mode_trunc | tovek::io::mode_checked);
        out << std::int32_t(12) << std::string("name");
        out.close();
    }
    EXPECT_EQ(folder_entries(temp.path()), (std::vector<std::string>{"user.dat", "user.dat.check"}));
    {
        IFStream in(path);
        std::int32_t day = 0;
        in >> day;
        EXPECT_EQ(day, 12);
    }
    std::string bytes = temp.read("user.dat");
    bytes[21] ^= 0x04;  // the day 12 reads as 8: a record that would load as sound
    temp.write("user.dat", bytes);
    try {
        IFStream in(path);
        FAIL() << "no failure";
    } catch (const Failure& failure) {
        EXPECT_NE(std::string(failure.what()).find("do not match its check"), std::string::npos) << failure.what();
        EXPECT_NE(std::string(failure.what()).find(path), std::string::npos) << failure.what();
    }
    std::filesystem::remove(path + ".check");
    IFStream unchecked(path);
    std::int32_t day = 0;
    unchecked >> day;
    EXPECT_EQ(day, 8);

    OFStream plain(temp.file("plain.dat"));
    plain << std::int32_t(1);
    plain.close();
    EXPECT_FALSE(temp.exists("plain.dat.check")) << "only a checked stream writes a check";
}

TEST_F(FileStreamTest, AnOutputFileInAMissingFolderRaisesAtOpening) {
    const std::string missing = temp.file("no/such/folder/user.dat");
    try {
        OFStream out(missing);
        FAIL() << "no failure";
    } catch (const Failure& failure) {
        EXPECT_EQ(std::string(failure.what()), "No such file or directory ('" + missing + "')");
    }
}

TEST_F(FileStreamTest, ReadFailuresNameTheFile) {
    temp.write("user.dat", Bytes().header().raw("\x01\x02").str());
    IFStream in(path);
    std::int32_t value = 0;
    try {
        in >> value;
        FAIL() << "no failure";
    } catch (const Failure& failure) {
        EXPECT_EQ(std::string(failure.what()), "i/o error ('" + path + "')");
    }
    EXPECT_EQ(in.state(), state_eof | state_failed);
}

// The game names its files with mixed separators ("data\\Tovek\\Harvora/..."); a failure's
// text reaches a player's message box and names the file as the system does.
TEST_F(FileStreamTest, FailuresNameAFileGivenWithBackslashesAsTheSystemDoes) {
    const auto with_backslashes = [](std::string name) {
        std::replace(name.begin() + 1, name.end(), '/', '\\');  // the root stays absolute
        return name;
    };
    temp.write("user.dat", Bytes().header().raw("\x01\x02").str());
    const std::string mixed = with_backslashes(path);
    const std::string missing = temp.file("missing.dat");
    const std::string mixed_missing = with_backslashes(missing);
    const auto failure_text = [](auto&& work) -> std::string {
        try {
            work();
        } catch (const Failure& failure) {
            return failure.what();
        }
        return "no failure";
    };
    EXPECT_EQ(failure_text([&] { IFStream in(mixed_missing); }), "No such file or directory ('" + missing + "')");
    IFStream in(mixed);
    std::int32_t value = 0;
    EXPECT_EQ(failure_text([&] { in >> value; }), "i/o error ('" + path + "')");
}

TEST_F(FileStreamTest, EveryFileOpenedStartsWithEmptyRegistryTables) {
    const std::string first = temp.write("first.dat", Bytes().header().i32(2).new_factory(note_name).i32(13).raw(note_body(1, "a")).str());
    const std::string second = temp.write("second.dat", Bytes().header().i32(2).i32(1).str());
    IFStream in(first);
    std::unique_ptr<Object> object(in.read_object());
    ASSERT_NE(object, nullptr);
    in.open(second);
    try {
        in.read_object();
        FAIL() << "a class of the first file was known in the second";
    } catch (const Failure& failure) {
        EXPECT_EQ(std::string(failure.what()),
                  "Invalid factory id (1) while loading object. There are 0 factories loaded at this time. ('" + second + "')");
    }
}

TEST_F(FileStreamTest, AShortFileWithoutTheMagicIsReadAsALegacyStreamFromItsFirstByte) {
    temp.write("user.dat", "0123456789");
    IFStream in(path);
    EXPECT_TRUE(in.good());
    EXPECT_EQ(in.tellg(), 0);
    EXPECT_EQ(in.header_size(), 0);
    std::int32_t value = 0;
    in >> value;
    EXPECT_EQ(value, 0x33323130);
}

TEST_F(FileStreamTest, AStreamThatFailedWhileWritingLeavesTheOldFile) {
    temp.write("user.dat", "previous save");
    {
        OFStream out(path);
        Faulty faulty;
        EXPECT_THROW(out.write_object(&faulty), std::runtime_error);
        out.close();  // the failure was already reported: closing keeps the old file quietly
        EXPECT_FALSE(out.is_open());
    }
    {
        OFStream out(path);
        out.exceptions(0);
        out.set_state(state_failed);
    }  // destroyed while failed
    EXPECT_EQ(temp.read("user.dat"), "previous save");
    EXPECT_EQ(folder_entries(temp.path()), (std::vector<std::string>{"user.dat"}));
}

// A save left half-way by an exception of the caller's own (the stream itself still good)
// must not replace the previous save with the part written so far. An output stream opened
// while an exception was already passing (in a destructor, say) still saves on destruction.
TEST_F(FileStreamTest, AStreamLeftByAnExceptionKeepsTheOldFile) {
    temp.write("user.dat", "previous save");
    try {
        OFStream out(path);
        out << std::int32_t(1);
        throw std::runtime_error("the caller's own failure");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(temp.read("user.dat"), "previous save");
    EXPECT_EQ(folder_entries(temp.path()), (std::vector<std::string>{"user.dat"}));

    struct SavesWhenDestroyed {
        std::string file;
        ~SavesWhenDestroyed() {
            OFStream out(file);
            out << std::int32_t(2);
        }
    };
    try {
        SavesWhenDestroyed saver{path};
        throw std::runtime_error("unwinding");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(foundation_test::read_file(path), Bytes().header().i32(2).str());
}

TEST_F(FileStreamTest, AFailedCloseReachesTheStreamState) {
    const std::string folder = temp.file("saves");
    std::filesystem::create_directory(folder);
    const std::string save = folder + "/game.dat";
    OFStream out(save);
    out << std::string("progress");
    std::filesystem::remove_all(folder);  // the file can no longer be put in place
    EXPECT_THROW(out.close(), Failure);
    EXPECT_TRUE(out.failed());
    EXPECT_FALSE(out.is_open());
    EXPECT_FALSE(std::filesystem::exists(save));
}

TEST_F(FileStreamTest, ReopeningAnOutputStreamClosesTheFirstFile) {
    const std::string other = temp.file("other.dat");
    OFStream out(path);
    out << std::int32_t(1);
    out.open(other);
    out << std::int32_t(2);
    out.close();
    EXPECT_EQ(foundation_test::read_file(path), Bytes().header().i32(1).str());
    EXPECT_EQ(foundation_test::read_file(other), Bytes().header().i32(2).str());
}

// Each file is a stream of its own: an object and a class written into the first file are new
// again in the second, with the same tag and the full class name.
TEST_F(FileStreamTest, EveryOutputFileStartsWithFreshTagsAndFactoryIds) {
    const std::string other = temp.file("other.dat");
    Note note(1, "a");
    Ptr<Note> counted(new Note(2, "b"));
    OFStream out(path);
    out.write_object(&note);
    out << counted;
    out.open(other);
    out.write_object(&note);
    out << counted;
    out.close();
    const std::string expected = Bytes()
                                     .header()
                                     .i32(2)
                                     .new_factory(note_name)
                                     .body(note_body(1, "a"))
                                     .i32(3)
                                     .i32(1)
                                     .body(note_body(2, "b"))
                                     .i32(4)
                                     .new_factory("long")
                                     .i32(4)
                                     .i32(0);
    EXPECT_EQ(foundation_test::read_file(path), expected);
    EXPECT_EQ(foundation_test::read_file(other), expected);
    EXPECT_EQ(counted.use_count(), 1);  // the closed stream holds it no longer
}

TEST_F(FileStreamTest, PathExistsForFilesAndFolders) {
    temp.write("present.txt", "x");
    EXPECT_TRUE(tovek::io::path_exists(temp.file("present.txt")));
    EXPECT_TRUE(tovek::io::path_exists(temp.path()));
    EXPECT_FALSE(tovek::io::path_exists(temp.file("absent.txt")));
}

}  // namespace
