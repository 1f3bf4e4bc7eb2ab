// JPEG 2000 pictures (bare code streams and JP2 files, told apart by their first bytes)
// through OpenJPEG, read from the archive file functions. Grey and colour pictures give
// opaque pixels: any alpha channel of the file is ignored.
#include <openjpeg.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

#include "framework/display/ImageLimits.h"
#include "framework/media/ImageLib.h"
#include "framework/media/PakFileFunctions.h"
#include "framework/media/ScopedPakFile.h"
#include "platform/debug.h"

namespace Lumo {

namespace {

constexpr OPJ_SIZE_T kStreamBufferSize = 64 * 1024;
constexpr OPJ_UINT32 kMaxComponents = 4;

OPJ_SIZE_T ReadStream(void* buffer, OPJ_SIZE_T count, void* data) {
    const std::size_t got = PakFRead(buffer, 1, count, static_cast<PakFile*>(data));
    return got == 0 ? static_cast<OPJ_SIZE_T>(-1) : got;
}

OPJ_OFF_T SkipStream(OPJ_OFF_T count, void* data) {
    auto* file = static_cast<PakFile*>(data);
    const long before = PakFTell(file);
    if (PakFSeek(file, static_cast<long>(count), SEEK_CUR) != 0) return -1;
    return PakFTell(file) - before;
}

OPJ_BOOL SeekStream(OPJ_OFF_T offset, void* data) {
    auto* file = static_cast<PakFile*>(data);
    return PakFSeek(file, static_cast<long>(offset), SEEK_SET) == 0 && PakFTell(file) == offset;
}

void ReportError(const char* message, void*) { platform::debug_output(std::string("JPEG 2000: ") + message); }
void IgnoreMessage(const char*, void*) {}

struct StreamDeleter {
    void operator()(opj_stream_t* stream) const { opj_stream_destroy(stream); }
};
struct CodecDeleter {
    void operator()(opj_codec_t* codec) const { opj_destroy_codec(codec); }
};
struct ImageDeleter {
    void operator()(opj_image_t* image) const { opj_image_destroy(image); }
};

std::uint32_t BigEndian32(const std::uint8_t* p) {
    return (static_cast<std::uint32_t>(p[0]) << 24) | (static_cast<std::uint32_t>(p[1]) << 16) |
           (static_cast<std::uint32_t>(p[2]) << 8) | p[3];
}

// Where the code stream of a JP2 file starts (the content of its "jp2c" box), or -1.
long FindJp2CodeStream(PakFile* file, long size) {
    long at = 0;
    while (at >= 0 && size - at >= 8) {
        std::uint8_t head[16];
        if (PakFSeek(file, at, SEEK_SET) != 0 || PakFRead(head, 1, 8, file) != 8) return -1;
        std::uint64_t length = BigEndian32(head);
        long headerSize = 8;
        if (length == 1) {
            if (PakFRead(head + 8, 1, 8, file) != 8) return -1;
            length = (std::uint64_t{BigEndian32(head + 8)} << 32) | BigEndian32(head + 12);
            headerSize = 16;
        } else if (length == 0) {
            length = static_cast<std::uint64_t>(size - at);  // the box runs to the end of the file
        }
        if (std::memcmp(head + 4, "jp2c", 4) == 0) return at + headerSize;
        if (length < static_cast<std::uint64_t>(headerSize) || length > static_cast<std::uint64_t>(size - at)) return -1;
        at += static_cast<long>(length);
    }
    return -1;
}

// Checks the picture, tile grid and component count that the code stream's size marker
// declares, before OpenJPEG reads the header: it makes records per tile and component while
// reading it, so a few damaged bytes declaring a huge grid would cost seconds and gigabytes.
// A code stream holds at most 65,535 tiles (its tile index is 16 bits).
bool DeclaredSizeAllowed(PakFile* file, long start) {
    std::uint8_t marker[42];  // SOC, then SIZ up to its component count
    if (start < 0 || PakFSeek(file, start, SEEK_SET) != 0 || PakFRead(marker, 1, sizeof marker, file) != sizeof marker)
        return false;
    if (marker[0] != 0xFF || marker[1] != 0x4F || marker[2] != 0xFF || marker[3] != 0x51) return false;
    const std::uint8_t* fields = marker + 8;
    const std::uint64_t right = BigEndian32(fields), bottom = BigEndian32(fields + 4);
    const std::uint64_t left = BigEndian32(fields + 8), top = BigEndian32(fields + 12);
    const std::uint64_t tileWidth = BigEndian32(fields + 16), tileHeight = BigEndian32(fields + 20);
    const std::uint64_t tileLeft = BigEndian32(fields + 24), tileTop = BigEndian32(fields + 28);
    const unsigned components = (static_cast<unsigned>(fields[32]) << 8) | fields[33];
    if (right <= left || bottom <= top || tileWidth == 0 || tileHeight == 0 || tileLeft > left || tileTop > top)
        return false;
    if (components == 0 || components > kMaxComponents) return false;
    if (!IsLoadedSizeAllowed(static_cast<std::int64_t>(right - left), static_cast<std::int64_t>(bottom - top)))
        return false;
    const std::uint64_t across = (right - tileLeft + tileWidth - 1) / tileWidth;
    const std::uint64_t down = (bottom - tileTop + tileHeight - 1) / tileHeight;
    return across * down <= 65535;
}

// The sample of a component at picture position (x, y), scaled to 8 bits.
class Channel {
public:
    Channel(const opj_image_comp_t& component, const opj_image_t& image) : component_(component) {
        offsetX_ = static_cast<int>(image.x0) - static_cast<int>(component.x0 * component.dx);
        offsetY_ = static_cast<int>(image.y0) - static_cast<int>(component.y0 * component.dy);
        shift_ = static_cast<int>(component.prec) - 8;
        bias_ = component.sgnd && component.prec > 0 ? 1 << (component.prec - 1) : 0;
    }
    std::uint32_t At(int x, int y) const {
        const int cx = std::clamp((x + offsetX_) / static_cast<int>(component_.dx), 0, static_cast<int>(component_.w) - 1);
        const int cy = std::clamp((y + offsetY_) / static_cast<int>(component_.dy), 0, static_cast<int>(component_.h) - 1);
        std::int64_t value =
            std::int64_t{component_.data[static_cast<std::size_t>(cy) * component_.w + static_cast<std::size_t>(cx)]} +
            bias_;
        value = shift_ >= 0 ? value >> shift_ : value * (std::int64_t{1} << -shift_);
        return static_cast<std::uint32_t>(std::clamp<std::int64_t>(value, 0, 255));
    }

private:
    const opj_image_comp_t& component_;
    int offsetX_ = 0;
    int offsetY_ = 0;
    int shift_ = 0;
    int bias_ = 0;
};

bool UsableComponent(const opj_image_comp_t& component) {
    return component.data && component.w > 0 && component.h > 0 && component.dx > 0 && component.dy > 0 &&
           component.prec > 0 && component.prec <= 31 && IsImageSizeAllowed(component.w, component.h);
}

}  // namespace

ImagePtr LoadJ2kImage(std::string_view path) {
    ScopedPakFile file(PakFOpen(path, "rb"));
    if (!file) return nullptr;

    static constexpr std::uint8_t kJp2Signature[] = {0, 0, 0, 0x0C, 'j', 'P', ' ', ' ', 0x0D, 0x0A, 0x87, 0x0A};
    static constexpr std::uint8_t kCodeStreamStart[] = {0xFF, 0x4F, 0xFF, 0x51};
    std::uint8_t start[12] = {};
    const std::size_t got = PakFRead(start, 1, sizeof start, file.get());
    OPJ_CODEC_FORMAT format;
    if (got >= sizeof kJp2Signature && std::memcmp(start, kJp2Signature, sizeof kJp2Signature) == 0)
        format = OPJ_CODEC_JP2;
    else if (got >= sizeof kCodeStreamStart && std::memcmp(start, kCodeStreamStart, sizeof kCodeStreamStart) == 0)
        format = OPJ_CODEC_J2K;
    else
        return nullptr;
    PakFSeek(file.get(), 0, SEEK_END);
    const long size = PakFTell(file.get());
    const long codeStream = format == OPJ_CODEC_JP2 ? FindJp2CodeStream(file.get(), size) : 0;
    if (!DeclaredSizeAllowed(file.get(), codeStream)) return nullptr;
    PakFSeek(file.get(), 0, SEEK_SET);

    std::unique_ptr<opj_stream_t, StreamDeleter> stream(opj_stream_create(kStreamBufferSize, OPJ_TRUE));
    if (!stream) return nullptr;
    opj_stream_set_user_data(stream.get(), file.get(), nullptr);
    opj_stream_set_user_data_length(stream.get(), static_cast<OPJ_UINT64>(std::max(size, 0L)));
    opj_stream_set_read_function(stream.get(), ReadStream);
    opj_stream_set_skip_function(stream.get(), SkipStream);
    opj_stream_set_seek_function(stream.get(), SeekStream);

    std::unique_ptr<opj_codec_t, CodecDeleter> codec(opj_create_decompress(format));
    if (!codec) return nullptr;
    opj_set_error_handler(codec.get(), ReportError, nullptr);
    opj_set_warning_handler(codec.get(), IgnoreMessage, nullptr);
    opj_set_info_handler(codec.get(), IgnoreMessage, nullptr);
    opj_dparameters_t parameters;
    opj_set_default_decoder_parameters(&parameters);
    if (!opj_setup_decoder(codec.get(), &parameters)) return nullptr;

    opj_image_t* header = nullptr;
    if (!opj_read_header(stream.get(), codec.get(), &header)) {
        if (header) opj_image_destroy(header);
        return nullptr;
    }
    std::unique_ptr<opj_image_t, ImageDeleter> picture(header);
    const std::int64_t width = static_cast<std::int64_t>(picture->x1) - picture->x0;
    const std::int64_t height = static_cast<std::int64_t>(picture->y1) - picture->y0;
    if (width <= 0 || height <= 0 || !IsLoadedSizeAllowed(width, height) || picture->numcomps == 0) return nullptr;
    // Decoding keeps every component of the whole picture in memory; a picture has at most
    // grey or colour and an alpha channel, so a header claiming more is refused before that.
    if (picture->numcomps > kMaxComponents) return nullptr;
    if (!opj_decode(codec.get(), stream.get(), picture.get()) || !opj_end_decompress(codec.get(), stream.get()))
        return nullptr;

    const opj_image_t& decoded = *picture;
    const bool color = decoded.numcomps >= 3;
    const OPJ_UINT32 used = color ? 3 : 1;
    for (OPJ_UINT32 c = 0; c < used; ++c)
        if (!UsableComponent(decoded.comps[c])) return nullptr;
    const Channel red(decoded.comps[0], decoded);
    const Channel green(decoded.comps[color ? 1 : 0], decoded);
    const Channel blue(decoded.comps[color ? 2 : 0], decoded);

    auto image = std::make_unique<ImageLib::Image>(static_cast<int>(width), static_cast<int>(height));
    std::uint32_t* bits = image->GetBits();
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            *bits++ = 0xFF000000u | (red.At(x, y) << 16) | (green.At(x, y) << 8) | blue.At(x, y);
    return image;
}

}  // namespace Lumo
