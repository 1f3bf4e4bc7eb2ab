// Ogg Vorbis through Tremor, the integer decoder.
#include <tremor/ivorbisfile.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include "platform/audio_decoders.h"

namespace platform {

namespace {

// Lets Tremor read a ByteSource through C callbacks and builds two uses on the resulting
// OggDecoder: decode_ogg() unpacks a whole sound into PcmData, and OggStream delivers frames as
// they are asked for. OggDecoder::open() hands out a decoder only after the headers have parsed
// and the channels and rate are in range, so both can divide by the frame size. This callback
// follows fread: it returns items, not bytes, and answers a zero size before it would divide by
// it.
std::size_t read_callback(void* out, std::size_t size, std::size_t count, void* source)
{
    if (size == 0 || count == 0) return 0;
    return static_cast<ByteSource*>(source)->read(out, size * count) / size;
}

int seek_callback(void* source, ogg_int64_t offset, int whence)
{
    if (source == nullptr) return -1;
    // Tremor expects the fseek convention, 0 for success and -1 for failure, so the source's bool
    // is translated.
    return static_cast<ByteSource*>(source)->seek(offset, whence) ? 0 : -1;
}

int close_callback(void*) { return 0; }  // the decoder owns and closes the source

long tell_callback(void* source) { return static_cast<long>(static_cast<ByteSource*>(source)->tell()); }

}  // namespace

// Kept on the heap and moved by pointer, so the source and `file` keep the addresses given to
// Tremor. The destructor's body runs before the members go, so ov_clear() still finds the source
// alive.
struct OggDecoder::Impl {
    std::unique_ptr<ByteSource> source;
    OggVorbis_File file{};
    bool open = false;

    ~Impl()
    {
        if (open) ov_clear(&file);
    }
};

OggDecoder::OggDecoder(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

// Defined here, where Impl is complete, as unique_ptr needs that to delete it.
OggDecoder::~OggDecoder() = default;

std::unique_ptr<OggDecoder> OggDecoder::open(std::unique_ptr<ByteSource> source)
{
    if (!source) return nullptr;
    auto impl = std::make_unique<Impl>();
    impl->source = std::move(source);
    const ov_callbacks callbacks{read_callback, seek_callback, close_callback, tell_callback};
    if (ov_open_callbacks(impl->source.get(), &impl->file, nullptr, 0, callbacks) < 0) return nullptr;
    // Set only after a successful open: a failed one leaves nothing for ov_clear() to release,
    // while from here on each early return cleans up through Impl's destructor.
    impl->open = true;
    const vorbis_info* info = ov_info(&impl->file, -1);
    if (info == nullptr || info->channels < 1 || info->channels > 2 || info->rate < 1000 || info->rate > 192000)
        return nullptr;
    std::unique_ptr<OggDecoder> decoder(new OggDecoder(std::move(impl)));
    // `info` points into Tremor's own state, which stayed in place when the pointer to Impl moved,
    // so it can still be read.
    decoder->format_ = PcmFormat{static_cast<std::uint16_t>(info->channels), static_cast<std::uint32_t>(info->rate), 16};
    return decoder;
}

std::int64_t OggDecoder::total_frames()
{
    const ogg_int64_t total = ov_pcm_total(&impl_->file, -1);
    return total < 0 ? -1 : static_cast<std::int64_t>(total);
}

// One call may deliver far less than asked for, so callers loop. 0 is the end and a negative value
// an error.
long OggDecoder::read_bytes(void* out, int bytes)
{
    int section = 0;
    return ov_read(&impl_->file, static_cast<char*>(out), bytes, &section);
}

bool OggDecoder::seek_frame(std::uint64_t frame)
{
    return ov_pcm_seek(&impl_->file, static_cast<ogg_int64_t>(frame)) == 0;
}

bool decode_ogg(std::unique_ptr<ByteSource> source, PcmData& out)
{
    auto decoder = OggDecoder::open(std::move(source));
    if (!decoder) return false;
    const std::int64_t frames = decoder->total_frames();
    const PcmFormat format = decoder->format();
    // Tremor gives no total for a source it cannot seek in, so such a source is refused here.
    if (frames < 0) return false;
    const std::uint64_t length = static_cast<std::uint64_t>(frames) * format.block_align();
    if (length > kMaxDecodedBytes) return false;
    // The length is only what the last page claims: the buffer grows with what really decodes,
    // so a short file claiming a long sound costs no more than the sound it holds.
    std::vector<std::uint8_t> bytes;
    constexpr std::size_t step = 64 * 1024;
    while (bytes.size() < length) {
        const std::size_t done = bytes.size();
        // At most 64 KiB a turn, and never past the expected length: with 150000 bytes expected
        // and 131072 done, 18928 are asked for.
        const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(length - done, step));
        bytes.resize(done + want);
        const long got = decoder->read_bytes(bytes.data() + done, static_cast<int>(want));
        // Cut back to what arrived, so the size always equals the bytes decoded and the next turn
        // continues right after them.
        bytes.resize(done + (got > 0 ? static_cast<std::size_t>(got) : 0));
        if (got <= 0) break;
    }
    // A sound that stops short of its stated length, cut off or damaged, is refused whole, and
    // `out` stays as it was.
    if (bytes.size() != length) return false;
    out.format = format;
    out.bytes = std::move(bytes);
    return true;
}

namespace {

class OggStream final : public AudioStream {
public:
    explicit OggStream(std::unique_ptr<OggDecoder> decoder) : decoder_(std::move(decoder)) {}

    PcmFormat format() const override { return decoder_->format(); }

    std::size_t read(std::int16_t* out, std::size_t frames) override
    {
        const std::size_t frame_bytes = decoder_->format().block_align();
        std::size_t done = 0;
        const std::size_t wanted = frames * frame_bytes;
        auto* bytes = reinterpret_cast<std::uint8_t*>(out);
        while (done < wanted) {
            const long got = decoder_->read_bytes(bytes + done, static_cast<int>(std::min<std::size_t>(wanted - done, 65536)));
            // An error ends the read like the end does; the frames gathered so far are still
            // returned.
            if (got <= 0) break;
            done += static_cast<std::size_t>(got);
        }
        return done / frame_bytes;
    }

    bool rewind() override { return decoder_->seek_frame(0); }

    bool seek(std::uint64_t position) override
    {
        // From a byte offset to a frame, rounding down: in 16-bit stereo 1002 leads to frame 250.
        return decoder_->seek_frame(position / decoder_->format().block_align());
    }

private:
    std::unique_ptr<OggDecoder> decoder_;
};

}  // namespace

std::unique_ptr<AudioStream> open_ogg_stream(SharedBytes bytes)
{
    auto decoder = OggDecoder::open(memory_source(std::move(bytes)));
    if (!decoder) return nullptr;
    return std::make_unique<OggStream>(std::move(decoder));
}

}  // namespace platform
