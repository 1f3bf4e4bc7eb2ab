// Buffered file streams: writing and reading through standard streams, putback, seeking and
// telling, unbuffered use, foreign descriptors and failed closes.
#include <gtest/gtest.h>

#include <cerrno>
#include <istream>
#include <ostream>
#include <string>

#include "foundation/file_buf.h"
#include "tests/foundation/foundation_test_support.h"
#include "tests/support/temp_folder.h"

namespace {

using foundation_test::read_file;
using namespace tovek::io;

TEST(FileBuf, WritesAndReadsBackThroughStandardStreams) {
    test_support::TempFolder temp;
    const std::string path = temp.file("data.bin");
    std::string big;
    // The letters repeat every 26 bytes, so a block written out of place usually shows up in the
    // comparison as well as one that is lost.
    for (int i = 0; i < 20000; ++i) big += static_cast<char>('a' + i % 26);
    {
        FileBuf buffer;
        // As with the standard file buffer, open() and close() return the buffer itself on success
        // and null on failure.
        ASSERT_EQ(buffer.open(path, mode_out | mode_trunc | mode_binary), &buffer);
        EXPECT_STREQ(buffer.file_name(), path.c_str());
        std::ostream out(&buffer);
        out << "head " << 42 << '\n' << big;
        ASSERT_TRUE(out.good());
        // The file is compared only after the close, since the last characters may still be in the
        // buffer until then.
        EXPECT_EQ(buffer.close(), &buffer);
    }
    EXPECT_EQ(read_file(path), "head 42\n" + big);

    FileBuf buffer;
    ASSERT_TRUE(buffer.open(path, mode_in | mode_binary));
    std::istream in(&buffer);
    std::string word;
    int number = 0;
    in >> word >> number;
    EXPECT_EQ(word, "head");
    EXPECT_EQ(number, 42);
    // Reading the number stops in front of the line feed without taking it. This call removes it,
    // so that what remains is exactly the long text.
    in.get();
    // These iterators deliver every character, white space included. The extra parentheses keep
    // the line from being parsed as a function declaration.
    std::string rest((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(rest, big);
}

TEST(FileBuf, EightCharactersCanBePutBackAtTheStartTheNinthFails) {
    test_support::TempFolder temp;
    FileBuf buffer;
    ASSERT_TRUE(buffer.open(temp.write("p.txt", "xyz"), mode_in));
    ASSERT_EQ(buffer.sgetc(), 'x');  // a fresh get area, positioned at its start
    const std::string back = "12345678";
    // Characters put back are read in reverse order, so '8' goes first and '1' last, and reading
    // then gives "12345678" followed by the file's "xyz".
    for (auto it = back.rbegin(); it != back.rend(); ++it) {
        EXPECT_EQ(buffer.sputbackc(*it), *it);
    }
    // The refused ninth character must also leave the other eight and the file's data intact, as
    // the read below confirms.
    EXPECT_EQ(buffer.sputbackc('9'), std::char_traits<char>::eof());
    std::string read;
    for (int c = buffer.sbumpc(); c != std::char_traits<char>::eof(); c = buffer.sbumpc()) read += static_cast<char>(c);
    EXPECT_EQ(read, "12345678xyz");
}

TEST(FileBuf, PuttingBackTheSameCharacterOnlyMovesBack) {
    test_support::TempFolder temp;
    FileBuf buffer;
    ASSERT_TRUE(buffer.open(temp.write("p.txt", "abc"), mode_in));
    EXPECT_EQ(buffer.sbumpc(), 'a');
    EXPECT_EQ(buffer.sbumpc(), 'b');
    // This is the character just read, so the position only steps back and nothing is stored.
    EXPECT_EQ(buffer.sputbackc('b'), 'b');
    EXPECT_EQ(buffer.sungetc(), 'a');
    EXPECT_EQ(buffer.sputbackc('z'), 'z');  // at the start: into the putback area
    EXPECT_EQ(buffer.sbumpc(), 'z');
    // The 'z' went in front of the file's data, not over it, so 'a' and 'b' still follow.
    EXPECT_EQ(buffer.sbumpc(), 'a');
    EXPECT_EQ(buffer.sbumpc(), 'b');
}

TEST(FileBuf, SeeksAndTellsInBinaryFiles) {
    test_support::TempFolder temp;
    FileBuf buffer;
    ASSERT_TRUE(buffer.open(temp.write("s.bin", "0123456789"), mode_in | mode_binary));
    std::istream in(&buffer);
    EXPECT_EQ(in.get(), '0');
    EXPECT_EQ(in.get(), '1');
    // The position told is the reader's, two characters in, however far the buffer has read ahead
    // in the file.
    EXPECT_EQ(in.tellg(), 2);
    // Two characters were read, so three further on is offset 5. The later seek to two before the
    // end of ten bytes is offset 8.
    in.seekg(3, std::ios::cur);
    EXPECT_EQ(in.get(), '5');
    in.seekg(-2, std::ios::end);
    EXPECT_EQ(in.get(), '8');
    in.seekg(1);
    EXPECT_EQ(in.get(), '1');
    EXPECT_EQ(in.tellg(), 2);
    // A position before the start is refused, and the stream reports it through its fail bit.
    in.seekg(-5, std::ios::beg);
    EXPECT_TRUE(in.fail());
}

TEST(FileBuf, TextFilesSeekOnlyByOffsetZero) {
    test_support::TempFolder temp;
    FileBuf buffer;
    ASSERT_TRUE(buffer.open(temp.write("t.txt", "ab\r\ncd"), mode_in));
    std::istream in(&buffer);
    std::string line;
    std::getline(in, line);
    EXPECT_EQ(line, "ab");
    // Positions count bytes in the file: "ab" and both line-end characters make 4, although the
    // reader was given only three characters for them.
    EXPECT_EQ(in.tellg(), 4);
    in.seekg(1, std::ios::cur);
    EXPECT_TRUE(in.fail());
    // Needed before the next seek, because a stream in a failed state ignores seekg().
    in.clear();
    in.seekg(0, std::ios::beg);
    std::getline(in, line);
    EXPECT_EQ(line, "ab");
}

TEST(FileBuf, InputAndOutputNeedASeekBetweenThem) {
    test_support::TempFolder temp;
    const std::string path = temp.write("rw.bin", "abcdef");
    {
        FileBuf buffer;
        ASSERT_TRUE(buffer.open(path, mode_in | mode_out | mode_binary));
        // This read puts the buffer into input mode, so the write that follows is refused.
        EXPECT_EQ(buffer.sbumpc(), 'a');
        EXPECT_EQ(buffer.sputc('X'), std::char_traits<char>::eof());
        EXPECT_EQ(buffer.pubseekoff(0, std::ios::cur), 1);  // a tell stays within the get area
        EXPECT_EQ(buffer.sputc('X'), std::char_traits<char>::eof());
        // The offset is the one just told, but this call is a real seek: it ends input mode and
        // makes output possible at offset 1.
        EXPECT_EQ(buffer.pubseekpos(1), 1);
        EXPECT_EQ(buffer.sputc('X'), 'X');
        // The same rule applies the other way round: after output a seek is needed before reading,
        // and the written 'X' must be visible to that reading.
        EXPECT_EQ(buffer.pubseekpos(0), 0);
        EXPECT_EQ(buffer.sbumpc(), 'a');
        EXPECT_EQ(buffer.sbumpc(), 'X');
    }
    EXPECT_EQ(read_file(path), "aXcdef");
}

TEST(FileBuf, UnbufferedUseAndLateBufferChanges) {
    test_support::TempFolder temp;
    const std::string path = temp.file("u.txt");
    {
        FileBuf buffer;
        // A null buffer of size zero, given before the open, asks for unbuffered use.
        ASSERT_EQ(buffer.pubsetbuf(nullptr, 0), &buffer);
        ASSERT_TRUE(buffer.open(path, mode_out | mode_trunc));
        std::ostream out(&buffer);
        out << "line one\n";
        EXPECT_EQ(read_file(path), "line one\n");  // nothing waits in a buffer
        EXPECT_EQ(buffer.pubsetbuf(nullptr, 0), nullptr);  // too late after the first output
    }
    FileBuf buffer;
    // Five bytes cannot hold the nine in the file, so the reading has to go through more than one
    // fill.
    char storage[5];
    ASSERT_EQ(buffer.pubsetbuf(storage, sizeof storage), &buffer);
    ASSERT_TRUE(buffer.open(path, mode_in));
    std::istream in(&buffer);
    std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(all, "line one\n");
}

TEST(FileBuf, CharactersAvailableAreTheBytesLeft) {
    test_support::TempFolder temp;
    FileBuf buffer;
    // With no file open the answer is -1, which is distinct from an open file with nothing left.
    EXPECT_EQ(buffer.in_avail(), -1);
    ASSERT_TRUE(buffer.open(temp.write("a.bin", "0123456789"), mode_in | mode_binary));
    // Nothing has been read yet, so the count has to include bytes still in the file and not just
    // those in the get area.
    EXPECT_EQ(buffer.in_avail(), 10);
    buffer.sbumpc();
    EXPECT_EQ(buffer.in_avail(), 9);
}

TEST(FileBuf, AForeignDescriptorSurvivesTheBuffer) {
    test_support::TempFolder temp;
    const std::string path = temp.write("f.txt", "abc");
    platform::File owner = platform::File::open(path, platform::Access::Read, platform::Disposition::OpenExisting);
    ASSERT_TRUE(owner.valid());
    {
        // The buffer only borrows the descriptor, which owner keeps and must still be able to use
        // afterwards.
        FileBuf buffer(owner.descriptor(), mode_in);
        // A buffer given a descriptor knows no path, and its name is then an empty string rather
        // than null.
        EXPECT_STREQ(buffer.file_name(), "");
        EXPECT_EQ(buffer.sbumpc(), 'a');
        EXPECT_EQ(buffer.close(), &buffer);
    }
    {
        FileBuf buffer(owner.descriptor(), mode_in);  // destroyed without a close
    }
    // The buffer shares the file position with owner and has moved it by reading, so owner must
    // rewind before it can read 'a'.
    owner.seek(0, platform::SeekOrigin::Begin);
    char c = 0;
    EXPECT_EQ(owner.read(&c, 1), 1);
    EXPECT_EQ(c, 'a');
}

TEST(FileBuf, AFailedOpenKeepsTheSystemError) {
    test_support::TempFolder temp;
    FileBuf buffer;
    EXPECT_EQ(buffer.open(temp.file("missing.bin"), mode_in | mode_binary), nullptr);
    ASSERT_NE(buffer.error_info(), nullptr);
    char text[256];
    buffer.error_info()->format(text, sizeof text);
    EXPECT_STREQ(text, "No such file or directory");
}

// The last buffered bytes that cannot be written make the close a failure.
TEST(FileBuf, ACloseThatLosesBufferedBytesFails) {
    FileBuf buffer;
    // On Linux this device opens normally but fails every write for lack of space, so the error
    // appears only when buffered bytes are sent out.
    ASSERT_TRUE(buffer.open("/dev/full", mode_out));
    std::ostream out(&buffer);
    out << "pending";
    EXPECT_TRUE(out.good());  // still in the buffer
    EXPECT_EQ(buffer.close(), nullptr);
    // Even a failed close leaves the buffer closed; the null result is the only sign of the lost
    // bytes.
    EXPECT_FALSE(buffer.is_open());
}

TEST(FileBuf, AFailedWriteStopsFurtherOutputUntilASeek) {
    FileBuf buffer;
    ASSERT_TRUE(buffer.open("/dev/full", mode_out));
    std::ostream out(&buffer);
    // The flush forces the single byte out at once, so the failure happens here and not at the
    // close.
    out << "x" << std::flush;
    EXPECT_TRUE(out.bad());
    EXPECT_TRUE(buffer.in_error_mode());
    EXPECT_EQ(buffer.sputc('y'), std::char_traits<char>::eof());
    // Only the end of the error mode matters here. Writes to this device would go on failing after
    // the seek.
    buffer.pubseekoff(0, std::ios::beg);
    EXPECT_FALSE(buffer.in_error_mode());
}

}  // namespace
