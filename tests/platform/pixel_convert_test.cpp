// Converting rows of pixels to ARGB: every format gives what unpack_pixel gives, pixel by
// pixel, whatever the pitches and alignment of the rows.
#include "platform/pixel_convert.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

namespace {

using namespace platform;

struct NamedFormat {
    const char* name;
    PixelFormat format;
};

// The four display formats with their own loops, and formats that take the table path:
// channels in unusual places and widths (1 to 8 bits), bits outside the masks set.
const NamedFormat formats[] = {
    {"xrgb8888", PixelFormat::xrgb8888()},
    {"xbgr8888", PixelFormat::xbgr8888()},
    {"rgb565", PixelFormat::rgb565()},
    {"rgb555", PixelFormat::rgb555()},
    {"bgr565", {16, 0x001F, 0x07E0, 0xF800}},
    {"rgb444_high", {16, 0xF000, 0x0F00, 0x00F0}},
    {"rgb_1_7_8", {16, 0x8000, 0x7F00, 0x00FF}},
    {"rgbx8888", {32, 0xFF000000, 0x00FF0000, 0x0000FF00}},
    {"rgb_3_3_2_in_32", {32, 0x00E00000, 0x00001C00, 0x00000003}},
};

// A case prints as its name, not byte by byte (its padding and its strings' unused bytes
// are never set).
void PrintTo(const NamedFormat& c, std::ostream* os) { *os << c.name; }

class Converting : public ::testing::TestWithParam<NamedFormat> {};

TEST_P(Converting, EveryPixelAsUnpackPixelGivesIt) {
    const PixelFormat format = GetParam().format;
    const int bytes = format.bytes_per_pixel();
    // Every 16-bit value, or a spread of 32-bit values with every single bit among them.
    std::vector<std::uint32_t> values;
    if (bytes == 2) {
        for (std::uint32_t v = 0; v < 65536; ++v) values.push_back(v);
    } else {
        std::mt19937 random(7);
        for (int b = 0; b < 32; ++b) values.push_back(std::uint32_t{1} << b);
        values.push_back(0);
        values.push_back(0xFFFFFFFFu);
        for (int i = 0; i < 20000; ++i) values.push_back(static_cast<std::uint32_t>(random()));
    }
    // Rows of 257 pixels starting one byte into the buffer, with a pitch that is no multiple
    // of the pixel size: nothing is aligned.
    const int width = 257;
    const int height = static_cast<int>((values.size() + width - 1) / width);
    const int source_pitch = width * bytes + 3;
    std::vector<std::uint8_t> source(1 + static_cast<std::size_t>(source_pitch) * height, 0);
    for (std::size_t i = 0; i < values.size(); ++i) {
        std::uint8_t* p = source.data() + 1 + (i / width) * source_pitch + (i % width) * bytes;
        write_pixel(p, bytes, values[i]);
    }
    const int target_pitch = width * 4 + 6;
    std::vector<std::uint8_t> target(2 + static_cast<std::size_t>(target_pitch) * height, 0xAB);
    PixelConverter(format).to_argb(source.data() + 1, source_pitch, width, height,
                                   reinterpret_cast<std::uint32_t*>(target.data() + 2), target_pitch);
    for (std::size_t i = 0; i < values.size(); ++i) {
        std::uint32_t got;
        std::memcpy(&got, target.data() + 2 + (i / width) * target_pitch + (i % width) * 4, 4);
        ASSERT_EQ(got, unpack_pixel(format, values[i])) << "pixel 0x" << std::hex << values[i];
    }
    // The bytes between the rows are left alone.
    EXPECT_EQ(target[2 + width * 4], 0xAB);
    EXPECT_EQ(target[1], 0xAB);
}

INSTANTIATE_TEST_SUITE_P(Formats, Converting, ::testing::ValuesIn(formats),
                         [](const ::testing::TestParamInfo<NamedFormat>& info) { return std::string(info.param.name); });

}  // namespace
