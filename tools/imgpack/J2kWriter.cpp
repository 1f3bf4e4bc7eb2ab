#include "tools/imgpack/J2kWriter.h"

#include <openjpeg.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>

namespace imgpack {

namespace {

constexpr int kMaxResolutions = 6;

// The encoder writes, seeks and skips in a growing byte buffer.
struct MemoryOutput {
    std::string bytes;
    std::size_t at = 0;
};

OPJ_SIZE_T WriteBytes(void* buffer, OPJ_SIZE_T count, void* data) {
    auto* out = static_cast<MemoryOutput*>(data);
    if (out->bytes.size() < out->at + count) out->bytes.resize(out->at + count);
    std::memcpy(out->bytes.data() + out->at, buffer, count);
    out->at += count;
    return count;
}

OPJ_OFF_T SkipBytes(OPJ_OFF_T count, void* data) {
    auto* out = static_cast<MemoryOutput*>(data);
    if (count < 0 && static_cast<std::size_t>(-count) > out->at) return -1;
    out->at = static_cast<std::size_t>(static_cast<OPJ_OFF_T>(out->at) + count);
    if (out->bytes.size() < out->at) out->bytes.resize(out->at);
    return count;
}

OPJ_BOOL SeekBytes(OPJ_OFF_T offset, void* data) {
    auto* out = static_cast<MemoryOutput*>(data);
    if (offset < 0) return OPJ_FALSE;
    out->at = static_cast<std::size_t>(offset);
    if (out->bytes.size() < out->at) out->bytes.resize(out->at);
    return OPJ_TRUE;
}

void ReportError(const char* message, void*) { std::fprintf(stderr, "imgpack: OpenJPEG: %s", message); }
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

// The wavelet levels the smaller side allows: each level halves it.
int Resolutions(int width, int height) {
    int side = std::min(width, height);
    int levels = 1;
    while (levels < kMaxResolutions && side >= 2) {
        side /= 2;
        ++levels;
    }
    return levels;
}

}  // namespace

std::optional<std::string> EncodeJ2k(const Lumo::ImageLib::Image& image, J2kContainer container) {
    const int width = image.GetWidth();
    const int height = image.GetHeight();
    if (width <= 0 || height <= 0 || !image.GetBits()) return std::nullopt;

    opj_image_cmptparm_t components[3];
    std::memset(components, 0, sizeof components);
    for (opj_image_cmptparm_t& component : components) {
        component.dx = component.dy = 1;
        component.w = static_cast<OPJ_UINT32>(width);
        component.h = static_cast<OPJ_UINT32>(height);
        component.prec = 8;
        component.sgnd = 0;
    }
    std::unique_ptr<opj_image_t, ImageDeleter> picture(opj_image_create(3, components, OPJ_CLRSPC_SRGB));
    if (!picture) return std::nullopt;
    picture->x0 = picture->y0 = 0;
    picture->x1 = static_cast<OPJ_UINT32>(width);
    picture->y1 = static_cast<OPJ_UINT32>(height);
    const std::uint32_t* bits = image.GetBits();
    const std::size_t count = static_cast<std::size_t>(width) * height;
    for (std::size_t i = 0; i < count; ++i) {
        picture->comps[0].data[i] = static_cast<OPJ_INT32>((bits[i] >> 16) & 0xFF);
        picture->comps[1].data[i] = static_cast<OPJ_INT32>((bits[i] >> 8) & 0xFF);
        picture->comps[2].data[i] = static_cast<OPJ_INT32>(bits[i] & 0xFF);
    }

    opj_cparameters_t parameters;
    opj_set_default_encoder_parameters(&parameters);
    parameters.tcp_numlayers = 1;
    parameters.tcp_rates[0] = 0;  // no rate limit: every bit plane is kept
    parameters.cp_disto_alloc = 1;
    parameters.irreversible = 0;  // the reversible 5/3 wavelet
    parameters.tcp_mct = 1;       // the reversible colour transform
    parameters.numresolution = Resolutions(width, height);

    std::unique_ptr<opj_codec_t, CodecDeleter> codec(
        opj_create_compress(container == J2kContainer::Jp2 ? OPJ_CODEC_JP2 : OPJ_CODEC_J2K));
    if (!codec) return std::nullopt;
    opj_set_error_handler(codec.get(), ReportError, nullptr);
    opj_set_warning_handler(codec.get(), IgnoreMessage, nullptr);
    opj_set_info_handler(codec.get(), IgnoreMessage, nullptr);
    if (!opj_setup_encoder(codec.get(), &parameters, picture.get())) return std::nullopt;

    MemoryOutput output;
    std::unique_ptr<opj_stream_t, StreamDeleter> stream(opj_stream_create(64 * 1024, OPJ_FALSE));
    if (!stream) return std::nullopt;
    opj_stream_set_user_data(stream.get(), &output, nullptr);
    opj_stream_set_write_function(stream.get(), WriteBytes);
    opj_stream_set_skip_function(stream.get(), SkipBytes);
    opj_stream_set_seek_function(stream.get(), SeekBytes);
    if (!opj_start_compress(codec.get(), picture.get(), stream.get()) || !opj_encode(codec.get(), stream.get()) ||
        !opj_end_compress(codec.get(), stream.get()))
        return std::nullopt;
    return std::move(output.bytes);
}

}  // namespace imgpack
