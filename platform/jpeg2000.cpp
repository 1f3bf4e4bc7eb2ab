/*
 * Turns JPEG 2000 bytes into opaque 32-bit pixels, and planes of integer samples into lossless
 * JPEG 2000 files, with OpenJPEG doing the coding. On the way in, decode() picks the container
 * from the first bytes, locates the code stream, checks the size it declares, and rewinds before
 * the codec reads the same source through three callbacks. The decoded components then pass
 * through Channel objects that give one 8-bit value per pixel. On the way out, encode_lossless()
 * checks its input, copies it into a codec image and collects the output in a MemorySink.
 */
#include "platform/jpeg2000.h"

#include <openjpeg.h>

#include <algorithm>
#include <cstring>
#include <memory>

#include "platform/debug.h"

namespace platform::jpeg2000 {

namespace {

constexpr OPJ_SIZE_T kStreamBufferSize = 64 * 1024;
// Limit for decoding, checked on the raw size marker and again on the codec's header.
// encode_lossless() has its own, higher limit, so a file it writes with 5 to 16 components is one
// that decode() turns down.
constexpr OPJ_UINT32 kMaxComponents = 4;
constexpr std::size_t kMaxEncodedComponents = 16;

constexpr std::uint8_t kJp2Signature[] = {0, 0, 0, 0x0C, 'j', 'P', ' ', ' ', 0x0D, 0x0A, 0x87, 0x0A};
constexpr std::uint8_t kCodeStreamStart[] = {0xFF, 0x4F, 0xFF, 0x51};

void ReportError(const char* message, void*) { debug_output(std::string("JPEG 2000: ") + message); }
void IgnoreMessage(const char*, void*) {}

// OpenJPEG hands out raw pointers that each need their own destroy call; these deleters let the
// early returns below release whatever has been made so far.
struct StreamDeleter {
    void operator()(opj_stream_t* stream) const { opj_stream_destroy(stream); }
};
struct CodecDeleter {
    void operator()(opj_codec_t* codec) const { opj_destroy_codec(codec); }
};
struct ImageDeleter {
    void operator()(opj_image_t* image) const { opj_image_destroy(image); }
};
using StreamPtr = std::unique_ptr<opj_stream_t, StreamDeleter>;
using CodecPtr = std::unique_ptr<opj_codec_t, CodecDeleter>;
using ImagePtr = std::unique_ptr<opj_image_t, ImageDeleter>;

// Called right after a codec is created, so that errors from its setup are reported too; warnings
// and information are dropped.
void QuietCodec(opj_codec_t* codec) {
    opj_set_error_handler(codec, ReportError, nullptr);
    opj_set_warning_handler(codec, IgnoreMessage, nullptr);
    opj_set_info_handler(codec, IgnoreMessage, nullptr);
}

OPJ_CODEC_FORMAT CodecFormat(Container container) {
    return container == Container::Jp2 ? OPJ_CODEC_JP2 : OPJ_CODEC_J2K;
}

// ---- decoding ----------------------------------------------------------------------------

OPJ_SIZE_T ReadSource(void* buffer, OPJ_SIZE_T count, void* data) {
    const std::size_t got = static_cast<ByteSource*>(data)->read(buffer, count);
    // OpenJPEG takes -1 as the end of the stream, while ByteSource returns 0 for both the end and
    // a failure, so the two look alike to the codec.
    return got == 0 ? static_cast<OPJ_SIZE_T>(-1) : got;
}

// Reports the distance really moved, taken from tell() before and after, so a source that stops
// short of the target is not credited with the full count.
OPJ_OFF_T SkipSource(OPJ_OFF_T count, void* data) {
    auto* source = static_cast<ByteSource*>(data);
    const std::int64_t before = source->tell();
    if (before < 0 || !source->seek(before + count)) return -1;
    return source->tell() - before;
}

OPJ_BOOL SeekSource(OPJ_OFF_T offset, void* data) {
    auto* source = static_cast<ByteSource*>(data);
    // A true from seek() is not enough: tell() must confirm the position.
    return source->seek(offset) && source->tell() == offset;
}

// Each byte is widened before the shift, since it would otherwise become a signed int, which
// cannot hold 0x80 << 24. The bytes 0, 0, 1, 2 give 258.
std::uint32_t BigEndian32(const std::uint8_t* p) {
    return (static_cast<std::uint32_t>(p[0]) << 24) | (static_cast<std::uint32_t>(p[1]) << 16) |
           (static_cast<std::uint32_t>(p[2]) << 8) | p[3];
}

// A short read counts as a failure, so on true the whole buffer is filled and the source stands
// just after the bytes read.
bool ReadAt(ByteSource& source, std::int64_t at, void* buffer, std::size_t count) {
    return source.seek(at) && source.read(buffer, count) == count;
}

// Where the code stream of a JP2 file starts (the content of its "jp2c" box), or -1.
std::int64_t FindJp2CodeStream(ByteSource& source, std::int64_t size) {
    std::int64_t at = 0;
    // Walks from box to box: each begins with a 4-byte length, which counts the header too, and a
    // 4-byte type. A box of 12 bytes at 0 and one of 20 at 12 put the next at 32. Fewer than 8
    // bytes left cannot hold a header and end the search.
    while (at >= 0 && size - at >= 8) {
        std::uint8_t head[16];
        if (!ReadAt(source, at, head, 8)) return -1;
        std::uint64_t length = BigEndian32(head);
        std::int64_t headerSize = 8;
        // A length of 1 means the real one follows the type as 64 bits; the source already stands
        // there after the first 8 bytes.
        if (length == 1) {
            if (source.read(head + 8, 8) != 8) return -1;
            length = (std::uint64_t{BigEndian32(head + 8)} << 32) | BigEndian32(head + 12);
            headerSize = 16;
        } else if (length == 0) {
            length = static_cast<std::uint64_t>(size - at);  // the box runs to the end of the file
        }
        // Tested before the length is checked, so the code stream is found even when its box
        // claims more bytes than the file has. With a plain header at 77 the result is 85.
        if (std::memcmp(head + 4, "jp2c", 4) == 0) return at + headerSize;
        // A length below the header's own would keep the walk in the same box, and one past the
        // end would leave the file. The bound also keeps the cast below within a signed 64-bit
        // value.
        if (length < static_cast<std::uint64_t>(headerSize) || length > static_cast<std::uint64_t>(size - at))
            return -1;
        at += static_cast<std::int64_t>(length);
    }
    return -1;
}

// Checks the picture, tile grid and component count that the code stream's size marker
// declares, before OpenJPEG reads the header: it makes records per tile and component while
// reading it, so a few damaged bytes declaring a huge grid would cost seconds and gigabytes.
// A code stream holds at most 65,535 tiles (its tile index is 16 bits).
bool DeclaredSizeAllowed(ByteSource& source, std::int64_t start, const SizeCheck& allowed) {
    std::uint8_t marker[42];  // SOC, then SIZ up to its component count
    if (start < 0 || !ReadAt(source, start, marker, sizeof marker)) return false;
    if (marker[0] != 0xFF || marker[1] != 0x4F || marker[2] != 0xFF || marker[3] != 0x51) return false;
    // The first 8 bytes are the two markers, the segment length and the capabilities; then come
    // eight 32-bit fields and the 16-bit component count, which ends the 42 bytes.
    const std::uint8_t* fields = marker + 8;
    const std::uint64_t right = BigEndian32(fields), bottom = BigEndian32(fields + 4);
    const std::uint64_t left = BigEndian32(fields + 8), top = BigEndian32(fields + 12);
    const std::uint64_t tileWidth = BigEndian32(fields + 16), tileHeight = BigEndian32(fields + 20);
    const std::uint64_t tileLeft = BigEndian32(fields + 24), tileTop = BigEndian32(fields + 28);
    const unsigned components = (static_cast<unsigned>(fields[32]) << 8) | fields[33];
    // The unsigned subtractions below would wrap unless the edges are in order and the tile origin
    // lies at or before the picture's; a zero tile side would be a division by zero.
    if (right <= left || bottom <= top || tileWidth == 0 || tileHeight == 0 || tileLeft > left || tileTop > top)
        return false;
    if (components == 0 || components > kMaxComponents) return false;
    if (!allowed(static_cast<std::int64_t>(right - left), static_cast<std::int64_t>(bottom - top))) return false;
    // Rounds up, so a partly covered tile counts. A picture of 1000 by 600 at origin 0 with
    // 256-pixel tiles has 1255 / 256 = 4 across and 855 / 256 = 3 down, 12 in all. Both counts fit
    // 32 bits, so their product fits 64.
    const std::uint64_t across = (right - tileLeft + tileWidth - 1) / tileWidth;
    const std::uint64_t down = (bottom - tileTop + tileHeight - 1) / tileHeight;
    return across * down <= 65535;
}

// The sample of a component at picture position (x, y), scaled to 8 bits.
class Channel {
public:
    // A component's origin is in its own subsampled units, so it is multiplied by dx or dy before
    // it is compared with the picture's. UsableComponent() must have passed first: it holds the
    // precision to 31 bits and so the bias within an int.
    Channel(const opj_image_comp_t& component, const opj_image_t& image) : component_(component) {
        offsetX_ = static_cast<int>(image.x0) - static_cast<int>(component.x0 * component.dx);
        offsetY_ = static_cast<int>(image.y0) - static_cast<int>(component.y0 * component.dy);
        shift_ = static_cast<int>(component.prec) - 8;
        // Signed samples are moved up to start at 0: with 8 bits the bias is 128, so -128 becomes
        // 0 and 127 becomes 255.
        bias_ = component.sgnd && component.prec > 0 ? 1 << (component.prec - 1) : 0;
    }
    std::uint32_t At(int x, int y) const {
        // Maps a picture column to the component's own: with dx 2 and no offset, columns 4 and 5
        // both read sample 2. The clamp keeps the position inside the data where the component
        // covers less than the picture.
        const int cx = std::clamp((x + offsetX_) / static_cast<int>(component_.dx), 0, static_cast<int>(component_.w) - 1);
        const int cy = std::clamp((y + offsetY_) / static_cast<int>(component_.dy), 0, static_cast<int>(component_.h) - 1);
        std::int64_t value =
            std::int64_t{component_.data[static_cast<std::size_t>(cy) * component_.w + static_cast<std::size_t>(cx)]} +
            bias_;
        // Samples deeper than 8 bits lose their low bits: at 12 bits the shift is 4 and 4095
        // becomes 255.
        value = shift_ >= 0 ? value >> shift_ : value * (std::int64_t{1} << -shift_);
        // A value outside the declared precision is cut to the range, so it cannot spill into a
        // neighbouring colour's bits of the pixel.
        return static_cast<std::uint32_t>(std::clamp<std::int64_t>(value, 0, 255));
    }

private:
    // Held by reference, so the decoded image must outlive the Channel.
    const opj_image_comp_t& component_;
    int offsetX_ = 0;
    int offsetY_ = 0;
    int shift_ = 0;
    int bias_ = 0;
};

// Guards what Channel relies on: data to read, sides of at least 1 for its clamps, steps it can
// divide by, and a precision its shifts can take.
bool UsableComponent(const opj_image_comp_t& component, const SizeCheck& allowed) {
    return component.data && component.w > 0 && component.h > 0 && component.dx > 0 && component.dy > 0 &&
           component.prec > 0 && component.prec <= 31 && allowed(component.w, component.h);
}

// ---- encoding ----------------------------------------------------------------------------

// The encoder's output: bytes written at a position it may move back to (JP2 box lengths).
struct MemorySink {
    std::vector<std::uint8_t> bytes;
    // May lie beyond the end of bytes after a skip or seek; the next write then fills the gap with
    // zeros.
    std::size_t at = 0;
};

OPJ_SIZE_T WriteSink(void* buffer, OPJ_SIZE_T count, void* data) {
    auto* sink = static_cast<MemorySink*>(data);
    // Grows the buffer when the write ends past it and overwrites in place otherwise. With 100
    // bytes held, writing 8 at position 96 leaves 104, while at position 0 the size stays 100.
    if (sink->bytes.size() < sink->at + count) sink->bytes.resize(sink->at + count);
    std::memcpy(sink->bytes.data() + sink->at, buffer, count);
    sink->at += count;
    return count;
}

OPJ_OFF_T SkipSink(OPJ_OFF_T count, void* data) {
    auto* sink = static_cast<MemorySink*>(data);
    const auto target = static_cast<OPJ_OFF_T>(sink->at) + count;
    // A negative count moves back, but a target before the start is refused and leaves the
    // position alone.
    if (target < 0) return -1;
    sink->at = static_cast<std::size_t>(target);
    return count;
}

OPJ_BOOL SeekSink(OPJ_OFF_T offset, void* data) {
    if (offset < 0) return OPJ_FALSE;
    static_cast<MemorySink*>(data)->at = static_cast<std::size_t>(offset);
    return OPJ_TRUE;
}

// The most resolution levels the picture's smaller side allows (the codec refuses more),
// at most the codec's usual six.
int ResolutionLevels(int width, int height) {
    int levels = 1;
    // One level, plus one per halving while the side is at least 2: a side of 5 goes 5, 2, 1 and
    // gives 3 levels, a side of 1 gives 1, and from 32 up the cap of 6 holds.
    for (int side = std::min(width, height); side >= 2 && levels < 6; side /= 2) ++levels;
    return levels;
}

}  // namespace

// A start shorter than a signature simply fails to match it, so decode() can pass on whatever
// count a very short file yields.
std::optional<Container> sniff(const std::uint8_t* start, std::size_t count) {
    if (count >= sizeof kJp2Signature && std::memcmp(start, kJp2Signature, sizeof kJp2Signature) == 0)
        return Container::Jp2;
    if (count >= sizeof kCodeStreamStart && std::memcmp(start, kCodeStreamStart, sizeof kCodeStreamStart) == 0)
        return Container::CodeStream;
    return std::nullopt;
}

std::optional<Picture> decode(ByteSource& source, const SizeCheck& allowed) {
    std::uint8_t start[sizeof kJp2Signature] = {};
    if (!source.seek(0)) return std::nullopt;
    const std::optional<Container> container = sniff(start, source.read(start, sizeof start));
    if (!container) return std::nullopt;
    const std::int64_t size = source.size();
    const std::int64_t codeStream = *container == Container::Jp2 ? FindJp2CodeStream(source, size) : 0;
    // The checks moved the source, and the codec must start at the beginning of the file, JP2
    // boxes included, so it is rewound.
    if (!DeclaredSizeAllowed(source, codeStream, allowed) || !source.seek(0)) return std::nullopt;

    StreamPtr stream(opj_stream_create(kStreamBufferSize, OPJ_TRUE));
    if (!stream) return std::nullopt;
    // No free function is given, so the source stays the caller's when the stream is destroyed.
    opj_stream_set_user_data(stream.get(), &source, nullptr);
    // A negative size would turn into a huge one in the unsigned cast, so it is raised to 0.
    opj_stream_set_user_data_length(stream.get(), static_cast<OPJ_UINT64>(std::max<std::int64_t>(size, 0)));
    opj_stream_set_read_function(stream.get(), ReadSource);
    opj_stream_set_skip_function(stream.get(), SkipSource);
    opj_stream_set_seek_function(stream.get(), SeekSource);

    CodecPtr codec(opj_create_decompress(CodecFormat(*container)));
    if (!codec) return std::nullopt;
    QuietCodec(codec.get());
    opj_dparameters_t parameters;
    opj_set_default_decoder_parameters(&parameters);
    if (!opj_setup_decoder(codec.get(), &parameters)) return std::nullopt;

    opj_image_t* header = nullptr;
    if (!opj_read_header(stream.get(), codec.get(), &header)) {
        // A failed read may still have made an image; no ImagePtr owns it yet, so it is destroyed
        // by hand.
        if (header) opj_image_destroy(header);
        return std::nullopt;
    }
    ImagePtr image(header);
    const std::int64_t width = static_cast<std::int64_t>(image->x1) - image->x0;
    const std::int64_t height = static_cast<std::int64_t>(image->y1) - image->y0;
    // The codec's own reading of the header is checked as well, since the earlier test looked at
    // the raw marker alone.
    if (width <= 0 || height <= 0 || !allowed(width, height) || image->numcomps == 0) return std::nullopt;
    // Decoding keeps every component of the whole picture in memory; a picture has at most
    // grey or colour and an alpha channel, so a header claiming more is refused before that.
    if (image->numcomps > kMaxComponents) return std::nullopt;
    if (!opj_decode(codec.get(), stream.get(), image.get()) || !opj_end_decompress(codec.get(), stream.get()))
        return std::nullopt;

    const opj_image_t& decoded = *image;
    // With one or two components, component 0 feeds all three colours and gives grey; with three
    // or four, the first three are used. A component left over is neither read nor checked.
    const bool color = decoded.numcomps >= 3;
    const OPJ_UINT32 used = color ? 3 : 1;
    for (OPJ_UINT32 c = 0; c < used; ++c)
        if (!UsableComponent(decoded.comps[c], allowed)) return std::nullopt;
    const Channel red(decoded.comps[0], decoded);
    const Channel green(decoded.comps[color ? 1 : 0], decoded);
    const Channel blue(decoded.comps[color ? 2 : 0], decoded);

    Picture picture;
    picture.width = static_cast<int>(width);
    picture.height = static_cast<int>(height);
    picture.pixels.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    std::uint32_t* out = picture.pixels.data();
    // Red 0x12, green 0x34 and blue 0x56 give the pixel 0xFF123456.
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x)
            *out++ = 0xFF000000u | (red.At(x, y) << 16) | (green.At(x, y) << 8) | blue.At(x, y);
    return picture;
}

