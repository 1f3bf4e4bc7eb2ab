// JPEG 2000 pictures (bare code streams and JP2 files) read from the archive file functions
// and decoded by the platform's codec. Grey and colour pictures give opaque pixels.
#include <algorithm>
#include <cstdint>

#include "framework/media/ImageLib.h"
#include "framework/media/PakFileFunctions.h"
#include "platform/jpeg2000.h"

namespace Lumo {

namespace {

// Borrows the file without closing it, so the handle in LoadJ2kImage must outlive the source.
class PakJ2kByteSource final : public platform::jpeg2000::ByteSource {
public:
    explicit PakJ2kByteSource(PakFile* file) : file_(file) {}
    std::size_t read(void* buffer, std::size_t count) override { return PakFRead(buffer, 1, count, file_); }
    bool seek(std::int64_t position) override {
        // Negative positions are turned away before the cast to long reaches the seek.
        return position >= 0 && PakFSeek(file_, static_cast<long>(position), SEEK_SET) == 0;
    }
    std::int64_t tell() override { return PakFTell(file_); }
    std::int64_t size() override { return static_cast<std::int64_t>(PakFileSize(file_)); }

private:
    PakFile* file_;
};

}  // namespace

ImagePtr LoadJ2kImage(std::string_view path) {
    const PakFilePtr file = PakFOpen(path, "rb");
    if (!file) return nullptr;
    PakJ2kByteSource source(file.get());
    // Measuring restores the read position, so decoding still starts at the beginning.
    const std::uint64_t fileBytes = PakFileSize(file.get());
    // Passed to the decoder as its size test. The cap is checked first; then the file must hold at
    // least one byte per kJ2kPixelsPerByte pixels, rounded up, unless the picture is small enough
    // to be exempt.
    const auto allowed = [fileBytes](std::int64_t width, std::int64_t height) {
        if (!IsLoadedSizeAllowed(width, height)) return false;
        const std::uint64_t pixels = static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height);
        return IsHeldByFile(pixels, pixels, fileBytes, kJ2kPixelsPerByte);
    };
    const auto picture = platform::jpeg2000::decode(source, allowed);
    if (!picture) return nullptr;
    auto image = std::make_unique<ImageLib::Image>(picture->width, picture->height);
    // The image buffer holds exactly width times height pixels, so the decoded list must not be
    // longer.
    std::copy(picture->pixels.begin(), picture->pixels.end(), image->GetBits());
    return image;
}

}  // namespace Lumo
