// GIF files: the first picture of the file, with global or local colour table, interlacing
// and the transparent colour of a graphic control extension. Damaged compressed data ends
// the picture early; the pixels not reached stay transparent black.
#include <array>
#include <cstring>
#include <vector>

#include "framework/display/ImageLimits.h"
#include "framework/media/GifDecoder.h"
#include "framework/media/ImageLib.h"
#include "framework/media/PakFileFunctions.h"

namespace Lumo {

namespace {

constexpr int kTableSize = 4096;
constexpr int kNoCode = -1;

bool ReadByte(PakFile* file, std::uint8_t& byte) { return PakFRead(&byte, 1, 1, file) == 1; }

bool ReadU16(PakFile* file, std::uint16_t& value) {
    std::uint8_t bytes[2];
    if (PakFRead(bytes, 1, 2, file) != 2) return false;
    value = static_cast<std::uint16_t>(bytes[0] | (bytes[1] << 8));
    return true;
}

// Fills `palette` from a colour table of `count` entries read from the file; entries the
// file does not hold stay transparent black.
void ReadColorTable(PakFile* file, int count, std::array<std::uint32_t, 256>& palette) {
    std::uint8_t rgb[256 * 3] = {};
    const std::size_t got = PakFRead(rgb, 1, static_cast<std::size_t>(count) * 3, file);
    for (int i = 0; i < count && static_cast<std::size_t>(i) * 3 + 3 <= got; ++i)
        palette[static_cast<std::size_t>(i)] = 0xFF000000u | (static_cast<std::uint32_t>(rgb[i * 3]) << 16) |
                                               (static_cast<std::uint32_t>(rgb[i * 3 + 1]) << 8) | rgb[i * 3 + 2];
}

// The LZW code stream of one picture, read least significant bit first.
class LzwDecoder {
public:
    LzwDecoder(PakFile* file, int minimumCodeSize)
        : file_(file), minimumCodeSize_(minimumCodeSize), clear_(1 << minimumCodeSize), end_(clear_ + 1) {
        Reset();
        for (int k = 0; k < clear_; ++k) suffix_[static_cast<std::size_t>(k)] = static_cast<std::uint8_t>(k);
    }

    // The next palette index, or -1 when the data ends (at its end code, its end, a code
    // beyond the table or a bad code after a clear).
    int Next() {
        while (stackSize_ == 0) {
            if (!Fill()) return -1;
        }
        return stack_[--stackSize_];
    }

private:
    void Reset() {
        codeSize_ = minimumCodeSize_ + 1;
        mask_ = (1 << codeSize_) - 1;
        available_ = clear_ + 2;
        old_ = kNoCode;
    }

    // Codes get one bit wider once the next free entry no longer fits. With a minimum code
    // size of 1 the first free entry already needs the wider codes, after the first code
    // that follows a clear.
    void GrowCodeSize() {
        if (available_ == mask_ + 1 && available_ < kTableSize) {
            ++codeSize_;
            mask_ = mask_ * 2 + 1;
        }
    }

    bool Push(std::uint8_t byte) {
        if (stackSize_ >= stack_.size()) return false;
        stack_[stackSize_++] = byte;
        return true;
    }

    // Reads codes until at least one byte is on the stack; false when decoding stops.
    bool Fill() {
        if (bitCount_ < codeSize_) {
            if (blockLeft_ == 0) {
                blockLeft_ = ReadGifSubBlock(file_, block_.data());
                blockPosition_ = 0;
                if (blockLeft_ == 0) return false;
            }
            accumulator_ |= static_cast<std::uint32_t>(block_[blockPosition_++]) << bitCount_;
            bitCount_ += 8;
            --blockLeft_;
            return true;
        }
        int code = static_cast<int>(accumulator_ & static_cast<std::uint32_t>(mask_));
        accumulator_ >>= codeSize_;
        bitCount_ -= codeSize_;

        if (code > available_ || code == end_) return false;
        if (code == clear_) {
            Reset();
            return true;
        }
        if (old_ == kNoCode) {
            // The first code after a clear must name a single colour.
            if (code >= clear_) return false;
            Push(suffix_[static_cast<std::size_t>(code)]);
            old_ = code;
            first_ = static_cast<std::uint8_t>(code);
            GrowCodeSize();
            return true;
        }
        const int incoming = code;
        if (code >= available_) {
            if (!Push(first_)) return false;
            code = old_;
        }
        while (code >= clear_) {
            if (!Push(suffix_[static_cast<std::size_t>(code)])) return false;
            code = prefix_[static_cast<std::size_t>(code)];
        }
        first_ = suffix_[static_cast<std::size_t>(code)];
        if (!Push(first_)) return false;
        // Encoders may leave a full table in use and send the clear later: decoding goes on
        // with 12-bit codes and adds no entries until the clear.
        if (available_ < kTableSize) {
            prefix_[static_cast<std::size_t>(available_)] = static_cast<std::uint16_t>(old_);
            suffix_[static_cast<std::size_t>(available_)] = first_;
            ++available_;
            GrowCodeSize();
        }
        old_ = incoming;
        return true;
    }