std::optional<std::vector<std::uint8_t>> encode_lossless(const Planes& planes, Container container,
                                                         std::string& error) {
    const std::size_t count = planes.components.size();
    // Computed before the size check, so negative sides are raised to 0 first; cast directly they
    // would become huge.
    const std::size_t samples = static_cast<std::size_t>(std::max(planes.width, 0)) *
                                static_cast<std::size_t>(std::max(planes.height, 0));
    if (planes.width <= 0 || planes.height <= 0) {
        error = "the picture has no pixels";
        return std::nullopt;
    }
    if (count == 0 || count > kMaxEncodedComponents) {
        error = "a picture has 1 to " + std::to_string(kMaxEncodedComponents) + " components, not " +
                std::to_string(count);
        return std::nullopt;
    }
    if (planes.precision < 1 || planes.precision > 16) {
        error = "samples have 1 to 16 bits, not " + std::to_string(planes.precision);
        return std::nullopt;
    }
    // 8 bits give 255 and 16 bits give 65535. Samples outside the range are refused, not clipped,
    // as clipping would make the result differ from the input.
    const std::int32_t top = (1 << planes.precision) - 1;
    for (const auto& plane : planes.components) {
        if (plane.size() != samples) {
            error = "a component holds " + std::to_string(plane.size()) + " samples instead of " +
                    std::to_string(samples);
            return std::nullopt;
        }
        if (std::any_of(plane.begin(), plane.end(), [top](std::int32_t v) { return v < 0 || v > top; })) {
            error = "a sample lies outside 0.." + std::to_string(top);
            return std::nullopt;
        }
    }

    std::vector<opj_image_cmptparm_t> parameters(count);
    // Every component gets the full size without subsampling, which the colour transform chosen
    // below depends on.
    for (opj_image_cmptparm_t& p : parameters) {
        p = opj_image_cmptparm_t{};
        p.dx = p.dy = 1;
        p.w = static_cast<OPJ_UINT32>(planes.width);
        p.h = static_cast<OPJ_UINT32>(planes.height);
        p.prec = static_cast<OPJ_UINT32>(planes.precision);
        p.sgnd = 0;
    }
    ImagePtr image(opj_image_create(static_cast<OPJ_UINT32>(count), parameters.data(),
                                    count >= 3 ? OPJ_CLRSPC_SRGB : OPJ_CLRSPC_GRAY));
    if (!image) {
        error = "the codec could not make the picture";
        return std::nullopt;
    }
    // Creating the image sizes its components, but the picture's own extent is left to the caller.
    image->x1 = static_cast<OPJ_UINT32>(planes.width);
    image->y1 = static_cast<OPJ_UINT32>(planes.height);
    // The plane sizes were checked against width × height above, so each copy exactly fills its
    // component's buffer.
    for (std::size_t c = 0; c < count; ++c)
        std::copy(planes.components[c].begin(), planes.components[c].end(), image->comps[c].data);
    if (count == 4) image->comps[3].alpha = 1;

    opj_cparameters_t setup;
    opj_set_default_encoder_parameters(&setup);
    setup.tcp_numlayers = 1;
    setup.tcp_rates[0] = 0;  // no rate target: lossless
    setup.cp_disto_alloc = 1;
    setup.irreversible = 0;  // the reversible 5/3 wavelet
    // It works on the first three components together, so pictures with one or two go without it.
    setup.tcp_mct = count >= 3 ? 1 : 0;  // the reversible colour transform
    setup.numresolution = ResolutionLevels(planes.width, planes.height);
    CodecPtr codec(opj_create_compress(CodecFormat(container)));
    if (!codec) {
        error = "the codec could not start";
        return std::nullopt;
    }
    QuietCodec(codec.get());
    // Declared before the stream so that it is destroyed after it, as the stream is given a
    // pointer to it.
    MemorySink sink;
    StreamPtr stream(opj_stream_create(kStreamBufferSize, OPJ_FALSE));
    if (!stream || !opj_setup_encoder(codec.get(), &setup, image.get())) {
        error = "the codec refused the settings";
        return std::nullopt;
    }
    opj_stream_set_user_data(stream.get(), &sink, nullptr);
    opj_stream_set_write_function(stream.get(), WriteSink);
    opj_stream_set_skip_function(stream.get(), SkipSink);
    opj_stream_set_seek_function(stream.get(), SeekSink);
    // The three steps must run in this order, and the first failure skips the rest. Ending the
    // compression completes the file, so the sink's bytes are not handed out before it.
    if (!opj_start_compress(codec.get(), image.get(), stream.get()) || !opj_encode(codec.get(), stream.get()) ||
        !opj_end_compress(codec.get(), stream.get())) {
        error = "the codec failed to encode the picture";
        return std::nullopt;
    }
    // The bytes are a member of a local, so without the move the return would copy the whole file.
    return std::move(sink.bytes);
}

}  // namespace platform::jpeg2000
