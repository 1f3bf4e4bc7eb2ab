#pragma once
// Small picture files for the media tests: PNG through libpng, TGA and GIF written by hand.
// Each writer returns the file's bytes; expected pixels are worked out by the tests from the
// formats' rules, not taken from the loaders.
#include <png.h>

#include <cstdint>
#include <cstring>
#include <map>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "framework/media/ImageLib.h"

namespace media_test {

using Pixels = std::vector<std::uint32_t>;

inline Pixels PixelsOf(const Lumo::ImageLib::Image& image) {
    const std::uint32_t* bits = image.GetBits();
    return Pixels(bits, bits + static_cast<std::size_t>(image.GetWidth()) * image.GetHeight());
}

inline void PutU16(std::string& out, unsigned value) {
    out += static_cast<char>(value & 0xFF);
    out += static_cast<char>((value >> 8) & 0xFF);
}

// ---- PNG -------------------------------------------------------------------------------

struct PngSpec {
    int width = 0;
    int height = 0;
    int colorType = PNG_COLOR_TYPE_RGB;
    int bitDepth = 8;
    bool interlaced = false;
    // Samples per pixel in file order (gray, gray+alpha, rgb, rgba or a palette index),
    // row-major, at the file's bit depth.
    std::vector<std::uint16_t> samples;
    std::vector<png_color> palette;
    std::vector<png_byte> paletteAlpha;   // tRNS of a palette picture
    bool hasTransparentColor = false;     // tRNS of a grey or RGB picture
    png_color_16 transparentColor{};
};

inline int SamplesPerPixel(int colorType) {
    switch (colorType) {
        case PNG_COLOR_TYPE_GRAY: return 1;
        case PNG_COLOR_TYPE_PALETTE: return 1;
        case PNG_COLOR_TYPE_GRAY_ALPHA: return 2;
        case PNG_COLOR_TYPE_RGB: return 3;
        default: return 4;
    }
}

inline void AppendToString(png_structp png, png_bytep data, png_size_t length) {
    static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(data), length);
}

inline void NoFlush(png_structp) {}

inline std::string PngFile(const PngSpec& spec) {
    // Pack the samples into rows of the file's bit depth, most significant bits first.
    const int perPixel = SamplesPerPixel(spec.colorType);
    const std::size_t rowBits = static_cast<std::size_t>(spec.width) * perPixel * spec.bitDepth;
    std::vector<std::vector<png_byte>> rows(static_cast<std::size_t>(spec.height),
                                            std::vector<png_byte>((rowBits + 7) / 8, 0));
    for (int y = 0; y < spec.height; ++y) {
        std::size_t bit = 0;
        for (int i = 0; i < spec.width * perPixel; ++i) {
            const std::uint16_t value = spec.samples.at(static_cast<std::size_t>(y) * spec.width * perPixel + i);
            auto& row = rows[static_cast<std::size_t>(y)];
            if (spec.bitDepth == 16) {
                row[bit / 8] = static_cast<png_byte>(value >> 8);
                row[bit / 8 + 1] = static_cast<png_byte>(value & 0xFF);
            } else if (spec.bitDepth == 8) {
                row[bit / 8] = static_cast<png_byte>(value);
            } else {
                const int shift = 8 - spec.bitDepth - static_cast<int>(bit % 8);
                row[bit / 8] = static_cast<png_byte>(row[bit / 8] | (value << shift));
            }
            bit += static_cast<std::size_t>(spec.bitDepth);
        }
    }
    std::string out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        throw std::runtime_error("libpng refused the test picture");
    }
    png_set_write_fn(png, &out, AppendToString, NoFlush);
    png_set_IHDR(png, info, static_cast<png_uint_32>(spec.width), static_cast<png_uint_32>(spec.height),
                 spec.bitDepth, spec.colorType, spec.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (!spec.palette.empty())
        png_set_PLTE(png, info, spec.palette.data(), static_cast<int>(spec.palette.size()));
    if (!spec.paletteAlpha.empty())
        png_set_tRNS(png, info, spec.paletteAlpha.data(), static_cast<int>(spec.paletteAlpha.size()), nullptr);
    if (spec.hasTransparentColor) {
        png_color_16 color = spec.transparentColor;
        png_set_tRNS(png, info, nullptr, 0, &color);
    }
    std::vector<png_bytep> pointers;
    for (auto& row : rows) pointers.push_back(row.data());
    png_write_info(png, info);
    png_write_image(png, pointers.data());
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return out;
}

