// MP3 through libmpg123, fed from memory. Output is forced to 16-bit signed at the file's own
// rate and channel count.
#include <mpg123.h>

#include <algorithm>
#include <mutex>

#include "platform/audio_decoders.h"

namespace platform {

namespace {

// Decodes an MP3 held in memory, either in one go into PcmData or progressively as an AudioStream.
// Both ways share one decoder class, whose open() must succeed before its format or data is used:
// it sets up the library once per process, feeds a new handle all the bytes and learns the format.
// Rewinding and seeking call open() again, which drops the old handle and starts afresh from the
// bytes the decoder keeps.
void init_library()
{
    static std::once_flag once;
    std::call_once(once, [] { mpg123_init(); });
}

class Mp3Decoder {
public:
    explicit Mp3Decoder(SharedBytes bytes) : bytes_(std::move(bytes)) {}
    ~Mp3Decoder() { close(); }
    Mp3Decoder(const Mp3Decoder&) = delete;
    Mp3Decoder& operator=(const Mp3Decoder&) = delete;

    // Opens and reads the first frame's format; false when the bytes are not MP3.
    bool open()
    {
        close();
        init_library();
        int error = MPG123_OK;
        handle_ = mpg123_new(nullptr, &error);
        if (handle_ == nullptr) return false;
        mpg123_param(handle_, MPG123_ADD_FLAGS, MPG123_QUIET, 0.0);
        // Clears the library's list of allowed outputs, so that what the loop adds is all it may
        // choose from: 16-bit, mono or stereo, at each MPEG audio rate. As the file's own rate is
        // in the list, nothing needs resampling.
        mpg123_format_none(handle_);
        for (const long rate : {8000L, 11025L, 12000L, 16000L, 22050L, 24000L, 32000L, 44100L, 48000L})
            mpg123_format(handle_, rate, MPG123_MONO | MPG123_STEREO, MPG123_ENC_SIGNED_16);
        if (mpg123_open_feed(handle_) != MPG123_OK) return false;
        if (mpg123_feed(handle_, bytes_->data(), bytes_->size()) != MPG123_OK) return false;
        long rate = 0;
        int channels = 0;
        int encoding = 0;
        // Reading nothing makes the decoder find the first frame and its format.
        std::size_t done = 0;
        unsigned char scratch[1];
        int result = mpg123_read(handle_, scratch, 0, &done);
        // A new format is the usual answer here, as the first frame has just been found. Other
        // results, such as a request for more data, mean that the bytes held no usable frame.
        if (result != MPG123_NEW_FORMAT && result != MPG123_OK) return false;
        if (mpg123_getformat(handle_, &rate, &channels, &encoding) != MPG123_OK) return false;
        format_ = PcmFormat{static_cast<std::uint16_t>(channels), static_cast<std::uint32_t>(rate), 16};
        return format_.valid() && encoding == MPG123_ENC_SIGNED_16;
    }

    PcmFormat format() const { return format_; }

    // Bytes of PCM; 0 at the end or on damage.
    std::size_t read(void* out, std::size_t bytes)
    {
        std::size_t total = 0;
        while (total < bytes) {
            std::size_t done = 0;
            const int result =
                mpg123_read(handle_, static_cast<unsigned char*>(out) + total, bytes - total, &done);
            // Added before the result is looked at, because the call that reports the end can
            // still have delivered bytes.
            total += done;
            // Such a call may deliver nothing, which the next test would take for the end.
            if (result == MPG123_NEW_FORMAT) continue;  // the format is fixed: same output
            if (result != MPG123_OK || done == 0) break;
        }
        return total;
    }

private:
    void close()
    {
        if (handle_ != nullptr) {
            mpg123_delete(handle_);
            // Cleared so that a later close(), from open() or the destructor, does not delete the
            // handle twice.
            handle_ = nullptr;
        }
    }

    SharedBytes bytes_;
    mpg123_handle* handle_ = nullptr;
    PcmFormat format_;
};

class Mp3Stream final : public AudioStream {
public:
    explicit Mp3Stream(std::unique_ptr<Mp3Decoder> decoder) : decoder_(std::move(decoder)) {}

    PcmFormat format() const override { return decoder_->format(); }

    std::size_t read(std::int16_t* out, std::size_t frames) override
    {
        const std::size_t block = decoder_->format().block_align();
        // Whole frames, as the interface counts them: 4096 bytes of 16-bit stereo are 1024 frames.
        return decoder_->read(out, frames * block) / block;
    }

    bool rewind() override { return decoder_->open(); }

    // Byte positions are reached by decoding from the start: fed streams cannot jump.
    bool seek(std::uint64_t position) override
    {
        if (!decoder_->open()) return false;
        std::vector<std::uint8_t> scratch(16384);
        // Rounded down to a whole frame, or left and right would swap or samples split: in 16-bit
        // stereo 1002 becomes 1000.
        std::uint64_t left = position - position % decoder_->format().block_align();
        while (left > 0) {
            const std::size_t got = decoder_->read(scratch.data(), static_cast<std::size_t>(std::min<std::uint64_t>(left, scratch.size())));
            // The sound ended before the position was reached; the stream then stands at its end,
            // not where it was before the call.
            if (got == 0) return false;
            left -= got;
        }
        return true;
    }

private:
    std::unique_ptr<Mp3Decoder> decoder_;
};

}  // namespace

bool decode_mp3(SharedBytes bytes, PcmData& out)
{
    Mp3Decoder decoder(std::move(bytes));
    if (!decoder.open()) return false;
    std::vector<std::uint8_t> pcm;
    std::vector<std::uint8_t> chunk(65536);
    for (;;) {
        const std::size_t got = decoder.read(chunk.data(), chunk.size());
        // Damage also reads as 0, so what decoded before it is kept as the sound.
        if (got == 0) break;
        // Tested before the chunk is appended, so the buffer never holds more than the limit.
        // `out` is untouched on failure.
        if (pcm.size() + got > kMaxDecodedBytes) return false;
        pcm.insert(pcm.end(), chunk.begin(), chunk.begin() + static_cast<std::ptrdiff_t>(got));
    }
    if (pcm.empty()) return false;
    out.format = decoder.format();
    // Drops an incomplete last frame: 10 bytes of 16-bit stereo become 8.
    pcm.resize(pcm.size() - pcm.size() % out.format.block_align());
    out.bytes = std::move(pcm);
    return true;
}

std::unique_ptr<AudioStream> open_mp3_stream(SharedBytes bytes)
{
    auto decoder = std::make_unique<Mp3Decoder>(std::move(bytes));
    if (!decoder->open()) return nullptr;
    return std::make_unique<Mp3Stream>(std::move(decoder));
}

}  // namespace platform
