#include "platform/theora_video.h"

#include <ogg/ogg.h>
#include <theora/theoradec.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>

#include "platform/error.h"
#include "platform/files.h"

namespace platform {

namespace {

// Bytes handed to the Ogg reader at a time.
constexpr std::size_t kFeedBytes = 4096;

std::uint8_t clamp_byte(int value) { return static_cast<std::uint8_t>(std::clamp(value, 0, 255)); }

// Y'CbCr of ITU-R BT.601 in video range, in whole numbers.
std::uint32_t argb_of(int y, int cb, int cr) {
    const int c = 298 * (y - 16);
    const int d = cb - 128;
    const int e = cr - 128;
    const std::uint32_t r = clamp_byte((c + 409 * e + 128) >> 8);
    const std::uint32_t g = clamp_byte((c - 100 * d - 208 * e + 128) >> 8);
    const std::uint32_t b = clamp_byte((c + 516 * d + 128) >> 8);
    return 0xFF000000u | (r << 16) | (g << 8) | b;
}

std::string pixels_text(std::uint32_t width, std::uint32_t height) {
    return std::to_string(width) + " x " + std::to_string(height);
}

// Why the identification header asks for more than the player does, or empty. The decoder's
// memory and its work per frame follow the coded frame, not the picture, so the frame is
// bounded by the picture it holds.
std::string header_problem(const th_info& info) {
    const std::string size = pixels_text(info.pic_width, info.pic_height);
    if (info.pic_width == 0 || info.pic_height == 0) return "its picture of " + size + " pixels is empty";
    if (info.pic_width > kMaxMovieSide || info.pic_height > kMaxMovieSide)
        return "its picture of " + size + " pixels is larger than the player shows (" +
               std::to_string(kMaxMovieSide) + " a side)";
    const std::uint64_t most_width = max_coded_side(info.pic_width);
    const std::uint64_t most_height = max_coded_side(info.pic_height);
    if (info.frame_width > most_width || info.frame_height > most_height)
        return "its coded frame of " + pixels_text(info.frame_width, info.frame_height) +
               " pixels is larger than its picture of " + size + " needs (" + std::to_string(most_width) + " x " +
               std::to_string(most_height) + " at most)";
    if (info.fps_numerator == 0 || info.fps_denominator == 0) return "its frame rate is 0";
    // n / d above the limit, compared without a division.
    if (info.fps_numerator > static_cast<std::uint64_t>(kMaxMovieRate) * info.fps_denominator)
        return "its frame rate of " + std::to_string(info.fps_numerator) + "/" +
               std::to_string(info.fps_denominator) + " frames a second is above the " +
               std::to_string(kMaxMovieRate) + " the player shows";
    return std::string();
}

}  // namespace

struct TheoraVideo::State {
    std::vector<std::uint8_t> bytes;
    std::size_t fed = 0;  // bytes handed to the Ogg reader

    ogg_sync_state sync{};
    ogg_stream_state stream{};
    bool stream_open = false;
    th_info info{};
    th_comment comment{};
    th_setup_info* setup = nullptr;
    th_dec_ctx* decoder = nullptr;
    int frames = 0;
    int decoded = 0;
    bool ended = false;
    // Frames are passed over up to the next key frame (advance_to).
    bool passing_over = false;
    // The first video packet, decoded while the headers were read, waits to be shown.
    bool pending_first = false;

    State() {
        ogg_sync_init(&sync);
        th_info_init(&info);
        th_comment_init(&comment);
    }
    ~State() { close(); }

    void close() {
        if (decoder) th_decode_free(decoder);
        decoder = nullptr;
        if (setup) th_setup_free(setup);
        setup = nullptr;
        if (stream_open) ogg_stream_clear(&stream);
        stream_open = false;
        th_comment_clear(&comment);
        th_info_clear(&info);
        ogg_sync_clear(&sync);
    }

    // The next page of the file; false at its end.
    bool next_page(ogg_page& page) {
        for (;;) {
            const int found = ogg_sync_pageout(&sync, &page);
            if (found == 1) return true;
            if (found < 0) continue;  // bytes skipped to the next page
            if (fed >= bytes.size()) return false;
            const std::size_t count = std::min(kFeedBytes, bytes.size() - fed);
            char* buffer = ogg_sync_buffer(&sync, static_cast<long>(count));
            if (!buffer) return false;
            std::memcpy(buffer, bytes.data() + fed, count);
            ogg_sync_wrote(&sync, static_cast<long>(count));
            fed += count;
        }
    }