// ---- TGA -------------------------------------------------------------------------------

struct TgaSpec {
    int width = 0;
    int height = 0;
    int imageType = 2;
    int depth = 32;
    std::string id;
    int colorMapType = 0;
    int colorMapLength = 0;
    int colorMapEntryBits = 0;
    // Pixels top row first; the file stores the bottom row first.
    Pixels pixels;
};

inline std::string TgaFile(const TgaSpec& spec) {
    std::string out;
    out += static_cast<char>(spec.id.size());
    out += static_cast<char>(spec.colorMapType);
    out += static_cast<char>(spec.imageType);
    PutU16(out, 0);
    PutU16(out, static_cast<unsigned>(spec.colorMapLength));
    out += static_cast<char>(spec.colorMapEntryBits);
    PutU16(out, 0);
    PutU16(out, 0);
    PutU16(out, static_cast<unsigned>(spec.width));
    PutU16(out, static_cast<unsigned>(spec.height));
    out += static_cast<char>(spec.depth);
    out += static_cast<char>(0x08);
    out += spec.id;
    out += std::string(static_cast<std::size_t>(spec.colorMapLength * ((spec.colorMapEntryBits + 7) / 8)), '\x55');
    for (int y = spec.height - 1; y >= 0; --y)
        for (int x = 0; x < spec.width; ++x) {
            const std::uint32_t p = spec.pixels.at(static_cast<std::size_t>(y) * spec.width + x);
            for (int b = 0; b < 4; ++b) out += static_cast<char>((p >> (8 * b)) & 0xFF);
        }
    return out;
}

// ---- GIF -------------------------------------------------------------------------------

// Codes of a given bit width, packed least significant bit first.
class CodeWriter {
public:
    void Put(int code, int bits) {
        accumulator_ |= static_cast<std::uint64_t>(code) << count_;
        count_ += bits;
        while (count_ >= 8) {
            bytes_ += static_cast<char>(accumulator_ & 0xFF);
            accumulator_ >>= 8;
            count_ -= 8;
        }
    }
    std::string Finish() {
        if (count_ > 0) bytes_ += static_cast<char>(accumulator_ & 0xFF);
        accumulator_ = 0;
        count_ = 0;
        return bytes_;
    }

private:
    std::string bytes_;
    std::uint64_t accumulator_ = 0;
    int count_ = 0;
};

// Data in sub-blocks of at most 255 bytes, then the terminating empty block.
inline std::string SubBlocks(const std::string& data) {
    std::string out;
    for (std::size_t at = 0; at < data.size(); at += 255) {
        const std::size_t n = std::min<std::size_t>(255, data.size() - at);
        out += static_cast<char>(n);
        out += data.substr(at, n);
    }
    out += '\0';
    return out;
}

// A plain LZW encoder as GIF writers make it: the code width grows when the next free code
// no longer fits, and a clear code follows once the table is full. With `codesBeforeClear`
// above 0 the encoder keeps using the full table for that many codes before it clears (as
// some writers do); below 0 it never clears.
inline std::string LzwCodes(const std::vector<std::uint8_t>& indices, int minimumCodeSize, int codesBeforeClear = 0) {
    const int clear = 1 << minimumCodeSize;
    const int end = clear + 1;
    int codeSize = minimumCodeSize + 1;
    int next = clear + 2;
    int frozenCodes = -1;  // codes sent since the table filled; -1 while it has room
    std::map<std::pair<int, int>, int> table;
    CodeWriter writer;
    const auto restart = [&] {
        writer.Put(clear, codeSize);
        table.clear();
        next = clear + 2;
        codeSize = minimumCodeSize + 1;
        frozenCodes = -1;
    };
    writer.Put(clear, codeSize);
    if (!indices.empty()) {
        int prefix = indices[0];
        for (std::size_t i = 1; i < indices.size(); ++i) {
            const int c = indices[i];
            auto found = table.find({prefix, c});
            if (found != table.end()) {
                prefix = found->second;
                continue;
            }
            writer.Put(prefix, codeSize);
            if (frozenCodes < 0) {
                table[{prefix, c}] = next++;
                if (next > (1 << codeSize) && codeSize < 12) ++codeSize;
                if (next == 4096) {
                    if (codesBeforeClear == 0) restart();
                    else frozenCodes = 0;
                }
            } else if (codesBeforeClear > 0 && ++frozenCodes == codesBeforeClear) {
                restart();
            }
            prefix = c;
        }
        writer.Put(prefix, codeSize);
    }
    writer.Put(end, codeSize);
    return writer.Finish();
}

