/*
 * Checks reading through the pak stream, first as typed values and then on the buffer beneath it.
 * The files are plain ones in a temporary folder, written before the stream opens them. Object
 * data may start with a header or go straight to the values, and the stream has to read both.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include "foundation/object_stream.h"
#include "tandry/base/pak_stream.h"
#include "tests/support/temp_folder.h"

namespace {

using tovek::tandry::PakIFStream;
using tovek::tandry::PakIFStreamBuf;

// These two are protected in the standard stream buffer; the using lines let the tests call them
// directly.
class ProbeBuf : public PakIFStreamBuf {
public:
    using PakIFStreamBuf::seekoff;
    using PakIFStreamBuf::xsgetn;
};

TEST(PakStream, ReadsAnObjectStreamWithItsHeader) {
    test_support::TempFolder temp("harvora-pak");
    std::stringbuf bytes;
    {
        // The block ends the writer's life before its bytes are taken for the file.
        tovek::io::OStream out(&bytes);
        out.write_header();
        out << std::int32_t(42) << std::string("frames");
    }
    const std::string file = temp.write("anim.dat", bytes.str());
    PakIFStream in(file);
    ASSERT_TRUE(in.is_open());
    std::int32_t value = 0;
    std::string text;
    in >> value >> text;
    EXPECT_TRUE(in.good());
    EXPECT_EQ(value, 42);
    EXPECT_EQ(text, "frames");
    EXPECT_EQ(in.name(), file);
}

// A file without the header is read from its first byte, which needs a rewind.
TEST(PakStream, ReadsAHeaderlessStreamFromItsStart) {
    test_support::TempFolder temp("harvora-pak");
    // Two 32-bit numbers with the lowest byte first, 7 and 9. Bytes lost while looking for a
    // header would shift both.
    const char raw[] = {7, 0, 0, 0, 9, 0, 0, 0};
    const std::string file = temp.write("legacy.dat", std::string(raw, sizeof raw));
    PakIFStream in(file);
    ASSERT_TRUE(in.is_open());
    std::int32_t first = 0, second = 0;
    in >> first >> second;
    EXPECT_FALSE(in.failed());
    EXPECT_EQ(first, 7);
    EXPECT_EQ(second, 9);
}

TEST(PakStream, MissingFileIsNotOpen) {
    PakIFStream in("no/such/file.dat");
    EXPECT_FALSE(in.is_open());
    PakIFStream empty;
    EXPECT_FALSE(empty.is_open());
}

TEST(PakStream, BufferSeeksAndShortReads) {
    test_support::TempFolder temp("harvora-pak");
    const std::string file = temp.write("six.bin", "abcdefghij");
    ProbeBuf buffer;
    ASSERT_TRUE(buffer.open(file));
    EXPECT_EQ(buffer.seekoff(0, std::ios_base::end, std::ios_base::in), std::streampos(10));
    EXPECT_EQ(buffer.seekoff(4, std::ios_base::beg, std::ios_base::in), std::streampos(4));
    char data[10] = {};
    // Reading from offset 4 moves the position to 7, which leaves the three bytes the next read
    // runs short on.
    EXPECT_EQ(buffer.xsgetn(data, 3), 3);
    EXPECT_EQ(std::string(data, 3), "efg");
    // Only three bytes are left: a read of four yields nothing and still goes to the end.
    EXPECT_EQ(buffer.xsgetn(data, 4), 0);
    EXPECT_EQ(buffer.seekoff(0, std::ios_base::cur, std::ios_base::in), std::streampos(10));
    EXPECT_EQ(buffer.xsgetn(data, 1), 0);
    // Seeking back works after the end was reached, so the eof below does not come from the
    // position.
    EXPECT_EQ(buffer.pubseekpos(2), std::streampos(2));
    EXPECT_EQ(buffer.sgetc(), std::char_traits<char>::eof());  // no single-character reads
    buffer.close();
    EXPECT_FALSE(buffer.is_open());
}

// A buffer that goes while it holds a file closes it: the stream is not the only way to let go.
TEST(PakStream, BufferClosesTheFileItStillHolds) {
    test_support::TempFolder temp("harvora-pak");
    const std::string file = temp.write("one.bin", "a");
    // Counts the process's open descriptors. The one used for listing the folder is counted on
    // each call, so it cancels out when counts are compared.
    const auto openDescriptors = [] {
        return std::distance(std::filesystem::directory_iterator("/proc/self/fd"), {});
    };
    const auto before = openDescriptors();
    {
        // There is no call to close: the count after the block can return to its old value only
        // through the destructor.
        PakIFStreamBuf buffer;
        ASSERT_TRUE(buffer.open(file));
        EXPECT_EQ(openDescriptors(), before + 1);
    }
    EXPECT_EQ(openDescriptors(), before);
}

}  // namespace