    PakFile* file_;
    const int minimumCodeSize_;
    const int clear_;
    const int end_;
    int codeSize_ = 0;
    int mask_ = 0;
    int available_ = 0;
    int old_ = kNoCode;
    std::uint8_t first_ = 0;
    std::uint32_t accumulator_ = 0;
    int bitCount_ = 0;
    std::size_t blockLeft_ = 0;
    std::size_t blockPosition_ = 0;
    std::array<std::uint16_t, kTableSize> prefix_{};
    std::array<std::uint8_t, kTableSize> suffix_{};
    std::array<std::uint8_t, kTableSize + 1> stack_{};
    std::size_t stackSize_ = 0;
    std::array<std::uint8_t, 256> block_{};
};

// The rows of a picture in the order its data holds them.
class RowOrder {
public:
    RowOrder(int height, bool interlaced) : height_(height), interlaced_(interlaced) {}
    int Row() const { return row_; }
    void Advance() {
        static constexpr int kStep[4] = {8, 8, 4, 2};
        static constexpr int kStart[4] = {0, 4, 2, 1};
        if (!interlaced_) {
            ++row_;
            return;
        }
        row_ += kStep[pass_];
        while (row_ >= height_ && pass_ < 3) row_ = kStart[++pass_];
    }

private:
    int height_;
    bool interlaced_;
    int row_ = 0;
    int pass_ = 0;
};

}  // namespace

std::size_t ReadGifSubBlock(PakFile* file, std::uint8_t* buffer) {
    std::uint8_t length = 0;
    if (!ReadByte(file, length) || length == 0) return 0;
    return PakFRead(buffer, 1, length, file);
}

ImagePtr LoadGifImage(std::string_view path) {
    const PakFilePtr scoped = PakFOpen(path, "rb");
    if (!scoped) return nullptr;
    PakFile* file = scoped.get();
    const std::uint64_t fileBytes = PakFileSize(file);

    std::uint8_t header[6];
    if (PakFRead(header, 1, 6, file) != 6) return nullptr;
    if (std::memcmp(header, "GIF87", 5) != 0 && std::memcmp(header, "GIF89", 5) != 0) return nullptr;

    std::uint8_t screen[7];
    if (PakFRead(screen, 1, 7, file) != 7) return nullptr;
    std::array<std::uint32_t, 256> globalPalette{};
    int globalCount = 0;
    if (screen[4] & 0x80) {
        globalCount = 2 << (screen[4] & 7);
        ReadColorTable(file, globalCount, globalPalette);
    }

    int transparent = -1;
    std::array<std::uint8_t, 256> block{};
    for (;;) {
        std::uint8_t introducer = 0;
        if (!ReadByte(file, introducer) || introducer == ';') return nullptr;  // no picture
        if (introducer == ',') break;
        if (introducer != '!') continue;  // stray bytes between blocks mean nothing
        std::uint8_t label = 0;
        if (!ReadByte(file, label)) return nullptr;
        std::array<std::uint8_t, 256> last{};
        std::size_t lastLength = 0;
        for (std::size_t length; (length = ReadGifSubBlock(file, block.data())) > 0;) {
            last = block;
            lastLength = length;
        }
        if (label == 0xF9 && lastLength >= 4 && (last[0] & 1)) transparent = last[3];
    }

    std::uint16_t left = 0, top = 0, width = 0, height = 0;
    std::uint8_t packed = 0;
    if (!ReadU16(file, left) || !ReadU16(file, top) || !ReadU16(file, width) || !ReadU16(file, height) ||
        !ReadByte(file, packed))
        return nullptr;
    if (width == 0 || height == 0 || !IsLoadedSizeAllowed(width, height)) return nullptr;
    const std::uint64_t pixels = std::uint64_t{width} * height;
    if (!IsHeldByFile(pixels, pixels, fileBytes, kGifPixelsPerByte)) return nullptr;

    std::array<std::uint32_t, 256> palette{};
    if (packed & 0x80) ReadColorTable(file, 2 << (packed & 7), palette);
    else palette = globalPalette;
    const bool interlaced = (packed & 0x40) != 0;

    std::uint8_t minimumCodeSize = 0;
    if (!ReadByte(file, minimumCodeSize) || minimumCodeSize < 1 || minimumCodeSize > 11) return nullptr;

    auto image = std::make_unique<ImageLib::Image>(width, height);
    std::uint32_t* bits = image->GetBits();
    auto decoder = std::make_unique<LzwDecoder>(file, minimumCodeSize);
    RowOrder rows(height, interlaced);
    bool stopped = false;
    for (int done = 0; done < height && !stopped; ++done) {
        const int row = rows.Row();
        std::uint32_t* out = row < height ? bits + static_cast<std::size_t>(row) * width : nullptr;
        for (int x = 0; x < width; ++x) {
            const int index = decoder->Next();
            if (index < 0) {
                stopped = true;
                break;
            }
            if (out) out[x] = index == transparent ? 0u : palette[static_cast<std::size_t>(index)];
        }
        rows.Advance();
    }
    return image;
}

}  // namespace Lumo
