#pragma once
// Ogg Theora video, read frame by frame: the first Theora stream of an Ogg file (other
// streams, such as its sound, are passed over), each frame turned into ARGB pixels. The file
// is read whole when it is opened; frames are decoded on demand.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform {

class TheoraVideo {
public:
    // The video in the file, or null with the reason in whyNot (not an Ogg file, no Theora
    // stream in it, damaged headers, a picture too large).
    static std::unique_ptr<TheoraVideo> open(const std::string& path, std::string* whyNot);
    // The same from the bytes of a file.
    static std::unique_ptr<TheoraVideo> from_bytes(std::vector<std::uint8_t> bytes, std::string* whyNot);
    ~TheoraVideo();
    TheoraVideo(const TheoraVideo&) = delete;
    TheoraVideo& operator=(const TheoraVideo&) = delete;

    // The picture's size in pixels.
    int width() const;
    int height() const;
    // Frames a second, as the stream gives it: numerator over denominator.
    std::uint32_t rate_numerator() const;
    std::uint32_t rate_denominator() const;

    // Decodes the next frame into `argb` (width x height, rows top down, opaque). False at the
    // end of the stream, or where the data breaks off (the frames before it stay valid).
    bool next_frame(std::vector<std::uint32_t>& argb);
    // Frames decoded so far.
    int frames_read() const;
    // Back to before the first frame.
    void rewind();

private:
    struct State;
    explicit TheoraVideo(std::unique_ptr<State> state);
    std::unique_ptr<State> state_;
};

// The frame shown at `milliseconds` into a video of that rate: frame k lies from k / rate on.
int frame_at(std::uint64_t milliseconds, std::uint32_t rate_numerator, std::uint32_t rate_denominator);

}  // namespace platform
