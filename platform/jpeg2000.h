#pragma once
// JPEG 2000 pictures through OpenJPEG: bare code streams (".j2k") and JP2 files (".jp2"),
// told apart by their first bytes. Decoding gives opaque pixels (an alpha channel of the
// file is ignored); encoding is lossless, for the content tools and the tests.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace platform::jpeg2000 {

enum class Container { CodeStream, Jp2 };

// The container the first bytes of a file announce, or none when they are neither.
std::optional<Container> sniff(const std::uint8_t* start, std::size_t count);

// Where the decoder reads its bytes; positions count from the start of the file.
class ByteSource {
public:
    virtual ~ByteSource() = default;
    // Bytes read, 0 at the end or on a failure.
    virtual std::size_t read(void* buffer, std::size_t count) = 0;
    virtual bool seek(std::int64_t position) = 0;
    virtual std::int64_t tell() = 0;
    virtual std::int64_t size() = 0;
};

// Whether a picture of this size may be made: the caller's memory limits.
using SizeCheck = std::function<bool(std::int64_t width, std::int64_t height)>;

// A decoded picture: width × height opaque 0xAARRGGBB pixels, rows top-down.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;
};

// Nothing for a file that is not JPEG 2000 or is damaged, and for a picture (or a tile grid
// or component count its header declares) beyond what `allowed` lets through; the size is
// checked before the codec allocates anything for it. Codec errors go to the debugger output.
std::optional<Picture> decode(ByteSource& source, const SizeCheck& allowed);

// Samples to encode: one plane per component (1 grey, 3 colour, 4 colour and alpha; at most
// 16), each width × height samples row by row, unsigned with `precision` bits (1..16).
struct Planes {
    int width = 0;
    int height = 0;
    int precision = 8;
    std::vector<std::vector<std::int32_t>> components;
};

// The lossless file in the given container, or nothing with the reason in `error`.
std::optional<std::vector<std::uint8_t>> encode_lossless(const Planes& planes, Container container,
                                                         std::string& error);

}  // namespace platform::jpeg2000
