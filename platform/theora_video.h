#pragma once
// Ogg Theora video, read frame by frame: the first Theora stream of an Ogg file (other
// streams, such as its sound, are passed over), each frame turned into ARGB pixels. The file
// is read whole when it is opened; frames are decoded on demand.
//
// A movie is refused when its picture is larger than kMaxMovieSide on a side, its coded frame
// larger than its picture needs (max_coded_side) or its rate above kMaxMovieRate frames a
// second: a hostile header must not make each frame cost seconds and gigabytes, or ask for a
// thousand frames a second. All of it is told by the stream's first header, before anything is
// decoded. A file larger than kMaxMovieBytes, or that is no regular file (a pipe, a device), is
// refused before anything of it is read.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform {

inline constexpr std::uint32_t kMaxMovieSide = 2048;
inline constexpr std::uint32_t kMaxMovieRate = 120;
// Far above any logo movie: the sample's own is some fifty kilobytes, and the movie is held in
// memory whole while it plays.
inline constexpr std::size_t kMaxMovieBytes = std::size_t{64} << 20;

// The largest side of the coded frame around a picture side: the decoder's memory and its work
// on each frame follow the coded frame, which the header may make up to a million pixels wide
// around a small picture. A frame holds its picture, the picture's offset (a byte in the header,
// up to 255 pixels) and the rounding up to whole blocks of 16; anything more is refused.
constexpr std::uint64_t max_coded_side(std::uint32_t picture_side) {
    return (std::uint64_t{picture_side} + 255 + 15) / 16 * 16;
}

class TheoraVideo {
public:
    // The video in the file, or null with the reason in whyNot (not an Ogg file, no Theora
    // stream in it, damaged headers, a picture too large, a coded frame larger than its picture
    // needs, a rate too high).
    static std::unique_ptr<TheoraVideo> open(const std::string& path, std::string* whyNot);
    // The same from the bytes of a file.
    static std::unique_ptr<TheoraVideo> from_bytes(std::vector<std::uint8_t> bytes, std::string* whyNot);
    ~TheoraVideo();
    TheoraVideo(const TheoraVideo&) = delete;
    TheoraVideo& operator=(const TheoraVideo&) = delete;

    // The picture's size in pixels.
    int width() const;
    int height() const;
    // The coded frame's size: the picture with the margins around it, what the decoder works on.
    int frame_width() const;
    int frame_height() const;
    // Frames a second, as the stream gives it: numerator over denominator.
    std::uint32_t rate_numerator() const;
    std::uint32_t rate_denominator() const;

    // Decodes the next frame into `argb` (width x height, rows top down, opaque). False at the
    // end of the stream, or where the data breaks off (the frames before it stay valid).
    bool next_frame(std::vector<std::uint32_t>& argb);
    // Reads on until `count` frames have been read (or the stream ends), with at most
    // `max_decoded` packets decoded: the work is bounded however far behind the caller is.
    // Empty frames (which show the one before again) cost nothing; once the decoding is spent,
    // the frames up to the next key frame are passed over undecoded, the picture staying the
    // last one decoded, so no frame is decoded on top of one that was passed over. The number
    // of packets decoded (0: the picture did not change). Not to be mixed with next_frame.
    int advance_to(std::int64_t count, int max_decoded);
    // The stream ended: a frame was asked for after its last one.
    bool ended() const;
    // The frame decoded last as ARGB pixels (as next_frame gives them).
    void picture(std::vector<std::uint32_t>& argb) const;
    // Frames decoded or passed over so far.
    int frames_read() const;
    // Frames decoded so far (not those passed over, nor the empty ones advance_to skipped).
    int frames_decoded() const;
    // Back to before the first frame.
    void rewind();

private:
    struct State;
    explicit TheoraVideo(std::unique_ptr<State> state);
    std::unique_ptr<State> state_;
};

// The frame shown at `milliseconds` into a video of that rate: frame k lies from k / rate on.
// Exact for every input (no step of it wraps); a frame number past the largest std::int64_t
// gives that number.
std::int64_t frame_at(std::uint64_t milliseconds, std::uint32_t rate_numerator, std::uint32_t rate_denominator);

}  // namespace platform
