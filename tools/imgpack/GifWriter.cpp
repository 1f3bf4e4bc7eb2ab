/*
 * Encodes a picture as a single-image GIF held in a string. EncodeGif counts the opaque colours,
 * reduces them with Palette, maps each counted colour to an entry with Nearest, and turns the
 * pixels into indices in stored row order. LzwEncode compresses those indices through BitPacker,
 * and EncodeGif cuts the result into blocks behind the headers. Transparent pixels take no part in
 * the counting and share one extra entry placed after the colours.
 */
#include "tools/imgpack/GifWriter.h"

#include <algorithm>
#include <array>
#include <map>
#include <unordered_map>

namespace imgpack {

namespace {

constexpr int kMaxCodes = 4096;
constexpr std::uint32_t kOpaqueFrom = 128;  // alpha below this is transparent

struct Box {
    std::vector<std::pair<std::uint32_t, std::uint32_t>> colours;  // RGB, pixel count

    std::uint32_t Spread(int shift) const {
        std::uint32_t low = 255, high = 0;
        for (const auto& [rgb, count] : colours) {
            low = std::min(low, (rgb >> shift) & 0xFF);
            high = std::max(high, (rgb >> shift) & 0xFF);
        }
        return high - low;
    }
    // The channel (as its shift) that spreads widest.
    int WidestShift() const {
        // Ties go to red, then green, because only a strictly wider spread replaces the choice.
        int best = 16;
        for (const int shift : {8, 0})
            if (Spread(shift) > Spread(best)) best = shift;
        return best;
    }
    std::uint32_t Average() const {
        std::uint64_t sums[3] = {0, 0, 0};
        std::uint64_t total = 0;
        for (const auto& [rgb, count] : colours) {
            for (int c = 0; c < 3; ++c) sums[c] += ((rgb >> (16 - 8 * c)) & 0xFF) * static_cast<std::uint64_t>(count);
            total += count;
        }
        std::uint32_t rgb = 0;
        // Weighted by pixel count and rounded by adding half the total: value 10 on 3 pixels and
        // 20 on 1 give (50 + 2) / 4 = 13. The box must hold a colour, or the total would be 0.
        for (int c = 0; c < 3; ++c) rgb |= static_cast<std::uint32_t>((sums[c] + total / 2) / total) << (16 - 8 * c);
        return rgb;
    }
};

// At most `limit` colours standing for the counted ones: all of them when they fit, else
// the averages of the boxes of a median cut (the box that spreads widest split at the middle
// pixel of its widest channel, until there are enough boxes).
std::vector<std::uint32_t> Palette(const std::map<std::uint32_t, std::uint32_t>& counted, std::size_t limit) {
    std::vector<std::uint32_t> palette;
    if (counted.size() <= limit) {
        for (const auto& entry : counted) palette.push_back(entry.first);
        return palette;
    }
    std::vector<Box> boxes(1);
    boxes[0].colours.assign(counted.begin(), counted.end());
    while (boxes.size() < limit) {
        // boxes.size() stands for "none found yet"; a box with a single colour cannot be split and
        // is passed over.
        std::size_t widest = boxes.size();
        std::uint32_t spread = 0;
        for (std::size_t i = 0; i < boxes.size(); ++i) {
            if (boxes[i].colours.size() < 2) continue;
            const std::uint32_t s = boxes[i].Spread(boxes[i].WidestShift());
            if (widest == boxes.size() || s > spread) {
                widest = i;
                spread = s;
            }
        }
        if (widest == boxes.size()) break;
        Box& box = boxes[widest];
        const int shift = box.WidestShift();
        std::stable_sort(box.colours.begin(), box.colours.end(),
                         [shift](const auto& a, const auto& b) { return ((a.first >> shift) & 0xFF) < ((b.first >> shift) & 0xFF); });
        std::uint64_t total = 0;
        for (const auto& entry : box.colours) total += entry.second;
        std::uint64_t seen = 0;
        std::size_t cut = 1;
        // Cuts where the lower part first holds half the pixels, but leaves both sides at least
        // one colour: counts 5, 3, 2 are cut after the first colour, counts 1, 1, 8 after the
        // second.
        for (; cut < box.colours.size() - 1; ++cut) {
            seen += box.colours[cut - 1].second;
            if (2 * seen >= total) break;
        }
        Box upper;
        upper.colours.assign(box.colours.begin() + static_cast<std::ptrdiff_t>(cut), box.colours.end());
        // box refers into boxes, so it is shortened before the push_back, which may move the
        // elements.
        box.colours.resize(cut);
        boxes.push_back(std::move(upper));
    }
    for (const Box& box : boxes) palette.push_back(box.Average());
    return palette;
}

// Compares by the sum of squared channel differences; the earlier entry wins a tie. The palette
// must have no more than 256 entries for the index to fit a byte.
std::uint8_t Nearest(const std::vector<std::uint32_t>& palette, std::uint32_t rgb) {
    std::size_t best = 0;
    long bestDistance = -1;
    for (std::size_t i = 0; i < palette.size(); ++i) {
        long distance = 0;
        for (const int shift : {16, 8, 0}) {
            const long d = static_cast<long>((palette[i] >> shift) & 0xFF) - static_cast<long>((rgb >> shift) & 0xFF);
            distance += d * d;
        }
        if (bestDistance < 0 || distance < bestDistance) {
            best = i;
            bestDistance = distance;
        }
    }
    return static_cast<std::uint8_t>(best);
}

// Low byte first: 300 is 0x012C and goes out as 2C 01.
void PutLittle16(std::string& out, int value) {
    out += static_cast<char>(value & 0xFF);
    out += static_cast<char>((value >> 8) & 0xFF);
}

class BitPacker {
public:
    // Codes fill each byte from its low bit up. Fewer than 8 bits stay behind between calls, so a
    // 12-bit code has ample room in the accumulator. Codes 4 and 5 at 3 bits each make 4 | 5 << 3
    // = 0x2C, which waits for Finish because only 6 bits are filled.
    void Put(int code, int size) {
        accumulator_ |= static_cast<std::uint32_t>(code) << bits_;
        bits_ += size;
        while (bits_ >= 8) {
            out_ += static_cast<char>(accumulator_ & 0xFF);
            accumulator_ >>= 8;
            bits_ -= 8;
        }
    }
    std::string Finish() {
        if (bits_ > 0) out_ += static_cast<char>(accumulator_ & 0xFF);
        return out_;
    }

private:
    std::string out_;
    std::uint32_t accumulator_ = 0;
    int bits_ = 0;
};

}  // namespace

// Grows the prefix while the table knows it, and writes its code when the next index makes an
// unknown string. Every index must be below the clear code. With minimum size 2, the indices 1, 1,
// 1 give clear (4), 1, then 6 for the new entry "1 1", then end (5).
std::string LzwEncode(const std::vector<std::uint8_t>& indices, int minimumCodeSize) {
    const int clear = 1 << minimumCodeSize;
    const int end = clear + 1;
    BitPacker packer;
    int codeSize = minimumCodeSize + 1;
    int next = clear + 2;
    std::unordered_map<std::uint32_t, int> table;  // prefix code << 8 | byte -> code
    // A reader widens its codes once its table reaches the next power of two, one code after
    // the writer adds the entry: the writer widens after writing a code when its next free
    // entry has reached it.
    auto put = [&](int code) {
        packer.Put(code, codeSize);
        if (next >= (1 << codeSize) && codeSize < 12) ++codeSize;
    };
    put(clear);
    if (indices.empty()) {
        put(end);
        return packer.Finish();
    }
    int prefix = indices[0];
    for (std::size_t i = 1; i < indices.size(); ++i) {
        const std::uint32_t key = static_cast<std::uint32_t>(prefix) << 8 | indices[i];
        const auto found = table.find(key);
        if (found != table.end()) {
            prefix = found->second;
            continue;
        }
        put(prefix);
        // Entries stop at 4094, so codes never need more than 12 bits. The clear code still goes
        // out at the old width; the width may be reset only after it, as a reader does.
        if (next >= kMaxCodes - 1) {
            put(clear);
            table.clear();
            next = clear + 2;
            codeSize = minimumCodeSize + 1;
        } else {
            table.emplace(key, next++);
        }
        prefix = indices[i];
    }
    put(prefix);
    put(end);
    return packer.Finish();
}

// Lists picture rows in the order GIF stores them, each row once: height 10 gives 0, 8, then 4,
// then 2, 6, then 1, 3, 5, 7, 9.
std::vector<int> InterlacedRowOrder(int height) {
    std::vector<int> rows;
    const std::array<std::pair<int, int>, 4> passes{{{0, 8}, {4, 8}, {2, 4}, {1, 2}}};
    for (const auto& [start, step] : passes)
        for (int row = start; row < height; row += step) rows.push_back(row);
    return rows;
}

std::string EncodeGif(const Lumo::ImageLib::Image& image, bool interlaced) {
    const int width = image.GetWidth();
    const int height = image.GetHeight();
    const std::uint32_t* bits = image.GetBits();
    const std::size_t count = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    std::map<std::uint32_t, std::uint32_t> counted;
    bool transparent = false;
    for (std::size_t i = 0; i < count; ++i) {
        if ((bits[i] >> 24) < kOpaqueFrom)
            transparent = true;
        else
            ++counted[bits[i] & 0xFFFFFFu];
    }
    // One entry is held back when there is transparency, so transparentIndex is 255 at most and
    // fits a byte.
    std::vector<std::uint32_t> palette = Palette(counted, transparent ? 255 : 256);
    const std::size_t transparentIndex = palette.size();
    std::unordered_map<std::uint32_t, std::uint8_t> indexOf;
    // Must run before the transparent entry joins the palette, or a dark opaque colour could match
    // its 0 and vanish.
    for (const auto& entry : counted) indexOf.emplace(entry.first, Nearest(palette, entry.first));
    if (transparent) palette.push_back(0);
    // The table size must be a power of two: 5 entries take 3 bits and are padded with black to 8.
    // One entry still gives a table of 2.
    int sizeBits = 1;  // the table holds 2^sizeBits entries
    while ((std::size_t{1} << sizeBits) < palette.size()) ++sizeBits;
    palette.resize(std::size_t{1} << sizeBits, 0);

    std::vector<std::uint8_t> indices;
    indices.reserve(count);
    const std::vector<int> rows = interlaced ? InterlacedRowOrder(height) : [&] {
        std::vector<int> all(static_cast<std::size_t>(height));
        for (int y = 0; y < height; ++y) all[static_cast<std::size_t>(y)] = y;
        return all;
    }();
    for (const int y : rows)
        for (int x = 0; x < width; ++x) {
            const std::uint32_t pixel = bits[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)];
            indices.push_back((pixel >> 24) < kOpaqueFrom ? static_cast<std::uint8_t>(transparentIndex)
                                                           : indexOf.at(pixel & 0xFFFFFFu));
        }

