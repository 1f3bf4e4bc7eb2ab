/*
 * Turns ARGB pictures into Theora packets and passes them to OggPages. The constructor starts the
 * encoder and writes the header pages; each Add then pads and converts one picture to planes,
 * encodes it and drains the packets. Only the Add marked last flushes the final page, so the bytes
 * are a whole file after that call. FrameWidth and FrameHeight size both the encoder's frame and
 * the planes, which keeps the two in step.
 */
#include "tools/moviegen/TheoraWriter.h"

#include <algorithm>

namespace moviegen {

namespace {

std::uint8_t Clamp(int value) { return static_cast<std::uint8_t>(value < 0 ? 0 : value > 255 ? 255 : value); }

// ITU-R BT.601 video range, whole numbers; chroma is the mean of each 2 x 2 block.
struct Planes {
    std::vector<std::uint8_t> y, cb, cr;
};

// The coded frame's planes: the rows and columns around the picture repeat its edges.
Planes ToYCbCr(const std::vector<std::uint32_t>& argb, const MovieFormat& format)
{
    const int width = FrameWidth(format);
    const int height = FrameHeight(format);
    const int pictureWidth = format.width;
    const int pictureHeight = format.height;
    Planes planes;
    planes.y.resize(static_cast<std::size_t>(width) * height);
    // The coded frame's sides are multiples of 16, so the halves are exact.
    planes.cb.resize(static_cast<std::size_t>(width / 2) * (height / 2));
    planes.cr.resize(planes.cb.size());
    auto rgb = [&](int x, int y, int& r, int& g, int& b) {
        // With pictureY 8, frame rows 0 to 8 all read picture row 0, and rows below the picture
        // read its last one.
        const int pictureRow = std::clamp(y - format.pictureY, 0, pictureHeight - 1);
        const int pictureColumn = std::clamp(x - format.pictureX, 0, pictureWidth - 1);
        const std::uint32_t pixel = argb[static_cast<std::size_t>(pictureRow) * pictureWidth + pictureColumn];
        r = static_cast<int>((pixel >> 16) & 0xFF);
        g = static_cast<int>((pixel >> 8) & 0xFF);
        b = static_cast<int>(pixel & 0xFF);
    };
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            int r, g, b;
            rgb(x, y, r, g, b);
            // White gives (220 * 255 + 128) >> 8 = 219, plus 16 makes 235; black gives 16.
            planes.y[static_cast<std::size_t>(y) * width + x] = Clamp(((66 * r + 129 * g + 25 * b + 128) >> 8) + 16);
        }
    }
    for (int y = 0; y < height / 2; ++y) {
        for (int x = 0; x < width / 2; ++x) {
            int cb = 0, cr = 0;
            for (int dy = 0; dy < 2; ++dy) {
                for (int dx = 0; dx < 2; ++dx) {
                    int r, g, b;
                    rgb(2 * x + dx, 2 * y + dy, r, g, b);
                    // Each row of factors adds up to 0, so a grey pixel gives exactly 128 in both
                    // planes.
                    cb += ((-38 * r - 74 * g + 112 * b + 128) >> 8) + 128;
                    cr += ((112 * r - 94 * g - 18 * b + 128) >> 8) + 128;
                }
            }
            // Adding 2 before the division rounds the mean of the four samples to the nearest.
            planes.cb[static_cast<std::size_t>(y) * (width / 2) + x] = Clamp((cb + 2) / 4);
            planes.cr[static_cast<std::size_t>(y) * (width / 2) + x] = Clamp((cr + 2) / 4);
        }
    }
    return planes;
}

}  // namespace

int FrameWidth(const MovieFormat& format)
{
    // A height of 600 handled the same way becomes 608; a width of 800 stays as it is.
    return format.frameWidth > 0 ? format.frameWidth : (format.width + 15) / 16 * 16;
}

int FrameHeight(const MovieFormat& format)
{
    return format.frameHeight > 0 ? format.frameHeight : (format.height + 15) / 16 * 16;
}

