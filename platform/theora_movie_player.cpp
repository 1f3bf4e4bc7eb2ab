#include "platform/theora_movie_player.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/theora_video.h"

namespace platform {

namespace {

// Frames decoded in one turn at most; a movie further behind passes over the frames before.
constexpr int kMaxDecodedPerTurn = 4;

// Flash's ready states: the movie is loading, and it is loaded whole.
constexpr int kReadyLoading = 0;
constexpr int kReadyComplete = 4;

MovieEventArg number_arg(int value) { return MovieEventArg{false, std::to_string(value)}; }

class TheoraMoviePlayer final : public MoviePlayer {
public:
    explicit TheoraMoviePlayer(MovieEvents* events) : events_(events) {}

    bool Load(const std::string& absolutePath) override {
        video_.reset();
        frame_.clear();
        shown_ = -1;
        playing_ = false;
        ended_ = false;
        position_ms_ = 0;
        problem_.clear();
        tell(kMovieEventReadyState, {number_arg(kReadyLoading)});
        std::string why;
        video_ = TheoraVideo::open(absolutePath, &why);
        if (!video_) {
            problem_ = absolutePath + ": " + why;
            return false;
        }
        tell(kMovieEventProgress, {number_arg(100)});
        tell(kMovieEventReadyState, {number_arg(kReadyComplete)});
        return true;
    }

    std::string LoadProblem() override { return problem_; }

    bool Play() override {
        if (!video_) return false;
        if (ended_) {  // played to its end: from the start again
            video_->rewind();
            shown_ = -1;
            position_ms_ = 0;
            ended_ = false;
        }
        if (!playing_) {
            playing_ = true;
            started_tick_ = tick_count() - static_cast<std::uint32_t>(position_ms_);
        }
        return true;
    }

    void Stop() override {
        if (!playing_) return;
        position_ms_ = tick_count() - started_tick_;
        playing_ = false;
    }

    bool IsPlaying() override { return playing_ && !ended_; }

    void Advance() override {
        if (!video_ || !playing_ || ended_) return;
        const std::uint64_t elapsed = tick_count() - started_tick_;
        const std::int64_t due = frame_at(elapsed, video_->rate_numerator(), video_->rate_denominator());
        if (shown_ >= due) return;
        // The work of one turn is bounded whatever the file asks for: at most
        // kMaxDecodedPerTurn frames are decoded, the ones before them are passed over undecoded
        // (cheap: their bytes are only framed), and only the frame due now becomes pixels.
        const std::int64_t count = due < std::numeric_limits<std::int64_t>::max() ? due + 1 : due;
        const int decoded = video_->advance_to(count, kMaxDecodedPerTurn);
        shown_ = video_->frames_read() - 1;
        // The last frame stays for its own time, then the movie has ended.
        if (video_->ended()) ended_ = true;
        if (decoded == 0) return;
        video_->picture(frame_);
        if (events_ != nullptr) events_->OnMovieRepaint(rect_.width > 0 ? &rect_ : nullptr);
    }

    void SetRect(const MovieRect& rect) override { rect_ = rect; }

    void Render(std::uint32_t* argb, int width, int height, int pitch, const MovieRect& clip) override {
        if (!video_ || shown_ < 0 || frame_.empty() || width <= 0 || height <= 0) return;
        // The picture is scaled to the whole drawing area, pixel by nearest pixel.
        const int source_width = video_->width();
        const int source_height = video_->height();
        const int left = std::max(clip.x, 0);
        const int top = std::max(clip.y, 0);
        const int right = std::min(clip.x + clip.width, width);
        const int bottom = std::min(clip.y + clip.height, height);
        for (int y = top; y < bottom; ++y) {
            const int sy = static_cast<int>(static_cast<std::int64_t>(y) * source_height / height);
            const std::uint32_t* source = frame_.data() + static_cast<std::size_t>(sy) * source_width;
            std::uint32_t* row = argb + static_cast<std::ptrdiff_t>(y) * pitch;
            for (int x = left; x < right; ++x)
                row[x] = source[static_cast<std::int64_t>(x) * source_width / width];
        }
    }

    void SendMouse(std::uint32_t, std::uintptr_t, std::intptr_t) override {}
    CursorId WantedCursor() override { return 0; }

private:
    void tell(int event, std::vector<MovieEventArg> args) {
        if (events_ != nullptr) events_->OnMovieEvent(event, args);
    }

    MovieEvents* events_;
    std::unique_ptr<TheoraVideo> video_;
    std::vector<std::uint32_t> frame_;
    std::int64_t shown_ = -1;  // the frame in frame_, -1 before the first
    bool playing_ = false;
    bool ended_ = false;
    std::uint32_t started_tick_ = 0;  // the tick at which the movie's time was 0
    std::uint64_t position_ms_ = 0;   // the movie's time while it is stopped
    MovieRect rect_;
    std::string problem_;
};

}  // namespace

std::unique_ptr<MoviePlayer> create_theora_movie_player(MovieEvents* events) {
    return std::make_unique<TheoraMoviePlayer>(events);
}

}  // namespace platform