    // The next packet of the Theora stream; false at the end of the file.
    bool next_packet(ogg_packet& packet) {
        for (;;) {
            const int got = ogg_stream_packetout(&stream, &packet);
            if (got == 1) return true;
            if (got < 0) continue;  // a gap in the stream: go on after it
            ogg_page page;
            if (!next_page(page)) return false;
            if (ogg_page_serialno(&page) == stream.serialno) ogg_stream_pagein(&stream, &page);
        }
    }

    // Finds the Theora stream, reads its three headers and decodes the packet after them.
    // Empty when all went well, else the reason.
    std::string start() {
        ogg_packet first;
        bool have_first = false;
        std::string problem = read_headers(first, have_first);
        if (!problem.empty()) return problem;
        ogg_int64_t granule = 0;
        if (have_first) {
            const int result = th_decode_packetin(decoder, &first, &granule);
            pending_first = result == 0 || result == TH_DUPFRAME;
        }
        return std::string();
    }

    // Finds the Theora stream and reads its three headers; the first video packet stays in
    // `first`. Empty when all went well, else the reason.
    std::string read_headers(ogg_packet& first, bool& have_first) {
        ogg_page page;
        // The streams begin with their first pages, one each; the Theora one is kept.
        while (!stream_open) {
            if (!next_page(page)) return "no Theora video stream in it";
            if (!ogg_page_bos(&page)) return "no Theora video stream in it";
            ogg_stream_state candidate;
            ogg_stream_init(&candidate, ogg_page_serialno(&page));
            ogg_stream_pagein(&candidate, &page);
            ogg_packet packet;
            if (ogg_stream_packetout(&candidate, &packet) == 1 && th_decode_headerin(&info, &comment, &setup, &packet) > 0) {
                stream = candidate;
                stream_open = true;
                // Refused before the other headers are read and before the decoder takes the
                // memory of its frame.
                std::string problem = header_problem(info);
                if (!problem.empty()) return problem;
            } else {
                ogg_stream_clear(&candidate);
            }
        }
        have_first = false;
        for (;;) {
            ogg_packet packet;
            if (!next_packet(packet)) return "its video headers break off";
            const int result = th_decode_headerin(&info, &comment, &setup, &packet);
            if (result < 0) return "its video headers are damaged";
            if (result == 0) {
                first = packet;
                have_first = true;
                break;
            }
        }
        decoder = th_decode_alloc(&info, setup);
        if (!decoder) return "its video headers are damaged";
        return std::string();
    }