int GranuleShift(int spacing)
{
    // A spacing of 64 gives 6, 65 gives 7, and 1 or less gives 0. The bound is tested first, so 1
    // is never shifted by 31.
    int shift = 0;
    while (shift < 31 && (1 << shift) < spacing)
        ++shift;
    return shift;
}

TheoraWriter::TheoraWriter(const MovieFormat& format) : format_(format)
{
    th_info info;
    th_info_init(&info);
    info.frame_width = static_cast<ogg_uint32_t>(FrameWidth(format));
    info.frame_height = static_cast<ogg_uint32_t>(FrameHeight(format));
    info.pic_width = static_cast<ogg_uint32_t>(format.width);
    info.pic_height = static_cast<ogg_uint32_t>(format.height);
    info.pic_x = static_cast<ogg_uint32_t>(format.pictureX);
    info.pic_y = static_cast<ogg_uint32_t>(format.pictureY);
    info.fps_numerator = format.rateNumerator;
    info.fps_denominator = format.rateDenominator;
    info.aspect_numerator = info.aspect_denominator = 1;
    info.colorspace = TH_CS_UNSPECIFIED;
    info.pixel_fmt = TH_PF_420;
    // With no target bit rate libtheora encodes by the quality below.
    info.target_bitrate = 0;
    info.quality = format.quality;
    info.keyframe_granule_shift = GranuleShift(format.keyFrameSpacing);
    encoder_ = th_encode_alloc(&info);
    // The encoder keeps its own copy, so the info is released before the check, on failure too.
    th_info_clear(&info);
    if (!encoder_)
        throw std::runtime_error("the Theora encoder cannot be started");
    // libtheora caps this spacing at 1 << the granule shift, which is why GranuleShift rounds up.
    int spacing = format.keyFrameSpacing;
    th_encode_ctl(encoder_, TH_ENCCTL_SET_KEYFRAME_FREQUENCY_FORCE, &spacing, sizeof spacing);

    th_comment comment;
    th_comment_init(&comment);
    ogg_packet packet;
    bool first = true;
    while (th_encode_flushheader(encoder_, &comment, &packet) > 0) {
        pages_.Queue(packet);
        // The identification header stands alone on the stream's first page.
        if (first)
            pages_.Flush();
        first = false;
    }
    // Ends the remaining headers' page, so that the first frame starts on a fresh one as Theora in
    // Ogg requires.
    pages_.Flush();
    th_comment_clear(&comment);
}

TheoraWriter::~TheoraWriter()
{
    th_encode_free(encoder_);
}

void TheoraWriter::Add(const std::vector<std::uint32_t>& argb, bool last, int repeats)
{
    // The count applies to the next frame handed in, so it has to be set before that frame.
    if (repeats > 0) {
        if (th_encode_ctl(encoder_, TH_ENCCTL_SET_DUP_COUNT, &repeats, sizeof repeats) != 0)
            throw std::runtime_error("the Theora encoder refused " + std::to_string(repeats) + " repeated frames");
    }
    Planes planes = ToYCbCr(argb, format_);
    const int width = FrameWidth(format_);
    const int height = FrameHeight(format_);
    th_ycbcr_buffer buffer;
    // Width, height, bytes per row, data: the rows are packed without gaps, and the pointers lead
    // into planes, which must outlive the encoder call.
    buffer[0] = {width, height, width, planes.y.data()};
    buffer[1] = {width / 2, height / 2, width / 2, planes.cb.data()};
    buffer[2] = {width / 2, height / 2, width / 2, planes.cr.data()};
    if (th_encode_ycbcr_in(encoder_, buffer) != 0)
        throw std::runtime_error("the Theora encoder refused a frame");
    ogg_packet packet;
    // One frame can yield several packets: with 3 repeats, the frame's own and three empty ones.
    // All are taken before the next frame goes in, and the last flag marks the final one as the
    // stream's end.
    while (th_encode_packetout(encoder_, last ? 1 : 0, &packet) > 0)
        pages_.Add(packet);
    if (last)
        pages_.Flush();
}

}  // namespace moviegen
