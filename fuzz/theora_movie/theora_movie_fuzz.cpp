// Fuzz target for movies: the input is one ".ogv" file, opened from its bytes as the movie
// player opens it. A movie that opens has a picture, a coded frame and a rate within the
// player's limits; it is played through in turns of bounded work to its end, each turn's
// picture of the movie's size, and read again frame by frame for its first frames.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "fuzz/media_fuzz_file.h"
#include "platform/theora_video.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::vector<std::uint8_t> bytes(data, data + size);
    auto video = platform::TheoraVideo::from_bytes(bytes, nullptr);
    if (!video) return 0;
    media_fuzz::Check(video->width() > 0 && video->height() > 0, "a picture that is not empty");
    media_fuzz::Check(static_cast<std::uint32_t>(video->width()) <= platform::kMaxMovieSide &&
                          static_cast<std::uint32_t>(video->height()) <= platform::kMaxMovieSide,
                      "a picture within the player's limit");
    media_fuzz::Check(video->frame_width() >= video->width() && video->frame_height() >= video->height() &&
                          static_cast<std::uint64_t>(video->frame_width()) <= platform::max_coded_side(video->width()) &&
                          static_cast<std::uint64_t>(video->frame_height()) <= platform::max_coded_side(video->height()),
                      "a coded frame no larger than its picture needs");
    media_fuzz::Check(video->rate_denominator() > 0 &&
                          video->rate_numerator() <= std::uint64_t{platform::kMaxMovieRate} * video->rate_denominator(),
                      "a rate within the player's limit");
    const std::size_t pixels = static_cast<std::size_t>(video->width()) * static_cast<std::size_t>(video->height());
    std::vector<std::uint32_t> picture;
    // Turns far behind, as after a stall: each decodes at most two packets.
    std::int64_t wanted = 0;
    for (int turn = 0; turn < 1000 && !video->ended(); ++turn) {
        wanted += 7;
        const int before = video->frames_decoded();
        const int decoded = video->advance_to(wanted, 2);
        media_fuzz::Check(decoded >= 0 && decoded <= 2, "a turn decodes within its bound");
        media_fuzz::Check(video->frames_decoded() - before <= 2, "a turn's frames decoded within its bound");
        media_fuzz::Check(video->frames_read() <= wanted, "no frame read past the one asked for");
        if (decoded > 0) {
            video->picture(picture);
            media_fuzz::Check(picture.size() == pixels, "a picture of the movie's size");
        }
    }
    video->rewind();
    for (int frame = 0; frame < 8 && video->next_frame(picture); ++frame)
        media_fuzz::Check(picture.size() == pixels, "a frame of the movie's size");
    return 0;
}