    std::string out = "GIF89a";
    PutLittle16(out, width);
    PutLittle16(out, height);
    // The low three bits store sizeBits - 1, so 256 entries are written as 7.
    out += static_cast<char>(0x80 | 0x70 | (sizeBits - 1));  // global table, 8 bits a primary
    out += '\0';                                              // background colour
    out += '\0';                                              // aspect
    for (const std::uint32_t rgb : palette) {
        out += static_cast<char>((rgb >> 16) & 0xFF);
        out += static_cast<char>((rgb >> 8) & 0xFF);
        out += static_cast<char>(rgb & 0xFF);
    }
    if (transparent) {
        // The control block must come before the image it applies to. Its zero bytes are added as
        // single characters, since appending a string literal stops at the first zero.
        out += "\x21\xF9\x04";
        out += '\x01';  // a transparent colour, no disposal
        PutLittle16(out, 0);
        out += static_cast<char>(transparentIndex);
        out += '\0';
    }
    out += '\x2C';
    PutLittle16(out, 0);
    PutLittle16(out, 0);
    PutLittle16(out, width);
    PutLittle16(out, height);
    out += static_cast<char>(interlaced ? 0x40 : 0x00);
    // GIF asks for a code size of at least 2, even with a table of two colours.
    const int minimumCodeSize = std::max(2, sizeBits);
    out += static_cast<char>(minimumCodeSize);
    const std::string codes = LzwEncode(indices, minimumCodeSize);
    // Each block is led by its length in one byte, hence 255 at most: 600 bytes go out as 255, 255
    // and 90.
    for (std::size_t at = 0; at < codes.size(); at += 255) {
        const std::size_t length = std::min<std::size_t>(255, codes.size() - at);
        out += static_cast<char>(length);
        out.append(codes, at, length);
    }
    // A block of length zero ends the image data, and the semicolon ends the file.
    out += '\0';
    out += ';';
    return out;
}

}  // namespace imgpack
