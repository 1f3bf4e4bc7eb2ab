// JPEG files through libjpeg, read from the archive file functions by a source manager of
// our own. Grey and colour pictures give opaque pixels; CMYK pictures are refused.
//
// libjpeg reports errors by jumping back to the function that called setjmp; those
// functions keep only plain data, so the jump skips no destructor.
// jpeglib.h needs the declarations of <cstdio> (FILE, size_t) before it, and jerror.h
// (the library's message codes) comes after it.
#include <cstdio>
#include <jpeglib.h>
// clang-format off
#include <jerror.h>
// clang-format on

#include <algorithm>
#include <csetjmp>
#include <cstring>
#include <memory>
#include <string>

#include "framework/display/ImageLimits.h"
#include "framework/media/ImageLib.h"
#include "framework/media/JpegSource.h"
#include "framework/media/PakFileFunctions.h"
#include "platform/debug.h"
#include "platform/files.h"

namespace Lumo {

namespace {

constexpr std::size_t kSourceBufferSize = 4096;

// The library's struct must stay the first member: ErrorExit gets a pointer to it and casts that
// back to the whole ErrorManager.
struct ErrorManager {
    jpeg_error_mgr library;
    std::jmp_buf jump;
};

// Replaces the library's default printing to stderr.
void OutputMessage(j_common_ptr info) {
    char text[JMSG_LENGTH_MAX];
    (*info->err->format_message)(info, text);
    platform::debug_output(std::string("JPEG: ") + text + "\n");
}

void ErrorExit(j_common_ptr info) {
    (*info->err->output_message)(info);
    // The library requires that error_exit does not return. A jump target is valid only while the
    // function that set it is still running, so StartJpeg, ReadJpegRows and CompressJpeg each set
    // their own on entry.
    std::longjmp(reinterpret_cast<ErrorManager*>(info->err)->jump, 1);
}

void InstallErrorManager(ErrorManager& errors, j_common_ptr info) {
    // jpeg_std_error fills in every handler, so the two overrides have to follow it.
    info->err = jpeg_std_error(&errors.library);
    errors.library.error_exit = ErrorExit;
    errors.library.output_message = OutputMessage;
}

// As with ErrorManager, the library's part comes first so that info->src can be cast back to this
// struct. The buffer is allocated and freed with the decompressor's permanent pool.
struct PakSource {
    jpeg_source_mgr library;
    PakFile* file;
    JOCTET* buffer;
    bool startOfFile;
    bool atEnd;  // the file has no more bytes: only the fake end marker is handed out
};

// The library calls this when it starts on the header. Until the first successful fill,
// startOfFile tells an empty stream from one that merely ends early.
void InitSource(j_decompress_ptr info) {
    auto* source = reinterpret_cast<PakSource*>(info->src);
    source->startOfFile = true;
    source->atEnd = false;
}

boolean FillInputBuffer(j_decompress_ptr info) {
    auto* source = reinterpret_cast<PakSource*>(info->src);
    // Once the end is seen the file is not read again; further calls just hand out the marker.
    std::size_t count = source->atEnd ? 0 : PakFRead(source->buffer, 1, kSourceBufferSize, source->file);
    if (count == 0) {
        source->atEnd = true;
        // ERREXIT ends in the jump, so nothing below runs for an empty file.
        if (source->startOfFile) ERREXIT(info, JERR_INPUT_EMPTY);
        WARNMS(info, JWRN_JPEG_EOF);
        // A fake end-of-image marker lets the library finish with what it has.
        source->buffer[0] = static_cast<JOCTET>(0xFF);
        source->buffer[1] = static_cast<JOCTET>(JPEG_EOI);
        count = 2;
    }
    source->library.next_input_byte = source->buffer;
    source->library.bytes_in_buffer = count;
    source->startOfFile = false;
    return TRUE;
}

void SkipInputData(j_decompress_ptr info, long count) {
    auto* source = reinterpret_cast<PakSource*>(info->src);
    if (count <= 0) return;
    // The buffer is dropped and refilled until the rest of the skip lies inside it. Skipping 5000
    // bytes with 96 buffered leaves 4904, a full refill of 4096 leaves 808, and after the next
    // refill the pointer moves on by 808.
    while (count > static_cast<long>(source->library.bytes_in_buffer)) {
        count -= static_cast<long>(source->library.bytes_in_buffer);
        FillInputBuffer(info);
        // A skip past the end of the file stops there; the fake end marker is read next
        // (not skipped two bytes at a time, which a damaged length of 64 KiB made 32,000 reads).
        if (source->atEnd) return;
    }
    source->library.next_input_byte += count;
    source->library.bytes_in_buffer -= static_cast<std::size_t>(count);
}

// Nothing to release: the buffer belongs to the decompressor's pool and the file to the caller.
void TermSource(j_decompress_ptr) {}

// Reads the header and starts decompression into RGB or grey. False when the file is
// refused (an error, CMYK, or a picture over the image cap).
bool StartJpeg(ErrorManager& errors, jpeg_decompress_struct& info, PakFile* file, std::uint64_t fileBytes) {
    // An error in any library call below lands here a second time, with a nonzero result, and
    // becomes a plain false.
    if (setjmp(errors.jump)) return false;
    SetPakJpegSource(&info, file);
    jpeg_read_header(&info, TRUE);
    if (info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK) return false;
    // The header supplies the dimensions, so both size tests run before decompression starts and
    // before LoadJpegImage allocates the pixels.
    if (!IsLoadedSizeAllowed(info.image_width, info.image_height)) return false;
    // Widened to 64 bits before multiplying, since the product of two 32-bit dimensions could
    // wrap.
    const std::uint64_t pixels = std::uint64_t{info.image_width} * info.image_height;
    if (!IsHeldByFile(pixels, pixels, fileBytes, kJpegPixelsPerByte)) return false;
    // Has to be set between reading the header, which picks a default, and starting decompression,
    // which fixes the output format.
    info.out_color_space = info.num_components == 1 ? JCS_GRAYSCALE : JCS_RGB;
    jpeg_start_decompress(&info);
    return info.output_components == 1 || info.output_components == 3;
}

bool ReadJpegRows(ErrorManager& errors, jpeg_decompress_struct& info, std::uint32_t* bits) {
    if (setjmp(errors.jump)) return false;
    const JDIMENSION width = info.output_width;
    // The row comes from the library's image pool, not from a C++ container, so an error jump
    // leaks nothing; the library frees it at finish or destroy.
    JSAMPARRAY line = (*info.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&info), JPOOL_IMAGE,
                                               width * static_cast<JDIMENSION>(info.output_components), 1);
    while (info.output_scanline < info.output_height) {
        // Worked out before the read, because reading a line advances output_scanline.
        std::uint32_t* out = bits + static_cast<std::size_t>(info.output_scanline) * width;
        if (jpeg_read_scanlines(&info, line, 1) != 1) break;
        const JSAMPLE* in = line[0];
        if (info.output_components == 1) {
            // Multiplying copies the grey level into all three channels: 0x80 becomes 0x808080,
            // and the pixel 0xFF808080.
            for (JDIMENSION x = 0; x < width; ++x) out[x] = 0xFF000000u + static_cast<std::uint32_t>(in[x]) * 0x010101u;
        } else {
            // Samples arrive as red, green, blue: 0x11, 0x22, 0x33 pack into 0xFF112233.
            for (JDIMENSION x = 0; x < width; ++x, in += 3)
                out[x] = 0xFF000000u | (static_cast<std::uint32_t>(in[0]) << 16) |
                         (static_cast<std::uint32_t>(in[1]) << 8) | in[2];
        }
    }
    jpeg_finish_decompress(&info);
    return true;
}

// Hands the compressed bytes to a file that replaces the old one only when complete.
struct FileDestination {
    // First member again, so that info->dest casts back to FileDestination.
    jpeg_destination_mgr library;
    platform::AtomicFileWriter* writer;
    JOCTET buffer[4096];
};

// Runs at the start of compression and again after each flush, making the whole buffer free.
void InitDestination(j_compress_ptr info) {
    auto* destination = reinterpret_cast<FileDestination*>(info->dest);
    destination->library.next_output_byte = destination->buffer;
    destination->library.free_in_buffer = sizeof destination->buffer;
}

boolean EmptyOutputBuffer(j_compress_ptr info) {
    auto* destination = reinterpret_cast<FileDestination*>(info->dest);
    // The library calls this when the buffer is full, so all of it is written whatever
    // free_in_buffer says.
    if (!destination->writer->write(destination->buffer, sizeof destination->buffer)) ERREXIT(info, JERR_FILE_WRITE);
    InitDestination(info);
    return TRUE;
}

void TermDestination(j_compress_ptr info) {
    auto* destination = reinterpret_cast<FileDestination*>(info->dest);
    // Only the filled part is left to write: with 4000 of 4096 bytes free, 96 go out.
    // jpeg_finish_compress calls this, so a failed last write also jumps and makes CompressJpeg
    // return false.
    const std::size_t used = sizeof destination->buffer - destination->library.free_in_buffer;
    if (!destination->writer->write(destination->buffer, used)) ERREXIT(info, JERR_FILE_WRITE);
}

bool CompressJpeg(ErrorManager& errors, jpeg_compress_struct& info, int width, int height,
                  const std::uint32_t* bits, int quality, FileDestination& destination, JSAMPLE* row) {
    // The row buffer and destination belong to the caller, so a jump back here skips no
    // destructor.
    if (setjmp(errors.jump)) return false;
    destination.library.init_destination = InitDestination;
    destination.library.empty_output_buffer = EmptyOutputBuffer;
    destination.library.term_destination = TermDestination;
    info.dest = &destination.library;
    info.image_width = static_cast<JDIMENSION>(width);
    info.image_height = static_cast<JDIMENSION>(height);
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    // The defaults depend on in_color_space, so that is set beforehand; they also set a quality,
    // so ours must follow.
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, TRUE);
    jpeg_start_compress(&info, TRUE);
    JSAMPROW rows[1] = {row};
    while (info.next_scanline < info.image_height) {
        const std::uint32_t* in = bits + static_cast<std::size_t>(info.next_scanline) * width;
        for (int x = 0; x < width; ++x) {
            // The casts keep the low byte of each shift, and the pixel's top byte, its alpha, is
            // dropped.
            row[x * 3] = static_cast<JSAMPLE>(in[x] >> 16);
            row[x * 3 + 1] = static_cast<JSAMPLE>(in[x] >> 8);
            row[x * 3 + 2] = static_cast<JSAMPLE>(in[x]);
        }
        jpeg_write_scanlines(&info, rows, 1);
    }
    jpeg_finish_compress(&info);
    return true;
}

}  // namespace

