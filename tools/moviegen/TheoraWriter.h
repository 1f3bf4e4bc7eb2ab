#pragma once
// An Ogg Theora stream written frame by frame with libtheora, on one thread, with a fixed stream
// number and no time in its headers: the same frames always give the same bytes.
#include <theora/theoraenc.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "tools/moviegen/OggPages.h"

namespace moviegen {

struct MovieFormat {
    int width = 0;  // the picture
    int height = 0;
    std::uint32_t rateNumerator = 1;  // frames a second, numerator over denominator
    std::uint32_t rateDenominator = 1;
    int quality = 48;  // of 63
    // Frames from one key frame to the next at most; also how many empty (repeated) frames may
    // follow one frame.
    int keyFrameSpacing = 64;
    // The coded frame around the picture, multiples of 16; 0: the picture's own size padded to
    // whole blocks of 16.
    int frameWidth = 0;
    int frameHeight = 0;
    // Where the picture lies in the coded frame, from its top left. The stream holds the
    // offset from the left and the one from the bottom, each in a byte.
    int pictureX = 0;
    int pictureY = 0;
};

// The coded frame of the format.
int FrameWidth(const MovieFormat& format);
int FrameHeight(const MovieFormat& format);

// The smallest granule shift that holds the key frame spacing.
int GranuleShift(int spacing);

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

    const std::string& Bytes() const { return pages_.Bytes(); }

private:
    MovieFormat format_;
    th_enc_ctx* encoder_ = nullptr;
    OggPages pages_;
};

}  // namespace moviegen
