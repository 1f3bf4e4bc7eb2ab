#pragma once

// Helpers shared by the rasteriser tests: fixed-point vertices, small pixel buffers, a
// deterministic random source and a hash of pixel data.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "framework/raster/TriangleDrawTable.h"
#include "framework/raster/TriVertex.h"
#include "framework/raster/TriangleTypes.h"

namespace Lumo::raster_test {

constexpr int32_t Fx(double value) { return static_cast<int32_t>(value * 65536.0); }

inline TriFixedVertex FixedXY(double x, double y)
{
    TriFixedVertex v;
    v.x = Fx(x);
    v.y = Fx(y);
    return v;
}

inline TriFixedVertex FixedVertex(double x, double y, double u, double v, uint32_t argb)
{
    TriFixedVertex out = FixedXY(x, y);
    out.u = Fx(u);
    out.v = Fx(v);
    out.alpha = static_cast<int32_t>(((argb >> 24) & 0xFFu) << 16);
    out.red = static_cast<int32_t>(((argb >> 16) & 0xFFu) << 16);
    out.green = static_cast<int32_t>(((argb >> 8) & 0xFFu) << 16);
    out.blue = static_cast<int32_t>((argb & 0xFFu) << 16);
    return out;
}

// A buffer of 32-bit or 16-bit pixels with a row pitch in bytes that may be larger than
// the width (the padding is checked to stay untouched where a test cares).
template <class Pixel>
struct Canvas {
    int width = 0;
    int height = 0;
    int stride = 0;  // pixels per row
    std::vector<Pixel> pixels;

    Canvas(int w, int h, Pixel fill = 0, int padding = 0)
        : width(w), height(h), stride(w + padding), pixels(static_cast<std::size_t>((w + padding) * h), fill)
    {
    }
    Pixel& at(int x, int y) { return pixels[static_cast<std::size_t>(y * stride + x)]; }
    Pixel at(int x, int y) const { return pixels[static_cast<std::size_t>(y * stride + x)]; }
    int32_t pitch() const { return static_cast<int32_t>(stride * sizeof(Pixel)); }
    void* data() { return pixels.data(); }
};

using Canvas32 = Canvas<uint32_t>;
using Canvas16 = Canvas<uint16_t>;

// Texels row after row with the description the variants receive.
struct Texture {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> texels;

    Texture(int w, int h, uint32_t fill = 0) : width(w), height(h), texels(static_cast<std::size_t>(w * h), fill) {}
    uint32_t& at(int x, int y) { return texels[static_cast<std::size_t>(y * width + x)]; }
    TriTextureInfo info() const
    {
        return TriTextureInfo{texels.data(), width, width * height};
    }
};

// Saves the variant table and fills it for the test; restores the saved one afterwards.
class DrawTableScope {
public:
    DrawTableScope() : saved_(gTriangleDrawTable) { InitTriangleDrawTable(); }
    ~DrawTableScope() { gTriangleDrawTable = saved_; }
    DrawTableScope(const DrawTableScope&) = delete;
    DrawTableScope& operator=(const DrawTableScope&) = delete;

private:
    std::array<TriangleDrawFn, 128> saved_;
};

// xorshift64*: the same sequence on every platform and standard library.
class Random {
public:
    explicit Random(uint64_t seed) : state_(seed * 0x9E3779B97F4A7C15ull + 1) {}
    uint64_t next()
    {
        state_ ^= state_ >> 12;
        state_ ^= state_ << 25;
        state_ ^= state_ >> 27;
        return state_ * 0x2545F4914F6CDD1Dull;
    }
    uint32_t bits32() { return static_cast<uint32_t>(next() >> 32); }
    // Uniform in [lo, hi] for small ranges.
    int range(int lo, int hi) { return lo + static_cast<int>(next() % static_cast<uint64_t>(hi - lo + 1)); }
    double real(double lo, double hi) { return lo + (hi - lo) * static_cast<double>(next() >> 11) * 0x1.0p-53; }

private:
    uint64_t state_;
};

// FNV-1a over the bytes of a buffer, folded into a running hash.
inline uint64_t HashBytes(const void* data, std::size_t size, uint64_t hash = 0xCBF29CE484222325ull)
{
    const auto* bytes = static_cast<const unsigned char*>(data);
    for (std::size_t i = 0; i < size; ++i) {
        hash = (hash ^ bytes[i]) * 0x100000001B3ull;
    }
    return hash;
}

// A vertex at (x, y) with texture position (u, v) and colour.
inline TriVertex V(float x, float y, float u = 0, float v = 0, uint32_t color = 0) { return TriVertex{x, y, u, v, color}; }

// The colour that leaves texels and vertex colours as they are.
inline constexpr TriSpanColor kWhite{255, 255, 255, 255};

inline uint16_t Rgb565(int r, int g, int b) { return static_cast<uint16_t>((r << 11) | (g << 5) | b); }
inline uint16_t Rgb555(int r, int g, int b) { return static_cast<uint16_t>((r << 10) | (g << 5) | b); }

}  // namespace Lumo::raster_test