void SetPakJpegSource(jpeg_decompress_struct* info, PakFile* file) {
    // Allocated once per decompressor; a later call with the same one reuses the struct and buffer
    // and just changes the file.
    if (!info->src) {
        auto* source = static_cast<PakSource*>((*info->mem->alloc_small)(reinterpret_cast<j_common_ptr>(info),
                                                                       JPOOL_PERMANENT, sizeof(PakSource)));
        source->buffer = static_cast<JOCTET*>((*info->mem->alloc_small)(reinterpret_cast<j_common_ptr>(info),
                                                                        JPOOL_PERMANENT, kSourceBufferSize));
        info->src = &source->library;
    }
    auto* source = reinterpret_cast<PakSource*>(info->src);
    source->library.init_source = InitSource;
    source->library.fill_input_buffer = FillInputBuffer;
    source->library.skip_input_data = SkipInputData;
    source->library.resync_to_restart = jpeg_resync_to_restart;
    source->library.term_source = TermSource;
    source->file = file;
    source->atEnd = false;
    // An empty buffer makes the library's first read go through FillInputBuffer.
    source->library.bytes_in_buffer = 0;
    source->library.next_input_byte = nullptr;
}

ImagePtr LoadJpegImage(std::string_view path) {
    const PakFilePtr file = PakFOpen(path, "rb");
    if (!file) return nullptr;
    const std::uint64_t fileBytes = PakFileSize(file.get());

    ErrorManager errors;
    jpeg_decompress_struct info;
    std::memset(&info, 0, sizeof info);
    // Goes before creation, which keeps info.err but clears the other fields, leaving src null so
    // that SetPakJpegSource allocates its source.
    InstallErrorManager(errors, reinterpret_cast<j_common_ptr>(&info));
    jpeg_create_decompress(&info);
    // The image lives here, outside the functions that call setjmp, so a decoding error cannot
    // jump over its destructor.
    ImagePtr image;
    if (StartJpeg(errors, info, file.get(), fileBytes)) {
        image = std::make_unique<ImageLib::Image>(static_cast<int>(info.output_width),
                                                  static_cast<int>(info.output_height));
        // An error while reading rows discards the partly filled image. A file that just ends
        // early raises a warning instead, and its image is kept.
        if (!ReadJpegRows(errors, info, image->GetBits())) image.reset();
    }
    // Reached on success and refusal alike; it frees the source, its buffer and any row still
    // held.
    jpeg_destroy_decompress(&info);
    return image;
}