    // Turns the decoder's current frame into ARGB.
    void convert(std::vector<std::uint32_t>& argb) const {
        th_ycbcr_buffer planes;
        th_decode_ycbcr_out(decoder, planes);
        const int width = static_cast<int>(info.pic_width);
        const int height = static_cast<int>(info.pic_height);
        const int left = static_cast<int>(info.pic_x);
        const int top = static_cast<int>(info.pic_y);
        const int x_shift = info.pixel_fmt == TH_PF_444 ? 0 : 1;
        const int y_shift = info.pixel_fmt == TH_PF_420 ? 1 : 0;
        argb.resize(static_cast<std::size_t>(width) * height);
        for (int y = 0; y < height; ++y) {
            const int fy = top + y;
            const unsigned char* luma = planes[0].data + static_cast<std::ptrdiff_t>(fy) * planes[0].stride;
            const unsigned char* cb = planes[1].data + static_cast<std::ptrdiff_t>(fy >> y_shift) * planes[1].stride;
            const unsigned char* cr = planes[2].data + static_cast<std::ptrdiff_t>(fy >> y_shift) * planes[2].stride;
            std::uint32_t* row = argb.data() + static_cast<std::size_t>(y) * width;
            for (int x = 0; x < width; ++x) {
                const int fx = left + x;
                row[x] = argb_of(luma[fx], cb[fx >> x_shift], cr[fx >> x_shift]);
            }
        }
    }
};

TheoraVideo::TheoraVideo(std::unique_ptr<State> state) : state_(std::move(state)) {}

TheoraVideo::~TheoraVideo() = default;

std::unique_ptr<TheoraVideo> TheoraVideo::open(const std::string& path, std::string* whyNot) {
    auto bytes = read_small_file(path, kMaxMovieBytes);
    if (!bytes) {
        const int error = last_error();
        if (whyNot)
            *whyNot = error == EINVAL || error == EFBIG ? refusal_text(path, error, kMaxMovieBytes)
                                                        : std::string("the file cannot be read");
        return nullptr;
    }
    return from_bytes(std::move(*bytes), whyNot);
}

std::unique_ptr<TheoraVideo> TheoraVideo::from_bytes(std::vector<std::uint8_t> bytes, std::string* whyNot) {
    if (bytes.size() < 4 || std::memcmp(bytes.data(), "OggS", 4) != 0) {
        if (whyNot) *whyNot = "not an Ogg file (the player shows Ogg Theora video; vector movies are not played)";
        return nullptr;
    }
    auto state = std::make_unique<State>();
    state->bytes = std::move(bytes);
    const std::string problem = state->start();
    if (!problem.empty()) {
        if (whyNot) *whyNot = problem;
        return nullptr;
    }
    return std::unique_ptr<TheoraVideo>(new TheoraVideo(std::move(state)));
}

int TheoraVideo::width() const { return static_cast<int>(state_->info.pic_width); }
int TheoraVideo::height() const { return static_cast<int>(state_->info.pic_height); }
int TheoraVideo::frame_width() const { return static_cast<int>(state_->info.frame_width); }
int TheoraVideo::frame_height() const { return static_cast<int>(state_->info.frame_height); }
std::uint32_t TheoraVideo::rate_numerator() const { return state_->info.fps_numerator; }
std::uint32_t TheoraVideo::rate_denominator() const { return state_->info.fps_denominator; }
int TheoraVideo::frames_read() const { return state_->frames; }

void TheoraVideo::rewind() {
    std::vector<std::uint8_t> bytes = std::move(state_->bytes);
    state_ = std::make_unique<State>();
    state_->bytes = std::move(bytes);
    state_->start();  // the same bytes start as they did at first
}

bool TheoraVideo::next_frame(std::vector<std::uint32_t>& argb) {
    State& s = *state_;
    if (!s.decoder || s.ended) return false;
    if (s.pending_first) {
        s.pending_first = false;
    } else {
        for (;;) {
            ogg_packet packet;
            if (!s.next_packet(packet)) {
                s.ended = true;
                return false;
            }
            ogg_int64_t granule = 0;
            const int result = th_decode_packetin(s.decoder, &packet, &granule);
            if (result == 0 || result == TH_DUPFRAME) break;
            // A packet the decoder refuses is skipped; the picture stays the last one.
        }
    }
    s.convert(argb);
    ++s.frames;
    ++s.decoded;
    return true;
}

int TheoraVideo::advance_to(std::int64_t count, int max_decoded) {
    State& s = *state_;
    int decoded = 0;
    while (s.decoder && !s.ended && s.frames < count) {
        if (s.pending_first) {
            s.pending_first = false;
            ++s.frames;
            ++s.decoded;
            ++decoded;
            continue;
        }
        ogg_packet packet;
        if (!s.next_packet(packet)) {
            s.ended = true;
            break;
        }
        // An empty packet shows the frame before it again: nothing to decode.
        if (packet.bytes == 0) {
            ++s.frames;
            continue;
        }
        // A frame that builds on frames passed over would show faults: after the turn's work
        // is spent, frames are passed over up to the next key frame, which starts afresh; the
        // picture stays the last one decoded meanwhile.
        if (s.passing_over && th_packet_iskeyframe(&packet) != 1) {
            ++s.frames;
            continue;
        }
        if (decoded >= max_decoded) {
            s.passing_over = true;
            ++s.frames;
            continue;
        }
        s.passing_over = false;
        ogg_int64_t granule = 0;
        const int result = th_decode_packetin(s.decoder, &packet, &granule);
        ++decoded;
        // A packet the decoder refuses is no frame, as for next_frame.
        if (result == 0 || result == TH_DUPFRAME) {
            ++s.frames;
            ++s.decoded;
        }
    }
    return decoded;
}

bool TheoraVideo::ended() const { return state_->ended; }

void TheoraVideo::picture(std::vector<std::uint32_t>& argb) const {
    if (state_->decoder) state_->convert(argb);
}

int TheoraVideo::frames_decoded() const { return state_->decoded; }

std::int64_t frame_at(std::uint64_t milliseconds, std::uint32_t rate_numerator, std::uint32_t rate_denominator) {
    if (rate_denominator == 0) return 0;
    // (ms * n) / (1000 * d) in 128 bits: the product of a 64-bit and a 32-bit number fits.
    __extension__ typedef unsigned __int128 Wide;
    const Wide frame = static_cast<Wide>(milliseconds) * rate_numerator / (static_cast<Wide>(1000) * rate_denominator);
    constexpr auto kLargest = static_cast<Wide>(std::numeric_limits<std::int64_t>::max());
    return frame > kLargest ? std::numeric_limits<std::int64_t>::max() : static_cast<std::int64_t>(frame);
}

}  // namespace platform
