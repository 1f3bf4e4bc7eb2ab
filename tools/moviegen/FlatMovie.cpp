#include "tools/moviegen/FlatMovie.h"

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <vector>

namespace moviegen {

namespace {

// Every Huffman table of the stream gives each of the 32 tokens the five bits of its own number,
// so a frame's tokens can be written without the encoder.
constexpr int kTokenBits = 5;
// The token that ends the blocks of a run, with 12 bits of run length; a length of 0 ends every
// block left in the frame.
constexpr unsigned kEndOfBlocksRunToken = 6;

// A packet's bytes, written most significant bit first as the stream's headers and frames are.
class Bits {
public:
    Bits() { oggpackB_writeinit(&buffer_); }
    ~Bits() { oggpackB_writeclear(&buffer_); }
    Bits(const Bits&) = delete;
    Bits& operator=(const Bits&) = delete;

    void Put(unsigned long value, int bits) { oggpackB_write(&buffer_, value, bits); }
    void PutText(const char* text)
    {
        for (; *text != '\0'; ++text)
            Put(static_cast<unsigned char>(*text), 8);
    }
    // The packet, which stays valid while this lives.
    ogg_packet Packet(ogg_int64_t granule, ogg_int64_t number, bool last)
    {
        ogg_packet packet{};
        packet.packet = oggpackB_get_buffer(&buffer_);
        packet.bytes = oggpackB_bytes(&buffer_);
        packet.b_o_s = number == 0 ? 1 : 0;
        packet.e_o_s = last ? 1 : 0;
        packet.granulepos = granule;
        packet.packetno = number;
        return packet;
    }

private:
    oggpack_buffer buffer_;
};

// The identification header, the stream's first packet: the sizes, the picture's place (from the
// left and from the bottom), the rate, the quality and the granule shift.
void PutIdentification(Bits& bits, const MovieFormat& format, int granuleShift)
{
    const int frameWidth = FrameWidth(format);
    const int frameHeight = FrameHeight(format);
    bits.Put(0x80, 8);
    bits.PutText("theora");
    bits.Put(3, 8);  // the bitstream's version, 3.2.1
    bits.Put(2, 8);
    bits.Put(1, 8);
    bits.Put(static_cast<unsigned long>(frameWidth / 16), 16);
    bits.Put(static_cast<unsigned long>(frameHeight / 16), 16);
    bits.Put(static_cast<unsigned long>(format.width), 24);
    bits.Put(static_cast<unsigned long>(format.height), 24);
    bits.Put(static_cast<unsigned long>(format.pictureX), 8);
    bits.Put(static_cast<unsigned long>(frameHeight - format.height - format.pictureY), 8);
    bits.Put(format.rateNumerator, 32);
    bits.Put(format.rateDenominator, 32);
    bits.Put(1, 24);  // square pixels
    bits.Put(1, 24);
    bits.Put(TH_CS_UNSPECIFIED, 8);
    bits.Put(0, 24);  // no bit rate asked for
    bits.Put(static_cast<unsigned long>(format.quality), 6);
    bits.Put(static_cast<unsigned long>(granuleShift), 5);
    bits.Put(TH_PF_420, 2);
    bits.Put(0, 3);
}

// A key frame whose every coefficient is 0, mid grey: its first block's first token ends every
// block of the frame.
void PutFlatKeyFrame(Bits& bits, int quality)
{
    bits.Put(0, 1);  // a frame, not a header
    bits.Put(0, 1);  // a key frame
    bits.Put(static_cast<unsigned long>(quality), 6);
    bits.Put(0, 1);  // one quantiser for the frame
    bits.Put(0, 3);
    bits.Put(0, 4);  // the DC tables of the luma and the chroma
    bits.Put(0, 4);
    bits.Put(kEndOfBlocksRunToken, kTokenBits);
    bits.Put(0, 12);  // to the frame's end
    bits.Put(0, 4);  // the AC tables, which no token follows
    bits.Put(0, 4);
}

// The comment and setup headers as libtheora's encoder writes them, with Huffman tables of
// five-bit codes. The encoder works on a frame of one block: the setup does not depend on the
// size.
std::vector<std::string> CommentAndSetup(const MovieFormat& format)
{
    th_info info;
    th_info_init(&info);
    info.frame_width = info.frame_height = 16;
    info.pic_width = info.pic_height = 16;
    info.fps_numerator = info.fps_denominator = 1;
    info.pixel_fmt = TH_PF_420;
    info.quality = format.quality;
    const std::unique_ptr<th_enc_ctx, void (*)(th_enc_ctx*)> encoder(th_encode_alloc(&info), th_encode_free);
    th_info_clear(&info);
    if (!encoder)
        throw std::runtime_error("the Theora encoder cannot be started");
    th_huff_code codes[TH_NHUFFMAN_TABLES][TH_NDCT_TOKENS];
    for (auto& table : codes)
        for (int token = 0; token < TH_NDCT_TOKENS; ++token)
            table[token] = {static_cast<ogg_uint32_t>(token), kTokenBits};
    if (th_encode_ctl(encoder.get(), TH_ENCCTL_SET_HUFFMAN_CODES, codes, sizeof codes) != 0)
        throw std::runtime_error("the Theora encoder refused the Huffman tables");
    th_comment comment;
    th_comment_init(&comment);
    std::vector<std::string> headers;
    ogg_packet packet;
    while (th_encode_flushheader(encoder.get(), &comment, &packet) > 0)
        headers.emplace_back(reinterpret_cast<const char*>(packet.packet), static_cast<std::size_t>(packet.bytes));
    th_comment_clear(&comment);
    if (headers.size() != 3)
        throw std::runtime_error("the Theora encoder wrote no headers");
    headers.erase(headers.begin());
    return headers;
}

}  // namespace

std::string FlatMovie(const MovieFormat& format, int keyFrames, int empty)
{
    const int frameWidth = FrameWidth(format);
    const int frameHeight = FrameHeight(format);
    const bool fits = format.width > 0 && format.height > 0 && format.pictureX >= 0 && format.pictureY >= 0 &&
                      frameWidth % 16 == 0 && frameHeight % 16 == 0 && frameWidth / 16 <= 0xFFFF &&
                      frameHeight / 16 <= 0xFFFF && format.pictureX <= 255 &&
                      format.pictureX + format.width <= frameWidth && format.pictureY + format.height <= frameHeight &&
                      frameHeight - format.height - format.pictureY <= 255 && format.rateNumerator > 0 &&
                      format.rateDenominator > 0 && keyFrames > 0 && empty >= 0;
    if (!fits)
        throw std::runtime_error("a Theora stream cannot hold that picture in that frame");
    const int granuleShift = GranuleShift(std::max(format.keyFrameSpacing, empty + 1));

    OggPages pages;
    ogg_int64_t number = 0;
    {
        Bits identification;
        PutIdentification(identification, format, granuleShift);
        ogg_packet packet = identification.Packet(0, number++, false);
        pages.Queue(packet);
        // The identification header stands alone on the stream's first page.
        pages.Flush();
    }
    for (std::string& header : CommentAndSetup(format)) {
        ogg_packet packet{};
        packet.packet = reinterpret_cast<unsigned char*>(header.data());
        packet.bytes = static_cast<long>(header.size());
        packet.packetno = number++;
        pages.Queue(packet);
    }
    pages.Flush();

    // Frame k of a key frame's run has the granule (key frame number << shift) + k, the frames
    // counted from 1.
    Bits flat;
    PutFlatKeyFrame(flat, format.quality);
    for (int index = 0; index < keyFrames; ++index) {
        const bool last = index == keyFrames - 1 && empty == 0;
        ogg_packet packet = flat.Packet(static_cast<ogg_int64_t>(index + 1) << granuleShift, number++, last);
        pages.Add(packet);
    }
    // An empty packet shows the frame before it again.
    unsigned char nothing = 0;
    for (int repeat = 1; repeat <= empty; ++repeat) {
        ogg_packet packet{};
        packet.packet = &nothing;
        packet.granulepos = (static_cast<ogg_int64_t>(keyFrames) << granuleShift) + repeat;
        packet.packetno = number++;
        packet.e_o_s = repeat == empty ? 1 : 0;
        pages.Add(packet);
    }
    pages.Flush();
    return pages.Bytes();
}

}  // namespace moviegen