bool WriteJpegImage(std::string_view path, int width, int height, const std::uint32_t* bits, int quality) {
    if (width <= 0 || height <= 0 || !bits || !IsImageSizeAllowed(width, height)) return false;
    platform::AtomicFileWriter writer{std::string(path)};
    if (!writer.ok()) return false;
    // Scratch for one row of three bytes per pixel, kept out of CompressJpeg because its
    // destructor must run even after an error.
    std::string row(static_cast<std::size_t>(width) * 3, '\0');
    auto destination = std::make_unique<FileDestination>();
    destination->writer = &writer;

    ErrorManager errors;
    jpeg_compress_struct info;
    std::memset(&info, 0, sizeof info);
    InstallErrorManager(errors, reinterpret_cast<j_common_ptr>(&info));
    jpeg_create_compress(&info);
    // Out-of-range quality is clamped, so 150 is written as 100.
    const bool compressed = CompressJpeg(errors, info, width, height, bits, std::clamp(quality, 0, 100),
                                         *destination, reinterpret_cast<JSAMPLE*>(row.data()));
    jpeg_destroy_compress(&info);
    // Commit runs only after complete compression, and its own failure also makes the result
    // false.
    return compressed && writer.commit();
}

bool WriteJpegImage(std::string_view path, const ImageLib::Image& image, int quality) {
    return WriteJpegImage(path, image.GetWidth(), image.GetHeight(), image.GetBits(), quality);
}

}  // namespace Lumo
