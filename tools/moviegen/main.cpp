// moviegen: makes the logo movie of the content, an Ogg Theora file, from a picture.
//
//     moviegen <picture> <out.ogv>
//
// The movie is 800 x 600 pixels, the game's window, 12 frames a second, 48 frames
// (LogoFrames.h): the logo screen shows it at its own size, so the picture keeps its pixels and
// its place. The picture is read with the game's own loaders; a larger one is shrunk to fit the
// frame. The encoder runs on one thread with a fixed stream number and no time in its headers,
// so the same picture gives the same bytes on every build.
#include <ogg/ogg.h>
#include <theora/theoraenc.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "framework/media/ImageLib.h"
#include "tools/moviegen/LogoFrames.h"
#include "tools/tool_output/OutputFile.h"

namespace {

constexpr int kWidth = 800;  // the picture; a multiple of 16, the whole coded width
constexpr int kHeight = 600;
constexpr int kCodedHeight = 608;  // the next multiple of 16: the rows below the picture repeat its last
constexpr int kRate = 12;
constexpr int kFrames = 48;
constexpr int kQuality = 48;  // of 63
constexpr int kStreamSerial = 0x48617276;

struct Failure {
    std::string message;
};

std::uint8_t Clamp(int value) { return static_cast<std::uint8_t>(value < 0 ? 0 : value > 255 ? 255 : value); }

// ITU-R BT.601 video range, whole numbers; chroma is the mean of each 2 x 2 block.
struct Planes {
    std::vector<std::uint8_t> y, cb, cr;
};

Planes ToYCbCr(const std::vector<std::uint32_t>& argb)
{
    Planes planes;
    planes.y.resize(static_cast<std::size_t>(kWidth) * kCodedHeight);
    planes.cb.resize(static_cast<std::size_t>(kWidth / 2) * (kCodedHeight / 2));
    planes.cr.resize(planes.cb.size());
    auto rgb = [&](int x, int y, int& r, int& g, int& b) {
        const std::uint32_t pixel = argb[static_cast<std::size_t>(std::min(y, kHeight - 1)) * kWidth + x];
        r = static_cast<int>((pixel >> 16) & 0xFF);
        g = static_cast<int>((pixel >> 8) & 0xFF);
        b = static_cast<int>(pixel & 0xFF);
    };
    for (int y = 0; y < kCodedHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            int r, g, b;
            rgb(x, y, r, g, b);
            planes.y[static_cast<std::size_t>(y) * kWidth + x] = Clamp(((66 * r + 129 * g + 25 * b + 128) >> 8) + 16);
        }
    }
    for (int y = 0; y < kCodedHeight / 2; ++y) {
        for (int x = 0; x < kWidth / 2; ++x) {
            int cb = 0, cr = 0;
            for (int dy = 0; dy < 2; ++dy) {
                for (int dx = 0; dx < 2; ++dx) {
                    int r, g, b;
                    rgb(2 * x + dx, 2 * y + dy, r, g, b);
                    cb += ((-38 * r - 74 * g + 112 * b + 128) >> 8) + 128;
                    cr += ((112 * r - 94 * g - 18 * b + 128) >> 8) + 128;
                }
            }
            planes.cb[static_cast<std::size_t>(y) * (kWidth / 2) + x] = Clamp((cb + 2) / 4);
            planes.cr[static_cast<std::size_t>(y) * (kWidth / 2) + x] = Clamp((cr + 2) / 4);
        }
    }
    return planes;
}

class TheoraWriter {
public:
    TheoraWriter()
    {
        th_info info;
        th_info_init(&info);
        info.frame_width = info.pic_width = kWidth;
        info.frame_height = kCodedHeight;
        info.pic_height = kHeight;
        info.pic_x = info.pic_y = 0;  // the picture is the frame's top rows
        info.fps_numerator = kRate;
        info.fps_denominator = 1;
        info.aspect_numerator = info.aspect_denominator = 1;
        info.colorspace = TH_CS_UNSPECIFIED;
        info.pixel_fmt = TH_PF_420;
        info.target_bitrate = 0;
        info.quality = kQuality;
        encoder_ = th_encode_alloc(&info);
        th_info_clear(&info);
        if (!encoder_)
            throw Failure{"the Theora encoder cannot be started"};
        ogg_stream_init(&stream_, kStreamSerial);

        th_comment comment;
        th_comment_init(&comment);
        ogg_packet packet;
        bool first = true;
        while (th_encode_flushheader(encoder_, &comment, &packet) > 0) {
            ogg_stream_packetin(&stream_, &packet);
            // The identification header stands alone on the stream's first page.
            if (first)
                Flush();
            first = false;
        }
        Flush();
        th_comment_clear(&comment);
    }
    ~TheoraWriter()
    {
        th_encode_free(encoder_);
        ogg_stream_clear(&stream_);
    }

    void Add(const std::vector<std::uint32_t>& frame, bool last)
    {
        Planes planes = ToYCbCr(frame);
        th_ycbcr_buffer buffer;
        buffer[0] = {kWidth, kCodedHeight, kWidth, planes.y.data()};
        buffer[1] = {kWidth / 2, kCodedHeight / 2, kWidth / 2, planes.cb.data()};
        buffer[2] = {kWidth / 2, kCodedHeight / 2, kWidth / 2, planes.cr.data()};
        if (th_encode_ycbcr_in(encoder_, buffer) != 0)
            throw Failure{"the Theora encoder refused a frame"};
        ogg_packet packet;
        while (th_encode_packetout(encoder_, last ? 1 : 0, &packet) > 0) {
            ogg_stream_packetin(&stream_, &packet);
            ogg_page page;
            while (ogg_stream_pageout(&stream_, &page) > 0)
                Append(page);
        }
        if (last)
            Flush();
    }

    const std::string& Bytes() const { return bytes_; }

private:
    void Append(const ogg_page& page)
    {
        bytes_.append(reinterpret_cast<const char*>(page.header), static_cast<std::size_t>(page.header_len));
        bytes_.append(reinterpret_cast<const char*>(page.body), static_cast<std::size_t>(page.body_len));
    }
    void Flush()
    {
        ogg_page page;
        while (ogg_stream_flush(&stream_, &page) > 0)
            Append(page);
    }

    th_enc_ctx* encoder_ = nullptr;
    ogg_stream_state stream_;
    std::string bytes_;
};

void MakeMovie(const std::string& input, const std::string& output)
{
    const Lumo::ImagePtr image = Lumo::LoadImageByName(input, false);
    if (!image)
        throw Failure{input + ": not a picture the game's loaders read"};
    moviegen::Picture picture;
    picture.width = image->GetWidth();
    picture.height = image->GetHeight();
    const std::uint32_t* bits = image->GetBits();
    picture.argb.assign(bits, bits + static_cast<std::size_t>(picture.width) * picture.height);
    picture = moviegen::FitPicture(picture, kWidth, kHeight);

    TheoraWriter writer;
    for (int index = 0; index < kFrames; ++index)
        writer.Add(moviegen::LogoFrame(picture, index, kFrames, kWidth, kHeight), index == kFrames - 1);
    if (!tool_output::WriteOutput(output, writer.Bytes()))
        throw Failure{output + ": cannot be written"};
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: moviegen <picture> <out.ogv>\n");
        return 2;
    }
    try {
        MakeMovie(argv[1], argv[2]);
    } catch (const Failure& failure) {
        std::fprintf(stderr, "moviegen: %s\n", failure.message.c_str());
        return 1;
    }
    return 0;
}
