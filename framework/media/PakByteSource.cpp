/*
 * Adapts an open pak file to the byte source interface the decoders read from; the source owns the
 * file, so destroying the source closes it.
 */
#include "framework/media/PakByteSource.h"

#include <limits>
#include <utility>

#include "framework/media/PakFileFunctions.h"

namespace Lumo {

namespace {

class PakByteSource final : public platform::ByteSource {
public:
    explicit PakByteSource(PakFilePtr file) : file_(std::move(file)) {}

    std::size_t read(void* out, std::size_t bytes) override { return PakFRead(out, 1, bytes, file_.get()); }

    bool seek(std::int64_t offset, int whence) override
    {
        // long has 32 bits on some platforms, Windows among them, so an offset that the cast would
        // change is refused.
        if (offset > std::numeric_limits<long>::max() || offset < std::numeric_limits<long>::min()) return false;
        return PakFSeek(file_.get(), static_cast<long>(offset), whence) == 0;
    }

    std::int64_t tell() override { return PakFTell(file_.get()); }

private:
    PakFilePtr file_;
};

}  // namespace

std::unique_ptr<platform::ByteSource> OpenPakByteSource(const std::string& path)
{
    PakFilePtr file = PakFOpen(path, "rb");
    if (file == nullptr) return nullptr;
    return std::make_unique<PakByteSource>(std::move(file));
}

}  // namespace Lumo
