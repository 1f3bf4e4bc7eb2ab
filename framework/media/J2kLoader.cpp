// JPEG 2000 pictures (bare code streams and JP2 files) read from the archive file functions
// and decoded by the platform's codec. Grey and colour pictures give opaque pixels.
#include <algorithm>
#include <cstdint>

#include "framework/media/ImageLib.h"
#include "framework/media/PakFileFunctions.h"
#include "platform/jpeg2000.h"

namespace Lumo {

namespace {

class PakByteSource final : public platform::jpeg2000::ByteSource {
public:
    explicit PakByteSource(PakFile* file) : file_(file) {}
    std::size_t read(void* buffer, std::size_t count) override { return PakFRead(buffer, 1, count, file_); }
    bool seek(std::int64_t position) override {
        return position >= 0 && PakFSeek(file_, static_cast<long>(position), SEEK_SET) == 0;
    }
    std::int64_t tell() override { return PakFTell(file_); }
    std::int64_t size() override {
        const long at = PakFTell(file_);
        if (PakFSeek(file_, 0, SEEK_END) != 0) return -1;
        const long end = PakFTell(file_);
        PakFSeek(file_, at, SEEK_SET);
        return end;
    }

private:
    PakFile* file_;
};

}  // namespace

ImagePtr LoadJ2kImage(std::string_view path) {
    const PakFilePtr file = PakFOpen(path, "rb");
    if (!file) return nullptr;
    PakByteSource source(file.get());
    const auto picture = platform::jpeg2000::decode(source, IsLoadedSizeAllowed);
    if (!picture) return nullptr;
    auto image = std::make_unique<ImageLib::Image>(picture->width, picture->height);
    std::copy(picture->pixels.begin(), picture->pixels.end(), image->GetBits());
    return image;
}

}  // namespace Lumo
