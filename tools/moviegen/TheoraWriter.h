#pragma once
// An Ogg Theora stream written frame by frame with libtheora, on one thread, with a fixed stream
// number and no time in its headers: the same frames always give the same bytes.
#include <ogg/ogg.h>
#include <theora/theoraenc.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace moviegen {

struct MovieFormat {
    int width = 0;  // the picture; the coded frame is padded to whole blocks of 16
    int height = 0;
    std::uint32_t rateNumerator = 1;  // frames a second, numerator over denominator
    std::uint32_t rateDenominator = 1;
    int quality = 48;  // of 63
    // Frames from one key frame to the next at most; also how many empty (repeated) frames may
    // follow one frame.
    int keyFrameSpacing = 64;
};

class TheoraWriter {
public:
    // Throws std::runtime_error when the encoder refuses the format.
    explicit TheoraWriter(const MovieFormat& format);
    ~TheoraWriter();
    TheoraWriter(const TheoraWriter&) = delete;
    TheoraWriter& operator=(const TheoraWriter&) = delete;

    // One frame of width x height opaque ARGB pixels, then `repeats` empty frames that show
    // it again (fewer than the key frame spacing). The last frame ends the stream.
    void Add(const std::vector<std::uint32_t>& argb, bool last, int repeats = 0);

    const std::string& Bytes() const { return bytes_; }

private:
    void Append(const ogg_page& page);
    void Flush();

    MovieFormat format_;
    th_enc_ctx* encoder_ = nullptr;
    ogg_stream_state stream_;
    std::string bytes_;
};

}  // namespace moviegen