struct GifFrame {
    int width = 0;
    int height = 0;
    bool interlaced = false;
    std::vector<std::uint32_t> localTable;  // RGB entries; empty: no local table
    int localTableBits = 0;                 // table size field n (2^(n+1) entries written)
    int transparentIndex = -1;              // a graphic control extension when >= 0
    int minimumCodeSize = 8;
    std::vector<std::uint8_t> indices;      // in display order, top row first
    std::string rawData;                    // when set: the image data after the code size
};

// The rows in the order an interlaced picture stores them.
inline std::vector<int> InterlacedRows(int height) {
    std::vector<int> rows;
    const int starts[4] = {0, 4, 2, 1};
    const int steps[4] = {8, 8, 4, 2};
    for (int pass = 0; pass < 4; ++pass)
        for (int y = starts[pass]; y < height; y += steps[pass]) rows.push_back(y);
    return rows;
}

inline std::string ColorTable(const std::vector<std::uint32_t>& colors, int bits) {
    std::string out;
    const std::size_t entries = std::size_t{2} << bits;
    for (std::size_t i = 0; i < entries; ++i) {
        const std::uint32_t c = i < colors.size() ? colors[i] : 0;
        out += static_cast<char>((c >> 16) & 0xFF);
        out += static_cast<char>((c >> 8) & 0xFF);
        out += static_cast<char>(c & 0xFF);
    }
    return out;
}

inline std::string GifFrameBytes(const GifFrame& frame) {
    std::string out;
    if (frame.transparentIndex >= 0) {
        out += "\x21\xF9\x04";
        out += '\x01';
        PutU16(out, 10);
        out += static_cast<char>(frame.transparentIndex);
        out += '\0';
    }
    out += ',';
    PutU16(out, 0);
    PutU16(out, 0);
    PutU16(out, static_cast<unsigned>(frame.width));
    PutU16(out, static_cast<unsigned>(frame.height));
    int packed = frame.interlaced ? 0x40 : 0;
    if (!frame.localTable.empty()) packed |= 0x80 | frame.localTableBits;
    out += static_cast<char>(packed);
    if (!frame.localTable.empty()) out += ColorTable(frame.localTable, frame.localTableBits);
    out += static_cast<char>(frame.minimumCodeSize);
    if (!frame.rawData.empty()) {
        out += frame.rawData;
        return out;
    }
    std::vector<std::uint8_t> stream;
    if (frame.interlaced) {
        for (int y : InterlacedRows(frame.height))
            stream.insert(stream.end(), frame.indices.begin() + static_cast<std::ptrdiff_t>(y) * frame.width,
                          frame.indices.begin() + static_cast<std::ptrdiff_t>(y + 1) * frame.width);
    } else {
        stream = frame.indices;
    }
    out += SubBlocks(LzwCodes(stream, frame.minimumCodeSize));
    return out;
}

inline std::string GifFile(const std::vector<std::uint32_t>& globalTable, int globalTableBits,
                           const std::vector<GifFrame>& frames, const std::string& beforeFrames = "",
                           const char* signature = "GIF89a") {
    std::string out = signature;
    PutU16(out, static_cast<unsigned>(frames.empty() ? 1 : frames[0].width));
    PutU16(out, static_cast<unsigned>(frames.empty() ? 1 : frames[0].height));
    out += static_cast<char>(globalTable.empty() ? 0 : (0x80 | globalTableBits));
    out += '\0';
    out += '\0';
    if (!globalTable.empty()) out += ColorTable(globalTable, globalTableBits);
    out += beforeFrames;
    for (const GifFrame& frame : frames) out += GifFrameBytes(frame);
    out += ';';
    return out;
}

}  // namespace media_test
